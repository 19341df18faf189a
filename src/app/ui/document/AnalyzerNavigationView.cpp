/*
 * Lays out the packet data view over the control bar in the first splitter pane, and adds or
 * removes a second pane as the document model's side-bar flag changes. A change goes through
 * showSideBar(), which prepares the side bar, to slide(), which drives one reused animation. While
 * it runs, each value sets the widths and the opacity; when it finishes, showing_ decides whether
 * the bar gets its resting limits or is deleted. sideBar_ is therefore null except while a bar is
 * shown or moving.
 */
#include "app/ui/document/AnalyzerNavigationView.hpp"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/ui/document/AnalyzerControlBarView.hpp"
#include "app/ui/document/AnalyzerDocumentModel.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/project/Resources.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/ui/document/SideBarView.hpp"
#include "app/ui/packetdata/AnalyzerPacketDataView.hpp"

namespace Corvale {

AnalyzerNavigationView::AnalyzerNavigationView(std::shared_ptr<Project> project, AnalyzerDocumentModel& documentModel,
                                               AnalyzerViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                                               CorvaleAppModel& appModel, std::shared_ptr<Resources> resources,
                                               QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), project_(std::move(project)), documentModel_(documentModel), model_(model) {
    setObjectName("AnalyzerNavigationView");
    setChildrenCollapsible(false);
    setHandleWidth(1);

    packetWindow_ = new QWidget(this);
    packetWindow_->setObjectName("packetWindow");
    packetWindow_->setMinimumWidth(packetWindowMinimumWidth);
    auto* column = new QVBoxLayout(packetWindow_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!resources) resources = std::make_shared<Resources>();
    packetData_ = new AnalyzerPacketDataView(model_, std::move(resources), timeSetup, documentModel_.document()->isNew(),
                                             packetWindow_);
    column->addWidget(packetData_, 1);
    controlBar_ = new AnalyzerControlBarView(model_, documentModel_, timeSetup, appModel, packetWindow_);
    column->addWidget(controlBar_);
    addWidget(packetWindow_);
    // Extra width from a wider window goes to the packet window; the side bar gets a stretch of 0
    // when it is added.
    setStretchFactor(0, 1);

    connect(&documentModel_, &AnalyzerDocumentModel::sideBarVisibleChanged, this,
            [this](bool visible) { showSideBar(visible); });
    // The signal reports changes only, so a flag that was already set has to be acted on here.
    if (documentModel_.isSideBarVisible()) showSideBar(true);
}

AnalyzerNavigationView::~AnalyzerNavigationView() = default;

bool AnalyzerNavigationView::isSliding() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

QString AnalyzerNavigationView::navigationTitle() const { return documentModel_.windowTitle(); }

void AnalyzerNavigationView::showSideBar(bool visible) {
    showing_ = visible;
    // Stopping part way does not emit finished(), so the end handler of the interrupted slide does
    // not run against the new state.
    if (animation_) animation_->stop();
    if (visible) {
        // A side bar still sliding out goes at once: each showing gets a new one.
        delete sideBar_;
        sideBar_ = new SideBarView(project_, documentModel_, kernelCount_, this);
        sideBar_->setMinimumWidth(0);
        // With a maximum of 0 the new bar takes no room when it joins the splitter, and opens from
        // there.
        sideBar_->setMaximumWidth(0);
        addWidget(sideBar_);
        setStretchFactor(1, 0);
        slide(0, sideBarWidth);
    } else if (sideBar_) {
        // A bar at rest has a minimum of 200, which would stop it from closing. The slide starts
        // at the present width, so a bar hidden when only 120 wide goes from 120 to 0 without
        // first jumping to 250.
        sideBar_->setMinimumWidth(0);
        slide(sideBar_->width(), 0);
    }
}

void AnalyzerNavigationView::slide(int from, int to) {
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(slideMilliseconds);
        animation_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            if (!sideBar_) return;
            const int width = value.toInt();
            sideBar_->setMaximumWidth(width);
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(sideBar_->graphicsEffect()))
                fade->setOpacity(double(width) / sideBarWidth);
            // In a view 1300 wide with a handle of 1, a bar at 100 leaves 1199 for the packet
            // window, and its opacity is 100 / 250 = 0.4. In a narrow view the packet window still
            // asks for 950.
            setSizes({qMax(packetWindowMinimumWidth, this->width() - width - handleWidth()), width});
        });
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            if (!sideBar_) return;
            if (showing_) {
                // Removing the effect also deletes it; slide() makes another for the next
                // movement. The limits then let the user drag the bar between 200 and 250.
                sideBar_->setGraphicsEffect(nullptr);
                sideBar_->setMinimumWidth(sideBarMinimumWidth);
                sideBar_->setMaximumWidth(sideBarWidth);
                setSizes({qMax(packetWindowMinimumWidth, width() - sideBarWidth - handleWidth()), sideBarWidth});
                emit sideBarShown();
            } else {
                delete sideBar_;
                // Cleared before the signal, so a slot that calls sideBar() gets null and not the
                // deleted widget.
                sideBar_ = nullptr;
                emit sideBarHidden();
            }
        });
    }
    // The side bar fades as it slides.
    if (sideBar_ && !sideBar_->graphicsEffect()) sideBar_->setGraphicsEffect(new QGraphicsOpacityEffect(sideBar_));
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    animation_->start();
}

} // namespace Corvale
