#pragma once
// How the detection probability of a line follows from the value of its
// control parameter: a step at a lower threshold ([t], detected at or above
// t), a step at an upper threshold ([t], detected at or below t), a Fermi
// curve on the logarithm of the value given by the values v10 and v90 at
// which the probability is 0.1 and 0.9, or no model. Template types store it
// with their thresholds; the spectrum code asks it for an event's probability.
//
// The Fermi curve: with x = ln(value), p(x) = 1 / (1 + exp(a·(b − x))), where
// a = 2·ln 9 / (ln v90 − ln v10) and b = (ln v10 + ln v90) / 2. Threshold
// lists may hold more values than the model needs; the rest are ignored.
//
// Keyed coding is the bare raw value (1 to 4; another number fails to
// decode); the reference database stores the raw value and reads a number of
// no case, 0 included, as `lowerThreshold`. Missing thresholds are logged
// (logger "Chemistry") and give no probability.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "Chemistry/lines/ControlParameter.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Support/formatting/AttributedText.hpp"

namespace Chemistry {

enum class ThresholdModel { lowerThreshold, upperThreshold, fermi, undefined };

// Values and their uncertainties, in parameter order.
struct FermiFit {
    std::vector<double> values;
    std::vector<double> uncertainties;
};

namespace ThresholdModels {

constexpr double ln9 = 2.1972245773362196;
constexpr double twoLn9 = 4.394449154672439;
// The size of the editors' label font.
constexpr double systemFontSize = 13.0;

std::string_view description(ThresholdModel model);
// 1, 1, 2 and 0.
int64_t numberOfThresholds(ThresholdModel model);

// The probability of detection at the value; none (logged) when the model
// lacks its thresholds, none for `undefined`.
std::optional<double> detectionProbability(ThresholdModel model, double value, std::span<const double> thresholds);
// The Fermi curve through [v10, v90, ...] at the value; none with fewer than two thresholds.
std::optional<double> fermiProbability(double value, std::span<const double> thresholds);
// p(x) for each x with parameters [a, b, ...].
std::vector<double> fermiFunction(std::span<const double> x, std::span<const double> parameters);
// Fits [a, b] to the rates whose probability is above zero (at x = ln value);
// none with fewer than three such points. Throws the fitter's error.
std::optional<FermiFit> fitFermi(std::span<const double> values, std::span<const double> probabilities,
                                 std::span<const double> errors);
// For `fermi`: the fitted [v10, v90] with each threshold's own one-sigma
// uncertainty v·√(s_b² + (ln 9 · s_a / a²)²); none for another model, a
// failed fit or results that are not finite.
std::optional<FermiFit> fitThresholds(ThresholdModel model, std::span<const double> values,
                                      std::span<const double> probabilities, std::span<const double> errors);

// The editor's labels of the threshold fields: the control parameter's symbol
// at the system font size, for `fermi` followed by "10%" or "90%" at half that
// size; none where the model has no such threshold.
std::optional<Support::AttributedText> firstThresholdLabel(ThresholdModel model, ControlParameter parameter);
std::optional<Support::AttributedText> secondThresholdLabel(ThresholdModel model, ControlParameter parameter);

} // namespace ThresholdModels

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::ThresholdModel> {
    using E = Chemistry::ThresholdModel;
    static constexpr std::string_view name = "ThresholdModel";
    static constexpr std::array<EnumEntry<E, int64_t>, 4> entries{{
        {E::lowerThreshold, 1, "Lower Threshold"},
        {E::upperThreshold, 2, "Upper Threshold"},
        {E::fermi, 3, "Fermi Model"},
        {E::undefined, 4, "Undefined"},
    }};
};

template <>
struct Support::DatabaseValue<Chemistry::ThresholdModel> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Chemistry::ThresholdModel value) { return rawValue(value); }
    static Chemistry::ThresholdModel fromDatabase(int64_t stored) {
        return fromRaw<Chemistry::ThresholdModel>(stored).value_or(Chemistry::ThresholdModel::lowerThreshold);
    }
};
