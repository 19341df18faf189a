/*
 * Turns a control parameter's value into a detection probability, by a step or by a Fermi curve on
 * the value's logarithm, and fits that curve to measured rates. Evaluation takes the thresholds at
 * 10% and 90%, while the fit works with a slope and a midpoint and converts them back to
 * thresholds at the end. Missing thresholds are logged and give no probability; a failed threshold
 * fit gives an empty result. The labels follow the same split into models with one, two or no
 * thresholds.
 */
#include "Chemistry/lines/ThresholdModel.hpp"

#include <cmath>
#include <string>

#include "NumericalMethods/fitting/MPFit.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry::ThresholdModels {

namespace {

constexpr auto log = Support::namedLogger<"Chemistry">;

// True for an empty span, so callers check the sizes separately.
bool finite(std::span<const double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

Support::AttributedText label(ControlParameter parameter, std::string_view percentage) {
    const Support::AttributedText::Color color{};
    auto text = Support::plainAttributedText(std::string(symbol(parameter)), color, systemFontSize);
    if (!percentage.empty()) text += Support::plainAttributedText(std::string(percentage), color, systemFontSize / 2);
    return text;
}

} // namespace

std::string_view description(ThresholdModel model) { return Support::text(model); }

int64_t numberOfThresholds(ThresholdModel model) {
    switch (model) {
    case ThresholdModel::lowerThreshold:
    case ThresholdModel::upperThreshold: return 1;
    case ThresholdModel::fermi: return 2;
    case ThresholdModel::undefined: break;
    }
    return 0;
}

std::optional<double> detectionProbability(ThresholdModel model, double value, std::span<const double> thresholds) {
    switch (model) {
    case ThresholdModel::lowerThreshold:
        if (thresholds.empty()) {
            log()->error("Need lower threshold for control parameter");
            return std::nullopt;
        }
        // The threshold itself counts as detected in both step models: with t = 5, a value of 5
        // gives 1 here and also for the upper threshold.
        return thresholds[0] <= value ? 1.0 : 0.0;
    case ThresholdModel::upperThreshold:
        if (thresholds.empty()) {
            log()->error("Need upper threshold for control parameter");
            return std::nullopt;
        }
        return thresholds[0] >= value ? 1.0 : 0.0;
    case ThresholdModel::fermi:
        if (thresholds.size() < 2) {
            log()->error("Need 10% and 90% thresholds for control parameter");
            return std::nullopt;
        }
        return fermiProbability(value, thresholds);
    case ThresholdModel::undefined: break;
    }
    return std::nullopt;
}

std::optional<double> fermiProbability(double value, std::span<const double> thresholds) {
    // Checked again here because this function can also be called directly, without
    // detectionProbability.
    if (thresholds.size() < 2) {
        log()->error("model needs to have 2 elements, but it has just {}", thresholds.size());
        return std::nullopt;
    }
    const double l = std::log(value);
    const double l10 = std::log(thresholds[0]);
    const double l90 = std::log(thresholds[1]);
    // The curve is 0.1 where the exponent is ln 9 and 0.9 where it is -ln 9, so the slope is 2·ln
    // 9 over the logarithmic distance. Thresholds 1 and 81 give k = 1 and m = ln 9: value 1 yields
    // 1/(9+1) = 0.1, value 9 yields 0.5 and value 81 yields 0.9.
    const double k = twoLn9 / (l90 - l10);
    const double m = (l10 + l90) * 0.5;
    return 1.0 / (std::exp(k * (m - l)) + 1.0);
}

std::vector<double> fermiFunction(std::span<const double> x, std::span<const double> parameters) {
    std::vector<double> p;
    p.reserve(x.size());
    // Needs at least two parameters; the x values are already logarithms, unlike the value given
    // to fermiProbability.
    const double a = parameters[0], b = parameters[1];
    for (double xi : x) p.push_back(1.0 / (std::exp(a * (b - xi)) + 1.0));
    return p;
}

std::optional<FermiFit> fitFermi(std::span<const double> values, std::span<const double> probabilities,
                                 std::span<const double> errors) {
    std::vector<double> x, y, e;
    for (size_t i = 0; i < probabilities.size(); ++i) {
        // Tested before the bounds, so zero rates beyond the shorter lists are skipped, while the
        // first positive rate without a value or error ends the collection. NaN fails the
        // comparison and is skipped as well.
        if (!(probabilities[i] > 0)) continue;
        if (i >= values.size() || i >= errors.size()) break;
        x.push_back(std::log(values[i]));
        y.push_back(probabilities[i]);
        e.push_back(errors[i]);
    }
    // Two parameters are fitted, so three points leave at least one degree of freedom.
    if (x.size() < 3) return std::nullopt;
    NumericalMethods::MPFit fitter([](const std::vector<double>& xs, const std::vector<double>& p,
                                      const std::optional<std::vector<double>>&) { return fermiFunction(xs, p); });
    NumericalMethods::MPFit::ParameterList parameters;
    // Slope and midpoint both start at 1.
    for (int i = 0; i < 2; ++i) parameters.push_back(NumericalMethods::ParameterInfo::make({.value = 1.0}));
    const auto result = fitter.fitData(x, y, e, std::nullopt, parameters, std::nullopt, false, 1, 1e-10, 1e-10, 1e-10);
    return FermiFit{result.parameters, result.parameterErrors};
}

std::optional<FermiFit> fitThresholds(ThresholdModel model, std::span<const double> values,
                                      std::span<const double> probabilities, std::span<const double> errors) {
    if (model != ThresholdModel::fermi) return std::nullopt;
    std::optional<FermiFit> fit;
    // fitFermi lets the fitter's errors through; here they become an empty result, like too few
    // points.
    try {
        fit = fitFermi(values, probabilities, errors);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!fit || fit->values.size() < 2 || fit->uncertainties.size() < 2) return std::nullopt;
    if (!finite(fit->values) || !finite(fit->uncertainties)) return std::nullopt;
    const double a = fit->values[0], b = fit->values[1];
    const double sa = fit->uncertainties[0], sb = fit->uncertainties[1];
    const double q = ln9 / a;
    // Solves the curve for 0.1 and 0.9, at ln 9 / a on either side of b. With a = 2 and b = ln 30
    // the offset is ln 3, giving 10 and 90. A slope of zero makes one of the two infinite, which
    // the next test rejects.
    const double v10 = std::exp(b - q), v90 = std::exp(q + b);
    if (!std::isfinite(v10) || !std::isfinite(v90)) return std::nullopt;
    log()->info("Fermi: v10: {:f} v90: {:f}", v10, v90);
    // Both thresholds move with b one to one and with a through ln 9 / a².
    const double relative = std::hypot(sb, ln9 * sa / (a * a));
    return FermiFit{{v10, v90}, {v10 * relative, v90 * relative}};
}

std::optional<Support::AttributedText> firstThresholdLabel(ThresholdModel model, ControlParameter parameter) {
    switch (model) {
    case ThresholdModel::lowerThreshold:
    case ThresholdModel::upperThreshold: return label(parameter, "");
    case ThresholdModel::fermi: return label(parameter, "10%");
    case ThresholdModel::undefined: break;
    }
    return std::nullopt;
}

std::optional<Support::AttributedText> secondThresholdLabel(ThresholdModel model, ControlParameter parameter) {
    if (model == ThresholdModel::fermi) return label(parameter, "90%");
    return std::nullopt;
}

} // namespace Chemistry::ThresholdModels
