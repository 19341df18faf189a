/*
 * Lays out a form over a private model and keeps the two in step. Input goes into the model,
 * through bindings for the type and the ID and directly for the three texts; the model's changed
 * signal then runs refresh(), which writes the values back into the widgets without that counting
 * as input. The model is loaded before the widgets exist and its signal is connected after them,
 * because refresh() uses all the field and button pointers.
 */
#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditor.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "InstrumentsUI/views/EditorDialogButtons.hpp"
#include "InstrumentsUI/viewmodel/PublishedBinding.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace InstrumentsUI {

namespace {

using Instruments::ElectrodeType;

// The connection keeps a reference to the field, which must live as long as the connection; here
// it is a member of the dialog's own model. setText() does not emit textEdited, so text shown by
// refresh() is not written back.
QLineEdit* textField(Published<std::string>& field, QObject* owner) {
    auto* edit = new QLineEdit(QString::fromStdString(field()));
    // Every keystroke is written; no undo step.
    QObject::connect(edit, &QLineEdit::textEdited, owner,
                     [&field](const QString& text) { field.set(text.toStdString()); });
    return edit;
}

void showText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return; // keeps the cursor where the user types
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

} // namespace

ElectrodeDefinitionEditor::ElectrodeDefinitionEditor(Instruments::ElectrodeDefinition definition,
                                                     std::optional<ViewKit::Binding<bool>> isPresented, Action action,
                                                     QWidget* parent)
    : QDialog(parent), definition_(std::move(definition)), isPresented_(std::move(isPresented)),
      action_(std::move(action)) {
    setObjectName("ElectrodeDefinitionEditor");
    setWindowTitle("Electrode");
    setWindowModality(Qt::WindowModal);
    ViewKit::addUndoKeys(this);
    // Comes before textField() reads the fields, so the line edits start with the loaded text, and
    // before changed is connected, so that loading does not run refresh() on null widgets.
    model_.update(definition_);

    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ViewKit::groupedForm(form);

    typeBinding_ = publishedBinding(&model_, model_.type, &ElectrodeDefinitionEditorModel::changed);
    form->addRow(
        "Voltage for",
        new ViewKit::UndoProvider<ElectrodeType>(typeBinding_, QString("Electrode Type"), [this](auto binding) {
            type_ = new QComboBox;
            for (const auto type : Support::allCases<ElectrodeType>()) {
                const auto label = Instruments::shortName(type);
                // The enum value travels as item data, so choosing and finding a type do not
                // depend on the row order.
                type_->addItem(QString::fromUtf8(label.data(), qsizetype(label.size())), int(type));
            }
            connect(type_, &QComboBox::activated, this,
                    [this, binding](int row) { binding.set(ElectrodeType(type_->itemData(row).toInt())); });
            return type_;
        }));

    indexBinding_ = publishedBinding(&model_, model_.index, &ElectrodeDefinitionEditorModel::changed);
    form->addRow("Electrode ID",
                 new ViewKit::UndoProvider<int64_t>(indexBinding_, QString("Electrode ID"), [this](auto binding) {
                     index_ = new QLineEdit;
                     index_->setValidator(new QIntValidator(index_));
                     // Written once the edit is committed (Return or leaving the field).
                     connect(index_, &QLineEdit::editingFinished, this, [this, binding] {
                         bool ok = false;
                         const qlonglong value = QLocale().toLongLong(index_->text(), &ok);
                         // An unchanged or unreadable number is not set; the field goes back to
                         // the model's value in the locale's form. With index 7, a typed "007"
                         // parses to 7 and is shown as "7" again.
                         if (ok && value != binding.get())
                             binding.set(value);
                         else
                             showText(index_, QLocale().toString(qlonglong(binding.get())));
                     });
                     return index_;
                 }));

    name_ = textField(model_.name, this);
    form->addRow("Name", name_);
    shortName_ = textField(model_.shortName, this);
    form->addRow("Short Name", shortName_);
    symbol_ = textField(model_.symbol, this);
    form->addRow("Symbol", symbol_);
    column->addLayout(form);

    const auto buttons = EditorDialogButtons::add(column);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    // In a vertical layout the strut sets a least width; SetFixedSize then ties the dialog to its
    // size hint, so the user cannot resize it.
    column->addStrut(minimumWidth);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok_, &QPushButton::clicked, this, &ElectrodeDefinitionEditor::confirm);
    connect(cancel_, &QPushButton::clicked, this, &ElectrodeDefinitionEditor::cancel);
    connect(&model_, &ElectrodeDefinitionEditorModel::changed, this, &ElectrodeDefinitionEditor::refresh);
    refresh();
}

// A focused field commits its text when it is destroyed; by then the dialog is gone.
ElectrodeDefinitionEditor::~ElectrodeDefinitionEditor() { index_->blockSignals(true); }

void ElectrodeDefinitionEditor::refresh() {
    {
        const QSignalBlocker blocker(type_);
        // findData() gives -1 for a type without a row, which leaves the box with no choice.
        type_->setCurrentIndex(type_->findData(int(model_.type())));
    }
    showText(index_, QLocale().toString(qlonglong(model_.index())));
    showText(name_, QString::fromStdString(model_.name()));
    showText(shortName_, QString::fromStdString(model_.shortName()));
    showText(symbol_, QString::fromStdString(model_.symbol()));
    EditorDialogButtons{ok_, cancel_}.enableOK(model_.definitionDidChange());
}

void ElectrodeDefinitionEditor::confirm() {
    if (!model_.definitionDidChange()) return;
    // Copied out before the flag is cleared, the opener's cue to remove the dialog. action_ is a
    // member read after that, so the dialog has to outlive the set() call.
    const auto edited = model_.definition();
    if (isPresented_) isPresented_->set(false);
    if (action_) action_(edited);
}

void ElectrodeDefinitionEditor::cancel() {
    if (isPresented_) isPresented_->set(false);
}

// QDialog::reject() is not called, as it would hide the dialog here; without a presentation
// binding nothing happens.
void ElectrodeDefinitionEditor::reject() { cancel(); }

} // namespace InstrumentsUI
