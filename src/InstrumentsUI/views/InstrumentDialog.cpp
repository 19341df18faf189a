/*
 * Wraps the instrument editor view in a fixed-size dialog with its own button bar and decides when
 * it may close and whether a selection is handed back. The bar's buttons and reject() go through
 * press(), which stops at a reminder while the view reports unsaved changes. Closing then runs
 * through closeRequest(), which releases the view before the dialog is hidden. The view's callback
 * passes the chosen uuid on only if selectionConfirmed_ was set. Hiding also stores the window
 * geometry in the settings file.
 */
#include "InstrumentsUI/views/InstrumentDialog.hpp"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include "InstrumentsUI/views/InstrumentView.hpp"
#include "viewkit/style/Styles.hpp"

namespace InstrumentsUI {

namespace {

// The label doubles as the object name, which is how button() finds it.
ViewKit::PrimaryButton* barButton(const QString& label, QColor background) {
    ViewKit::PrimaryButton::Style style;
    style.backgroundColor = background;
    auto* button = new ViewKit::PrimaryButton(label, style);
    button->setObjectName(label);
    button->setAutoDefault(false);
    return button;
}

} // namespace

InstrumentDialog::InstrumentDialog(std::optional<Support::UUID> spectrometer, bool archive, QString geometryFile,
                                   Selection selectedInstrument, QWidget* parent)
    : QDialog(parent), selectedInstrument_(std::move(selectedInstrument)), geometryFile_(std::move(geometryFile)) {
    setObjectName("InstrumentDialog");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(dialogWidth, dialogHeight);

    // The view is a child widget, destroyed after this dialog's own members, so the binding holds
    // the flag weakly. Once the flag is gone, reads give true and writes do nothing.
    std::weak_ptr<bool> weakCanClose = canClose_;
    ViewKit::Binding<bool> canClose(
        [weakCanClose] {
            auto flag = weakCanClose.lock();
            return flag ? *flag : true;
        },
        [weakCanClose](const bool& value) {
            if (auto flag = weakCanClose.lock()) *flag = value;
        });
    // The selection is handed back once the editor has gone, and only after
    // this dialog's own "Select".
    view_ = new InstrumentView(std::move(spectrometer), archive, canClose, [this](const Support::UUID& id) {
        if (selectionConfirmed_ && selectedInstrument_) selectedInstrument_(id);
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 8, 12);
    bar->addStretch(1);
    // A selection callback makes this a chooser with "Cancel" and "Select"; without one there is
    // nothing to confirm, and "Close" passes no answer.
    if (selectedInstrument_) {
        auto* cancel = barButton("Cancel", Qt::gray);
        auto* select = barButton("Select", palette().color(QPalette::Highlight));
        connect(cancel, &QPushButton::clicked, this, [this] { press(false); });
        connect(select, &QPushButton::clicked, this, [this] { press(true); });
        bar->addWidget(cancel);
        bar->addWidget(select);
    } else {
        auto* close = barButton("Close", Qt::gray);
        connect(close, &QPushButton::clicked, this, [this] { press(std::nullopt); });
        bar->addWidget(close);
    }
    column->addLayout(bar);

    QSettings settings(geometryFile_, QSettings::IniFormat);
    const auto saved = settings.value(geometryKey).toByteArray();
    // With no stored geometry, or one Qt cannot restore, the dialog is centred on the primary
    // screen's available area.
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        if (const auto* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

InstrumentDialog::~InstrumentDialog() {
    // An open dialog that goes away closes first, while its selection is still here.
    if (isVisible()) {
        view_->allowClose();
        // Hiding here still reaches this class's hideEvent, so the geometry is saved; in the base
        // destructor it no longer would be.
        hide();
    }
}

QPushButton* InstrumentDialog::button(const QString& label) const { return findChild<QPushButton*>(label); }

QMessageBox* InstrumentDialog::saveReminder() const { return saveReminder_; }

// Qt calls this for Escape. It counts as "Cancel" when a selection is asked for and as "Close"
// otherwise.
void InstrumentDialog::reject() { press(selectedInstrument_ ? std::optional(false) : std::nullopt); }

// True confirms the selection, false declines it, and no value leaves selectionConfirmed_ alone.
// While changes are unsaved the answer is not stored, so closing from the reminder does not
// confirm a selection.
void InstrumentDialog::press(std::optional<bool> confirmSelection) {
    if (!*canClose_) {
        // A second press while the reminder is up adds no further box.
        if (saveReminder_) return;
        auto* box = new QMessageBox(QMessageBox::Warning, "The are unsaved changes!", "The are unsaved changes!",
                                    QMessageBox::NoButton, this);
        box->setInformativeText("If you don't save, all edits will be lost.");
        box->addButton("Review", QMessageBox::RejectRole);
        auto* close = box->addButton("Close", QMessageBox::DestructiveRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QMessageBox::buttonClicked, this, [this, close](QAbstractButton* chosen) {
            // "Review" only dismisses the box and leaves the editor open; "Close" skips the check
            // in press() and gives up the edits.
            if (chosen == close) closeRequest();
        });
        saveReminder_ = box;
        box->open();
        return;
    }
    if (confirmSelection) selectionConfirmed_ = *confirmSelection;
    closeRequest();
}

// The result is Accepted for "Cancel" as well, so callers cannot tell the outcome from the result
// code; the selection callback carries it.
void InstrumentDialog::closeRequest() {
    view_->allowClose();
    done(QDialog::Accepted);
}

void InstrumentDialog::closeEvent(QCloseEvent* event) {
    // A close that arrives while the dialog is already hidden is just accepted. For a visible one,
    // the window's own close withdraws the selection first.
    if (isVisible()) {
        if (selectedInstrument_) selectionConfirmed_ = false;
        closeRequest();
    }
    event->accept();
}

// Every way of closing ends in a hide, so saving here covers the buttons, the title bar and the
// destructor alike.
void InstrumentDialog::hideEvent(QHideEvent* event) {
    saveGeometryNow();
    QDialog::hideEvent(event);
}

void InstrumentDialog::saveGeometryNow() const {
    QSettings settings(geometryFile_, QSettings::IniFormat);
    settings.setValue(geometryKey, saveGeometry());
}

} // namespace InstrumentsUI
