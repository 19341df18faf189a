#pragma once
// The peak-profile model of a time-of-flight line: no model, twelve built-in
// analytic profiles, or a user model named by its UUID (registered in a
// process-wide list that extends the model numbering). Each case has a key
// text (its keyed coding: {"gs":{}}, {"user":{"_0":UUID}}), a display text, a
// short code and an integer model index (the reference-database column and
// older records' integer form). The profiles of the built-in models are
// evaluated over arrays of times (the fits' model function) and at single
// times.

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <stop_token>
#include <utility>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/errors/Error.hpp"
#include "Support/core/values/UUID.hpp"

namespace NumericalMethods {
class ParameterInfo;
}
namespace Support {
class NumberFormatter;
class Progress;
}

namespace Chemistry {

enum class LineShapeNoiseModel;
struct LineShapeFitResult;

// The error of the line-shape fits and searches; its description is its message.
class LineShapeModelError : public Support::Error {
public:
    enum class Case { inproperProfileFitParameters, failedProfileFit, failedParameterSearch };
    static LineShapeModelError inproperProfileFitParameters(const std::string& message) {
        return {Case::inproperProfileFitParameters, "inproperProfileFitParameters", message};
    }
    static LineShapeModelError failedProfileFit(const std::string& message) {
        return {Case::failedProfileFit, "failedProfileFit", message};
    }
    static LineShapeModelError failedParameterSearch(const std::string& message) {
        return {Case::failedParameterSearch, "failedParameterSearch", message};
    }
    Case errorCase() const noexcept { return case_; }
    friend bool operator==(const LineShapeModelError& a, const LineShapeModelError& b) {
        return a.case_ == b.case_ && a.description() == b.description();
    }

private:
    LineShapeModelError(Case c, const char* name, const std::string& message) : Support::Error(name, message), case_(c) {}
    Case case_;
};

// The older integer form of the twelve analytic models.
enum class LineShapeModelCompat { none, gs, fs, poisson, lte, emg, emg2, emg3, nsemg, hemg11, hemg22, hemg33 };

class LineShapeModel {
public:
    enum class Kind { none, gs, fs, poisson, lte, emg, emg2, emg3, nsemg, hemg11, hemg22, hemg33, user, gsRinging };
    static constexpr size_t kindCount = 14;

    constexpr LineShapeModel(Kind kind = Kind::none) : kind_(kind == Kind::user ? Kind::none : kind) {}
    static LineShapeModel user(const Support::UUID& id) {
        LineShapeModel model;
        model.kind_ = Kind::user;
        model.userID_ = id;
        return model;
    }
    static LineShapeModel fromCompat(LineShapeModelCompat compat);

    Kind kind() const { return kind_; }
    bool isUser() const { return kind_ == Kind::user; }
    // The UUID of a user model; none for the built-in ones.
    const std::optional<Support::UUID>& userModelID() const { return userID_; }

    static std::string_view keyText(Kind kind);
    static std::optional<Kind> kindFromKeyText(std::string_view text);
    static std::string_view displayText(Kind kind);
    std::string_view keyText() const { return keyText(kind_); }
    std::string_view description() const { return displayText(kind_); }
    std::string_view abbreviation() const;
    static std::optional<LineShapeModel> fromDescription(std::string_view text);

    // The integer model index: built-in cases 0 to 12, user models 13 and up by
    // their place in the registry (0 when not registered).
    int64_t index() const;
    static std::optional<LineShapeModel> fromIndex(int64_t index);
    int64_t position() const;
    static LineShapeModel fromPosition(int64_t position);

    static const std::vector<LineShapeModel>& builtInModels();
    static std::vector<LineShapeModel> userModels();
    static void setUserModels(std::vector<LineShapeModel> models);
    static std::vector<LineShapeModel> allModels();
    static std::vector<std::string> modelNames();
    static std::vector<std::string> abbreviations();
    static std::vector<std::string> modelNamesByPosition();
    static std::vector<std::string> abbreviationsByPosition();

    friend bool operator==(const LineShapeModel&, const LineShapeModel&) = default;
    size_t hashValue() const;

    void encode(Support::Encoder& encoder) const;
    static LineShapeModel decode(const Support::Decoder& decoder);

    // The position of the first equal model in the list.
    static std::optional<int64_t> position(const LineShapeModel& model, std::span<const LineShapeModel> models);

    // Parameters per line (none for `none` and user models), the block index
    // of the time of flight (0) and of the amplitude (1 for user models);
    // `none` throws for the indices.
    int64_t parameterCount() const;
    int64_t tofIndex() const;
    int64_t amplitudeIndex() const;

    // The parameter vocabulary, in block order.
    using ParameterInfos = std::vector<std::shared_ptr<NumericalMethods::ParameterInfo>>;
    std::vector<std::string> parameterNames() const;
    std::vector<std::string> parameterSymbols() const;
    std::vector<std::string> parameterFormulaSymbols() const;
    // Every index but the position and the amplitude.
    std::vector<int64_t> shapeParameterIndices() const;
    // "10 ns", "20 mV", "16 MHz" and plain numbers with up to three fraction digits.
    std::vector<std::shared_ptr<const Support::NumberFormatter>> parameterFormatters() const;
    bool isLTE() const;
    bool isExponentiallyModified() const;
    // A built-in model other than none, each equally likely.
    static LineShapeModel random();
    // The start parameters of a fit (ShapeInfo objects): none when an input is
    // missing, empty for `none` and user models.
    std::optional<ParameterInfos> getParameterInfo(std::optional<double> timeOfFlight,
                                                   const std::optional<std::vector<double>>& bounds,
                                                   std::optional<double> amplitude) const;
    // The same for the built-in models; a user model throws.
    std::optional<ParameterInfos> getParameterInfoForInternalModels(std::optional<double> timeOfFlight,
                                                                    const std::optional<std::vector<double>>& bounds,
                                                                    std::optional<double> amplitude) const;
    // "G: TOF = 10000 ns σ = 10 ns y = 50 mV"; none for a vector of the wrong length.
    std::optional<std::string> parameterDescription(const std::optional<std::vector<double>>& parameters) const;
    std::optional<std::string> shapeParameterDescription(const std::optional<std::vector<double>>& parameters) const;
    // Placement of a line's time of flight and amplitude, and the labels of a parameter set.
    void setTimeOfFlight(double time, const ParameterInfos& infos) const;
    void setAmplitude(double amplitude, const ParameterInfos& infos) const;
    void applyParameterLabels(const std::optional<ParameterInfos>& infos) const;
    // New bounds for a parameter whose value is not strictly inside its bounds.
    static void updateLimits(NumericalMethods::ParameterInfo& info, std::array<double, 2> limits);

    // The maximum of a fitted line (its time and height), searched where the
    // profile has no closed form; an EMG whose mode cannot be found throws.
    std::optional<double> peakTime(const std::optional<std::vector<double>>& parameters, double tolerance) const;
    std::optional<std::pair<double, double>> peak(const std::optional<std::vector<double>>& parameters,
                                                  double tolerance) const;
    std::optional<double> peakAmplitude(const std::optional<std::vector<double>>& parameters, double tolerance) const;
    // [area, uncertainty] in volt-seconds.
    std::optional<std::array<double, 2>> area(const std::optional<std::vector<double>>& parameters,
                                              const std::optional<std::vector<double>>& errors) const;
    static double gaussianArea(double amplitude, double width);
    // The ions' temperature in kelvin from an `lte` fit, the accelerating voltage and the mass in u.
    std::optional<double> temperature(const std::optional<std::vector<double>>& parameters, double voltage,
                                      double mass) const;
    // The two times at which the first line falls to half its maximum
    // (absolute, or divided by the peak time); none when a search fails or
    // the line is narrower than 1e-4 of its time.
    std::optional<std::array<double, 2>> halfMaximumTimes(const std::optional<std::vector<double>>& parameters,
                                                          double tolerance) const;
    std::optional<std::array<double, 2>> relativeHalfMaximumTimes(const std::optional<std::vector<double>>& parameters,
                                                                  double tolerance) const;
    // The two times at which the first line equals `level` (Gaussian and EMG models).
    std::optional<std::array<double, 2>> computeTime(double level, const std::optional<std::vector<double>>& parameters,
                                                     double tolerance) const;
    // Shifts the line so that its maximum lies at `time`.
    void moveToTimeOfFlight(double time, std::optional<std::vector<double>>& parameters, double tolerance) const;
    // The maximum of f in p[0] ± 3·p[1] to the tolerance; none for an empty bracket or fewer than two steps.
    static std::optional<double> goldenSectionMaximum(std::span<const double> p, double tolerance,
                                                      const std::function<double(double)>& f);

    // Fits the lines described by `infos` (one block of parameterCount per
    // line; the number of lines is the first element of `privateData`) to
    // the amplitudes under the noise model, writes the fitted values into the
    // descriptions and logs a summary. A wrong number of descriptions throws
    // inproperProfileFitParameters; a failed fit, or one giving a value or an
    // uncertainty that is not finite (hemg33 tail weights summing to 0
    // included), throws failedProfileFit and leaves the descriptions alone.
    LineShapeFitResult fit(const std::vector<double>& times, const std::vector<double>& amplitudes,
                           LineShapeNoiseModel noiseModel, double noiseLevel, double countsPerUnit,
                           const ParameterInfos& infos, const std::optional<std::vector<double>>& privateData,
                           bool verbose, const std::shared_ptr<Support::Progress>& progress) const;

    // The same on its own thread: a wrong number of descriptions fails with
    // the fitter's failedImproperInputParameters, and a triggered stop token
    // ends the fit before the next fitter run (as failedProfileFit once the
    // runs have begun, else with the fitter's cancellation error).
    std::future<LineShapeFitResult> fitAsync(std::vector<double> times, std::vector<double> amplitudes,
                                             LineShapeNoiseModel noiseModel, double noiseLevel, double countsPerUnit,
                                             ParameterInfos infos, std::optional<std::vector<double>> privateData,
                                             bool verbose, std::shared_ptr<Support::Progress> progress,
                                             std::stop_token stop = {}) const;

    // The summed profile of the lines in `parameters` (one block per line; the
    // number of lines is the first element of `privateData`, 1 without it).
    std::vector<double> profile(std::span<const double> times, std::span<const double> parameters,
                                std::span<const double> privateData = {}) const;
    double value(double time, std::span<const double> parameters, std::span<const double> privateData = {}) const;

private:
    // A fit's values and uncertainties finite and hemg33's tail weights
    // normalised, else failedProfileFit; the summary log lines.
    void checkFit(LineShapeFitResult& result) const;
    void logFit(const LineShapeFitResult& result) const;
    std::optional<std::array<double, 2>> halfMaximum(const std::vector<double>& p, double tolerance, bool relative) const;

    Kind kind_ = Kind::none;
    std::optional<Support::UUID> userID_;
};

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::LineShapeModelCompat> {
    using E = Chemistry::LineShapeModelCompat;
    static constexpr std::string_view name = "LineShapeModelCompat";
    static constexpr std::array<EnumEntry<E, int64_t>, 12> entries{{
        {E::none, 0, "none"}, {E::gs, 11, "gs"}, {E::fs, 3, "fs"}, {E::poisson, 4, "poisson"},
        {E::lte, 1, "lte"}, {E::emg, 2, "emg"}, {E::emg2, 6, "emg2"}, {E::emg3, 7, "emg3"},
        {E::nsemg, 5, "nsemg"}, {E::hemg11, 8, "hemg11"}, {E::hemg22, 9, "hemg22"}, {E::hemg33, 10, "hemg33"},
    }};
};

// One INTEGER column with the model index; an index of no model reads as none.
template <>
struct Support::DatabaseValue<Chemistry::LineShapeModel> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(const Chemistry::LineShapeModel& model) { return model.index(); }
    static Chemistry::LineShapeModel fromDatabase(int64_t stored) {
        return Chemistry::LineShapeModel::fromIndex(stored).value_or(Chemistry::LineShapeModel());
    }
};
