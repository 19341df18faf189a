/*
 * Defines two exception types that carry a machine-readable name, a finished message and the raw
 * detail text. Callers build them through named static functions, since the constructors are
 * private; this ties each case to the arguments it takes. After construction the values can only
 * be read, through errorCase() and text().
 */
#pragma once
// The waveform module's errors: DataProcessingError for the fits, the interval
// statistics and the event code; HaldenWaveformError for the compression of a
// waveform's remote record. Each description embeds its detail as the user sees it.

#include <string>

#include "Support/core/errors/Error.hpp"

namespace Waveforms {

class DataProcessingError : public Support::Error {
public:
    // A new enumerator needs an entry in both nameOf and describe as well as its own factory
    // function; otherwise it takes their fallbacks, the name "unknownError" and the bare text as
    // message.
    enum class Case {
        invalidData,
        invalidFitParameters,
        invalidIntervalBoundaries,
        failedAlgorithm,
        failedToReadFile,
        externalMethodError,
        failedFit,
        unknownError,
        invalidTimeRange,
        failedToAssignLineAmplitudes,
        unconvertedDnAmplitudes,
    };

    static DataProcessingError invalidData(std::string text) { return {Case::invalidData, std::move(text)}; }
    static DataProcessingError invalidFitParameters(std::string text) {
        return {Case::invalidFitParameters, std::move(text)};
    }
    static DataProcessingError invalidIntervalBoundaries(std::string text) {
        return {Case::invalidIntervalBoundaries, std::move(text)};
    }
    static DataProcessingError failedAlgorithm(std::string text) { return {Case::failedAlgorithm, std::move(text)}; }
    static DataProcessingError failedToReadFile(std::string text) { return {Case::failedToReadFile, std::move(text)}; }
    static DataProcessingError externalMethodError(std::string text) {
        return {Case::externalMethodError, std::move(text)};
    }
    static DataProcessingError failedFit(std::string text) { return {Case::failedFit, std::move(text)}; }
    static DataProcessingError unknownError(std::string text) { return {Case::unknownError, std::move(text)}; }
    // Cases without a detail pass an empty string, so two such errors of the same case compare
    // equal.
    static DataProcessingError invalidTimeRange() { return {Case::invalidTimeRange, {}}; }
    static DataProcessingError failedToAssignLineAmplitudes() { return {Case::failedToAssignLineAmplitudes, {}}; }
    static DataProcessingError unconvertedDnAmplitudes() { return {Case::unconvertedDnAmplitudes, {}}; }

    Case errorCase() const noexcept { return case_; }
    // The carried text (empty for the three cases without one).
    const std::string& text() const noexcept { return text_; }

    // Compares the raw text and not the message: two failedToReadFile errors with the texts "a"
    // and "b" show the same message but are unequal.
    bool operator==(const DataProcessingError& other) const noexcept {
        return case_ == other.case_ && text_ == other.text_;
    }

    static std::string describe(Case errorCase, const std::string& text);
    static std::string nameOf(Case errorCase);

private:
    // Not explicit on purpose of use: the factories return a braced list, which copy-initialises
    // the result and would not compile with an explicit constructor.
    DataProcessingError(Case errorCase, std::string text);
    Case case_;
    std::string text_;
};

class HaldenWaveformError : public Support::Error {
public:
    static HaldenWaveformError waveformCompressionFailed(std::string text) {
        return HaldenWaveformError(std::move(text));
    }
    const std::string& text() const noexcept { return text_; }

private:
    // The message is joined from the text before the member takes it over by move, as bases are
    // initialised first. For the text "x" it reads "Waveform compression failed: x".
    explicit HaldenWaveformError(std::string text)
        : Support::Error("waveformCompressionFailed", "Waveform compression failed: " + text), text_(std::move(text)) {}
    std::string text_;
};

} // namespace Waveforms
