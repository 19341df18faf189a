/*
 * Assembles the dialog from a tab bar, a stack of four views that share one ProjectViewModel, and
 * the two buttons. A click on the bar is turned into a Tabs value through shown_ and given to
 * selectTab(); refreshTabs() then sets both bar and stack from selectedTab_. It also runs on each
 * modelChanged, because an edit such as another mission phase can change which tabs are offered.
 * Bar positions follow barOrder without the tabs left out, while stack positions follow the Tabs
 * enumeration, so the two indexes must not be mixed.
 */
#include "app/ui/project/ProjectView.hpp"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/project/ProjectAdpView.hpp"
#include "app/ui/project/ProjectGeneralView.hpp"
#include "app/ui/project/ProjectInstrumentView.hpp"
#include "app/ui/project/ProjectSpaceView.hpp"
#include "app/ui/project/ProjectViewModel.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/style/Symbols.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace Corvale {

namespace {

// Bar order: General, Instrument, Space, ADP.
constexpr ProjectView::Tabs barOrder[] = {ProjectView::Tabs::general, ProjectView::Tabs::instrument,
                                          ProjectView::Tabs::space, ProjectView::Tabs::adp};

// A tab added to Tabs needs a case here and in title(), a place in barOrder and a page in the
// stack. Without a case the name is empty.
QString symbolName(ProjectView::Tabs tab) {
    switch (tab) {
    case ProjectView::Tabs::general: return "gearshape";
    case ProjectView::Tabs::instrument: return "wrench.and.screwdriver";
    case ProjectView::Tabs::adp: return "folder";
    case ProjectView::Tabs::space: return "paperplane";
    }
    return {};
}

} // namespace

QString ProjectView::title(Tabs tab) {
    switch (tab) {
    case Tabs::general: return "General";
    case Tabs::instrument: return "Instrument";
    case Tabs::adp: return "ADP";
    case Tabs::space: return "Space";
    }
    return {};
}

ProjectView::ProjectView(const std::shared_ptr<Project>& project, std::shared_ptr<TimeSetup> timeSetup,
                         Completion onDismiss, QWidget* parent)
    : QDialog(parent), model_(new ProjectViewModel(project, this)), onDismiss_(std::move(onDismiss)) {
    setWindowTitle("Project");
    auto* layout = new QVBoxLayout(this);
    // Holds the dialog at the size its layout asks for, so it follows that size when rows appear
    // or vanish, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* barHost = new QWidget;
    // Without this the palette colour set below would not be painted.
    barHost->setAutoFillBackground(true);
    QPalette palette = barHost->palette();
    palette.setColor(QPalette::Window, ViewKit::tabBarBackground());
    barHost->setPalette(palette);
    auto* shadow = new QGraphicsDropShadowEffect(barHost);
    shadow->setColor(QColor(0, 0, 0, 64));
    shadow->setBlurRadius(3);
    shadow->setOffset(0, 1);
    barHost->setGraphicsEffect(shadow);
    auto* barLayout = new QHBoxLayout(barHost);
    tabBar_ = new QTabBar;
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    barLayout->addStretch();
    barLayout->addWidget(tabBar_);
    barLayout->addStretch();
    layout->addWidget(barHost);

    stack_ = new QStackedWidget;
    general_ = new ProjectGeneralView(*model_);
    instrument_ = new ProjectInstrumentView(*model_);
    space_ = new ProjectSpaceView(*model_);
    adp_ = new ProjectAdpView(*model_, std::move(timeSetup));
    // ADP comes before Space here, unlike in the bar, since the value in Tabs is used as the page
    // index: adp is 2 and space is 3.
    for (QWidget* view : {static_cast<QWidget*>(general_), static_cast<QWidget*>(instrument_),
                          static_cast<QWidget*>(adp_), static_cast<QWidget*>(space_)})
        stack_->addWidget(view); // in the order of Tabs
    layout->addWidget(stack_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new ViewKit::PrimaryButton("OK", ViewKit::okButtonStyle());
    cancel_ = new ViewKit::PrimaryButton("Cancel", ViewKit::cancelButtonStyle());
    // An auto-default button would be pressed by Return in a text field, closing the dialog when
    // the user only meant to finish the field.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(12);

    connect(tabBar_, &QTabBar::tabBarClicked, this, [this](int index) {
        // The index is -1 for a click beside the tabs.
        if (index >= 0 && size_t(index) < shown_.size()) selectTab(shown_[size_t(index)]);
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The completion runs before the dialog closes, so it still finds the dialog open.
        model_->commit(onDismiss_);
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(model_, &ProjectViewModel::modelChanged, this, [this] { refreshTabs(); });

    ViewKit::addUndoKeys(this);

    refreshTabs();
}

ProjectView::~ProjectView() = default;

bool ProjectView::showsTab(Tabs tab) const { return std::find(shown_.begin(), shown_.end(), tab) != shown_.end(); }

// Does not check whether the bar offers the tab; the content switches either way.
void ProjectView::selectTab(Tabs tab) {
    selectedTab_ = tab;
    refreshTabs();
}

QWidget* ProjectView::content() const { return stack_->currentWidget(); }

void ProjectView::refreshTabs() {
    std::vector<Tabs> shown;
    for (const auto tab : barOrder)
        if ((tab != Tabs::space || model_->keepsSpiceSetup()) && (tab != Tabs::adp || model_->hasAdp()))
            shown.push_back(tab);
    // Removing and adding tabs moves the bar's current index, and these passing values must not
    // reach its listeners.
    const QSignalBlocker block(tabBar_);
    // modelChanged comes with each typed letter of the name, so the bar is rebuilt only when the
    // offered tabs differ.
    if (shown != shown_) {
        // The bar is built again, so that it takes the width of its buttons.
        while (tabBar_->count() > 0) tabBar_->removeTab(0);
        for (const auto tab : shown) tabBar_->addTab(ViewKit::symbol(symbolName(tab)), title(tab));
        shown_ = std::move(shown);
    }
    // The content follows the selection alone.
    stack_->setCurrentIndex(int(selectedTab_));
    const auto selected = std::find(shown_.begin(), shown_.end(), selectedTab_);
    // Looks up the position among the offered tabs: without ADP, Space is at 2 in the bar but at 3
    // in the stack. A selected tab that is no longer offered has no position, while its page stays
    // in view.
    tabBar_->setCurrentIndex(selected == shown_.end() ? -1 : int(selected - shown_.begin()));
}

} // namespace Corvale
