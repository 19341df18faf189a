/*
 * Checks how NumericsError ties a case to its message, case name, what() text and equality.
 */
#include "NumericalMethods/NumericsError.hpp"

#include <gtest/gtest.h>

using namespace NumericalMethods;

TEST(NumericsError, CasesAndMessages) {
    const auto e = NumericsError::invalidArgument("partition must have at least 1 element");
    EXPECT_EQ(e.errorCase(), NumericsError::Case::invalidArgument);
    EXPECT_EQ(e.message(), "partition must have at least 1 element");
    EXPECT_STREQ(e.what(), "partition must have at least 1 element");
    EXPECT_EQ(e.caseName(), "invalidArgument");
    const auto c = NumericsError::choleskyDecompositionError();
    EXPECT_TRUE(c.message().empty());
    EXPECT_EQ(c.caseName(), "choleskyDecompositionError");
    // An empty message still leaves what() with some text, so a caller that logs only what() gets
    // something to print.
    EXPECT_FALSE(std::string(c.what()).empty());
    EXPECT_EQ(NumericsError::overflow("x"), NumericsError::overflow("x"));
    EXPECT_FALSE(NumericsError::overflow("x") == NumericsError::didNotConverge("x"));
}
