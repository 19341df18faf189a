/*
 * Holds a window open while the editor's model has unsaved edits, and turns the model's change
 * notices into widgets. Showing the view puts an event filter on the surrounding window and
 * prepares the model; a close of that window then passes through closeGuard, which lets it go or
 * refuses it and opens a question. The answer arrives later, so its handler sets closeAllowed_ and
 * closes the window a second time. Hiding the view hands the model's instrument UUID to the
 * completion.
 */
#include "InstrumentsUI/views/InstrumentView.hpp"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "InstrumentsUI/navigation/InstrumentNavigationView.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"

namespace InstrumentsUI {

using Field = InstrumentViewModel::Field;

InstrumentView::InstrumentView(std::optional<Support::UUID> spectrometer, bool archive, ViewKit::Binding<bool> canClose,
                               Completion completion, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<InstrumentViewModel>(std::move(spectrometer), archive, std::move(canClose))),
      completion_(std::move(completion)) {
    setObjectName("InstrumentView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    navigation_ = new InstrumentNavigationView(*model_);
    navigation_->setFixedHeight(navigationHeight);
    column->addWidget(navigation_);

    connect(model_.get(), &InstrumentViewModel::fieldChanged, this, [this](Field field) {
        // The window may close without asking exactly while nothing is unsaved.
        if (field == Field::instrumentDidChange) model_->canClose().set(!model_->instrumentDidChange());
        if (field == Field::presentAlert && model_->presentAlert()) presentAlert();
    });
}

InstrumentView::~InstrumentView() {
    if (window_) window_->removeEventFilter(this);
}

QMessageBox* InstrumentView::saveReminder() const { return saveReminder_; }

QMessageBox* InstrumentView::alertBox() const { return alertBox_; }

void InstrumentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window;
    // handling them would prepare the model again in the middle of editing.
    if (event->spontaneous()) return;
    // The window that hosts the view, watched for its close.
    if (window() != window_) {
        if (window_) window_->removeEventFilter(this);
        window_ = window();
        if (window_ != this) window_->installEventFilter(this);
    }
    // Permission to drop edits lasts for one showing; a window shown again has to ask afresh.
    closeAllowed_ = false;
    model_->prepare();
}

void InstrumentView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimising the window is spontaneous too and must not report a result.
    if (event->spontaneous()) return;
    if (completion_) completion_(model_->spectrometerID());
}

bool InstrumentView::eventFilter(QObject* watched, QEvent* event) {
    // closeGuard may open the question, so it is tested last, for this window's close alone.
    // Returning true keeps the event from the window's own closeEvent, and ignore() makes close()
    // report a refusal.
    if (watched == window_ && event->type() == QEvent::Close && !closeGuard()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool InstrumentView::closeGuard() {
    if (closeAllowed_ || !model_->instrumentDidChange()) return true;
    askToSave();
    return false;
}

void InstrumentView::askToSave() {
    // Repeated close attempts share the one open box; the QPointer turns null once the box has
    // deleted itself.
    if (saveReminder_) return;
    auto* box = new QMessageBox(QMessageBox::Warning, "There are unsaved changes!", "There are unsaved changes!",
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box->setInformativeText("If you don't save, all your edits will be lost.");
    box->setDefaultButton(QMessageBox::Yes);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this](int answer) {
        if (answer == QMessageBox::Yes) {
            // A failed save keeps the edits and the window, and shows why.
            model_->saveInstrument();
            // The model's unsaved flag, not a return value, tells whether the save worked.
            if (model_->instrumentDidChange()) return;
        } else if (answer != QMessageBox::No) {
            return;
        }
        // After "No" the model still counts as changed, so without this flag the close below would
        // be refused and the question asked again.
        closeAllowed_ = true;
        if (window_) window_->close();
    });
    saveReminder_ = box;
    box->open();
}

void InstrumentView::presentAlert() {
    // A newer alert replaces the one shown; the model keeps the newer one.
    if (alertBox_) {
        // Closing a box emits finished, whose handler dismisses the model's alert; left connected,
        // the old box would dismiss the newer alert.
        alertBox_->disconnect(this);
        alertBox_->close();
    }
    const auto alert = model_->alert();
    const QString title = alert ? QString::fromStdString(alert->title) : QString();
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, this);
    if (alert && alert->message) box->setInformativeText(QString::fromStdString(*alert->message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this] { model_->dismissAlert(); });
    alertBox_ = box;
    box->open();
}

} // namespace InstrumentsUI
