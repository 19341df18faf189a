/*
 * Builds the window around a viewer's model and drives its loads. The subclass constructor creates
 * its models and calls setUp before the view is shown, since showEvent uses the model without a
 * check. User input goes to the model, and the model's signals bring the filter button and the
 * alert box up to date. Showing the view starts a load directly; a project reload starts one
 * through a queued call.
 */
#include "app/ui/events/ViewerTableView.hpp"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/events/ViewerModel.hpp"
#include "app/ui/events/ViewerStatusBar.hpp"
#include "app/ui/events/ViewerTableColumns.hpp"
#include "app/ui/events/ViewerTableModel.hpp"

namespace Corvale {

// project_ is initialised before timeSetup_, so the time set-up made when none is given can use
// it.
ViewerTableView::ViewerTableView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                                 QWidget* parent)
    : QWidget(parent), project_(std::move(project)),
      timeSetup_(timeSetup ? std::move(timeSetup) : std::make_shared<TimeSetup>(project_)) {}

ViewerTableView::~ViewerTableView() { reloadSubscription_.cancel(); }

void ViewerTableView::setUp(ViewerModel& model, ViewerTableModel* tableModel, Columns columns,
                            CorvaleAppModel& appModel) {
    model_ = &model;
    appModel_ = &appModel;
    table_ = new QTableView(this);
    table_->setModel(tableModel);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    auto* header = table_->horizontalHeader();
    // The sections exist only once the model is set. These widths are the defaults, which a stored
    // state restored by attach replaces.
    for (size_t i = 0; i < columns.widths.size(); ++i) header->resizeSection(int(i), columns.widths[i]);
    for (const int column : columns.fixed) header->setSectionResizeMode(column, QHeaderView::Fixed);
    ViewerTableColumns::attach(table_, columns.configKey, columns.settingsFile, columns.unsortable);
    // The stored header keeps the columns' order and visibility; every window
    // starts in the model's own order, whatever the header was last sorted by.
    header->setSortIndicator(columns.sortColumn, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the current indicator, so the indicator is set first.
    table_->setSortingEnabled(true);

    statusBar_ = new ViewerStatusBar(
        timeSetup_, [this] { return QString::fromStdString(model_->search()); },
        [this](const QString& text) { model_->setSearch(text.toStdString()); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_, 1);
    layout->addWidget(statusBar_);
    resize(640, 420);

    // The model read its flag before the connection below existed, so the first state is shown by
    // hand.
    statusBar_->setFiltering(model_->isFiltering());
    connect(statusBar_, &ViewerStatusBar::filterClicked, this, [this] { model_->setIsFiltering(!model_->isFiltering()); });
    connect(model_, &ViewerModel::isFilteringChanged, this, [this] { statusBar_->setFiltering(model_->isFiltering()); });
    connect(model_, &ViewerModel::alertChanged, this, &ViewerTableView::showAlert);

    // The announcement may come from any thread; the load starts on this one.
    QPointer<ViewerTableView> guard(this);
    reloadSubscription_ = project_->reload->sink([guard](const std::monostate&) {
        // Only the queued call on the GUI thread reads guard, which keeps the check and the load
        // on the thread that can destroy the view.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard] {
                if (guard) guard->model_->load(*guard->appModel_);
            },
            Qt::QueuedConnection);
    });
}

void ViewerTableView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window()) window()->setWindowTitle(QString::fromStdString(model_->title()));
    model_->load(*appModel_);
}

void ViewerTableView::showAlert() {
    const auto& alert = model_->alert();
    // One box at a time. Dismissing it clears the alert, and the alertChanged this emits ends here
    // because no alert is left.
    if (!alert || alertBox_) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(alert->title),
                                QString::fromStdString(alert->message), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this] {
        alertBox_ = nullptr;
        model_->clearAlert();
    });
    alertBox_ = box;
    box->open();
}

} // namespace Corvale
