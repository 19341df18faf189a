#pragma once
// The model of a channel's baseline trend (sine, sine on a line, power law,
// line, the Tavo CSA sine of fixed frequency on a line), stored as its raw
// integer. A waveform keeps its model and fitted parameters and subtracts the
// trend before a pulse fit; instrument definitions keep a default model.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Waveforms/models/ParameterFormatter.hpp"

namespace Waveforms {

enum class TrendingModel { none, sine, sineLinear, powerLaw, linear, tavoCSA };

// The angular frequency of the Tavo CSA trend: 2π × 56 kHz.
inline constexpr double tavoCSAAngularFrequency = 351858.3772020568;

// Every case in declaration order, and their display texts.
std::vector<TrendingModel> allTrendingModels();
std::vector<std::string> trendingModelDisplayNames();
// The case whose display text is exactly `name`.
std::optional<TrendingModel> trendingModel(std::string_view name);
TrendingModel randomTrendingModel();

// The module's process-wide lists of trend models: the six cases made once on
// first use, a guarded list that starts empty and one that starts with the
// six cases.
const std::vector<TrendingModel>& trendingModelCases();
Support::Synchronized<std::vector<TrendingModel>>& emptyTrendingModelList();
Support::Synchronized<std::vector<TrendingModel>>& trendingModelList();

// Parameters the curve reads: sine 4, sine + linear 6, power law 3
// (baseline, factor, exponent), linear 2, Tavo CSA 5.
int numberOfParameters(TrendingModel model);
std::vector<std::string> parameterNames(TrendingModel model);
std::vector<std::shared_ptr<ParameterFormatter>> parameterFormatters(TrendingModel model);

// The curve at every time, in double and in single precision; empty for none.
std::vector<double> trendCurve(TrendingModel model, const std::vector<double>& times,
                               const std::vector<double>& parameters);
std::vector<float> trendCurve(TrendingModel model, const std::vector<float>& times,
                              const std::vector<float>& parameters);

// The trend at the times (narrowed to 32 bits); absent for none or absent parameters.
std::optional<std::vector<float>> trendValues(TrendingModel model, const std::vector<double>& times,
                                              const std::optional<std::vector<float>>& parameters);

// Start values and limits of the model's parameters: σ sets the baseline and
// amplitude limits, t0 the start time, `frequency` (Hz) the sine frequency,
// which is then fixed (absent: 66 kHz, free). Absent for none.
std::optional<std::vector<std::shared_ptr<NumericalMethods::ParameterInfo>>>
makeTrendParameterInfos(TrendingModel model, std::optional<double> frequency, double startTime, double sigma);

// Fits the model to at least 100 samples (absent otherwise, and for none). The
// error of every sample is `noise` when it is a positive finite number,
// otherwise the standard deviation of the first 51 amplitudes, or 1 when that
// is not positive either. Throws the fitter's MPFitError.
std::optional<std::vector<float>> fitTrend(TrendingModel model, const std::vector<double>& times,
                                           const std::vector<float>& amplitudes,
                                           std::optional<double> noise = std::nullopt);

} // namespace Waveforms

template <>
struct Support::EnumTable<Waveforms::TrendingModel> {
    using T = Waveforms::TrendingModel;
    static constexpr std::string_view name = "TrendingModel";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 6> entries{{
        {T::none, 0, "None"},
        {T::sine, 1, "Sine"},
        {T::sineLinear, 2, "Sine + Linear"},
        {T::powerLaw, 3, "Power Law"},
        {T::linear, 4, "Linear"},
        {T::tavoCSA, 5, "TAVO CSA"},
    }};
};

template <>
struct Support::DatabaseValue<Waveforms::TrendingModel> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Waveforms::TrendingModel m) { return Support::rawValue(m); }
    static Waveforms::TrendingModel fromDatabase(int64_t v) {
        return Support::fromRaw<Waveforms::TrendingModel>(v).value_or(Waveforms::TrendingModel::none);
    }
};
