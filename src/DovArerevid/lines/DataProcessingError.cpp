/*
 * Derives an error's name and English message from its case and passes both to `Support::Error`;
 * only the interval and algorithm messages include the text.
 */
#include "DovArerevid/lines/DataProcessingError.hpp"

namespace DovArerevid {

namespace {

std::string describe(DataProcessingError::Case errorCase, const std::string& text) {
    using Case = DataProcessingError::Case;
    // Without a `default` label, compilers can warn when a new case has no message here; the
    // return after the switch covers values outside the enumeration.
    switch (errorCase) {
    case Case::invalidIntervalBoundaries:
        return "Interval boundaries (" + text + ") are invalid";
    case Case::failedAlgorithm:
        return "Execution of " + text + " failed";
    case Case::failedToAssignLineAmplitudes:
        return "Failed to assign line amplitudes";
    case Case::unconvertedDnAmplitudes:
        return "DN amplitudes have not been converted yet";
    }
    return {};
}

const char* nameOf(DataProcessingError::Case errorCase) {
    using Case = DataProcessingError::Case;
    switch (errorCase) {
    case Case::invalidIntervalBoundaries:
        return "invalidIntervalBoundaries";
    case Case::failedAlgorithm:
        return "failedAlgorithm";
    case Case::failedToAssignLineAmplitudes:
        return "failedToAssignLineAmplitudes";
    case Case::unconvertedDnAmplitudes:
        return "unconvertedDnAmplitudes";
    }
    return "";
}

} // namespace

// The base class is initialised before the members, so `describe` reads `text` before the move
// empties it.
DataProcessingError::DataProcessingError(Case errorCase, std::string text)
    : Support::Error(nameOf(errorCase), describe(errorCase, text)), case_(errorCase), text_(std::move(text)) {}

} // namespace DovArerevid
