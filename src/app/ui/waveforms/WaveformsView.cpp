/*
 * Assembles the waveform window's widgets around one view model and ties them together by signals.
 * The children act on the model, and its signals come back here to fill the side bar, enable or
 * disable the controls and present alerts. Events are loaded on each show and on the project's
 * reload signal. The children hold references to the model, so it has to exist before them and
 * outlive them.
 */
#include "app/ui/waveforms/WaveformsView.hpp"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/document/DocumentType.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/SavePanel.hpp"
#include "app/ui/viewers/ViewerAlertBox.hpp"
#include "app/ui/waveforms/RoundedContainer.hpp"
#include "app/ui/waveforms/WaveformsControlBarView.hpp"
#include "app/ui/waveforms/WaveformsEventSelectionView.hpp"
#include "app/ui/waveforms/WaveformsPlotView.hpp"
#include "app/ui/waveforms/WaveformsSidebarView.hpp"
#include "app/ui/waveforms/WaveformsViewModel.hpp"

namespace Corvale {

namespace {

QString chooseFile(QWidget* parent, const QString& fileName) {
    return chooseSaveFile(parent, "Export as PDF", fileName, DocumentType::pdf());
}

} // namespace

// model_ is declared before project_ and so is initialised first; it copies the pointer that
// project_ then moves from.
WaveformsView::WaveformsView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<WaveformsViewModel>(project)), project_(std::move(project)),
      savePanel_(chooseFile) {
    setObjectName("WaveformsView");
    setMinimumSize(700, 550);

    auto* eventView = new QWidget(this);
    eventView->setObjectName("WaveformsEventView");
    selection_ = new WaveformsEventSelectionView(*model_, eventView);
    auto* divider = new QFrame(eventView);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    plotView_ = new WaveformsPlotView(*model_, eventView);
    controlBar_ = new WaveformsControlBarView(*model_, eventView);
    auto* eventLayout = new QVBoxLayout(eventView);
    eventLayout->setContentsMargins(0, 0, 0, 0);
    eventLayout->addWidget(selection_);
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(10, 0, 10, 0);
    dividerRow->addWidget(divider);
    eventLayout->addLayout(dividerRow);
    eventLayout->addWidget(new RoundedContainer(plotView_, eventView), 1);
    eventLayout->addWidget(controlBar_);

    sidebar_ = new WaveformsSidebarView(std::move(timeSetup), this);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->addWidget(eventView);
    splitter_->addWidget(sidebar_);
    // Only the event pane takes up extra width. It can't be collapsed, while the side bar can,
    // which the splitterMoved handler below relies on.
    splitter_->setStretchFactor(0, 1);
    splitter_->setCollapsible(0, false);
    // showSidebarChanged is emitted for changes only, so the starting state is applied by hand.
    sidebar_->setVisible(model_->showSidebar());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    eventView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(eventView, &QWidget::customContextMenuRequested, this, [this, eventView](const QPoint& at) {
        QMenu* menu = makeContextMenu(this);
        // A new menu is made for each request, to match the model's state at that moment, and has
        // to delete itself once closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(eventView->mapToGlobal(at));
    });

    connect(model_.get(), &WaveformsViewModel::showSidebarChanged, sidebar_, &QWidget::setVisible);
    // Collapsing the pane by the splitter's own means switches the side bar off.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        if (splitter_->sizes().value(1) == 0) model_->setShowSidebar(false);
    });
    connect(model_.get(), &WaveformsViewModel::selectedEventChanged, this,
            [this] { sidebar_->setEvent(model_->selectedEvent()); });
    connect(model_.get(), &WaveformsViewModel::eventsChanged, this,
            [this] { sidebar_->setEvent(model_->selectedEvent()); });
    connect(model_.get(), &WaveformsViewModel::loadingChanged, this, [this] { updateEnabled(); });
    connect(model_.get(), &WaveformsViewModel::processingChanged, this, [this] { updateEnabled(); });
    connect(model_.get(), &WaveformsViewModel::alertChanged, this, [this] { presentAlert(); });
    if (project_)
        reloadSubscription_ = project_->reload->sink([this](const std::monostate&) {
            // Queued, so that the load starts from the event loop and not inside the project's
            // signal.
            QMetaObject::invokeMethod(this, [this] { model_->loadEvents(); }, Qt::QueuedConnection);
        });
    updateEnabled();
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete the panes would outlive the model they refer to. The subscription is cancelled first, so
// that no reload arrives during the teardown.
WaveformsView::~WaveformsView() {
    reloadSubscription_.cancel();
    // The children that refer to the model go before it.
    delete splitter_;
}

void WaveformsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The title is set only where the view sits inside another window, not when it is a window
    // itself.
    if (QWidget* top = window(); top && top != this) top->setWindowTitle(model_->title());
    model_->loadEvents();
}

void WaveformsView::updateEnabled() {
    const bool loading = model_->isLoading();
    const bool busy = loading || model_->isProcessing();
    // Stepping through the events stays possible while a plot builds, because a newer request
    // replaces the older one; the control bar waits for both loading and processing.
    selection_->setEnabled(!loading);
    controlBar_->setEnabled(!busy);
}

QMenu* WaveformsView::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("WaveformsViewContextMenu");
    QAction* processed = menu->addAction("Processed Events");
    processed->setCheckable(true);
    // Set before the connection is made, so that preparing the menu does not call the model's
    // setter.
    processed->setChecked(model_->isShowingProcessedEvents());
    connect(processed, &QAction::toggled, model_.get(), &WaveformsViewModel::setShowingProcessedEvents);
    menu->addSeparator();
    QAction* exportAction = menu->addAction("Export as PDF...");
    connect(exportAction, &QAction::triggered, this, [this] { exportAsPDF(); });
    menu->setEnabled(!(model_->isLoading() || model_->isProcessing()));
    return menu;
}

void WaveformsView::exportAsPDF() {
    // An unset panel counts as a cancelled one: both give an empty path and no export.
    const QString path = savePanel_ ? savePanel_(this, model_->pdfFileName()) : QString();
    if (path.isEmpty()) return;
    model_->exportPDF(path);
}

void WaveformsView::presentAlert() {
    // The callback clears the model's alert, which emits alertChanged and so brings control back
    // here with no alert.
    presentViewerAlert(alertBox_, this, "WaveformsAlert", model_->alert(), QMessageBox::Ok,
                       [this] { model_->clearAlert(); });
}

} // namespace Corvale
