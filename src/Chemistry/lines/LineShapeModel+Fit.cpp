// The fit of a line-shape model to a measured line profile.
#include <cmath>

#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/formatting/NumberFormatter.hpp"

namespace Chemistry {

namespace {

// An empty vector counts as finite.
bool allFinite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Scales the three weights at `first` (and their uncertainties) to sum to 1;
// false when they sum to no finite non-zero number.
bool normalise(std::vector<double>& p, std::vector<double>& errors, size_t first) {
    // Values and uncertainties are divided by the same sum, so the relative uncertainties stay the
    // same: 0.8 ± 0.1, 0.6 and 0.6 become 0.4 ± 0.05, 0.3 and 0.3. When false is returned nothing
    // has been changed.
    const double sum = p[first] + p[first + 1] + p[first + 2];
    if (sum == 0 || !std::isfinite(sum)) return false;
    for (size_t i = first; i < first + 3; ++i) {
        p[i] /= sum;
        errors[i] /= sum;
    }
    return true;
}

} // namespace

// Blocks until the fit is done. The infos give the start values and limits and receive the fitted
// values, but only once checkFit has accepted the result; after a failure this method has written
// none of them.
LineShapeFitResult LineShapeModel::fit(const std::vector<double>& times, const std::vector<double>& amplitudes,
                                       LineShapeNoiseModel noiseModel, double noiseLevel, double countsPerUnit,
                                       const ParameterInfos& infos,
                                       const std::optional<std::vector<double>>& privateData, bool verbose,
                                       const std::shared_ptr<Support::Progress>& progress) const {
    const int64_t lines = privateData && !privateData->empty() ? int64_t(std::trunc(privateData->front())) : 1;
    // One block of parameters per line, so a two-line fit of a model with 4 parameters needs 8
    // infos. The check comes first because profile would quietly drop lines without a complete
    // block.
    const int64_t required = parameterCount() * lines;
    if (int64_t(infos.size()) != required)
        throw LineShapeModelError::inproperProfileFitParameters("Incorrect parameterInfo dimension: have " +
                                                                std::to_string(infos.size()) +
                                                                ", need: " + std::to_string(required));
    const LineShapeModel model = *this;
    // Adapts profile to the fitter's signature. Absent private data become an empty span, which
    // profile reads as one line.
    const auto function = [model](const std::vector<double>& x, const std::vector<double>& p,
                                  const std::optional<std::vector<double>>& data) {
        return model.profile(x, p, data ? std::span<const double>(*data) : std::span<const double>());
    };
    const std::string name(description());
    LineShapeFitResult result;
    try {
        result = NoiseModel::fit(noiseModel, function, times, amplitudes, infos, privateData, 4, verbose, noiseLevel,
                                 countsPerUnit, progress);
    } catch (const std::exception& error) {
        throw LineShapeModelError::failedProfileFit("Fit to " + name + " has failed: " + error.what());
    }
    checkFit(result);
    for (size_t i = 0; i < result.parameters.size() && i < infos.size(); ++i) infos[i]->setValue(result.parameters[i]);
    logFit(result);
    return result;
}

// Rejects a result with any non-finite parameter or uncertainty, and may change the result it is
// given, so it must run before the values are stored or logged.
void LineShapeModel::checkFit(LineShapeFitResult& result) const {
    const auto infinite =
        LineShapeModelError::failedProfileFit("Fit to " + std::string(description()) + " returned infinite parameters.");
    if (!allFinite(result.parameterErrors) || !allFinite(result.parameters)) throw infinite;
    // The weights of each tail sit at offsets 5 to 7 and 11 to 13 of a 16-value block. The profile
    // divides them by their sum anyway, so rescaling them here leaves the fitted curve the same
    // and makes the reported numbers comparable between fits.
    if (kind_ == Kind::hemg33) {
        for (size_t b = 0; b + 16 <= result.parameters.size(); b += 16)
            if (!normalise(result.parameters, result.parameterErrors, b + 5) ||
                !normalise(result.parameters, result.parameterErrors, b + 11))
                throw infinite;
    }
}

void LineShapeModel::logFit(const LineShapeFitResult& result) const {
    static const auto log = Support::namedLogger<"Chemistry">();
    // The parameter texts are costly to build; only for a log that shows them.
    if (!log->should_log(spdlog::level::info)) return;
    log->info("    {} DOF: {}  chi2: {:f}", abbreviation(), result.degreesOfFreedom, result.reducedChiSquare);
    const auto symbols = parameterFormulaSymbols();
    const auto formatters = parameterFormatters();
    // The symbols cover one block, so for a fit of several lines only the first line's parameters
    // are logged. The uncertainties are expected to be as many as the parameters.
    for (size_t k = 0; k < symbols.size() && k < formatters.size() && k < result.parameters.size(); ++k) {
        // The model's formatters are shared and const; a copy takes the finer setting of three
        // decimals.
        Support::NumberFormatter formatter(*formatters[k]);
        formatter.setMaximumFractionDigits(3);
        log->info("  --- {}: {} ± {}", symbols[k], formatter.string(result.parameters[k]).value_or("??"),
                  formatter.string(result.parameterErrors[k]).value_or("??"));
    }
}

} // namespace Chemistry
