#pragma once
// The content of a loaded document window: the packet window of the
// project (its packet data window over the control bar), at least 950 wide, and, while
// the document model says so, the side bar beside it, 200 to 250 wide. The
// side bar slides and fades in from the trailing edge over 0.25 s, and out
// again; each showing builds a new side bar, while the packet window, and so
// its selection, stays as it is.

#include <QSplitter>

#include <memory>

#include "app/inspectors/SpiceInspectorViewModel.hpp"

class QVariantAnimation;

namespace Corvale {

class AnalyzerControlBarView;
class AnalyzerDocumentModel;
class AnalyzerPacketDataView;
class AnalyzerViewModel;
class CorvaleAppModel;
class Project;
class Resources;
class SideBarView;
class TimeSetup;

class AnalyzerNavigationView : public QSplitter {
    Q_OBJECT
  public:
    static constexpr int packetWindowMinimumWidth = 950;
    static constexpr int sideBarMinimumWidth = 200;
    static constexpr int sideBarWidth = 250;
    static constexpr int slideMilliseconds = 250;

    AnalyzerNavigationView(std::shared_ptr<Project> project, AnalyzerDocumentModel& documentModel,
                           AnalyzerViewModel& model, std::shared_ptr<TimeSetup> timeSetup, CorvaleAppModel& appModel,
                           std::shared_ptr<Resources> resources = nullptr, QWidget* parent = nullptr);
    ~AnalyzerNavigationView() override;

    QWidget* packetWindow() const { return packetWindow_; }
    AnalyzerPacketDataView* packetDataView() const { return packetData_; }
    AnalyzerControlBarView* controlBar() const { return controlBar_; }
    // The side bar while it is shown or sliding.
    SideBarView* sideBar() const { return sideBar_; }
    // Whether the side bar is sliding in or out.
    bool isSliding() const;
    // The title the window shows for it: the document model's.
    QString navigationTitle() const;

    // For tests of the inspectors: the kernel count the next side bars' SPICE inspectors use.
    void setKernelCount(SpiceInspectorViewModel::KernelCount count) { kernelCount_ = std::move(count); }

  signals:
    // The side bar has finished sliding in, or out and gone.
    void sideBarShown();
    void sideBarHidden();

  private:
    void showSideBar(bool visible);
    void slide(int from, int to);

    std::shared_ptr<Project> project_;
    AnalyzerDocumentModel& documentModel_;
    AnalyzerViewModel& model_;
    QWidget* packetWindow_ = nullptr;
    AnalyzerPacketDataView* packetData_ = nullptr;
    AnalyzerControlBarView* controlBar_ = nullptr;
    SideBarView* sideBar_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    bool showing_ = false;
    SpiceInspectorViewModel::KernelCount kernelCount_ = SpiceInspectorViewModel::toolkitCount();
};

} // namespace Corvale
