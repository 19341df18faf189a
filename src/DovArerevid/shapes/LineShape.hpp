#pragma once
// The fitted peak profile of one mass line and everything derived from it:
// the profile model, the measuring window (`tauRange`, factors of the peak's
// time of flight), the fit parameters and their errors, the ringing after the
// line, and the line's measures (integral, area, abundance). Every Line owns
// one, created empty with the line and stored inside the line's keyed form.
// A shared, mutable object held by std::shared_ptr; its stored fields sit in
// one box (each single read or write atomic, no sequence of them).
//
// Coordinates: time of flight x = t − shift, reduced time τ = x / tpeak (the
// peak lies at τ = 1), mass m = (max(x, 0) / stretch)², reduced amplitude
// a / apeak. Times in seconds, masses in u.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/catalogs/CodingKeyTable.hpp"
#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "DovArerevid/lines/FieldBox.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/Quality.hpp"
#include "DovArerevid/shapes/LineShapeProcessingStatus.hpp"
#include "NumericalMethods/signal/NoiseFilter.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/AsyncStream.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"

namespace Support {
class Progress;
}
namespace NumericalMethods {
class ParameterInfo;
}

namespace DovArerevid {

class Line;
class LineShapeCluster;
class MassSpectrum;
struct LineShapeAmplitudes;

class LineShape : public std::enable_shared_from_this<LineShape> {
  public:
    using ParameterInfos = Chemistry::LineShapeModel::ParameterInfos;
    using Lines = std::vector<std::shared_ptr<Line>>;

    // In which quantity a line width is given; coded as its raw value 0 or 1.
    enum class LineWidthBase { mass = 0, time = 1 };

    // The keys of the keyed form with their integer values.
    static constexpr Chemistry::CodingKeyTable<20> codingKeys{{{
        {"shapeModelWithUser", 16},
        {"timeOfFlightAtPeak", 1},
        {"amplitudeAtPeak", 2},
        {"lineArea", 3},
        {"lineAreaCorrected", 4},
        {"lineIntegral", 5},
        {"abundance", 6},
        {"abundanceCorrected", 7},
        {"shapeFitParameter", 8},
        {"shapeFitParameterSigma", 9},
        {"shapeFitChi2", 10},
        {"isFitted", 11},
        {"removeShape", 12},
        {"tauRange", 13},
        {"shapeFitParameterInfo", 14},
        {"excludedForFit", 15},
        {"shapeModel", 0},
        {"ringingFitParameters", 17},
        {"ringingRange", 18},
        {"isRingingFitted", 19},
    }}};

    // The persisted fields (and didFit), in declaration order; what the
    // memberwise form takes.
    struct Values {
        Chemistry::LineShapeModel shapeModel;
        std::vector<double> tauRange{0.9, 1.1};
        double timeOfFlightAtPeak = 0;
        float amplitudeAtPeak = 0;
        std::optional<std::vector<double>> lineArea;
        std::optional<std::vector<double>> lineAreaCorrected;
        double lineIntegral = 0;
        std::optional<std::vector<double>> abundance;
        std::optional<std::vector<double>> abundanceCorrected;
        ParameterInfos shapeFitParameterInfo;
        std::optional<std::vector<double>> shapeFitParameter;
        std::optional<std::vector<double>> shapeFitParameterSigma;
        std::optional<std::vector<std::vector<double>>> excludedForFit;
        double shapeFitChi2 = 0;
        bool isFitted = false;
        std::vector<double> ringingRange{0.0, 0.0};
        bool isRingingFitted = false;
        std::optional<std::vector<double>> ringingFitParameters;
        bool didFit = false;
        bool removeShape = false;
    };

    // ---- construction (LineShape.cpp) ----
    LineShape();
    LineShape(const LineShape&) = delete;
    LineShape& operator=(const LineShape&) = delete;
    // The defaults: model none, window [0.9, 1.1], ringing range [0, 0], an
    // indeterminate progress object, a new status subject.
    static std::shared_ptr<LineShape> make();
    // The memberwise form: every field from `values` (didFit stays false).
    static std::shared_ptr<LineShape> make(Values values);
    static std::shared_ptr<LineShape> make(Chemistry::LineShapeModel model, std::vector<double> tauRange);
    // A shape for fitting a line: window factors × the line's time of flight
    // as the model's window; a failing model throws dontKnowYet.
    static std::shared_ptr<LineShape> make(const Line& line, Chemistry::LineShapeModel model,
                                           std::vector<double> tauRange, std::optional<double> shift);
    // A shape for fitting a line whose window is the line's mass plus the
    // delta-mass range (each mass at least 0.00001 u); throws
    // failedToSetTauRange unless the range gives two times, dontKnowYet for a
    // failing model. Without shift or stretch the shape has an empty window.
    static std::shared_ptr<LineShape> make(const Line& line, Chemistry::LineShapeModel model,
                                           const std::vector<double>& deltaMassRange, const Lines& lines,
                                           std::optional<double> shift, std::optional<double> stretch);

    // Deep copies: every persisted field and didFit; each ShapeInfo is a new
    // object with the same values. Progress, subscription and subject stay.
    void copy(const LineShape& other);
    std::shared_ptr<LineShape> copy() const;

    // ---- keyed form (LineShape.cpp) ----
    void encode(Support::Encoder& encoder) const;
    // The legacy "shapeModel" wins over "shapeModelWithUser"; absent
    // "ringingRange" gives [], absent "isRingingFitted" false.
    static std::shared_ptr<LineShape> decode(const Support::Decoder& decoder);

    // ---- fields ----
    std::shared_ptr<Support::Progress> progress() const { return box_.get<&Fields::progress>(); }
    void setProgress(std::shared_ptr<Support::Progress> progress) { box_.set<&Fields::progress>(std::move(progress)); }
    std::shared_ptr<Support::Cancellable> progressSubscription() const {
        return box_.get<&Fields::progressSubscription>();
    }
    void setProgressSubscription(std::shared_ptr<Support::Cancellable> subscription) {
        box_.set<&Fields::progressSubscription>(std::move(subscription));
    }
    Values values() const { return box_.get<&Fields::values>(); }

#define DOVARE_SHAPE_FIELD(Type, name, Setter)                                                                         \
    Type name() const {                                                                                                \
        return box_.read([](const Fields& f) { return f.values.name; });                                               \
    }                                                                                                                  \
    void Setter(Type value) {                                                                                          \
        box_.modifyAll([&](Fields& f) { f.values.name = std::move(value); });                                          \
    }
    DOVARE_SHAPE_FIELD(Chemistry::LineShapeModel, shapeModel, setShapeModelValue)
    DOVARE_SHAPE_FIELD(std::vector<double>, tauRange, setTauRangeValue)
    DOVARE_SHAPE_FIELD(double, timeOfFlightAtPeak, setTimeOfFlightAtPeakValue)
    DOVARE_SHAPE_FIELD(float, amplitudeAtPeak, setAmplitudeAtPeakValue)
    DOVARE_SHAPE_FIELD(std::optional<std::vector<double>>, lineArea, setLineArea)
    DOVARE_SHAPE_FIELD(std::optional<std::vector<double>>, lineAreaCorrected, setLineAreaCorrected)
    DOVARE_SHAPE_FIELD(double, lineIntegral, setLineIntegralValue)
    DOVARE_SHAPE_FIELD(std::optional<std::vector<double>>, abundance, setAbundance)
    DOVARE_SHAPE_FIELD(std::optional<std::vector<double>>, abundanceCorrected, setAbundanceCorrected)
    DOVARE_SHAPE_FIELD(ParameterInfos, shapeFitParameterInfo, setShapeFitParameterInfo)
    DOVARE_SHAPE_FIELD(std::optional<std::vector<double>>, shapeFitParameter, setShapeFitParameter)
    DOVARE_SHAPE_FIELD(std::optional<std::vector<double>>, shapeFitParameterSigma, setShapeFitParameterSigma)
    DOVARE_SHAPE_FIELD(std::optional<std::vector<std::vector<double>>>, excludedForFit, setExcludedForFit)
    DOVARE_SHAPE_FIELD(double, shapeFitChi2, setShapeFitChi2)
    DOVARE_SHAPE_FIELD(bool, isFitted, setIsFitted)
    DOVARE_SHAPE_FIELD(std::vector<double>, ringingRange, setRingingRangeValue)
    DOVARE_SHAPE_FIELD(bool, isRingingFitted, setIsRingingFitted)
    DOVARE_SHAPE_FIELD(std::optional<std::vector<double>>, ringingFitParameters, setRingingFitParameters)
    DOVARE_SHAPE_FIELD(bool, didFit, setDidFit)
    DOVARE_SHAPE_FIELD(bool, removeShape, setRemoveShape)
#undef DOVARE_SHAPE_FIELD

    // The status subject of this shape's fits, and a caught error published on it.
    Support::Subject<LineShapeProcessingStatus>& processingStatus() const { return *processingStatusSubject_; }
    void reportCaughtError(std::exception_ptr error) const;

    // ---- fit-parameter set-up (LineShape.cpp) ----
    // Parameters per line of each built-in model; 0 for none and user models.
    static int64_t parameterCount(const Chemistry::LineShapeModel& model);
    // Makes the descriptions fit the current model; nothing when they do
    // already or the model is none.
    void setUpShapeFitParameterInfo(const Line* line, std::optional<std::vector<double>> deltaMassRange,
                                    std::optional<double> shift, std::optional<double> stretch);
    void refreshShapeFitParameterInfo(std::optional<std::vector<double>> deltaMassRange, std::optional<double> stretch);
    // A new model with fresh descriptions; failure is setModelFailed(model).
    void setShapeModel(Chemistry::LineShapeModel model, std::optional<std::vector<double>> deltaMassRange,
                       std::optional<double> stretch);
    void setShapeModel(Chemistry::LineShapeModel model, std::optional<std::vector<double>> deltaMassRange,
                       const MassSpectrum* spectrum);

    // ---- the shape and its line (LineShape.cpp) ----
    // The largest amplitude among `lines` that belong to `line`'s cluster;
    // amplitudeAtPeak without a cluster or member.
    float clusterAmplitude(const Line& line, const Lines& lines) const;
    // A new window, unless the cluster flag is set and the line is clustered.
    void setTauRange(std::vector<double> tauRange, const Line* line, bool respectingCluster);
    void setTimesAtFWHM(const std::vector<double>& times, Line* line);
    static bool isInCluster(const Line* line);
    static bool belongsToCompound(const Line* line);
    static std::optional<Lines> linesOfSameCompound(const Line* line, const Lines& lines);

    // ---- coordinates (LineShape+Coordinates.cpp) ----
    double time(double tau) const;         // tpeak · τ
    double tau(double timeOfFlight) const; // x / tpeak
    std::vector<double> times(const std::vector<double>& taus) const;
    std::vector<double> taus(const std::vector<double>& timesOfFlight) const;
    std::optional<double> time(double tau, std::optional<double> shift) const;
    std::optional<std::vector<double>> times(const std::optional<std::vector<double>>& taus,
                                             std::optional<double> shift) const;
    std::optional<double> tau(double time, std::optional<double> shift) const;
    std::optional<std::vector<double>> taus(const std::vector<double>& times, std::optional<double> shift) const;
    std::optional<double> tauAtMass(double mass, std::optional<double> stretch) const;
    std::optional<std::vector<double>> tausAtMasses(const std::optional<std::vector<double>>& masses,
                                                    std::optional<double> stretch) const;
    std::optional<double> massAtTau(double tau, std::optional<double> stretch) const;
    std::optional<std::vector<double>> massesAtTaus(const std::optional<std::vector<double>>& taus,
                                                    std::optional<double> stretch) const;
    std::optional<double> massAtPeak(std::optional<double> stretch) const;
    std::optional<std::vector<double>> timeRange(std::optional<double> shift) const;
    std::vector<double> timeOfFlightRange() const;
    std::optional<std::vector<double>> massRange(std::optional<double> stretch) const;
    std::optional<std::vector<double>> massOffsets(std::optional<double> stretch) const;
    std::optional<std::vector<double>> tausOfTimeInterval(const std::optional<std::vector<double>>& interval,
                                                          std::optional<double> shift) const;
    double tauWidthOfTimeInterval(const std::optional<std::vector<double>>& interval,
                                  std::optional<double> shift) const;
    std::optional<std::vector<double>> timeOfFlightInterval(const std::optional<std::vector<double>>& interval,
                                                            std::optional<double> shift) const;
    float amplitude(float normalized) const;
    float normalizedAmplitude(float value, std::optional<float> peak) const;
    std::vector<float> normalizedAmplitudes(const std::vector<float>& values, std::optional<float> peak) const;
    std::vector<float> normalizedAmplitudes(const std::vector<double>& values, std::optional<float> peak) const;

    // Window setters; failedToSetTauRange when the inputs cannot give two times.
    void setTauRange(const std::optional<std::vector<double>>& times, std::optional<double> shift);
    void setTauRange(const std::optional<std::vector<double>>& masses, std::optional<double> shift,
                     std::optional<double> stretch);
    void setTauRange(const std::optional<std::vector<double>>& massOffsets, double mass, std::optional<double> shift,
                     std::optional<double> stretch);

    // The descriptions of the time, amplitude and temperature parameters.
    std::shared_ptr<NumericalMethods::ParameterInfo> timeOfFlightInfo() const;
    std::shared_ptr<NumericalMethods::ParameterInfo> amplitudeInfo() const;
    std::shared_ptr<NumericalMethods::ParameterInfo> temperatureInfo() const;
    bool isTimeOfFlightInfoSound() const;
    bool isAmplitudeInfoSound() const;
    bool isTemperatureInfoSound() const;
    // A value outside a limited side moves to the middle of the limits.
    static void applyMidpointRule(NumericalMethods::ParameterInfo& info);
    void setTimeOfFlightLimits(const std::vector<double>& times, std::optional<double> shift);
    void setTimeOfFlightLimits(const std::vector<double>& masses, std::optional<double> shift,
                               std::optional<double> stretch);
    void setTimeOfFlightLimits(const std::vector<double>& massOffsets, std::optional<double> mass,
                               std::optional<double> shift, std::optional<double> stretch);
    void setTemperatureLimits(std::array<double, 2> limits);
    void resetAmplitudeLimits();
    // A new peak amplitude; the amplitude parameter's limits scale by new ÷ old
    // (by 1 for a new value 0; [0, 10·|new|] when the old value was 0).
    void setAmplitudeAtPeak(std::optional<float> amplitude);
    // A new peak time of flight; a fitted profile is moved to it. Keeps isFitted.
    void setTimeOfFlightAtPeak(std::optional<double> time, std::optional<double> shift);
    // A new peak time of flight for a fit start: clears isFitted.
    void moveTimeOfFlightAtPeak(std::optional<double> time, std::optional<double> shift,
                                const std::vector<double>& massOffsets, std::optional<double> mass,
                                std::optional<double> stretch);

    Quality fitQuality() const;
    double temperature() const;
    void setTemperature(double value);
    double firstLineArea() const;
    double secondLineArea() const;
    // (times[1] − times[0]) · Σ amplitudes; fewer than four samples set 0 and throw insufficientData.
    void setLineIntegral(const std::vector<double>& times, const std::vector<float>& amplitudes);

    // Field-wise: model, windows, peak, areas, integral, abundances,
    // exclusions, parameters and their descriptions, flags; not the ringing.
    friend bool operator==(const LineShape& a, const LineShape& b);

    // ---- flows with a spectrum (LineShape+MassSpectrum.cpp) ----
    // The cleaned amplitudes of `line` over an absolute time interval: the
    // samples minus background, neighbouring lines and (with the flag) ringing.
    LineShapeAmplitudes getAmplitudes(const std::vector<double>& interval, const Line* line,
                                      const MassSpectrum* spectrum, std::array<double, 2> includeLinesWithin,
                                      std::optional<double> clippingAmplitude, bool removeRinging);
    void computeLineIntegral(Line& line, const MassSpectrum* spectrum, bool removeRinging);
    // Clears the fit and the measures of the shape and the line, then the
    // abundances within the isotopologue group and the spectrum's area.
    void clearFitAndUpdateAbundances(Line& line, MassSpectrum* spectrum);
    void updateAbundances(Line& line, const MassSpectrum* spectrum);
    // Area, half-maximum times, temperature and the spectrum's area from the fit.
    void updateAreaMeasures(Line& line, MassSpectrum* spectrum, double voltage);
    // lineArea[0] ÷ the spectrum's area; 0 without area or spectrum.
    double relativeLineArea(const MassSpectrum* spectrum) const;
    // The peak time of the line (minus the spectrum's shift) as the shape's.
    void updatePeakTime(const Line* line, const MassSpectrum* spectrum);
    // The single-line fit and its measures.
    void fitAndMeasure(Line& line, MassSpectrum* spectrum, Chemistry::LineShapeNoiseModel noiseModel,
                       std::array<double, 2> includeLinesWithin, bool removeRinging, double countsPerUnit,
                       double voltage);
    // A shape made for fitting `line` in the spectrum, with its integral when asked.
    static std::shared_ptr<LineShape> makeShape(Line& line, Chemistry::LineShapeModel model,
                                                const std::vector<double>& deltaMassRange, const MassSpectrum* spectrum,
                                                bool computeIntegral);
    // Moves the ringing window (and a fitted ringing start) by `delta` seconds.
    void shiftRinging(double delta);

    // ---- measures (LineShape+MassSpectrum.cpp) ----
    // The summed fitted profiles of the line's fitted neighbours (mass within
    // m − window[0] and max(upper window mass, m + window[1])) at absolute times.
    std::vector<double> neighbourProfile(const Line* line, const MassSpectrum* spectrum,
                                         const std::vector<double>& times, std::array<double, 2> includeLinesWithin,
                                         bool includeRinging) const;
    // The fitted profile of `line`'s shape at relative times (with its
    // ringing when asked); none without fitted parameters.
    static std::optional<std::vector<double>> profile(const Line& line, const std::vector<double>& timesOfFlight,
                                                      bool includeRinging);
    void computeLineAreaAndTimesAtFWHM(Line* line, std::optional<double> shift);
    void updateLineTemperature(Line* line, std::optional<double> shift, std::optional<double> stretch, double voltage);
    void updateSpectrumArea(Line* line, MassSpectrum* spectrum);
    // Relative abundances of the isotopologue group from the lines' areas.
    void computeAbundances(const std::optional<IsotopologueGroup>& group);
    static void clearAbundances(const std::optional<IsotopologueGroup>& group);
    void resetMeasures(Line* line);

    // ---- profile fit (LineShape+Fit.cpp) ----
    using BaselineHandler = std::function<void(float)>;
    // The profile fit of the given samples; `stop` is the running task's
    // cancellation. 110 progress units (7 extraction, 100 fitter, 3 results).
    void fitProfile(const std::vector<double>& times, const std::vector<float>& amplitudes,
                    const std::vector<float>& baselines, Chemistry::LineShapeNoiseModel noiseModel,
                    std::optional<double> noiseLevel, std::optional<double> shift, double countsPerUnit,
                    const BaselineHandler& baselineHandler, std::stop_token stop = {});
    // The same on the caller's thread, stopped by cancelling the progress
    // object (publishes canceledProcessing then); 114 progress units.
    void fitProfileBlocking(const std::vector<double>& times, const std::vector<float>& amplitudes,
                            const std::vector<float>& baselines, Chemistry::LineShapeNoiseModel noiseModel,
                            std::optional<double> noiseLevel, std::optional<double> shift, double countsPerUnit,
                            const BaselineHandler& baselineHandler);
    void startProcessing(int64_t totalUnitCount);
    // Zero parameters of the model's count, chi-square 0, unfitted, progress complete.
    void finishFailedFit(const std::optional<std::string>& reason, const std::optional<std::string>& detail);
    void finishFit(std::stop_token stop = {});
    // The samples a shape fit of the line runs on: those of the window, with
    // the neighbours within `includeLinesWithin` taken off; a window that is
    // no window or fewer than four samples end the fit (insufficientData).
    LineShapeAmplitudes fitSamples(const Line& line, const MassSpectrum* spectrum,
                                   std::array<double, 2> includeLinesWithin, bool removeRinging);

    // A fitted profile over an interval: x values, normalised times,
    // normalised amplitudes and their maximum.
    struct FittedProfile {
        std::vector<double> timesOfFlight;
        std::vector<double> taus;
        std::vector<float> amplitudes;
        float maximum = 0;
    };
    // `points` samples from the interval's start to its end (one sample: the start).
    std::optional<FittedProfile> fittedProfile(const std::optional<std::vector<double>>& interval,
                                               std::optional<double> shift, int64_t points) const;
    std::optional<FittedProfile> fittedProfileBlocking(const std::optional<std::vector<double>>& interval,
                                                       std::optional<double> shift, int64_t points) const;
    std::optional<std::vector<float>> fittedAmplitudes(const std::vector<double>& timesOfFlight) const;
    std::optional<float> fittedAmplitude(double timeOfFlight) const;
    // Feeds the progress's fraction completed to the stream, finishing after 1.0.
    void progressFractions(Support::AsyncStream<double>::Continuation continuation);

    // ---- ringing (LineShape+Fit.cpp) ----
    // A·exp(−(t − t0)/τ)·cos(2π·f·(t − t0) − φ) with p = [A, t0, τ, f, φ].
    static std::vector<double> ringingModel(const std::vector<double>& times, const std::vector<double>& parameters);
    std::vector<std::shared_ptr<NumericalMethods::ParameterInfo>>
    ringingParameterInfos(const std::shared_ptr<NumericalMethods::ParameterInfo>& decay,
                          const std::shared_ptr<NumericalMethods::ParameterInfo>& period, double maxAmplitude) const;
    // Fits the ringing to residual amplitudes at relative times within ringingRange.
    void fitRinging(const std::vector<float>& amplitudes, const std::vector<double>& times,
                    const std::shared_ptr<NumericalMethods::ParameterInfo>& decay,
                    const std::shared_ptr<NumericalMethods::ParameterInfo>& period, double noiseLevel, bool verbose,
                    std::stop_token stop = {});
    struct RingingProfile {
        std::vector<double> times;
        std::vector<float> values;
    };
    std::optional<RingingProfile> ringingProfile(const std::optional<std::vector<double>>& interval,
                                                 int64_t points) const;
    std::optional<std::vector<float>> ringingAmplitudes(const std::vector<double>& times) const;
    // Stores two ascending entries; anything else is ignored.
    void setRingingRange(const std::vector<double>& range);
    std::optional<double> ringingPeriod() const;
    std::optional<double> ringingDecayTime() const;
    std::optional<std::vector<double>> validRingingRange() const;
    std::optional<std::vector<double>> ringingRange(std::optional<double> offset) const;

    // ---- flows (LineShape+Flows.cpp) ----
    // The asynchronous single-line fit without the measures.
    void fitShape(Line& line, MassSpectrum* spectrum, Chemistry::LineShapeNoiseModel noiseModel,
                  std::array<double, 2> includeLinesWithin, bool removeRinging, double countsPerUnit, double voltage,
                  std::stop_token stop = {});
    // Starts fitShape in its own task and hands back its progress fractions.
    // The stream ends after 1.0, and also when the task ends without reaching
    // it; a failure is published as caughtError on the status subject. The
    // task holds the line and the spectrum.
    Support::AsyncStream<double> fitShapeWithProgress(std::shared_ptr<Line> line,
                                                      std::shared_ptr<MassSpectrum> spectrum,
                                                      Chemistry::LineShapeNoiseModel noiseModel,
                                                      std::array<double, 2> includeLinesWithin, bool removeRinging,
                                                      double countsPerUnit, double voltage);
    void updateMeasures(Line& line, MassSpectrum* spectrum, double voltage);
    void fitLineRinging(Line* line, MassSpectrum* spectrum,
                        const std::shared_ptr<NumericalMethods::ParameterInfo>& decay,
                        const std::shared_ptr<NumericalMethods::ParameterInfo>& period, bool verbose,
                        std::stop_token stop = {});
    static std::shared_ptr<LineShape> makeShape(Line& line, Chemistry::LineShapeModel model,
                                                std::vector<double> tauRange, const MassSpectrum* spectrum);

    // The line's amplitude from the fitted peak less what the neighbours
    // within 5 u below and above contribute there, that contribution as its
    // baseline; the line's fit is reset. Nothing without a spectrum.
    void updateLineAmplitude(Line* line, MassSpectrum* spectrum);
    // Moves the line's peak to `time` (absolute, s) while the window keeps its
    // absolute place: the fit is reset, the line takes the new time (its
    // amplitude read again with the filter, its grade with the thresholds)
    // and tauRange follows the new peak. A failed move of the line is
    // shapeDataAssignmentFailed and leaves tauRange as it was. Nothing
    // without a spectrum.
    void reanchorWindow(Line* line, double time, MassSpectrum* spectrum,
                        NumericalMethods::NoiseFilter filter = NumericalMethods::NoiseFilter::none, int filterDepth = 0,
                        const std::map<int, float>& qualityThresholds = {});

    // Window conversions with the spectrum's shift and stretch.
    std::optional<double> timeAtTimeOfFlight(double timeOfFlight, const MassSpectrum* spectrum) const;
    std::optional<double> timeAtTau(double tau, const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> timesAtTaus(const std::vector<double>& taus, const MassSpectrum* spectrum) const;
    std::optional<double> massAtTau(double tau, const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> massesAtTaus(const std::vector<double>& taus,
                                                    const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> massRange(const MassSpectrum* spectrum) const;
    std::optional<double> tauAtTime(double time, const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> tausAtTimes(const std::vector<double>& times,
                                                   const MassSpectrum* spectrum) const;
    std::optional<double> tauAtMass(double mass, const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> tausAtMasses(const std::vector<double>& masses,
                                                    const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> timesOfFlightAtTimes(const std::vector<double>& times,
                                                            const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> timeRange(const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> ringingTimeRange(const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> tausAtFWHM(const Line& line, const MassSpectrum* spectrum) const;
    double tauWidthAtFWHM(const Line& line, const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> timesOfFlightAtFWHM(const Line& line, const MassSpectrum* spectrum) const;
    // Window setters; failedToSetTauRange unless two times result.
    void setTauRange(const std::vector<double>& times, const MassSpectrum* spectrum);
    void setTauRangeFromMasses(const std::vector<double>& masses, const MassSpectrum* spectrum);
    void setTauRangeFromMassOffsets(const std::vector<double>& massOffsets, const Line* line,
                                    const MassSpectrum* spectrum);
    void setTimeOfFlightLimitsAround(const std::vector<double>& massOffsets, std::optional<double> mass,
                                     const MassSpectrum* spectrum);

  private:
    struct Fields {
        std::shared_ptr<Support::Progress> progress;
        std::shared_ptr<Support::Cancellable> progressSubscription;
        Values values;
    };
    FieldBox<Fields> box_;
    std::shared_ptr<Support::Subject<LineShapeProcessingStatus>> processingStatusSubject_;
};

// The cleaned samples of a line's window: absolute times, amplitudes and the
// neighbours' summed profile that was taken off.
struct LineShapeAmplitudes {
    std::vector<double> times;
    std::vector<float> amplitudes;
    std::vector<double> baselines;
};

} // namespace DovArerevid

template <> struct Support::EnumTable<DovArerevid::LineShape::LineWidthBase> {
    static constexpr std::string_view name = "LineWidthBase";
    static constexpr std::array<EnumEntry<DovArerevid::LineShape::LineWidthBase, int64_t>, 2> entries{{
        {DovArerevid::LineShape::LineWidthBase::mass, 0, "mass"},
        {DovArerevid::LineShape::LineWidthBase::time, 1, "time"},
    }};
};

template <> struct Support::Coding<std::shared_ptr<DovArerevid::LineShape>> {
    static void encode(Encoder& encoder, const std::shared_ptr<DovArerevid::LineShape>& shape) {
        if (shape)
            shape->encode(encoder);
        else
            encoder.encodeNil();
    }
    static std::shared_ptr<DovArerevid::LineShape> decode(const Decoder& decoder) {
        return DovArerevid::LineShape::decode(decoder);
    }
};
