/*
 * Loads a shared JSON fixture and gives tests the helpers to turn its arrays into vectors and
 * compare them element by element.
 */
#pragma once
// The numpy/scipy reference results of tests/data/NumericalMethods/reference.json.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace NumericalMethodsTests {

inline const nlohmann::json& reference() {
    // Parsed on the first call only; if parsing throws, the static stays uninitialised and the
    // next call tries again.
    static const nlohmann::json data = [] {
        std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/reference.json");
        return nlohmann::json::parse(file);
    }();
    return data;
}

template <typename T = double>
std::vector<T> vec(const nlohmann::json& j) {
    std::vector<T> v;
    for (const auto& x : j) v.push_back(static_cast<T>(x.get<double>()));
    return v;
}

template <typename A, typename B>
void expectNear(const std::vector<A>& actual, const std::vector<B>& expected, double tolerance) {
    // Leaves this helper before the loop could index past the shorter vector; the calling test
    // itself goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(static_cast<double>(actual[i]), static_cast<double>(expected[i]), tolerance) << "at " << i;
}

} // namespace NumericalMethodsTests
