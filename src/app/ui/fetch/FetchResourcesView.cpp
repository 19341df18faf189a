/*
 * Shows resource fetching as a stack of panels, one per phase of the model, and runs the fetch on
 * a worker thread. The model's observer queues a copy of each state to the GUI thread, where apply
 * switches the panel, moves the progress bar and reports success once. The destructor joins the
 * worker before the model goes, since the thread holds a bare pointer to it.
 */
#include "app/ui/fetch/FetchResourcesView.hpp"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/settings/PreferenceManager.hpp"
#include "app/ui/application/AppIconView.hpp"

namespace Corvale {
namespace {

using Phase = FetchResourcesViewModel::Phase;

QString text(const char* key) { return QCoreApplication::translate("FetchResources", key); }

// A panel: its text and, when given, one button below it; 100 points high.
QWidget* panel(const QString& message, QPushButton* button, QWidget* extra = nullptr) {
    // Made without a parent; the stacked widget becomes its owner when the page is added.
    auto* page = new QWidget;
    page->setFixedHeight(100);
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignCenter);
    if (!message.isEmpty()) {
        auto* label = new QLabel(message);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    if (extra) layout->addWidget(extra);
    if (button) {
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        layout->addLayout(row);
    }
    return page;
}

} // namespace

FetchResourcesView::FetchResourcesView(const AppResources& appResources, FetchResourcesWindowOptions options,
                                       QWidget* parent)
    : QWidget(parent), model_(std::make_unique<FetchResourcesViewModel>(appResources)) {
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    if (options.contains(FetchResourcesWindowOptions::appIcon)) {
        icon_ = new AppIconView(80);
        layout->addWidget(icon_, 0, Qt::AlignHCenter);
    }
    if (options.contains(FetchResourcesWindowOptions::appName)) {
        name_ = new QLabel(QStringLiteral("Corvale"));
        QFont font = name_->font();
        font.setBold(true);
        name_->setFont(font);
        layout->addWidget(name_, 0, Qt::AlignHCenter);
    }
    if (options.contains(FetchResourcesWindowOptions::appVersion)) {
        version_ = new QLabel(versionLine());
        version_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        version_->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(version_, 0, Qt::AlignHCenter);
    }
    layout->addSpacing(20);

    // A page's index is the phase's number: apply and shownPhase cast between the two, so the
    // pages must be added in the order of the Phase values.
    panels_ = new QStackedWidget;
    fetchButton_ = new QPushButton(text("Fetch"));
    progress_ = new QProgressBar;
    progress_->setRange(0, 1000);
    // Two buttons, because a widget can sit in only one panel.
    auto* restartAfterInstall = new QPushButton(text("Restart"));
    auto* restartAfterFailure = new QPushButton(text("Restart"));
    panels_->addWidget(panel(text("Need to fetch App resources!"), fetchButton_));
    panels_->addWidget(panel({}, nullptr, progress_));
    panels_->addWidget(panel(text("Installing the App resources..."), nullptr));
    panels_->addWidget(panel(text("Installed the App resources. Restart App!"), restartAfterInstall));
    panels_->addWidget(panel(text("Resource Installation Failed. Please try later."), restartAfterFailure));
    layout->addWidget(panels_);
    setFixedSize(400, 200);

    connect(fetchButton_, &QPushButton::clicked, this, &FetchResourcesView::startFetch);
    connect(restartAfterInstall, &QPushButton::clicked, this, [this] { model_->restart(); });
    connect(restartAfterFailure, &QPushButton::clicked, this, [this] { model_->restart(); });
    // Restarting starts the executable again and quits this instance, on the GUI thread.
    model_->setRestartHandler([this] {
        QMetaObject::invokeMethod(
            this,
            [] {
                // The first argument is the program itself, which startDetached already gets
                // separately, so it is left out.
                QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    });
    model_->setObserver([this](const FetchResourcesViewModel::State& state) {
        QMetaObject::invokeMethod(
            this, [this, state] { apply(state); }, Qt::QueuedConnection);
    });
    // Queued states arrive only once the event loop runs, so the present one is applied directly.
    apply(model_->state());
}

FetchResourcesView::~FetchResourcesView() {
    // Cancel comes before the join, which blocks the GUI thread until fetch returns. A thread
    // still joinable when destroyed would end the program.
    model_->cancel();
    if (worker_.joinable()) worker_.join();
    model_->setObserver({});
}

AppResources FetchResourcesView::appResourcesFromSettings() {
    return AppResources::fromSettings(*PreferenceManager::shared().store());
}

// The macros must be string literals, which join the text between them at compile time: "1.2" and
// "34" give "1.2 (34)".
QString FetchResourcesView::versionLine() const { return QStringLiteral(CORVALE_VERSION " (" CORVALE_BUILD ")"); }

FetchResourcesViewModel::Phase FetchResourcesView::shownPhase() const { return Phase(panels_->currentIndex()); }

void FetchResourcesView::startFetch() {
    // Assigning over a joinable thread ends the program, so even a finished run must be joined
    // first.
    if (worker_.joinable()) worker_.join(); // a finished earlier run
    worker_ = std::thread([model = model_.get()] { (void)model->fetch(); });
}

void FetchResourcesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->setPhase(Phase::preparing);
    // Set on showing and cleared only in apply, so the preference stays true when the window
    // closes before the resources are fetched.
    PreferenceManager::shared().set(Preferences::pendingRessourceUpdate, true);
}

void FetchResourcesView::apply(const FetchResourcesViewModel::State& state) {
    panels_->setCurrentIndex(int(state.phase));
    // The bar runs from 0 to 1000, so a progress of 0.25 shows as 250; the cast drops fractions.
    progress_->setValue(int(state.progress * 1000));
    // reported_ lets this run once, however many later states still carry the flag.
    if (state.fetchedRessources && !reported_) {
        reported_ = true;
        PreferenceManager::shared().set(Preferences::pendingRessourceUpdate, false);
        emit resourcesFetched();
    }
}

} // namespace Corvale
