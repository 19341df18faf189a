#pragma once
// The time-of-flight module's error of a failed processing step, with its
// English messages; carried by the code that reports such steps. The waveform
// module's Waveforms::DataProcessingError is another type.

#include <string>

#include "Support/core/errors/Error.hpp"

namespace DovArerevid {

class DataProcessingError : public Support::Error {
public:
    enum class Case {
        invalidIntervalBoundaries,
        failedAlgorithm,
        failedToAssignLineAmplitudes,
        unconvertedDnAmplitudes
    };

    // "Interval boundaries (<text>) are invalid"
    static DataProcessingError invalidIntervalBoundaries(std::string text) {
        return {Case::invalidIntervalBoundaries, std::move(text)};
    }
    // "Execution of <text> failed"
    static DataProcessingError failedAlgorithm(std::string text) { return {Case::failedAlgorithm, std::move(text)}; }
    static DataProcessingError failedToAssignLineAmplitudes() { return {Case::failedToAssignLineAmplitudes, {}}; }
    static DataProcessingError unconvertedDnAmplitudes() { return {Case::unconvertedDnAmplitudes, {}}; }

    Case errorCase() const noexcept { return case_; }
    const std::string& text() const noexcept { return text_; }
    friend bool operator==(const DataProcessingError& a, const DataProcessingError& b) {
        return a.case_ == b.case_ && a.text_ == b.text_;
    }

private:
    DataProcessingError(Case errorCase, std::string text);
    Case case_;
    std::string text_;
};

} // namespace DovArerevid
