/*
 * Turns an error case and its detail text into the stable name and the user-facing message handed
 * to Support::Error. The constructor calls both mapping functions while it builds the base class,
 * and keeps the case and the raw text beside them. The message is thus composed once, at
 * construction, and is not rebuilt later.
 */
#include "Waveforms/processing/DataProcessingError.hpp"

namespace Waveforms {

// There is no default label, so a compiler that checks switches can report an enumerator added
// without a name. The return after the switch serves only values outside the enumeration.
std::string DataProcessingError::nameOf(Case errorCase) {
    switch (errorCase) {
    case Case::invalidData: return "invalidData";
    case Case::invalidFitParameters: return "invalidFitParameters";
    case Case::invalidIntervalBoundaries: return "invalidIntervalBoundaries";
    case Case::failedAlgorithm: return "failedAlgorithm";
    case Case::failedToReadFile: return "failedToReadFile";
    case Case::externalMethodError: return "externalMethodError";
    case Case::failedFit: return "failedFit";
    case Case::unknownError: return "unknownError";
    case Case::invalidTimeRange: return "invalidTimeRange";
    case Case::failedToAssignLineAmplitudes: return "failedToAssignLineAmplitudes";
    case Case::unconvertedDnAmplitudes: return "unconvertedDnAmplitudes";
    }
    return "unknownError";
}

std::string DataProcessingError::describe(Case errorCase, const std::string& t) {
    switch (errorCase) {
    case Case::invalidData: return "Invalid waveform data: (" + t + ")";
    case Case::invalidFitParameters: return "Invalid parameters for waveform fitting: (" + t + ")";
    case Case::invalidIntervalBoundaries: return "Interval boundaries (" + t + ") are invalid";
    case Case::failedAlgorithm: return "Execution of " + t + " failed";
    // The text does not enter this message, but text() still returns it.
    case Case::failedToReadFile: return "Failed to read file";
    case Case::externalMethodError: return "External method error: (" + t + ")";
    case Case::failedFit: return "Failed to fit waveform: (" + t + ")";
    case Case::unknownError: return "Unknown error: (" + t + ")";
    case Case::invalidTimeRange: return "Invalid time range";
    case Case::failedToAssignLineAmplitudes: return "Failed to assign line amplitudes";
    case Case::unconvertedDnAmplitudes: return "DN amplitudes have not been converted yet";
    }
    return t;
}

// The base class is initialised before the members, so describe reads the text before it is moved
// into text_. Both helpers are static, because no member exists yet at that point.
DataProcessingError::DataProcessingError(Case errorCase, std::string text)
    : Support::Error(nameOf(errorCase), describe(errorCase, text)), case_(errorCase), text_(std::move(text)) {}

} // namespace Waveforms
