#pragma once
// The error of auxiliary-channel processing: what the charge evaluation, the
// DN conversion and the waveform fits of an event's auxiliary channels throw,
// with the description and the alert title and message the event records show.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/errors/Error.hpp"

namespace DovArerevid {

class AuxiliaryProcessingError : public Support::Error {
public:
    enum class Case {
        insufficientData,
        fitError,
        conversionTableError,
        dnConversionError,
        somethingWentWrong,
        fitConstraintsNotProvided,
        failedToShiftTimeFrame,
    };

    static AuxiliaryProcessingError insufficientData(std::string text) { return {Case::insufficientData, std::move(text)}; }
    static AuxiliaryProcessingError fitError(std::string text,
                                             std::shared_ptr<NumericalMethods::ParameterInfo> parameter = nullptr) {
        return {Case::fitError, std::move(text), std::move(parameter)};
    }
    static AuxiliaryProcessingError conversionTableError(std::string text) {
        return {Case::conversionTableError, std::move(text)};
    }
    static AuxiliaryProcessingError dnConversionError(std::string text) {
        return {Case::dnConversionError, std::move(text)};
    }
    static AuxiliaryProcessingError somethingWentWrong(std::string text) {
        return {Case::somethingWentWrong, std::move(text)};
    }
    // A raw value the conversion table reports outside its range: "300.0 is
    // out of bounds for conversion table T1", "[300.0, 12.5] are out of …".
    static AuxiliaryProcessingError valueOutOfBounds(double value, const std::string& table);
    static AuxiliaryProcessingError valuesOutOfBounds(double a, double b, const std::string& table);
    static AuxiliaryProcessingError fitConstraintsNotProvided() { return {Case::fitConstraintsNotProvided, {}}; }
    static AuxiliaryProcessingError failedToShiftTimeFrame() { return {Case::failedToShiftTimeFrame, {}}; }

    // Any error as an auxiliary processing error: itself when it is one, a
    // fitError for the asynchronous fitter's errors, else somethingWentWrong
    // with "Unknown error: " and its description.
    static AuxiliaryProcessingError from(const std::exception_ptr& error);

    Case errorCase() const noexcept { return case_; }
    // The text carried by the case (empty for the cases without one).
    const std::string& text() const noexcept { return text_; }
    const std::shared_ptr<NumericalMethods::ParameterInfo>& parameter() const noexcept { return parameter_; }

    std::string alertTitle() const;
    std::optional<std::string> alertMessage() const;

private:
    AuxiliaryProcessingError(Case errorCase, std::string text,
                             std::shared_ptr<NumericalMethods::ParameterInfo> parameter = nullptr);
    Case case_;
    std::string text_;
    std::shared_ptr<NumericalMethods::ParameterInfo> parameter_;
};

} // namespace DovArerevid
