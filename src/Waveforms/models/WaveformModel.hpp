#pragma once
// The pulse-shape model fitted to one waveform: the impact-plasma pulse with or
// without shielding and image charge (also on a flat target), the diffuse and
// multi-pulse shapes, the triangular grid feature, no model, or a user model
// named by its UUID. A waveform keeps its fitted model; instrument definitions
// keep a default one. This type holds the names, orders and stored forms
// (WaveformModel.cpp), the curves and parameter tables (+Curves), the start
// values, limits and role transforms of the parameters (+Parameters), the fit
// through the curve fitter (+Fit) and the derived maximum, rise time, time of
// impact and baseline (+Maximum).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "NumericalMethods/fitting/MPFitResult.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/models/ParameterFormatter.hpp"

namespace Support {
class Encoder;
class Decoder;
class Progress;
} // namespace Support

namespace Waveforms {

// The older integer form of the model, still read from stored waveforms and definitions.
enum class WaveformModelCompat {
    none,
    noShielding,
    noShieldingImageCharge,
    shielding,
    shieldingImageCharge,
    userModel,
    noShieldingImageChargeFlatTarget,
    triangularGridFeature,
    onePulseDiffuse,
    twoPulsesDiffuse,
    threePulsesDiffuse,
    diffuse,
};

class WaveformModel {
public:
    enum class Case {
        none,
        noShielding,
        noShieldingImageCharge,
        shielding,
        shieldingImageCharge,
        userModel,
        noShieldingImageChargeFlatTarget,
        diffuse,
        onePulseDiffuse,
        twoPulsesDiffuse,
        threePulsesDiffuse,
        triangularGridFeature,
    };
    using Parameters = std::vector<std::shared_ptr<NumericalMethods::ParameterInfo>>;

    constexpr WaveformModel(Case c = Case::none) : case_(c) {}
    static WaveformModel userModel(const Support::UUID& uuid) {
        WaveformModel m(Case::userModel);
        m.userModelID_ = uuid;
        return m;
    }

    Case kind() const { return case_; }
    // The case name as stored in the keyed form ("noShielding", ...).
    std::string_view caseName() const;

    // ---- names, orders and stored forms ----
    std::string name() const;
    std::string description() const { return name(); }
    std::string label() const { return isUserModel() ? "User" : name(); }
    std::string upperCaseLabel() const { return isUserModel() ? "USER" : name(); }
    bool isNone() const { return case_ == Case::none; }
    bool isTriangularGridFeature() const { return case_ == Case::triangularGridFeature; }
    bool isNotTriangularGridFeature() const { return !isTriangularGridFeature(); }
    bool isPulsesPlusDiffuse() const {
        return case_ == Case::onePulseDiffuse || case_ == Case::twoPulsesDiffuse || case_ == Case::threePulsesDiffuse;
    }
    bool isUserModel() const { return case_ == Case::userModel; }
    std::optional<Support::UUID> userModelID() const { return isUserModel() ? userModelID_ : std::nullopt; }

    static const std::vector<WaveformModel>& builtInModels();
    static std::vector<WaveformModel> userModels();
    static void setUserModels(std::vector<WaveformModel> models);
    static std::vector<WaveformModel> allCases();
    static std::string noneName() { return "None"; }
    static std::vector<std::string> selectableNames();

    int64_t index() const;
    static std::optional<WaveformModel> fromIndex(int64_t index);
    int64_t sortIndex() const;
    static WaveformModel fromSortIndex(int64_t sortIndex);
    // The built-in model with that display name, else the first user model with
    // that label ("User"); canonically equivalent spellings of a name match.
    static std::optional<WaveformModel> fromName(std::string_view name);
    static WaveformModel random();
    static std::optional<size_t> firstIndex(const WaveformModel& model, const std::vector<WaveformModel>& models);
    static std::optional<WaveformModel> fromCompat(std::optional<WaveformModelCompat> compat);
    std::optional<WaveformModelCompat> compat() const;

    bool operator==(const WaveformModel& other) const {
        return case_ == other.case_ && (case_ != Case::userModel || userModelID_ == other.userModelID_);
    }
    size_t hash() const;

    // One key, the case name, holding an empty keyed container (a user model: "_0" = UUID).
    void encode(Support::Encoder& encoder) const;
    static WaveformModel decode(const Support::Decoder& decoder);

    // ---- curves and parameter tables ----
    int parameterCount() const;
    std::vector<std::string> parameterNames() const;
    std::vector<std::shared_ptr<ParameterFormatter>> parameterFormatters() const;
    // The curve at every time; empty for none, user and grid-feature models. A
    // list shorter than parameterCount gives NaN at every time.
    std::vector<double> evaluate(const std::vector<double>& times, const std::vector<double>& parameters) const;
    void evaluate(const std::vector<double>& times, const std::vector<double>& parameters,
                  std::vector<double>& into) const;
    std::optional<std::vector<double>> evaluate(const std::vector<double>& times,
                                                const std::optional<std::vector<double>>& parameters) const;
    double value(double time, const std::vector<double>& parameters) const;
    std::vector<double> mainPulseParameters(const std::vector<double>& p) const;
    std::vector<double> secondPulseParameters(const std::vector<double>& p) const;
    std::vector<double> thirdPulseParameters(const std::vector<double>& p) const;
    std::vector<double> diffuseParameters(const std::vector<double>& p) const;
    // Golden-section search for the maximum of the pulse-plus-diffuse curve (at least 8 values).
    static std::pair<double, double> onePulseDiffuseMaximum(const std::vector<double>& p, double tolerance);
    std::optional<std::pair<double, double>>
    impactTimeAndDustAmplitude(const std::optional<std::vector<double>>& parameters) const;

    // ---- parameters ----
    Parameters makeParameters(bool fixOffset) const;
    void updateParameters(Parameters& parameters, const std::optional<std::vector<double>>& startValues,
                          float maximum, double baseline) const;
    static void setStartValue(double value, NumericalMethods::ParameterInfo& parameter);
    std::vector<int> amplitudePositions() const;
    std::vector<int> timePositions() const;
    std::vector<int> timePointPositions() const;
    void scaleAmplitudeParameters(Parameters& parameters, double factor) const;
    void scaleTimeParameters(Parameters& parameters, double factor) const;
    void scaleAmplitudes(std::vector<double>& values, std::vector<double>& uncertainties, double factor) const;
    void scaleTimes(std::vector<double>& values, std::vector<double>& uncertainties, double factor) const;
    void shiftTimePoints(Parameters& parameters, std::vector<double>& values, double shift) const;
    void transformAmplitudeParameters(Parameters& parameters, const std::function<double(double)>& f) const;
    void transformTimeParameters(Parameters& parameters, const std::function<double(double)>& f) const;
    void resetOffset(std::optional<std::vector<double>>& values) const;

    // ---- fit ----
    // Fits the curve to the samples with one error sigma for all; the caller's
    // progress (optional) is completed in both outcomes. Throws MPFitError.
    NumericalMethods::MPFitResult fit(const std::vector<double>& times, const std::vector<float>& amplitudes,
                                      const Parameters& parameters, bool verbose,
                                      const std::shared_ptr<Support::Progress>& progress, double sigma) const;

    // ---- derived quantities ----
    std::optional<std::pair<double, double>> maximum(const std::optional<std::vector<double>>& parameters) const;
    std::optional<std::pair<double, double>> riseTime(const std::optional<std::vector<double>>& parameters) const;
    std::optional<double> timeOfImpact(const std::optional<std::vector<double>>& parameters) const;
    std::optional<double> baseline(const std::optional<std::vector<double>>& parameters) const;
    std::optional<std::pair<double, double>>
    levelCrossingTimes(std::pair<double, double> levels, std::pair<double, double> bracket,
                       const std::vector<double>& parameters,
                       const std::function<double(double, const std::vector<double>&)>& curve) const;

private:
    bool hasParameters(const std::vector<double>& p) const { return int(p.size()) >= parameterCount(); }
    Case case_;
    std::optional<Support::UUID> userModelID_;
};

} // namespace Waveforms

template <>
struct std::hash<Waveforms::WaveformModel> {
    size_t operator()(const Waveforms::WaveformModel& m) const noexcept { return m.hash(); }
};

template <>
struct Support::EnumTable<Waveforms::WaveformModelCompat> {
    using C = Waveforms::WaveformModelCompat;
    static constexpr std::string_view name = "WaveformModelCompat";
    static constexpr std::array<Support::EnumEntry<C, int64_t>, 12> entries{{
        {C::none, 0, "none"},
        {C::noShielding, 1, "noShielding"},
        {C::noShieldingImageCharge, 2, "noShieldingImageCharge"},
        {C::shielding, 3, "shielding"},
        {C::shieldingImageCharge, 4, "shieldingImageCharge"},
        {C::userModel, 5, "userModel"},
        {C::noShieldingImageChargeFlatTarget, 7, "noShieldingImageChargeFlatTarget"},
        {C::triangularGridFeature, 6, "triangularGridFeature"},
        {C::onePulseDiffuse, 8, "onePulseDiffuse"},
        {C::twoPulsesDiffuse, 9, "twoPulsesDiffuse"},
        {C::threePulsesDiffuse, 10, "threePulsesDiffuse"},
        {C::diffuse, 11, "diffuse"},
    }};
};

// The reference-database column: the integer form; a user model is stored as 0.
template <>
struct Support::DatabaseValue<Waveforms::WaveformModel> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(const Waveforms::WaveformModel& m) {
        const auto compat = m.compat();
        return compat ? Support::rawValue(*compat) : 0;
    }
    static Waveforms::WaveformModel fromDatabase(int64_t v) {
        return Waveforms::WaveformModel::fromCompat(Support::fromRaw<Waveforms::WaveformModelCompat>(v))
            .value_or(Waveforms::WaveformModel());
    }
};
