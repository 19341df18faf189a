/*
 * Takes one query from its form to a project. query() starts a worker, whose result or exception
 * is queued to finished() on the GUI thread; that either puts an alert on the model and returns to
 * the form, or hides the sheet and calls the completion. Model changes lead to refresh(), which
 * picks the page, sets the Query button and opens a pending alert. generation_ ties each result to
 * the run that produced it.
 */
#include "app/ui/halden/HaldenQueryView.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/halden/AppHalden.hpp"
#include "app/ui/halden/HaldenQueryDefinitionView.hpp"
#include "app/ui/halden/HaldenSheetParts.hpp"
#include "app/ui/halden/HaldenQueryStatusView.hpp"

namespace Corvale {

using Status = HaldenQueryViewModel::Status;

HaldenQueryView::HaldenQueryView(PreferenceManager& preferences, AppHalden& halden, Completion completion,
                                 QWidget* parent)
    : QDialog(parent), model_(preferences, halden), completion_(std::move(completion)) {
    setObjectName("HaldenQueryView");
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Query"));
    auto* column = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    definition_ = new HaldenQueryDefinitionView(model_, preferences, pages_);
    pages_->addWidget(definition_);
    column->addWidget(pages_);
    const auto buttons = addSheetButtons(column, this, tr("Query"));
    query_ = buttons.action;
    cancel_ = buttons.cancel;
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(query_, &QPushButton::clicked, this, &HaldenQueryView::query);
    connect(cancel_, &QPushButton::clicked, this, &HaldenQueryView::cancel);

    // Subscribed before observeSettings(), so that changes it causes already reach refresh().
    changes_ = refreshOnChanges(this, model_.changes(), [this] { refresh(); });
    model_.observeSettings();
    refresh();
}

HaldenQueryView::~HaldenQueryView() {
    changes_.cancel();
    // The pages read the model, which goes before the widgets.
    delete pages_;
    // The worker uses a bare pointer to model_, so it must end while the model still exists.
    // Destruction waits here until the query has reacted to the stop request.
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

HaldenQueryStatusView* HaldenQueryView::statusView() const { return status_; }

void HaldenQueryView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    model_.observeSettings(); // the current account's check again, on a worker
}

void HaldenQueryView::refresh() {
    const auto status = model_.status();
    // One query at a time: a second would run beside the first.
    query_->setEnabled(model_.canQuery() && status != Status::querying);
    if (status == Status::querying) {
        if (!status_) {
            status_ = new HaldenQueryStatusView(model_, pages_);
            pages_->addWidget(status_);
        }
        pages_->setCurrentWidget(status_);
    } else {
        pages_->setCurrentWidget(definition_);
        if (status_) {
            pages_->removeWidget(status_);
            status_->deleteLater();
        }
    }
    // alertBox_ becomes null once the closed box is deleted; until then further refreshes open no
    // second one.
    if (model_.presentAlert() && !alertBox_) showAlert();
}

void HaldenQueryView::query() {
    // The status alone isn't enough: a joinable worker without a stop request still has its result
    // on the way to finished(), which has to join it first.
    if (model_.status() == Status::querying || (worker_.joinable() && !worker_.get_stop_token().stop_requested()))
        return;
    // Blocks the GUI thread until the stopped worker has returned, so that two queries never use
    // the model at once.
    if (worker_.joinable()) worker_.join(); // a stopped query ends on its own
    model_.setStatus(Status::querying);
    refresh();
    QPointer<HaldenQueryView> self(this);
    HaldenQueryViewModel* model = &model_;
    // If run 1 is cancelled and run 2 started, a late result of run 1 arrives with 1 while
    // generation_ is 2. finished() then ignores it and doesn't join the worker of run 2.
    const int generation = ++generation_;
    worker_ = std::jthread([self, model, generation](std::stop_token stop) {
        DocumentImport::Result result;
        // An exception that left the thread function would end the program, so it travels as the
        // error alternative of the result.
        try {
            result = model->query(stop);
        } catch (...) {
            result = std::current_exception();
        }
        QMetaObject::invokeMethod(
            self.data(), [self, result, generation] { if (self) self->finished(result, generation); },
            Qt::QueuedConnection);
    });
}

void HaldenQueryView::finished(const DocumentImport::Result& result, int generation) {
    // A query stopped and followed by another one has nothing more to say.
    if (generation != generation_) return;
    // The wait is short, as queuing the result is the worker's last step. Without the join,
    // query() would take the worker for a running one and refuse the next start.
    if (worker_.joinable()) worker_.join();
    if (const auto* error = std::get_if<std::exception_ptr>(&result)) {
        model_.setStatus(Status::settingUp);
        model_.setAlert(CorvaleAlert::make("Query failed", *error));
        return;
    }
    const auto& project = std::get<std::shared_ptr<Project>>(result);
    if (!project) {
        model_.setStatus(Status::settingUp);
        model_.setAlert(CorvaleAlert{Support::UUID(), "No data matching the query found.", ""});
        return;
    }
    hide();
    if (completion_) completion_(result);
    emit dismissed();
}

void HaldenQueryView::cancel() {
    switch (model_.status()) {
    case Status::settingUp:
        hide();
        emit dismissed();
        break;
    case Status::querying:
        // Only asks the worker to stop; the form returns at once while the query winds down.
        // Unless a new run has begun by then, its outcome still reaches finished() and is handled
        // there like any other.
        worker_.request_stop();
        model_.setStatus(Status::settingUp);
        refresh();
        break;
    case Status::error: break;
    }
}

// Escape and closing the window arrive here, so during a query they stop it and leave the sheet
// open.
void HaldenQueryView::reject() { cancel(); }

void HaldenQueryView::showAlert() {
    const auto alert = model_.alert();
    alertBox_ = new QMessageBox(QMessageBox::Warning, QString::fromStdString(alert ? alert->title : std::string()),
                                QString::fromStdString(alert ? alert->title : std::string()), QMessageBox::Ok, this);
    if (alert && !alert->message.empty()) alertBox_->setInformativeText(QString::fromStdString(alert->message));
    alertBox_->setWindowModality(Qt::WindowModal);
    alertBox_->setAttribute(Qt::WA_DeleteOnClose);
    // Taking the alert off the model keeps the next refresh() from showing it again.
    connect(alertBox_, &QMessageBox::finished, this, [this] {
        model_.setPresentAlert(false);
        model_.setAlert(std::nullopt);
    });
    alertBox_->open();
}

} // namespace Corvale
