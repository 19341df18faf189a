/*
 * Builds the window's content over a trends view model and a click model and turns their changes
 * into widgets: enabled state, empty label, pop-overs, alert and composer. Signals of the view
 * model are handled directly, while what the project and the click model publish goes through the
 * application's event queue, so the handlers run on the GUI thread. Every wish for a new plot ends
 * in the view model's presentPlot(), which merges requests that come close together. The models
 * must exist before the child widgets, which take them in their constructors.
 */
#include "app/ui/trends/HKTrendsView.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/models/HKTrendsPlotViewModel.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/trends/HKTrendsComposerDialogModel.hpp"
#include "app/ui/application/GuiDelayScheduler.hpp"
#include "app/ui/trends/CommandPopOverView.hpp"
#include "app/ui/trends/HKTrendsComposerDialogView.hpp"
#include "app/ui/trends/HKTrendsControlBarView.hpp"
#include "app/ui/trends/HKTrendsPlotView.hpp"
#include "app/ui/trends/HKTrendsViewModel.hpp"
#include "app/ui/trends/HKValuePopOverView.hpp"

namespace Corvale {

// `project` is copied into the new time setup and into the model, not moved, because the body
// still subscribes to its reloads.
HKTrendsView::HKTrendsView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                           HKTrendsPreferences* preferences, QWidget* parent)
    : QWidget(parent), timeSetup_(timeSetup ? std::move(timeSetup) : std::make_shared<TimeSetup>(project)) {
    model_ = new HKTrendsViewModel(project, preferences ? *preferences : PreferenceManager::shared(), this);
    // Clicks reach the pick in progress on the GUI thread: it draws its markers in the plot.
    plotModel_ = HKTrendsPlotViewModel::make(std::make_shared<GuiDelayScheduler>());
    setMinimumSize(700, 550);
    resize(721, 585);

    auto* layout = new QVBoxLayout(this);
    plotView_ = new HKTrendsPlotView(*model_, plotModel_, this);
    layout->addWidget(plotView_, 1);
    // A child of the plot view and in no layout, so it lies over the plot; resizeEvent() has to
    // size it.
    empty_ = new QLabel("No HK channels selected", plotView_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    // Without this the label would catch the clicks meant for the plot below it.
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    controlBar_ = new HKTrendsControlBarView(*model_, timeSetup_, this);
    layout->addWidget(controlBar_);

    chooseFile_ = [this](const QString& name, const DocumentType& type) {
        return HKTrendsViewContextMenu::saveDialog(this, name, type);
    };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { contextMenu()->popup(mapToGlobal(position)); });

    // The start of loading only disables the bar; its end also asks for the plot.
    connect(model_, &HKTrendsViewModel::isLoadingChanged, this, [this] {
        updateEnabled();
        if (!model_->isLoading()) model_->presentPlot();
    });
    connect(model_, &HKTrendsViewModel::isProcessingChanged, this, &HKTrendsView::updateEnabled);
    connect(model_, &HKTrendsViewModel::channelsChanged, this,
            [this] { empty_->setVisible(model_->selectedChannelKeys().empty()); });
    connect(model_, &HKTrendsViewModel::alertChanged, this, &HKTrendsView::showAlert);
    connect(model_, &HKTrendsViewModel::presentComposerChanged, this, &HKTrendsView::showComposer);
    // The queued calls below are posted to the application object, so Qt does not drop them when
    // this view is deleted. Each therefore tests the guard when it runs.
    QPointer<HKTrendsView> guard(this);
    subscriptions_.push_back(project->reload->sink([guard](const std::monostate&) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard] {
                // A reload during loading is skipped, as the end of loading asks for a plot
                // anyway.
                if (guard && !guard->model_->isLoading()) guard->model_->presentPlot();
            },
            Qt::QueuedConnection);
    }));
    // The published string is ignored: title() is read when the call runs, so several queued
    // changes all lead to the latest title.
    subscriptions_.push_back(plotModel_->windowTitlePublisher().sink([guard](const std::string&) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard] {
                if (guard && guard->window()) guard->window()->setWindowTitle(guard->title());
            },
            Qt::QueuedConnection);
    }));
    subscriptions_.push_back(
        plotModel_->mouseClickDataValuePublisher().sink([guard](const HKTrendsPlotViewModel::ClickValue&) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard] {
                    if (guard) guard->showPopOverForClick();
                },
                Qt::QueuedConnection);
        }));
    // The model filled its channel list in its own constructor, before these connections existed,
    // so the first state is set by hand.
    empty_->setVisible(model_->selectedChannelKeys().empty());
    updateEnabled();
}

HKTrendsView::~HKTrendsView() { subscriptions_.clear(); }

// A prompt from the click model goes before the normal title. With an empty prompt, a project
// called "Demo" gives "Demo: Housekeeping Trends".
QString HKTrendsView::title() const {
    const auto prompt = plotModel_->windowTitle();
    if (!prompt.empty()) return QString::fromStdString(prompt);
    return QString::fromStdString(model_->project()->projectName.read()) + ": Housekeeping Trends";
}

// Makes a new menu on each call. Whether it is enabled is decided here and does not change while
// it is open.
QMenu* HKTrendsView::contextMenu() {
    auto* menu = HKTrendsViewContextMenu::make(*model_, plotModel_, plotView_->plot(), chooseFile_, this);
    menu->setEnabled(!model_->isLoading() && !model_->isProcessing());
    return menu;
}

void HKTrendsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window()) window()->setWindowTitle(title());
    if (!model_->isLoading()) model_->presentPlot();
}

void HKTrendsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    empty_->setGeometry(plotView_->rect());
}

void HKTrendsView::updateEnabled() { controlBar_->setEnabled(!model_->isLoading() && !model_->isProcessing()); }

// Does nothing without a click value or while a pick is in progress, since those clicks belong to
// the pick. The second part of the click value is the channel's position among the selected
// channels.
void HKTrendsView::showPopOverForClick() {
    const auto click = plotModel_->mouseClickDataValue();
    if (!click || plotModel_->activeInteraction) return;
    const DataPlot::PlotPoint point{click->first.x, click->first.y};
    TrendPopOver* shown = nullptr;
    if (const auto command = model_->commandPopOver(point, timeSetup_.get())) {
        shown = new CommandPopOverView(*command, *timeSetup_, this);
    } else if (const auto value = model_->hkValuePopOver(point, click->second)) {
        shown = new HKValuePopOverView(*value, *timeSetup_, this);
    }
    // A click that finds nothing leaves the previous pop-over open; it is closed only when a new
    // one takes its place.
    if (!shown) return;
    if (popOver_) popOver_->close();
    popOver_ = shown;
    plotView_->present(shown);
    emit popOverShown();
}

// Runs on every change signal of the flag: false closes an open dialog, true opens one unless it
// is already there.
void HKTrendsView::showComposer() {
    if (!model_->presentComposer()) {
        if (composer_) composer_->close();
        return;
    }
    if (composer_) return;
    auto dialog = std::make_unique<HKTrendsComposerDialogModel>(model_->selectedChannelKeys(), model_->channels(),
                                                                model_->channelConfigs());
    auto* view = new HKTrendsComposerDialogView(std::move(dialog), [model = model_](const auto& keys) {
        model->setSelectedChannelKeys(keys);
        model->presentPlot();
    }, this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    // However the dialog ends, the flag goes back to false. The test avoids another signal when
    // clearing the flag was what closed the dialog.
    connect(view, &QDialog::finished, model_, [model = model_] {
        if (model->presentComposer()) model->setPresentComposer(false);
    });
    composer_ = view;
    view->open();
}

// clearAlert() sends alertChanged again when the box is closed; that second call finds no alert
// and returns.
void HKTrendsView::showAlert() {
    const auto& alert = model_->alert();
    if (!alert) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(alert->title),
                                QString::fromStdString(alert->message), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, model_, [model = model_] { model->clearAlert(); });
    alertBox_ = box;
    box->open();
}

} // namespace Corvale
