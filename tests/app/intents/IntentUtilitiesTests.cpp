/*
 * Checks two small helpers: dateLiteral reads a text of one fixed form as UTC or throws, and
 * element answers an index outside a collection with an empty optional.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/intents/DateLiteral.hpp"
#include "app/intents/SafeElement.hpp"

using namespace Corvale;

namespace {

TEST(DateLiteral, ReadsInUTCAndRejectsOtherText) {
    // 2031-02-14T12:30:05Z: 1928838605 s after 1970 (date -u -d ... +%s).
    EXPECT_EQ(dateLiteral("2031-02-14T12:30:05").timeIntervalSince1970(), 1928838605.0);
    EXPECT_EQ(dateLiteral("1970-01-01T00:00:00").timeIntervalSince1970(), 0.0);
    // A missing time, a blank in place of the T, no text, and the day first.
    for (const char* text : {"2031-02-14", "2031-02-14 12:30:05", "", "14.02.2031T12:30:05"})
        EXPECT_THROW(dateLiteral(text), std::invalid_argument) << text;
}

TEST(SafeElement, GivesNothingOutsideTheCollection) {
    const std::vector<std::string> rows{"a", "b"};
    EXPECT_EQ(element(rows, 0), "a");
    EXPECT_EQ(element(rows, 1), "b");
    // Two elements end at index 1, so 2 is the first index outside.
    EXPECT_FALSE(element(rows, 2));
    EXPECT_FALSE(element(rows, -1));
    EXPECT_FALSE(element(std::vector<int>{}, 0));
}

} // namespace
