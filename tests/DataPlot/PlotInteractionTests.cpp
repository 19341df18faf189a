/*
 * Drives a plot's click interactions and compares what they tell their viewer with an expected
 * list. The recording context turns each call into a line of text in one log, and some completion
 * callbacks add a line of their own, so one vector comparison checks both the calls and their
 * order. The log is new, or cleared, before each stretch that is compared.
 */
#include <gtest/gtest.h>

#include "DataPlot/PlotInteraction.hpp"

using namespace DataPlot;

namespace {

// Records what an interaction does to its viewer, in order.
struct RecordingContext : PlotInteractionContext {
    std::vector<std::string> log;
    void setWindowTitle(const QString& title) override { log.push_back("title:" + title.toStdString()); }
    void setIsTracking(bool tracking) override { log.push_back(tracking ? "tracking" : "not tracking"); }
    void showVerticalMarker(double x) override { log.push_back("vertical:" + std::to_string(int(x))); }
    void showPermanentVerticalMarker(double x) override { log.push_back("permanent:" + std::to_string(int(x))); }
    void removeMarkers() override { log.push_back("remove"); }
};

const std::vector<std::string> finished = {"not tracking", "title:", "remove"};

} // namespace

TEST(PlotInteraction, MouseActions) {
    EXPECT_EQ(Support::fromRaw<MouseAction>(std::string_view("mouseMoved")), MouseAction::mouseMoved);
    EXPECT_EQ(Support::fromRaw<MouseAction>(std::string_view("MouseMoved")), std::nullopt);
    EXPECT_EQ(Support::text(MouseAction::rightMouseUp), "rightMouseUp");
}

TEST(PlotInteraction, MultiplePoints) {
    RecordingContext context;
    std::vector<std::vector<PlotPoint>> results;
    std::vector<int> counts;
    // The third argument is the number of points to collect. The marker callback gets the count so
    // far, including the point just selected, and an empty result keeps the marker already set.
    MultiPointInteraction pick(
        "Pick", MouseModeMarker::vertical, 3, [](PlotInteractionContext& c) { c.showVerticalMarker(1); },
        [&](int n, PlotPoint, PlotInteractionContext&) -> std::optional<MouseModeMarker> {
            counts.push_back(n);
            if (n == 1) return MouseModeMarker::horizontal;
            return std::nullopt;
        },
        [&](const std::vector<PlotPoint>& points) {
            context.log.push_back("completion");
            results.push_back(points);
        });
    pick.start(context);
    EXPECT_EQ(context.log, (std::vector<std::string>{"tracking", "title:Pick", "vertical:1"}));
    context.log.clear();
    pick.pointSelected({1, 1}, context);
    EXPECT_EQ(pick.markerUpdate(), MouseModeMarker::horizontal);
    pick.pointSelected({2, 2}, context);
    EXPECT_EQ(pick.markerUpdate(), MouseModeMarker::horizontal);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(pick.points().size(), 2u);
    pick.pointSelected({3, 3}, context);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (std::vector<PlotPoint>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    // The log was cleared before the first click, so this also shows that the first two clicks
    // sent nothing to the viewer. Completion comes before the cleanup calls, so the markers are
    // still there while it runs.
    EXPECT_EQ(context.log, (std::vector<std::string>{"completion", "not tracking", "title:", "remove"}));
    EXPECT_TRUE(pick.points().empty());

    int done = 0;
    // Empty callbacks are accepted, and a count of 0 still completes on the first click.
    MultiPointInteraction single("One", MouseModeMarker::none, 0, {}, {}, [&](const auto&) { ++done; });
    single.pointSelected({0, 0}, context);
    EXPECT_EQ(done, 1);
}

TEST(PlotInteraction, VerticalRangeAndPoint) {
    RecordingContext context;
    std::vector<PlotRange> ranges;
    VerticalRangeInteraction range("Mark Start of New Time Range...", QString("Mark End of New Time Range..."),
                                   [&](PlotRange r) { ranges.push_back(r); });
    EXPECT_EQ(range.markerUpdate(), MouseModeMarker::vertical);
    range.start(context);
    range.pointSelected({7, 0}, context);
    EXPECT_EQ(context.log, (std::vector<std::string>{"tracking", "title:Mark Start of New Time Range...",
                                                     "title:Mark End of New Time Range...", "permanent:7"}));
    range.pointSelected({3, 9}, context);
    ASSERT_EQ(ranges.size(), 1u);
    // The range keeps the order of the clicks, 7 then 3; it is not sorted, so a receiver must
    // expect x0 > x1.
    EXPECT_EQ(ranges[0], PlotRange(7, 3));
    EXPECT_FALSE(range.startX());

    range.pointSelected({1, 0}, context);
    range.cancel(context);
    EXPECT_FALSE(range.startX());
    range.pointSelected({2, 0}, context); // a first click again
    EXPECT_EQ(ranges.size(), 1u);
    // Had cancel kept the start at 1, this click would have completed a second range from 1 to 2.
    // It becomes a new start instead.
    EXPECT_EQ(range.startX(), 2);

    context.log.clear();
    PointInteraction point("Point", MouseModeMarker::both, {}, [&](PlotPoint) { context.log.push_back("completion"); });
    point.pointSelected({1, 2}, context);
    EXPECT_EQ(context.log, (std::vector<std::string>{"completion", "not tracking", "title:", "remove"}));
}
