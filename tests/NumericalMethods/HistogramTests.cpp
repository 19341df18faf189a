#include "NumericalMethods/linear/Histogram.hpp"

#include <cmath>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NumericalMethods/NumericsError.hpp"

using namespace NumericalMethods;

namespace {

template <typename T>
std::optional<T> optionalOf(const nlohmann::json& j) {
    if (j.is_null()) return std::nullopt;
    return j.get<T>();
}

template <typename T>
void expectConsistent(const Histogram<T>& h) {
    int64_t sum = 0;
    for (std::size_t k = 0; k < h.counts.size(); ++k) {
        EXPECT_EQ(h.counts[k], static_cast<int64_t>(h.indices[k].size()));
        sum += h.counts[k];
    }
    EXPECT_EQ(h.total, sum);
}

} // namespace

// Counts, edges and index lists against bins found with numpy.searchsorted.
TEST(Histogram, MatchesReference) {
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/histogram-reference.json");
    const auto cases = nlohmann::json::parse(file);
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c["name"].get<std::string>());
        const auto h = histogram(c["data"].get<std::vector<double>>(), optionalOf<double>(c["binSize"]),
                                 optionalOf<int64_t>(c["numberOfBins"]), optionalOf<double>(c["minValue"]),
                                 optionalOf<double>(c["maxValue"]));
        EXPECT_EQ(h.bins, c["bins"].get<std::vector<double>>());
        EXPECT_EQ(h.counts, c["counts"].get<std::vector<int64_t>>());
        EXPECT_EQ(h.indices, c["indices"].get<std::vector<std::vector<int64_t>>>());
        EXPECT_EQ(h.minValue, c["usedMin"].get<double>());
        EXPECT_EQ(h.maxValue, c["usedMax"].get<double>());
        EXPECT_EQ(h.binSize, c["usedBinSize"].get<double>());
        expectConsistent(h);
    }
}

TEST(Histogram, EdgesAndRange) {
    // Neither size nor count: unit bins from the data's range.
    const auto unit = histogram(std::vector<double>{3.5, 0.0, 1.0, 2.2});
    EXPECT_EQ(unit.bins, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(unit.counts, (std::vector<int64_t>{2, 0, 1, 1}));
    EXPECT_EQ(unit.binSize, 1.0);

    // minValue in bin 0, an inner edge in the bin below it, outside values nowhere.
    const auto edges = histogram(std::vector<float>{-1.0f, 0.0f, 1.0f, 2.0f, 4.5f}, 1.0f, std::nullopt, 0.0f, 4.0f);
    EXPECT_EQ(edges.counts, (std::vector<int64_t>{2, 1, 0, 0, 0}));
    EXPECT_EQ(edges.indices[0], (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(edges.total, 3);

    // Empty data with both bounds: the layout stands, nothing is counted.
    const auto empty = histogram(std::vector<double>{}, std::nullopt, int64_t{5}, 0.0, 1.0);
    EXPECT_EQ(empty.bins, (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(empty.counts, std::vector<int64_t>(5, 0));
    EXPECT_EQ(empty.total, 0);
}

// Every value between the last lower edge and maxValue is counted there, ties included.
TEST(Histogram, KeepsValuesAboveTheLastEdge) {
    const auto h = histogram(std::vector<double>{0.1, 3.5, 2.5, 3.2, 3.5, 3.0}, 1.0, std::nullopt, 0.0, 3.5);
    EXPECT_EQ(h.counts, (std::vector<int64_t>{1, 0, 2, 3}));
    EXPECT_EQ(h.indices[3], (std::vector<int64_t>{3, 1, 4}));

    const auto tail = histogram(std::vector<double>{0, 1, 2, 2.4, 2.4, 2.45}, 1.0);
    EXPECT_EQ(tail.counts, (std::vector<int64_t>{2, 1, 3}));
    expectConsistent(tail);
}

TEST(Histogram, BothSizeAndCountLayDownFromTheMaximum) {
    const auto h = histogram(std::vector<double>{1, 5, 6, 7.5, 9}, 2.0, int64_t{3}, std::nullopt, 9.0);
    EXPECT_EQ(h.minValue, 5.0);
    EXPECT_EQ(h.bins, (std::vector<double>{5, 7, 9}));
    EXPECT_EQ(h.counts, (std::vector<int64_t>{2, 2, 0}));
}

TEST(Histogram, RefusesLayoutsItCannotMake) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> data{1, 2, 3};
    EXPECT_THROW(histogram(data, 1.0, int64_t{3}), NumericsError);                   // no maximum to lay down from
    EXPECT_THROW(histogram(std::vector<double>{}), NumericsError);                   // no range at all
    EXPECT_THROW(histogram(data, 0.0), NumericsError);                               // zero bin size
    EXPECT_THROW(histogram(data, -1.0), NumericsError);
    EXPECT_THROW(histogram(data, std::nullopt, int64_t{1}), NumericsError);          // one bin has no size
    EXPECT_THROW(histogram(data, std::nullopt, std::nullopt, 3.0, 1.0), NumericsError); // reversed
    EXPECT_THROW(histogram(data, 1e-300), NumericsError);                            // count does not fit
    EXPECT_THROW(histogram(data, std::nullopt, int64_t{4}, 0.0, inf), NumericsError);
}

// NaN neither widens the range nor lands in a bin.
TEST(Histogram, LeavesNaNOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto h = histogram(std::vector<double>{nan, 2.0, 0.0, nan, 1.0});
    EXPECT_EQ(h.minValue, 0.0);
    EXPECT_EQ(h.maxValue, 2.0);
    EXPECT_EQ(h.counts, (std::vector<int64_t>{2, 1, 0}));
    EXPECT_EQ(h.indices, (std::vector<std::vector<int64_t>>{{2, 4}, {1}, {}}));
}
