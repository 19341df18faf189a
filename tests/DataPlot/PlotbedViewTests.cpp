/*
 * Checks how plots are tied to the widgets that show them: a view hands its container to a plot, a
 * plot view copies geometry and reports its size to a delegate, and panel frames are carried over
 * from one container to another. The hosted plot makes two panels as soon as it receives a
 * container, which gives the tests children to compare.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <qcustomplot.h>

#include "DataPlot/PlotbedView.hpp"

using namespace DataPlot;

namespace {

class HostedPlot : public DataPlot::DataPlot {
public:
    void updatePlot(double, double) override {}
    void reloadPlot() override { embedHostingViews(2, 0, 0); }
};

struct SizeRecorder : PlotViewDelegate {
    std::vector<QSize> sizes;
    void setFrameSize(QSize size) override { sizes.push_back(size); }
};

} // namespace

TEST(PlotbedView, HandsItsContainerToThePlot) {
    auto plot = std::make_shared<HostedPlot>();
    std::vector<std::pair<QWidget*, DataPlot::DataPlot*>> calls;
    PlotbedView view(plot, [&](QWidget* c, const std::shared_ptr<DataPlot::DataPlot>& p) { calls.emplace_back(c, p.get()); });
    EXPECT_EQ(plot->plotView(), view.container());
    EXPECT_EQ(plot->plotViews().size(), 2u);
    // Construction already gives the plot its container, but the callback waits for updateView.
    EXPECT_TRUE(calls.empty());
    view.updateView();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(view.container(), static_cast<DataPlot::DataPlot*>(plot.get())));
    PlotbedView quiet(std::make_shared<HostedPlot>());
    quiet.updateView(); // no callback: nothing happens
}

TEST(PlotView, CopiesGeometryAndReportsSizes) {
    QWidget source;
    source.setGeometry(10, 20, 300, 200);
    PlotView twin(&source);
    EXPECT_EQ(twin.geometry(), source.geometry());
    QWidget other;
    other.setGeometry(0, 0, 120, 80);
    EXPECT_EQ(twin.matchGeometry(&other)->geometry(), other.geometry());

    auto recorder = std::make_shared<SizeRecorder>();
    twin.delegate = recorder;
    twin.show();
    twin.resize(400, 300);
    // Showing the widget may report other sizes first, and events arrive through the event loop,
    // so the test waits until the latest size is the requested one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->sizes.empty() && recorder->sizes.back() == QSize(400, 300); }));
    recorder.reset(); // a delegate that is gone is not called
    twin.resize(100, 100);
    QApplication::processEvents();
}

TEST(PlotView, SyncsPanelGeometryFromAnotherContainer) {
    QWidget screen;
    screen.resize(300, 300);
    HostedPlot shown;
    shown.setPlotView(&screen);
    QWidget offscreen;
    offscreen.resize(300, 300);
    HostedPlot twin;
    twin.setPlotView(&offscreen);
    shown.plotViews()[0]->setGeometry(0, 200, 300, 100);
    shown.plotViews()[1]->setGeometry(0, 0, 300, 199);
    // The first container is changed and the second is only read. Panels are paired by position
    // among the children, so both containers need the same number of them.
    syncSubviewFrames(&offscreen, &screen);
    EXPECT_EQ(twin.plotViews()[0]->geometry(), QRect(0, 200, 300, 100));
    EXPECT_EQ(twin.plotViews()[1]->geometry(), QRect(0, 0, 300, 199));
    // A different number of children: nothing changes.
    new QWidget(&offscreen);
    shown.plotViews()[0]->setGeometry(0, 250, 300, 50);
    syncSubviewFrames(&offscreen, &screen);
    // The extra child makes the counts differ, so the panel keeps the frame from the first call
    // and does not take the new one at y = 250.
    EXPECT_EQ(twin.plotViews()[0]->geometry(), QRect(0, 200, 300, 100));
}
