/*
 * Shows the model's families and versions in two pickers and turns clicks into calls on the model.
 * Data runs in a circle: a handler writes to the model, the model answers with fieldChanged, and
 * reload() rebuilds both pickers from what the model then holds. The pickers are therefore never
 * the source of truth. The dialogs open without blocking, so their results arrive later through
 * callbacks, and a QPointer for each one keeps a second click from opening it twice.
 */
#include "InstrumentsUI/selection/InstrumentSelectionView.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "InstrumentsUI/pages/SettingsPage.hpp"
#include "InstrumentsUI/selection/FamilyEditorDialog.hpp"
#include "InstrumentsUI/selection/PageButtons.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "viewkit/forms/SettingsForm.hpp"

namespace InstrumentsUI {

namespace {

using Field = InstrumentViewModel::Field;

// A footer row with its button at the trailing edge.
QWidget* trailingButtonRow(QPushButton* button) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->addStretch(1);
    layout->addWidget(button);
    return row;
}

// A confirmation with one destructive action beside Cancel; closed, it is gone.
QMessageBox* confirmation(QWidget* parent, const QString& title, const QString& message, const QString& action,
                          std::function<void()> confirmed) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box->setInformativeText(message);
    auto* destructive = box->addButton(action, QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    // Return then presses Cancel, so the destructive action needs a deliberate choice.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The signal comes for Cancel too, hence the comparison with the destructive button. Using the
    // box as context ends the connection together with the box.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [destructive, confirmed = std::move(confirmed)](auto* b) {
        if (b == destructive && confirmed) confirmed();
    });
    // Unlike exec(), open() returns at once, so the caller can store the pointer while the box is
    // still showing.
    box->open();
    return box;
}

} // namespace

std::vector<std::string> InstrumentSelectionView::searchKeywords() {
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    return InstrumentsUI::searchKeywords(SettingsPage::Name::instrument);
}

InstrumentSelectionView::InstrumentSelectionView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation,
                                                 QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("InstrumentSelectionView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    form_ = new ViewKit::SettingsForm;
    navigation.follow(*form_);
    families_ = new QComboBox;
    families_->setObjectName("familyPicker");
    addFamily_ = pageButton("Add Family...");
    form_->addSection(trailingButtonRow(addFamily_))->addRow("Family", families_);
    versions_ = new QComboBox;
    versions_->setObjectName("versionPicker");
    addVersion_ = pageButton("Add Version...");
    form_->addSection(trailingButtonRow(addVersion_))->addRow("Version", versions_);
    column->addWidget(form_, 1);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* bar = new QHBoxLayout;
    save_ = pageButton("Save");
    save_->setDefault(false);
    remove_ = pageButton("Remove");
    // Starting from the button's own palette leaves every colour but the text as it was.
    QPalette red = remove_->palette();
    red.setColor(QPalette::ButtonText, QColor(255, 59, 48));
    remove_->setPalette(red);
    reset_ = pageButton("Reset");
    reset_->setFlat(true);
    bar->addWidget(save_);
    bar->addStretch(1);
    bar->addWidget(remove_);
    bar->addWidget(reset_);
    column->addLayout(bar);

    // The activated signal comes only from a choice made by the user, not from setCurrentIndex(),
    // so the refill in reload() does not write back to the model.
    connect(families_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) model_.selectedFamily.set(families_->itemText(index).toStdString());
    });
    connect(versions_, &QComboBox::activated, this, [this](int index) {
        // The number is read from the item data stored by reload(), not parsed from the visible
        // text.
        if (index >= 0) model_.selectedVersion.set(versions_->itemData(index).toLongLong());
    });
    connect(addFamily_, &QPushButton::clicked, this, &InstrumentSelectionView::presentNewFamilyDialog);
    connect(addVersion_, &QPushButton::clicked, this, [this] { model_.newVersion(); });
    connect(save_, &QPushButton::clicked, this, [this] { model_.saveInstrument(); });
    connect(remove_, &QPushButton::clicked, this, &InstrumentSelectionView::confirmRemove);
    connect(reset_, &QPushButton::clicked, this, &InstrumentSelectionView::resetInstrument);
    // instrumentDidChange belongs in this list because reload() also switches the controls on and
    // off. Changes to other fields do not concern this page and cause no rebuild.
    connect(&model_, &InstrumentViewModel::fieldChanged, this, [this](Field field) {
        if (field == Field::families || field == Field::versions || field == Field::selectedFamily ||
            field == Field::selectedVersion || field == Field::instrumentDidChange)
            reload();
    });
    // The signal reports only later changes, so the first fill has to be done here.
    reload();
}

void InstrumentSelectionView::reload() {
    // Clearing and refilling moves the current index several times. With signals blocked, no
    // listener of the pickers sees these passing values.
    const QSignalBlocker familyBlocker(families_), versionBlocker(versions_);
    families_->clear();
    for (const auto& family : model_.families())
        families_->addItem(QString::fromStdString(family));
    // The first item added to an empty combo box becomes current by itself, so the index must be
    // set in any case. A family missing from the list gives -1, which leaves the picker blank.
    families_->setCurrentIndex(families_->findText(QString::fromStdString(model_.selectedFamily()), Qt::MatchExactly));
    versions_->clear();
    for (const auto version : model_.versions())
        versions_->addItem(QString::number(version), QVariant::fromValue<qlonglong>(version));
    // The lookup uses the same qlonglong type as the stored data. With versions 1, 2 and 3 and
    // version 2 selected, findData() gives index 1.
    versions_->setCurrentIndex(versions_->findData(QVariant::fromValue<qlonglong>(model_.selectedVersion())));
    const bool unsaved = model_.instrumentDidChange();
    // Save, Remove and Reset are not in this list, so they stay enabled while there are unsaved
    // edits.
    for (QWidget* control : {static_cast<QWidget*>(families_), static_cast<QWidget*>(versions_),
                             static_cast<QWidget*>(addFamily_), static_cast<QWidget*>(addVersion_)})
        control->setEnabled(!unsaved);
}

void InstrumentSelectionView::presentNewFamilyDialog() {
    if (familyDialog_) return;
    // The dialog always proposes "New Family", whatever family is selected.
    auto* dialog =
        new FamilyEditorDialog([this](const std::string& name) { model_.newFamily(name); }, "New Family", false, this);
    // Deletion on close is what resets the QPointer. Without it the closed dialog would live on as
    // a child of the page, and the check at the top would turn down every later click.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    familyDialog_ = dialog;
    dialog->open();
}

void InstrumentSelectionView::confirmRemove() {
    if (removeWarning_) return;
    removeWarning_ = confirmation(this, "Permanently remove this instrument?", "ou cannot undo this action.", "Remove",
                                  [this] { model_.deleteItem(); });
}

// Both paths end in loadInstrument(): at once when there is nothing to lose, otherwise only from
// the callback of the "Ignore" button.
void InstrumentSelectionView::resetInstrument() {
    if (!model_.instrumentDidChange()) {
        model_.loadInstrument();
        return;
    }
    if (saveReminder_) return;
    saveReminder_ = confirmation(this, "There are unsaved changes!", "If you don't save, all your edits will be lost.",
                                 "Ignore", [this] { model_.loadInstrument(); });
}

} // namespace InstrumentsUI
