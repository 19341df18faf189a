/*
 * Evaluates the baseline trend models and fits them to a channel's samples. A parameter is known
 * by its position, so the curve formula, the parameter count, the names, the formatters and the
 * fit's start values must keep one order per model. fitTrend picks a noise value, builds start
 * values from it with makeTrendParameterInfos and hands MPFit a callback that runs trendCurve; its
 * narrowed result is in the form trendValues takes. Both trendCurve overloads go through one
 * template, which checks the parameter count before a formula indexes the list.
 */
#include "Waveforms/models/TrendingModel.hpp"

#include <cmath>
#include <numbers>
#include <random>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "NumericalMethods/fitting/MPFit.hpp"
#include "NumericalMethods/Numerics.hpp"
#include "Waveforms/WaveformsLog.hpp"

namespace Waveforms {

using NumericalMethods::ParameterInfo;

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Turns an angular frequency in rad/s into kHz, the factor being 1/(2π · 1000): 376991 shows as
// 60kHz.
std::shared_ptr<ParameterFormatter> frequencyFormatter() {
    return std::make_shared<ParameterFormatter>(0.00015915494309189535, 2, "kHz");
}
std::shared_ptr<ParameterFormatter> phaseFormatter() {
    return std::make_shared<ParameterFormatter>(0.15915494309189535, 2, "π");
}

template <typename T>
T curveValue(TrendingModel model, T t, const std::vector<T>& p) {
    // The list is indexed unchecked here; curve has already compared its size with
    // numberOfParameters.
    switch (model) {
    case TrendingModel::none: return 0;
    case TrendingModel::sine: return p[0] + p[1] * std::sin(p[3] + p[2] * t);
    case TrendingModel::sineLinear: return p[0] + p[1] * std::sin(p[3] + p[2] * t) + p[4] * (t - p[5]);
    case TrendingModel::powerLaw: return p[0] + p[1] * std::pow(t, p[2]);
    case TrendingModel::linear: return p[0] + p[1] * t;
    case TrendingModel::tavoCSA:
        // Worked out in double and narrowed at the end, so in the float overload the product of
        // the large angular frequency and the time isn't rounded to single precision before the
        // sine. With no frequency in the list, the phase sits at p[2], not p[3].
        return T(double(p[0]) + double(p[1]) * std::sin(double(p[2]) + tavoCSAAngularFrequency * double(t)) +
                 double(p[3]) * (double(t) - double(p[4])));
    }
    return 0;
}

template <typename T>
std::vector<T> curve(TrendingModel model, const std::vector<T>& times, const std::vector<T>& parameters) {
    if (model == TrendingModel::none) return {};
    // A short list gives NaN at each time instead of reading past its end; surplus parameters are
    // ignored. Five values for sineLinear, which needs six, and 200 times give 200 NaNs.
    if (parameters.size() < size_t(numberOfParameters(model)))
        return std::vector<T>(times.size(), std::numeric_limits<T>::quiet_NaN());
    std::vector<T> values(times.size());
    for (size_t i = 0; i < times.size(); ++i) values[i] = curveValue(model, times[i], parameters);
    return values;
}

std::shared_ptr<ParameterInfo> parameter(const char* name, double value, bool fixed, std::array<bool, 2> limited,
                                         std::array<double, 2> limits) {
    ParameterInfo::Arguments a;
    a.value = value;
    a.fixed = fixed;
    a.limited = limited;
    a.limits = limits;
    (void)name;
    return ParameterInfo::make(a);
}

} // namespace

std::vector<TrendingModel> allTrendingModels() { return Support::allCases<TrendingModel>(); }

std::vector<std::string> trendingModelDisplayNames() {
    std::vector<std::string> names;
    for (auto m : allTrendingModels()) names.emplace_back(Support::text(m));
    return names;
}

std::optional<TrendingModel> trendingModel(std::string_view name) { return Support::fromText<TrendingModel>(name); }

TrendingModel randomTrendingModel() {
    // One generator per thread, so callers need no lock.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    // Both bounds are inclusive: 0 to 5 covers the six cases, none included, and has to change
    // with the number of cases.
    return allTrendingModels()[std::uniform_int_distribution<size_t>(0, 5)(generator)];
}

const std::vector<TrendingModel>& trendingModelCases() {
    // Built once, thread-safely, on the first call and constant after that, so it is shared
    // without the lock the two lists below carry.
    static const std::vector<TrendingModel> cases = allTrendingModels();
    return cases;
}

Support::Synchronized<std::vector<TrendingModel>>& emptyTrendingModelList() {
    static Support::Synchronized<std::vector<TrendingModel>> list;
    return list;
}

Support::Synchronized<std::vector<TrendingModel>>& trendingModelList() {
    static Support::Synchronized<std::vector<TrendingModel>> list(allTrendingModels());
    return list;
}

int numberOfParameters(TrendingModel model) {
    // Each count is the highest index curveValue reads plus one, p[5] giving 6 for sineLinear. A
    // count set too low would let the formula read past the list.
    switch (model) {
    case TrendingModel::none: return 0;
    case TrendingModel::sine: return 4;
    case TrendingModel::sineLinear: return 6;
    case TrendingModel::powerLaw: return 3;
    case TrendingModel::linear: return 2;
    case TrendingModel::tavoCSA: return 5;
    }
    return 0;
}

std::vector<std::string> parameterNames(TrendingModel model) {
    switch (model) {
    case TrendingModel::none: return {};
    case TrendingModel::sine: return {"Baseline", "Amplitude", "Frequency", "Phase"};
    case TrendingModel::sineLinear: return {"Baseline", "Amplitude", "Frequency", "Phase", "Slope", "Start Time"};
    case TrendingModel::powerLaw: return {"Baseline", "Factor", "Exponent"};
    case TrendingModel::linear: return {"Baseline", "Slope"};
    case TrendingModel::tavoCSA: return {"Baseline", "Amplitude", "Phase", "Slope", "Start Time"};
    }
    return {};
}

std::vector<std::shared_ptr<ParameterFormatter>> parameterFormatters(TrendingModel model) {
    using F = ParameterFormatter;
    auto time = [] { return std::make_shared<ParameterFormatter>(1e6, 0, " µs"); };
    switch (model) {
    case TrendingModel::none: return {};
    case TrendingModel::sine: return {F::plain(), F::plain(), frequencyFormatter(), phaseFormatter()};
    case TrendingModel::sineLinear:
        return {F::plain(), F::plain(), frequencyFormatter(), phaseFormatter(), F::plain(), time()};
    case TrendingModel::powerLaw: return {F::plain(), F::plain(), F::plain()};
    case TrendingModel::linear: return {F::plain(), F::plain()};
    // Without a frequency entry, the phase formatter moves up to third place.
    case TrendingModel::tavoCSA: return {F::plain(), F::plain(), phaseFormatter(), F::plain(), time()};
    }
    return {};
}

std::vector<double> trendCurve(TrendingModel model, const std::vector<double>& times,
                               const std::vector<double>& parameters) {
    return curve(model, times, parameters);
}

std::vector<float> trendCurve(TrendingModel model, const std::vector<float>& times,
                              const std::vector<float>& parameters) {
    return curve(model, times, parameters);
}

std::optional<std::vector<float>> trendValues(TrendingModel model, const std::vector<double>& times,
                                              const std::optional<std::vector<float>>& parameters) {
    // Rejecting none here makes the result absent instead of an empty list.
    if (!parameters || model == TrendingModel::none) return std::nullopt;
    std::vector<float> narrow(times.begin(), times.end());
    return curve(model, narrow, *parameters);
}

std::optional<std::vector<std::shared_ptr<ParameterInfo>>>
makeTrendParameterInfos(TrendingModel model, std::optional<double> frequency, double t0, double sigma) {
    if (model == TrendingModel::none) return std::nullopt;
    // Hz becomes rad/s because the sine takes ω·t: 60000 gives about 376991.
    const double omega = frequency ? twoPi * *frequency : 414690.2302738527;
    const bool fixFrequency = frequency.has_value();
    // σ has to be positive, since it scales both limits and start values: 2 bounds the baseline to
    // −6…6 and starts the amplitude at 10 with a floor of 2.
    auto baseline = [&] { return parameter("Baseline", 0, false, {true, true}, {-3 * sigma, 3 * sigma}); };
    // The upper flag is false, so 1000σ does not cap the amplitude.
    auto amplitude = [&] { return parameter("Amplitude", 5 * sigma, false, {true, false}, {sigma, 1000 * sigma}); };
    auto phase = [&] { return parameter("Phase", std::numbers::pi, false, {true, true}, {0, twoPi}); };
    auto free = [&](const char* name, double value) { return parameter(name, value, false, {false, false}, {0, 0}); };
    switch (model) {
    case TrendingModel::none: return std::nullopt;
    case TrendingModel::sine:
    case TrendingModel::sineLinear: {
        // The frequency limits are half and one and a half times the start value, 33 and 99 kHz
        // for the free 66 kHz.
        std::vector<std::shared_ptr<ParameterInfo>> list{
            baseline(), amplitude(),
            parameter("Frequency", omega, fixFrequency, {true, true}, {0.5 * omega, 1.5 * omega}), phase()};
        if (model == TrendingModel::sineLinear) {
            list.push_back(free("Slope", 0));
            list.push_back(free("Start Time", t0));
        }
        return list;
    }
    case TrendingModel::powerLaw: return std::vector{baseline(), free("Factor", sigma), free("Exponent", 1)};
    case TrendingModel::linear: return std::vector{baseline(), free("Slope", 0)};
    case TrendingModel::tavoCSA:
        return std::vector{baseline(), amplitude(), phase(), free("Slope", 0), free("Start Time", t0)};
    }
    return std::nullopt;
}

std::optional<std::vector<float>> fitTrend(TrendingModel model, const std::vector<double>& times,
                                           const std::vector<float>& amplitudes, std::optional<double> noise) {
    if (times.size() < 100 || model == TrendingModel::none) return std::nullopt;
    // Samples pair up by index, so the longer list is cut: 120 times and 110 amplitudes fit 110
    // pairs.
    const size_t n = std::min(times.size(), amplitudes.size());
    std::vector<double> x(times.begin(), times.begin() + n);
    std::vector<double> y(amplitudes.begin(), amplitudes.begin() + n);
    double sigma = 0;
    if (noise && std::isfinite(*noise) && *noise > 0) {
        sigma = *noise;
    } else {
        std::vector<double> head(y.begin(), y.begin() + std::min<size_t>(51, y.size()));
        if (auto m = NumericalMethods::Numerics::moment(head); m && std::isfinite((*m)[1]) && (*m)[1] > 0)
            sigma = (*m)[1];
        else
            sigma = 1;
    }
    // Equal errors weight all samples alike; σ still shapes the fit through the start values and
    // limits built from it.
    const std::vector<double> errors(n, sigma);
    // Passing a frequency fixes it at 60 kHz for sine and sineLinear; the other models ignore it.
    // The list is present, as none has already returned.
    auto parameters = makeTrendParameterInfos(model, 60000.0, x.front(), sigma);
    // The fitter calls back with trial parameters and gets the trend at the sample times it passes
    // in.
    NumericalMethods::MPFit fitter([model](const std::vector<double>& t, const std::vector<double>& p,
                                           const std::optional<std::vector<double>>&) {
        return trendCurve(model, t, p);
    });
    auto log = moduleLog();
    NumericalMethods::MPFitResult result;
    try {
        result = fitter.fitData(x, y, errors, std::nullopt, *parameters, std::nullopt, true, 1, 1e-10, 1e-10, 1e-10);
    } catch (...) {
        log->error("MPFit failed");
        throw;
    }
    const auto& p = result.parameters;
    if (model == TrendingModel::sineLinear && p.size() >= 4)
        log->info("frequency: {:.3f}kHz phase: {:.2f}pi period: {:.3f}µs amplitude: {:.2f} baseline: {:.2f}",
                  p[2] / twoPi / 1000, p[3] / twoPi, twoPi / p[2] * 1e6, p[1], p[0]);
    else
        log->info("{}", p);
    return std::vector<float>(p.begin(), p.end());
}

} // namespace Waveforms
