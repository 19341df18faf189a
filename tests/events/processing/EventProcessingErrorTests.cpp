/*
 * Pins the text and the case of each processing error, where the description is a fixed sentence
 * with the argument inserted unchanged.
 */
#include <gtest/gtest.h>

#include "events/processing/EventProcessingError.hpp"

namespace {

using Events::EventProcessingError;

TEST(EventProcessingError, Descriptions) {
    // Arguments are neither trimmed nor replaced: "" leaves two spaces in "Execution of  failed",
    // and " 1, 2 " keeps its blanks inside the parentheses.
    const std::pair<EventProcessingError, std::string> cases[] = {
        {EventProcessingError::invalidIntervalBoundaries(""), "Interval boundaries () are invalid"},
        {EventProcessingError::invalidIntervalBoundaries(" 1, 2 "), "Interval boundaries ( 1, 2 ) are invalid"},
        {EventProcessingError::failedAlgorithm(""), "Execution of  failed"},
        {EventProcessingError::failedAlgorithm("peak search"), "Execution of peak search failed"},
        {EventProcessingError::failedToAssignLineAmplitudes(), "Failed to assign line amplitudes"},
        {EventProcessingError::unconvertedDnAmplitudes(), "DN amplitudes have not been converted yet"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(error.description(), text);
    // The case identifies the kind of error alone, so the argument "x" plays no part in the
    // comparison.
    EXPECT_EQ(EventProcessingError::failedAlgorithm("x").errorCase(), EventProcessingError::Case::failedAlgorithm);
    EXPECT_EQ(EventProcessingError::unconvertedDnAmplitudes().caseName(), "unconvertedDnAmplitudes");
}

} // namespace
