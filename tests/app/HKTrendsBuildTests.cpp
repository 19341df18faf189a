/*
 * Checks that HKTrendsBuild turns the selected channels and their cached values into plot series,
 * scaling values and user ranges and taking the time range from all the samples.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/housekeeping/HkCache.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/trends/HKTrendsBuild.hpp"

using namespace Corvale;
using DataPlot::PlotRange;

namespace {

HKChannel scaled(const std::string& key, std::vector<double> range, double scale) {
    HKChannel c;
    c.key = key;
    c.description = key;
    c.range = std::move(range);
    c.scale = scale;
    return c;
}

} // namespace

// The user range and the values are scaled; series ids follow the selection and end up largest first.
TEST(HKTrendsBuild, ScalesRangesAndValuesAndKeepsTheSelectionOrder) {
    auto project = std::make_shared<Project>();
    HKTrendsBuild build;
    build.project = project;
    build.timeSetup = std::make_shared<TimeSetup>(project);
    // A's range becomes 0 × 2 to 5 × 2; B's list has one number, not two, and yields the default
    // range.
    build.channels = {scaled("A", {0, 5}, 2), scaled("B", {7}, 3)};
    HkValue v;
    v.generationJD = 2451910.5;
    v.value = 1.5;
    HkValue w = v;
    w.generationJD += 0.5;
    w.value = 2.5;
    project->hk->add({v, w}, build.channels[0]);
    project->hk->add({v}, build.channels[1]);
    const auto data = build.build({});
    ASSERT_EQ(data.plotData.size(), 2u);
    // Ids are selection positions, A 0 and B 1, so sorting largest first puts B at index 0, where
    // 1.5 × 3 gives 4.5.
    EXPECT_EQ(data.plotData[0].id, 1);
    EXPECT_EQ(data.plotData[0].yUserRange, PlotRange());
    EXPECT_EQ(data.plotData[1].yUserRange, PlotRange(0, 10));
    ASSERT_EQ(data.plotData[1].y.size(), 2u);
    EXPECT_DOUBLE_EQ(data.plotData[1].y[0], 3);
    EXPECT_DOUBLE_EQ(data.plotData[0].y[0], 4.5);
    EXPECT_EQ(data.xRange, PlotRange(2451910.5, 2451911));
}
