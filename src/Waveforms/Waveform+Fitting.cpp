// The waveform's pulse fit: preparing the parameter descriptions, fitting a
// model over a time range (raw amplitudes for none and factor; physical
// amplitudes × 1e15 for table), checking and storing the result, the
// quantities read from the fitted model, rescaling and shifting a stored fit,
// and the waveform's own baseline-trend fit.

#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "NumericalMethods/fitting/MPFitError.hpp"
#include "Waveforms/WaveformsLog.hpp"
#include "Waveforms/DataProcessingError.hpp"
#include "Waveforms/Waveform.hpp"

namespace Waveforms {

namespace {

// One accessor serves the helpers and the methods below, so what the fit logs goes to the module's
// logger.
std::shared_ptr<spdlog::logger> log() { return moduleLog(); }

bool allFinite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

std::string fitErrorText(NumericalMethods::MPFitError::Case c) {
    using E = NumericalMethods::MPFitError::Case;
    switch (c) {
    case E::fatal: return "Fatal error";
    case E::failedInfiniteParameter: return "Failed due to infinite parameter";
    case E::failedError: return "Method failed";
    case E::failedImproperInputParameters: return "Improper input parameters";
    case E::canceled: return "Canceled fit";
    }
    return "Fatal error";
}

} // namespace

// Keeps non-finite results out of the waveform: parameters are checked first, then their errors,
// and the first bad vector ends the fit with the same text in the log and in the exception. Empty
// vectors pass.
void requireFiniteFit(const std::vector<double>& parameters, const std::vector<double>& errors) {
    if (!allFinite(parameters)) {
        const std::string text = fmt::format("Fit failed because not all parameters are finite: {}", parameters);
        log()->error(text);
        throw DataProcessingError::failedFit(text);
    }
    if (!allFinite(errors)) {
        const std::string text = fmt::format("Fit failed because not all parameter errors are finite: {}", errors);
        log()->error(text);
        throw DataProcessingError::failedFit(text);
    }
}

// Readies the parameter descriptions that fit() needs. The model builds new ones when none exist
// or no fitted values are stored, as after setFitModel or resetFit; fixOffset matters only then.
// Otherwise the existing ones are kept, and in both cases the model updates them from the maximum
// and the baseline, plus the earlier values if the waveform is fitted.
void Waveform::prepareFitParameters(bool fixOffset) {
    const auto model = fitModel();
    const std::string name = model.name();
    const bool needsNew = read([](const Values& v) {
        return !v.fitParametersInfo || !v.fitParameters || v.fitParameters->empty();
    });
    if (needsNew) setFitParametersInfo(model.makeParameters(fixOffset));
    auto parameters = fitParametersInfo();
    if (!parameters) {
        log()->error("Failed to create parameters for fitting {} to waveform", name);
        throw DataProcessingError::invalidFitParameters("Failed to create parameters for fitting " + name +
                                                        " to waveform.");
    }
    const auto [baseline, maximum] = fitStartBaselineAndMaximum();
    const auto startValues = read([](const Values& v) {
        return v.isFitted ? v.fitParameters : std::optional<std::vector<double>>();
    });
    try {
        model.updateParameters(*parameters, startValues, maximum, double(baseline));
    } catch (const std::exception&) {
        throw DataProcessingError::invalidFitParameters("Failed to update parameters for fitting " + name +
                                                        " to waveform.");
    }
}

// Needs fitParametersInfo, which prepareFitParameters makes. Results go both into the waveform's
// values and into those descriptions. Missing data and failures throw, while a none model or an
// empty result returns without a fit.
void Waveform::fit(std::optional<WaveformModel> model, std::optional<Interval> requested, bool verbose,
                   double timeOffset) {
    if (model) setFitModel(*model);
    setFitParameters(std::nullopt);
    const WaveformModel fitted = fitModel();
    if (fitted.isNone()) return;

    auto range = timeRange();
    if (!range) {
        log()->error("Waveform's time range is not defined");
        throw DataProcessingError::invalidTimeRange();
    }
    if (requested) range = *requested;
    auto times = sampleTimes(*range);
    if (!times) {
        log()->error("No time stamps for the requested time range");
        throw DataProcessingError::invalidData("No time stamps for the requested time range");
    }
    // At least ten points are needed; nine are refused.
    if (times->size() <= 9) {
        log()->error("Insufficient number of data points for fitting waveform");
        throw DataProcessingError::invalidData("Insufficient number of data points for fitting waveform");
    }
    auto parameters = fitParametersInfo();
    if (!parameters) {
        log()->error("fitParametersInfo are not provided");
        throw DataProcessingError::invalidFitParameters("No fit parameters have been provided.");
    }

    progress()->setTotalUnitCount(10);
    // Turns true only after the descriptions have been multiplied, so an exit before that leaves
    // CleanUp nothing to undo.
    bool scaled = false;
    // Runs on every exit from here: the progress completes and a scaled fit
    // returns to the waveform's physical units.
    struct CleanUp {
        Waveform& waveform;
        const WaveformModel& model;
        ParameterList& parameters;
        bool& scaled;
        // Values and descriptions are scaled back separately, because scaleFitAmplitudes changes
        // the waveform's stored values and uncertainties but not the descriptions. A fitted
        // amplitude of 2 becomes 2e-15 in both places.
        ~CleanUp() {
            waveform.progress()->setCompletedUnitCount(waveform.progress()->totalUnitCount());
            if (!scaled) return;
            // The destructor also runs while an exception from the fit unwinds, and a second one
            // leaving it would terminate the program, so whatever is thrown here is swallowed.
            try {
                model.scaleAmplitudeParameters(parameters, 1e-15);
                if (waveform.isFitted()) waveform.scaleFitAmplitudes(1e-15);
            } catch (...) {
            }
        }
    } cleanUp{*this, fitted, *parameters, scaled};

    std::vector<float> amplitudes;
    double sigma = 0;
    if (rawDataConversionMethod() != RawDataConversionMethod::table) {
        auto raw = rawAmplitudes(*range);
        if (!raw) {
            log()->error("No raw amplitudes for the requested time range");
            throw DataProcessingError::invalidData("No raw amplitudes for the requested time range");
        }
        amplitudes = std::move(*raw);
        const float baseline = float(baseLine());
        if (baseline != 0)
            for (float& a : amplitudes) a -= baseline;
        sigma = rmsNoise();
    } else {
        const auto stored = physicalAmplitudesUnsafe();
        const auto indices = sampleIndexRange(*range);
        // The end index is inclusive, hence this bound and the + 1 when the slice is taken:
        // indices 10 and 19 give ten amplitudes.
        if (!stored || !indices || indices->second >= int64_t(stored->size())) {
            log()->error("No physical amplitudes for the requested time range");
            throw DataProcessingError::invalidData("No physical amplitudes for the requested time range");
        }
        fitted.scaleAmplitudeParameters(*parameters, 1e15);
        scaled = true;
        // The floor of 1 is in scaled units, so 1e-15 in physical ones: a noise of 4e-16 gives 0.4
        // and is raised to 1, and zero noise cannot produce a zero sigma.
        sigma = std::max(1.0, double(physicalRmsNoise()) * 1e15);
        const float baseline = physicalBaseline();
        amplitudes.assign(stored->begin() + indices->first, stored->begin() + indices->second + 1);
        // The baseline is in physical units, so it is subtracted before the multiplication.
        for (float& a : amplitudes) a = (baseline != 0 ? a - baseline : a) * 1e15f;
    }
    if (timeOffset != 0)
        for (double& t : *times) t += timeOffset;
    if (const auto trend = trendValues(*times)) {
        const size_t n = std::min(trend->size(), amplitudes.size());
        for (size_t i = 0; i < n; ++i) amplitudes[i] -= (*trend)[i];
    }
    // Times and amplitudes must pair up one to one.
    const size_t n = std::min(times->size(), amplitudes.size());
    times->resize(n);
    amplitudes.resize(n);
    // From here a failure leaves the waveform unfitted, which also stops CleanUp from rescaling
    // stored values that this fit did not write.
    setIsFitted(false);

    NumericalMethods::MPFitResult result;
    try {
        result = fitted.fit(*times, amplitudes, *parameters, verbose, progress(), sigma);
    } catch (const NumericalMethods::MPFitError& error) {
        throw DataProcessingError::failedFit("The fit failed with error: " + fitErrorText(error.errorCase()));
    } catch (const std::exception&) {
        throw DataProcessingError::unknownError("MPFit throw an unknown error");
    }
    if (result.parameters.empty()) return;
    requireFiniteFit(result.parameters, result.parameterErrors);
    if (verbose) log()->info("Successful fit: {}", result.parameters);
    // Chi-square per degree of freedom: 45 with 30 degrees gives 1.5. CleanUp leaves this number
    // alone, since amplitudes and noise were scaled by the same factor.
    const double chi2 = result.chiSquare / double(result.degreesOfFreedom);
    modify([&](Values& v) {
        v.isFitted = true;
        v.fitParameters = result.parameters;
        v.fitParameterUncertainties = result.parameterErrors;
        v.fitChi2 = chi2;
    });
    // The descriptions take the values in the units of the fit; CleanUp runs after this loop and
    // brings them back to physical units for a table waveform.
    for (size_t i = 0; i < parameters->size() && i < result.parameters.size(); ++i)
        (*parameters)[i]->setValue(result.parameters[i]);
}

// Leaves fitModel and fitParametersInfo in place, but with the values gone the next
// prepareFitParameters builds new descriptions.
void Waveform::resetFit() {
    modify([](Values& v) {
        v.fitParameters.reset();
        v.fitParameterUncertainties.reset();
        v.fitChi2.reset();
        v.isFitted = false;
    });
}

namespace {
// Copies flag, model and parameters in one read, so they belong together, and runs the body on the
// copies. The return type is deduced by passing nullopt as the parameters, which is why the bodies
// take them as const auto&; it has to be an optional.
template <typename F>
auto whenFitted(const Waveform& waveform, F&& body) -> decltype(body(WaveformModel(), std::nullopt)) {
    const auto [fitted, model, values] = waveform.read([](const Waveform::Values& v) {
        return std::tuple{v.isFitted, v.fitModel, v.fitParameters};
    });
    if (!fitted) return std::nullopt;
    return body(model, values);
}
} // namespace

std::optional<std::pair<double, double>> Waveform::fittedRiseTime() const {
    return whenFitted(*this, [](const WaveformModel& m, const auto& p) { return m.riseTime(p); });
}
std::optional<std::pair<double, double>> Waveform::fittedMaximum() const {
    return whenFitted(*this, [](const WaveformModel& m, const auto& p) { return m.maximum(p); });
}
std::optional<double> Waveform::fittedTimeOfImpact() const {
    return whenFitted(*this, [](const WaveformModel& m, const auto& p) { return m.timeOfImpact(p); });
}
std::optional<std::pair<double, double>> Waveform::fittedImpactTimeAndDustAmplitude() const {
    return whenFitted(*this, [](const WaveformModel& m, const auto& p) { return m.impactTimeAndDustAmplitude(p); });
}

// The baseline is read before the fourth parameter is zeroed, because the model derives it from
// these parameters. For the listed kinds a second call therefore works from a zero there; for
// other kinds the parameters stay as they are.
std::optional<double> Waveform::takeFittedBaseline() {
    return modify([](Values& v) -> std::optional<double> {
        if (!v.isFitted) return std::nullopt;
        const auto baseline = v.fitModel.baseline(v.fitParameters);
        using C = WaveformModel::Case;
        switch (v.fitModel.kind()) {
        case C::noShielding:
        case C::noShieldingImageCharge:
        case C::shielding:
        case C::noShieldingImageChargeFlatTarget:
        case C::diffuse:
        case C::onePulseDiffuse:
        case C::twoPulsesDiffuse:
        case C::threePulsesDiffuse:
            if (v.fitParameters && v.fitParameters->size() > 3) (*v.fitParameters)[3] = 0;
            break;
        default: break;
        }
        return baseline;
    });
}

// Does not ask for isFitted, unlike the readers above: whatever parameters are stored go to the
// model, and nullopt comes back if it yields no curve.
std::optional<std::vector<float>> Waveform::fittedCurve(const std::vector<double>& times) const {
    const auto [model, values] = read([](const Values& v) { return std::pair{v.fitModel, v.fitParameters}; });
    const auto curve = model.evaluate(times, values);
    if (!curve) return std::nullopt;
    return std::vector<float>(curve->begin(), curve->end());
}

// Scales copies and stores them once the model is done with both, so an exception from it leaves
// the stored fit whole. Descriptions and fitChi2 are not touched.
void Waveform::scaleFit(double factor, bool amplitudesRole) {
    modify([&](Values& v) {
        if (!v.isFitted || v.fitModel.isTriangularGridFeature() || factor == 1.0 || !v.fitParameters ||
            !v.fitParameterUncertainties)
            return;
        auto values = *v.fitParameters;
        auto uncertainties = *v.fitParameterUncertainties;
        if (amplitudesRole)
            v.fitModel.scaleAmplitudes(values, uncertainties, factor);
        else
            v.fitModel.scaleTimes(values, uncertainties, factor);
        v.fitParameters = std::move(values);
        v.fitParameterUncertainties = std::move(uncertainties);
    });
}

void Waveform::scaleFitAmplitudes(double factor) { scaleFit(factor, true); }
void Waveform::scaleFitTimes(double factor) { scaleFit(factor, false); }

// Uncertainties are left out because adding a constant to a time does not change its spread.
void Waveform::shiftFitTimes(double shift) {
    modify([&](Values& v) {
        if (!v.isFitted || !v.fitParametersInfo || !v.fitParameters) return;
        v.fitModel.shiftTimePoints(*v.fitParametersInfo, *v.fitParameters, shift);
    });
}

void Waveform::fitTrend(std::optional<TrendingModel> model, const Interval& range, const Interval& excluding) {
    if (range.size() != 2) return;
    auto times = sampleTimes(range);
    auto amplitudes = rawAmplitudes(range);
    if (!times || !amplitudes) return;
    if (model) setTrendingModel(*model);
    const size_t n = std::min(times->size(), amplitudes->size());
    times->resize(n);
    amplitudes->resize(n);
    if (excluding.size() >= 2) {
        // Runs backwards because erase moves just the later elements, which have been visited
        // already. Both ends of the interval are dropped: times 1, 2, 3, 4 with 2 to 3 excluded
        // leave 1 and 4.
        for (size_t i = n; i-- > 0;)
            if (excluding[0] <= (*times)[i] && (*times)[i] <= excluding[1]) {
                times->erase(times->begin() + long(i));
                amplitudes->erase(amplitudes->begin() + long(i));
            }
    }
    const double baseline = baseLine();
    if (baseline != 0)
        for (float& a : *amplitudes) a -= float(baseline);
    auto fitted = Waveforms::fitTrend(trendingModel(), *times, *amplitudes, rmsNoise());
    // A failed trend fit drops the earlier trend parameters, so hasTrendingModel turns false, but
    // keeps baseLine.
    if (!fitted || fitted->empty()) {
        setTrendingModelParameters(std::nullopt);
        return;
    }
    // The baseline was subtracted before the fit, so the first parameter is what remained of it.
    // With baseLine 10 and a first parameter of 0.5, baseLine becomes 10.5 and the stored
    // parameter 0; keeping 0.5 in both would make fit() subtract it twice.
    const float trendBaseline = (*fitted)[0];
    (*fitted)[0] = 0;
    modify([&](Values& v) {
        v.baseLine += double(trendBaseline);
        v.trendingModelParameters = std::move(*fitted);
    });
}

} // namespace Waveforms
