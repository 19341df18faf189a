#pragma once
// The event-record module's error of a failed event-processing step, for the
// callers that process events. Its cases and texts are those of the
// time-of-flight module's processing error (one text table for both):
// "Interval boundaries (…) are invalid", "Execution of … failed", "Failed to
// assign line amplitudes", "DN amplitudes have not been converted yet".

#include <string>

#include "DovArerevid/lines/DataProcessingError.hpp"
#include "Support/core/errors/Error.hpp"

namespace Events {

class EventProcessingError : public Support::Error {
  public:
    using Case = DovArerevid::DataProcessingError::Case;

    static EventProcessingError invalidIntervalBoundaries(std::string text) {
        return EventProcessingError(DovArerevid::DataProcessingError::invalidIntervalBoundaries(std::move(text)));
    }
    static EventProcessingError failedAlgorithm(std::string text) {
        return EventProcessingError(DovArerevid::DataProcessingError::failedAlgorithm(std::move(text)));
    }
    static EventProcessingError failedToAssignLineAmplitudes() {
        return EventProcessingError(DovArerevid::DataProcessingError::failedToAssignLineAmplitudes());
    }
    static EventProcessingError unconvertedDnAmplitudes() {
        return EventProcessingError(DovArerevid::DataProcessingError::unconvertedDnAmplitudes());
    }

    Case errorCase() const noexcept { return case_; }

  private:
    explicit EventProcessingError(const DovArerevid::DataProcessingError& error)
        : Support::Error(error.caseName(), error.what()), case_(error.errorCase()) {}
    Case case_;
};

// The module's name as a type without members.
struct EventsInfo {
    EventsInfo() = delete;
};

} // namespace Events
