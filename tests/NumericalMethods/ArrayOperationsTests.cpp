/*
 * Checks the array helpers against small results worked out by hand, empty input included, and the
 * local maxima search also against a slow reference on generated data. Results are compared for
 * exact equality, so a change in the arithmetic that alters only the last bit can fail a test.
 */
#include "NumericalMethods/linear/ArrayOperations.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace NumericalMethods;

TEST(ArrayOperations, Reductions) {
    EXPECT_EQ(median(std::vector<double>{3, 1, 2}), 2.0);
    const std::vector<double> unsorted{4, 1, 3, 2};
    // With an even count the two middle values are averaged: (2 + 3) / 2 = 2.5. The next check
    // makes sure the caller's array is not reordered on the way.
    EXPECT_EQ(median(unsorted), 2.5);
    EXPECT_EQ(unsorted, (std::vector<double>{4, 1, 3, 2}));
    // Empty input is not treated alike: the median is 0, the mean is NaN, and the sum of squares
    // and the norm are 0.
    EXPECT_EQ(median(std::vector<float>{}), 0.0f);
    EXPECT_TRUE(std::isnan(mean(std::vector<float>{})));
    EXPECT_EQ(mean(std::vector<float>{1, 2, 6}), 3.0f);
    EXPECT_EQ(sumOfSquares(std::vector<float>{}), 0.0f);
    EXPECT_EQ(norm(std::vector<double>{}), 0.0);
    std::vector<float> many(21);
    for (int i = 0; i < 21; ++i) many[i] = float(i);
    // The squares of 0 to 20 add up to 20 * 21 * 41 / 6 = 2870.
    EXPECT_EQ(sumOfSquares(many), 2870.0f);
    EXPECT_EQ(sumOfSquares(std::vector<int>{1, 2, 3}), 14);
    EXPECT_EQ(norm(std::vector<double>{3, 4}), 5.0);
    EXPECT_EQ(normalized(std::vector<double>{3, 4}), (std::vector<double>{0.6, 0.8}));
    // 4 lies equally far from 3 and 5, and the tie goes to the lower index.
    EXPECT_EQ(indexOfNearest(std::vector<double>{1, 3, 5}, 4.0), 1u);
    EXPECT_EQ(indexOfNearest(std::vector<double>{7}, 4.0), 0u);
    EXPECT_EQ(cumulativeSum(std::vector<int>{1, 2, 3}), (std::vector<int>{1, 3, 6}));
    EXPECT_EQ(sum(std::vector<double>{1.5, 2.5}), 4.0);
    EXPECT_EQ(dot(std::vector<int>{1, 2, 3}, std::vector<int>{4, 5, 6}), 32);
    EXPECT_EQ(cross(std::vector<double>{1, 0, 0}, std::vector<double>{0, 1, 0}), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(std::vector<double>({1, 2}) * 2.0, 2.0 * std::vector<double>({1, 2}));
    EXPECT_EQ(negated(std::vector<int>{1, -2}), (std::vector<int>{-1, 2}));
}

TEST(ArrayOperations, FlattenAndTranspose) {
    const std::vector<std::vector<double>> m{{1, 2}, {3, 4}};
    // 101 reads row by row and 102 column by column; another value, such as 7, falls back to rows.
    EXPECT_EQ(flatten(m, 101), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(flatten(m, 102), (std::vector<double>{1, 3, 2, 4}));
    EXPECT_EQ(flatten(m, 7), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(transpose({{1, 2, 3}, {4, 5, 6}}), (std::vector<std::vector<float>>{{1, 4}, {2, 5}, {3, 6}}));
}

// The reference: filter the candidates by every offset of the window in turn.
static std::vector<std::size_t> naiveMaxima(const std::vector<double>& a, long window) {
    std::vector<std::size_t> result;
    const long n = long(a.size());
    for (long i = 0; i < n; ++i) {
        bool keep = true;
        // The window holds the element itself. Width 3 covers offsets -1 to 1 and width 4 covers
        // -2 to 1, so an even window reaches further to the left.
        for (long d = -(window / 2); d < -(window / 2) + window && keep; ++d) {
            if (d == 0) continue;
            // A neighbour outside the array rules the element out, and so does a NaN, since
            // comparing with it is false. Equal neighbours are allowed, so every point of a
            // plateau can count.
            keep = i + d >= 0 && i + d < n && a[i + d] <= a[i];
        }
        if (keep) result.push_back(std::size_t(i));
    }
    return result;
}

TEST(ArrayOperations, LocalMaximaIndices) {
    const std::vector<double> a{1, 3, 3, 1, 0, 2, 0};
    EXPECT_EQ(localMaximaIndices(a, 3), (std::vector<std::size_t>{1, 2, 5}));
    // Widths 0 and 1 leave no neighbour to compare, so every index is returned. Width 8 does not
    // fit into seven elements and returns none.
    EXPECT_EQ(localMaximaIndices(a, 0).size(), a.size());
    EXPECT_EQ(localMaximaIndices(a, 1).size(), a.size());
    EXPECT_TRUE(localMaximaIndices(a, 8).empty());
    EXPECT_TRUE(localMaximaIndices(std::vector<double>{}, 3).empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN at index 3 rules out itself and indices 2 and 4, but not the peaks at 1 and 5.
    EXPECT_EQ(localMaximaIndices(std::vector<double>{0, 5, 0, nan, 0, 4, 1, 0}, 3), (std::vector<std::size_t>{1, 5}));
    EXPECT_EQ(localMaximaIndices(std::vector<int>{0, 2, 1, 3, 0}, 3), (std::vector<std::size_t>{1, 3}));

    // Sliding-window search against the definition on random data with plateaus.
    std::vector<double> r(300);
    // A fixed seed and unsigned wrap-around give the same data on every run. The remainder leaves
    // only the values 0 to 8, so 300 elements contain many ties.
    unsigned seed = 7;
    for (auto& v : r) {
        seed = seed * 1103515245u + 12345u;
        v = double((seed >> 16) % 9);
    }
    for (long window : {2L, 3L, 4L, 5L, 10L, 11L, 40L}) EXPECT_EQ(localMaximaIndices(r, window), naiveMaxima(r, window)) << window;
}
