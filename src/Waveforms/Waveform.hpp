#pragma once
// One digitised channel of a dust-impact event: the samples of one electrode,
// grid or auxiliary signal (digital numbers or stored amplitudes), their time
// base (equidistant segments `t0`/`dt`, or explicit sample times), the settings
// that turn them into physical amplitudes (a factor or a named conversion
// table), and everything measured or fitted on them: baseline, noise, trend,
// artefacts, features and one fitted pulse model.
//
// Waveforms are shared between spectra, event records and the auxiliary
// channels and are read and changed from several threads, so a waveform is
// held by std::shared_ptr (made with Waveform::make) and keeps its stored
// values behind one lock: every read and write of a value is one step, and
// compound changes (a feature added, a fit result stored) are one step too
// (`modify`). `t0`, `dt` and `rawDataConversionMethod` are published values:
// every write is announced to their subscribers on the writing thread.
//
// Member functions are grouped in files by concern: Waveform.cpp (values,
// construction, copy), +Features, +Amplitudes, +SampleTimes, +Trimming,
// +Edits, +Fitting, +Coding (the stored form), +Archive (older keyed
// archives) and +Description (the text form).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CustomUnits/units/UnitDuration.hpp"
#include "CustomUnits/units/Measurement.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "NumericalMethods/signal/TvRegDiff.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/ArtefactDefinition.hpp"
#include "Waveforms/Feature.hpp"
#include "Waveforms/RawDataConversionMethod.hpp"
#include "Waveforms/TrendingModel.hpp"
#include "Waveforms/WaveformIssues.hpp"
#include "Waveforms/WaveformModel.hpp"
#include "Waveforms/WaveformType.hpp"

namespace Support {
class KeyedArchiveObject;
}

namespace Waveforms {

// A file location kept with a waveform (the scope files): its absolute string;
// in property lists {"relative": text}.
struct URL {
    std::string absoluteString;
    bool operator==(const URL&) const = default;
    void encode(Support::Encoder& encoder) const;
    static URL decode(const Support::Decoder& decoder);
};

class Waveform : public std::enable_shared_from_this<Waveform> {
    // A copy built from a snapshot of another waveform's values.
    struct CopyToken {};

public:
    // The keys of the summary values of the physical amplitudes.
    enum class Parameter { baseline = 0, rmsNoise = 1, maximumAmplitude = 2 };

    // The measured features and the key text each is stored under.
    enum class WaveformFeature {
        physicalMaximumAmplitude, physical10PercentAmplitude, physical50PercentAmplitude,
        physical90PercentAmplitude, physicalImpactValue, physicalGridValue, physicalGridsValue, physicalDustValue,
        rawMaximumAmplitude, raw10PercentAmplitude, raw50PercentAmplitude, raw90PercentAmplitude, rawImpactValue,
        rawDustValue, rawGridValue, rawGridsValue, rawBulgeValue, riseTime, qorGainSwitchTimes, qorGainSwitchIndices,
        qorStagnatedSwitch,
    };
    static std::string_view keyText(WaveformFeature feature);
    static std::optional<WaveformFeature> waveformFeature(std::string_view keyText);
    static std::vector<WaveformFeature> allFeatures();

    using Interval = std::vector<double>; // [start, end] in seconds
    using Pair = std::vector<double>;     // [time, amplitude]
    using ParameterList = WaveformModel::Parameters;
    using ParameterMap = std::map<Parameter, float>;
    using FeatureMap = std::map<std::string, Feature>;
    using GridParameters = std::map<std::string, double>;

    // Every guarded stored value, in declaration order. A designated
    // initialiser takes all of them at once.
    struct Values {
        Support::UUID uuid{};
        int64_t id = 0;
        std::optional<std::string> identifier;
        std::string name;
        std::string shortName;
        bool isEquidistant = true;
        std::optional<std::vector<double>> sampleTimes;
        float gain = 1.0f;
        RawDataSource rawDataSource = RawDataSource::waveform;
        float conversionFactor = 1.0f;
        std::string conversionTable;
        std::optional<std::vector<uint16_t>> amplitudeDN;
        uint16_t maximumDNvalue = 65535;
        std::vector<float> rawAmplitudesUnsafe;
        std::optional<std::vector<float>> physicalAmplitudesUnsafe;
        std::map<Parameter, float> physicalAmplitudeParametersUnsafe;
        std::optional<double> rawCompressionFactor;
        bool isInverted = false;
        bool changedGain = false;
        double diffT0 = 0;
        double diffDt = 0;
        std::vector<float> diffAmplitude;
        double alpha = 0.2;
        WaveformIssues issues;
        int64_t method = 0;
        std::optional<int64_t> preProcessingShrinking;
        std::optional<int64_t> preProcessingDenoising;
        std::optional<URL> scopeFileHigh;
        std::optional<URL> scopeFileLow;
        float minLowGainAmplitude = 1.0e30f;
        double scopeStartOffset = 0;
        std::optional<int64_t> scopeChannel;
        std::optional<Support::Date> creationTime;
        double baseLine = 0;
        double rmsNoise = 0;
        std::optional<WaveformNoise> noiseModel;
        std::optional<double> physicalAmplitude2ions;
        TrendingModel trendingModel = TrendingModel::none;
        std::optional<std::vector<float>> trendingModelParameters;
        std::vector<std::shared_ptr<ArtefactDefinition>> artifacts;
        std::map<std::string, Feature> features;
        WaveformModel fitModel;
        std::optional<ParameterList> fitParametersInfo;
        std::optional<std::vector<double>> fitParameters;
        std::optional<std::vector<double>> fitParameterUncertainties;
        std::optional<double> fitChi2;
        bool isFitted = false;
        std::optional<std::map<std::string, double>> gridFeatureParameters;
        bool isSelected = true;
    };

    // The arguments of the designated initialiser: every persisted value, the
    // published ones and the legacy clipping flag.
    struct Contents {
        std::optional<Support::UUID> uuid;
        Values values;
        std::vector<double> t0;
        std::vector<double> dt;
        RawDataConversionMethod rawDataConversionMethod = RawDataConversionMethod::none;
        bool saturated = false;
    };

    // ---- construction (Waveform.cpp) ----
    Waveform();
    Waveform(const Waveform&) = delete;
    Waveform& operator=(const Waveform&) = delete;
    static std::shared_ptr<Waveform> make() { return std::make_shared<Waveform>(); }
    // The copies' constructor (copy(), copyKeepingUuid()): every value of
    // `source` taken over at once, nothing announced.
    Waveform(CopyToken, const Waveform& source, bool keepUuid);
    // The designated initialiser: stores every value as given (a missing uuid
    // gives a random one) and adds the clipped issue for `saturated`.
    static std::shared_ptr<Waveform> make(Contents contents);
    static std::shared_ptr<Waveform> make(Support::UUID uuid, RawDataSource source, RawDataConversionMethod method,
                                          float conversionFactor, std::string conversionTable);
    static std::shared_ptr<Waveform> make(Support::UUID uuid, int64_t id, RawDataSource source,
                                          RawDataConversionMethod method, float conversionFactor,
                                          std::string conversionTable);
    static std::shared_ptr<Waveform> make(Support::UUID uuid, std::string name, RawDataSource source,
                                          RawDataConversionMethod method, float conversionFactor,
                                          std::string conversionTable);
    // Raw amplitudes with their (at least two) sample times, cut into segments.
    static std::shared_ptr<Waveform> make(std::vector<float> rawAmplitudes, const std::vector<float>& sampleTimes,
                                          Support::UUID uuid, int64_t id, std::string name,
                                          RawDataConversionMethod method, float conversionFactor,
                                          std::string conversionTable);
    // Samples and segments: the samples become physical amplitudes under `table`, raw ones otherwise.
    static std::shared_ptr<Waveform> make(std::vector<float> amplitudes, std::optional<std::vector<uint16_t>> amplitudeDN,
                                          std::vector<double> t0, std::vector<double> dt, Support::UUID uuid, int64_t id,
                                          std::string name, RawDataSource source, RawDataConversionMethod method,
                                          float conversionFactor, std::string conversionTable);

    // Takes over every value of the other waveform except its uuid and
    // progress; artefacts are copied deeply, fit parameter descriptions shared.
    void copyFrom(const Waveform& other);
    // A new waveform with every value of this one as copyFrom() takes them
    // over, and a new uuid.
    std::shared_ptr<Waveform> copy() const;
    // The same with this waveform's uuid: the duplicate a spectrum's copy holds.
    std::shared_ptr<Waveform> copyKeepingUuid() const;

    // Segments of sample times (at least two): a new segment starts where the
    // gap divided by the current step no longer rounds to 1.
    static std::pair<std::vector<double>, std::vector<double>> timeSegments(const std::vector<double>& times);
    // Switches to explicit sample times (t0 = [first time] or [0], dt = [0]).
    void setSampleTimes(std::optional<std::vector<double>> times);

    // ---- stored values ----
    // All guarded values at once, and a compound change as one step. The body
    // must not call back into this waveform.
    Values values() const { return state_.read(); }
    template <typename F>
    decltype(auto) modify(F&& body) {
        return state_.withLock(std::forward<F>(body));
    }
    template <typename F>
    decltype(auto) read(F&& body) const {
        return state_.withLock(std::forward<F>(body));
    }

#define CORVALE_WAVEFORM_VALUE(Type, name, Setter)                                                                     \
    Type name() const {                                                                                                \
        return state_.withLock([](const Values& v) -> Type { return v.name; });                                       \
    }                                                                                                                  \
    void Setter(Type value) {                                                                                          \
        state_.withLock([&](Values& v) { v.name = std::move(value); });                                               \
    }
    CORVALE_WAVEFORM_VALUE(Support::UUID, uuid, setUuid)
    CORVALE_WAVEFORM_VALUE(int64_t, id, setId)
    CORVALE_WAVEFORM_VALUE(std::optional<std::string>, identifier, setIdentifier)
    CORVALE_WAVEFORM_VALUE(std::string, name, setName)
    CORVALE_WAVEFORM_VALUE(std::string, shortName, setShortName)
    CORVALE_WAVEFORM_VALUE(bool, isEquidistant, setIsEquidistant)
    CORVALE_WAVEFORM_VALUE(std::optional<std::vector<double>>, sampleTimes, setSampleTimesValue)
    CORVALE_WAVEFORM_VALUE(float, gain, setGain)
    CORVALE_WAVEFORM_VALUE(RawDataSource, rawDataSource, setRawDataSource)
    CORVALE_WAVEFORM_VALUE(float, conversionFactor, setConversionFactor)
    CORVALE_WAVEFORM_VALUE(std::string, conversionTable, setConversionTable)
    CORVALE_WAVEFORM_VALUE(std::optional<std::vector<uint16_t>>, amplitudeDN, setAmplitudeDN)
    CORVALE_WAVEFORM_VALUE(uint16_t, maximumDNvalue, setMaximumDNvalue)
    CORVALE_WAVEFORM_VALUE(std::vector<float>, rawAmplitudesUnsafe, setRawAmplitudesUnsafe)
    CORVALE_WAVEFORM_VALUE(std::optional<std::vector<float>>, physicalAmplitudesUnsafe, setPhysicalAmplitudesUnsafe)
    CORVALE_WAVEFORM_VALUE(ParameterMap, physicalAmplitudeParametersUnsafe, setPhysicalAmplitudeParametersUnsafe)
    CORVALE_WAVEFORM_VALUE(std::optional<double>, rawCompressionFactor, setRawCompressionFactor)
    CORVALE_WAVEFORM_VALUE(bool, isInverted, setIsInverted)
    CORVALE_WAVEFORM_VALUE(bool, changedGain, setChangedGain)
    CORVALE_WAVEFORM_VALUE(double, diffT0, setDiffT0)
    CORVALE_WAVEFORM_VALUE(double, diffDt, setDiffDt)
    CORVALE_WAVEFORM_VALUE(std::vector<float>, diffAmplitude, setDiffAmplitude)
    CORVALE_WAVEFORM_VALUE(double, alpha, setAlpha)
    CORVALE_WAVEFORM_VALUE(WaveformIssues, issues, setIssues)
    CORVALE_WAVEFORM_VALUE(int64_t, method, setMethod)
    CORVALE_WAVEFORM_VALUE(std::optional<int64_t>, preProcessingShrinking, setPreProcessingShrinking)
    CORVALE_WAVEFORM_VALUE(std::optional<int64_t>, preProcessingDenoising, setPreProcessingDenoising)
    CORVALE_WAVEFORM_VALUE(std::optional<URL>, scopeFileHigh, setScopeFileHigh)
    CORVALE_WAVEFORM_VALUE(std::optional<URL>, scopeFileLow, setScopeFileLow)
    CORVALE_WAVEFORM_VALUE(float, minLowGainAmplitude, setMinLowGainAmplitude)
    CORVALE_WAVEFORM_VALUE(double, scopeStartOffset, setScopeStartOffset)
    CORVALE_WAVEFORM_VALUE(std::optional<int64_t>, scopeChannel, setScopeChannel)
    CORVALE_WAVEFORM_VALUE(std::optional<Support::Date>, creationTime, setCreationTime)
    CORVALE_WAVEFORM_VALUE(double, baseLine, setBaseLine)
    CORVALE_WAVEFORM_VALUE(double, rmsNoise, setRmsNoise)
    CORVALE_WAVEFORM_VALUE(std::optional<WaveformNoise>, noiseModel, setNoiseModel)
    CORVALE_WAVEFORM_VALUE(std::optional<double>, physicalAmplitude2ions, setPhysicalAmplitude2ions)
    CORVALE_WAVEFORM_VALUE(TrendingModel, trendingModel, setTrendingModel)
    CORVALE_WAVEFORM_VALUE(std::optional<std::vector<float>>, trendingModelParameters, setTrendingModelParameters)
    CORVALE_WAVEFORM_VALUE(std::vector<std::shared_ptr<ArtefactDefinition>>, artifacts, setArtifacts)
    CORVALE_WAVEFORM_VALUE(FeatureMap, features, setFeatures)
    CORVALE_WAVEFORM_VALUE(std::optional<ParameterList>, fitParametersInfo, setFitParametersInfo)
    CORVALE_WAVEFORM_VALUE(std::optional<std::vector<double>>, fitParameters, setFitParameters)
    CORVALE_WAVEFORM_VALUE(std::optional<std::vector<double>>, fitParameterUncertainties,
                           setFitParameterUncertainties)
    CORVALE_WAVEFORM_VALUE(std::optional<double>, fitChi2, setFitChi2)
    CORVALE_WAVEFORM_VALUE(bool, isFitted, setIsFitted)
    CORVALE_WAVEFORM_VALUE(std::optional<GridParameters>, gridFeatureParameters, setGridFeatureParameters)
    CORVALE_WAVEFORM_VALUE(bool, isSelected, setIsSelected)
#undef CORVALE_WAVEFORM_VALUE

    WaveformModel fitModel() const {
        return state_.withLock([](const Values& v) { return v.fitModel; });
    }
    // Stores the model and clears the fit results (parameters, uncertainties,
    // chi-square, isFitted) in the same step; the parameter descriptions stay.
    void setFitModel(WaveformModel model);

    // Made on first use: most waveforms are never fitted.
    const std::shared_ptr<Support::Progress>& progress() const;

    // Published values.
    std::vector<double> t0() const { return t0_.value(); }
    void setT0(std::vector<double> value) { t0_.send(value); }
    std::vector<double> dt() const { return dt_.value(); }
    void setDt(std::vector<double> value) { dt_.send(value); }
    RawDataConversionMethod rawDataConversionMethod() const { return method_.value(); }
    void setRawDataConversionMethod(RawDataConversionMethod value) { method_.send(value); }
    Support::CurrentValueSubject<std::vector<double>>& t0Publisher() { return t0_; }
    Support::CurrentValueSubject<std::vector<double>>& dtPublisher() { return dt_; }
    Support::CurrentValueSubject<RawDataConversionMethod>& rawDataConversionMethodPublisher() { return method_; }
    // The number of samples, announced now and on every write of the
    // conversion method (counted under the method written), on the writing thread.
    Support::Cancellable sinkSamplingPoints(std::function<void(int64_t)> receive);

    // 1 / conversionFactor; writing v stores 1 / v in 32 bits.
    double convert2physicalUnit() const { return 1.0 / double(conversionFactor()); }
    void setConvert2physicalUnit(double value) { setConversionFactor(1.0f / float(value)); }
    double inverseConversionFactor() const { return convert2physicalUnit(); }
    void setInverseConversionFactor(double value) { setConvert2physicalUnit(value); }

    bool isClipped() const { return issues().contains(WaveformIssues::clipped); }
    void setIsClipped(bool on) { updateIssue(WaveformIssues::clipped, on); }
    bool notIncludesMaximum() const { return issues().contains(WaveformIssues::notIncludesMaximum); }
    void setNotIncludesMaximum(bool on) { updateIssue(WaveformIssues::notIncludesMaximum, on); }
    bool notIncludesT90() const { return issues().contains(WaveformIssues::notIncludesT90); }
    void setNotIncludesT90(bool on) { updateIssue(WaveformIssues::notIncludesT90, on); }
    bool hasLateTrigger() const { return issues().contains(WaveformIssues::lateTrigger); }
    void setHasLateTrigger(bool on) { updateIssue(WaveformIssues::lateTrigger, on); }
    bool isNonMonotonic() const { return issues().contains(WaveformIssues::nonMonotonic); }
    void setIsNonMonotonic(bool on) { updateIssue(WaveformIssues::nonMonotonic, on); }
    bool isNonImpact() const { return issues().contains(WaveformIssues::nonImpact); }
    void setIsNonImpact(bool on) { updateIssue(WaveformIssues::nonImpact, on); }
    bool hasLowResolution() const { return issues().contains(WaveformIssues::lowResolution); }
    void setHasLowResolution(bool on) { updateIssue(WaveformIssues::lowResolution, on); }

    bool hasTrendingModel() const;
    std::optional<std::vector<float>> trendValues(const std::vector<double>& times) const;
    bool hasArtifacts() const { return !artifacts().empty(); }
    bool hasDiffAmplitude() const { return !diffAmplitude().empty(); }

    // ---- features (+Features) ----
    std::optional<Pair> feature(WaveformFeature f) const;
    // Stores [time, amplitude] (further elements ignored) as a plain record; absent removes.
    void setFeature(WaveformFeature f, const std::optional<std::vector<double>>& value);
    // Changes the pair in place in one step.
    void modifyFeaturePair(WaveformFeature f, const std::function<void(std::optional<Pair>&)>& body);
    std::optional<Feature> featureNamed(const std::string& key) const;
    std::optional<std::vector<Pair>> featurePoints(WaveformFeature f) const;
    void setFeaturePoints(WaveformFeature f, const std::optional<std::vector<Pair>>& points);
    std::optional<std::vector<int64_t>> featureIndices(WaveformFeature f) const;
    void setFeatureIndices(WaveformFeature f, const std::optional<std::vector<int64_t>>& indices);
    std::optional<bool> featureFlag(WaveformFeature f) const;
    void setFeatureFlag(WaveformFeature f, std::optional<bool> flag);
    bool qorStagnatedSwitch() const { return featureFlag(WaveformFeature::qorStagnatedSwitch).value_or(false); }
    void setQorStagnatedSwitch(bool on) { setFeatureFlag(WaveformFeature::qorStagnatedSwitch, on); }
    // The time under "trise", else t90 − t10 of the physical features, else 0.
    double riseTime() const;
    std::optional<double> storedRiseTime() const;

    std::optional<Feature> featureRecord(WaveformFeature f) const;
    Feature featureRecordCreatingIfNeeded(WaveformFeature f);
    Feature resetFeature(WaveformFeature f);
    Feature addFeature(WaveformFeature f, double time, double amplitude, std::string symbol);
    Feature updateFeature(WaveformFeature f, std::optional<std::string> symbol, std::optional<double> time,
                          std::optional<double> amplitude);
    // The body changes the stored record (or an empty one); if it throws, nothing is stored.
    void modifyFeature(WaveformFeature f, const std::function<void(Feature&)>& body);
    void modifyExistingFeature(WaveformFeature f, const std::function<void(Feature&)>& body);
    // Multiplies the amplitudes of the seven physical point features.
    void scalePhysicalFeatureAmplitudes(double factor);

#define CORVALE_WAVEFORM_PAIR(name, Setter)                                                                            \
    std::optional<Pair> name() const { return feature(WaveformFeature::name); }                                       \
    void Setter(const std::optional<Pair>& value) { setFeature(WaveformFeature::name, value); }
    CORVALE_WAVEFORM_PAIR(physicalMaximumAmplitude, setPhysicalMaximumAmplitude)
    CORVALE_WAVEFORM_PAIR(physical10PercentAmplitude, setPhysical10PercentAmplitude)
    CORVALE_WAVEFORM_PAIR(physical50PercentAmplitude, setPhysical50PercentAmplitude)
    CORVALE_WAVEFORM_PAIR(physical90PercentAmplitude, setPhysical90PercentAmplitude)
    CORVALE_WAVEFORM_PAIR(physicalImpactValue, setPhysicalImpactValue)
    CORVALE_WAVEFORM_PAIR(physicalGridValue, setPhysicalGridValue)
    CORVALE_WAVEFORM_PAIR(physicalDustValue, setPhysicalDustValue)
    CORVALE_WAVEFORM_PAIR(rawMaximumAmplitude, setRawMaximumAmplitude)
    CORVALE_WAVEFORM_PAIR(raw10PercentAmplitude, setRaw10PercentAmplitude)
    CORVALE_WAVEFORM_PAIR(raw50PercentAmplitude, setRaw50PercentAmplitude)
    CORVALE_WAVEFORM_PAIR(raw90PercentAmplitude, setRaw90PercentAmplitude)
    CORVALE_WAVEFORM_PAIR(rawImpactValue, setRawImpactValue)
    CORVALE_WAVEFORM_PAIR(rawDustValue, setRawDustValue)
    CORVALE_WAVEFORM_PAIR(rawGridValue, setRawGridValue)
    CORVALE_WAVEFORM_PAIR(rawBulgeValue, setRawBulgeValue)
    CORVALE_WAVEFORM_PAIR(qorGainSwitchTimes, setQorGainSwitchTimes)
#undef CORVALE_WAVEFORM_PAIR

    // ---- amplitudes (+Amplitudes) ----
    // Raw samples: DN widened to floats for dnSignal, the stored raw amplitudes
    // for waveform; all or those of an interval; absent when there are none.
    std::optional<std::vector<float>> rawAmplitudes(const std::optional<Interval>& interval) const;
    std::vector<float> rawAmplitudes() const { return rawAmplitudes(std::nullopt).value_or(std::vector<float>{}); }
    // For dnSignal each value is rounded to a DN; values outside 0 … 65535 throw invalidData and store nothing.
    void setRawAmplitudes(const std::vector<float>& values);
    std::optional<std::vector<float>> physicalAmplitudes(const std::optional<Interval>& interval = std::nullopt,
                                                         std::optional<float> factor = std::nullopt) const;
    std::vector<float> amplitudes() const { return physicalAmplitudes().value_or(std::vector<float>{}); }
    // Only under `table`; under none and factor it throws invalidData and stores nothing.
    void setAmplitudes(std::vector<float> values);
    int64_t samplingPoints() const;
    bool isEmpty() const;
    bool hasNoData() const;
    bool hasNoPhysicalAmplitudes() const;
    bool hasPhysicalAmplitudes() const { return !hasNoPhysicalAmplitudes(); }
    float maximumRawAmplitude() const;
    float maximumAmplitude() const;
    std::vector<float> amplitudeExtent() const;
    // Baseline and largest sample: physical under `table`, raw otherwise.
    std::pair<float, float> baselineAndMaximum() const;
    std::pair<float, float> fitStartBaselineAndMaximum() const { return baselineAndMaximum(); }
    float physicalBaseline() const;
    void setPhysicalBaseline(float value);
    float physicalRmsNoise() const;
    void setPhysicalRmsNoise(float value);
    int64_t rawDataByteCount() const;
    bool hasUnshrunkDN() const;
    bool canUseDNSamples() const { return hasUnshrunkDN(); }
    // Inclusive first and last sample index of an interval.
    std::optional<std::pair<int64_t, int64_t>> indexRange(const Interval& interval) const;
    std::optional<std::pair<int64_t, int64_t>> sampleIndexRange(const Interval& interval) const {
        return indexRange(interval);
    }

    // ---- sample times (+SampleTimes) ----
    struct SampleLocation {
        int64_t index = 0;
        int64_t segment = 0;
        double time = 0;
        bool operator==(const SampleLocation&) const = default;
    };
    std::vector<double> times() const;
    std::vector<double> allSampleTimes() const { return times(); }
    // Cuts the times (at least two) into segments and writes t0, then dt.
    void setTimes(const std::vector<double>& times);
    std::optional<Interval> timeRange() const;
    bool isSegmented() const;
    std::optional<std::vector<double>> times(const Interval& interval) const;
    std::optional<std::vector<double>> sampleTimes(const Interval& interval) const { return times(interval); }
    std::optional<std::pair<std::vector<double>, std::vector<float>>>
    timesAndRawAmplitudes(const std::optional<Interval>& interval) const;
    // The nearest sample (start side of an interval). Absent when there are no
    // times, and for explicit sample times when t lies after the last one.
    std::optional<SampleLocation> locateSample(double time) const;
    // The nearest sample index (end side of an interval).
    int64_t index(double time) const;

    // ---- trimming and interval accessors (+Trimming) ----
    double samplingInterval(double time) const;
    void trimBefore(double time);
    void trimAfter(double time);
    void trim(const Interval& interval);
    std::optional<std::vector<double>> timesBetween(const std::optional<Interval>& between) const;
    std::optional<std::vector<float>> rawAmplitudesBetween(const std::optional<Interval>& between) const;
    std::optional<std::vector<float>> physicalAmplitudesBetween(const std::optional<Interval>& between) const;
    std::optional<std::pair<std::vector<double>, std::vector<float>>>
    timesAndRawAmplitudesBetween(const std::optional<Interval>& between) const;
    std::optional<std::pair<std::vector<double>, std::vector<float>>>
    timesAndPhysicalAmplitudesBetween(const std::optional<Interval>& between) const;
    std::optional<std::vector<float>> trend(const Interval& between) const;
    // The same with times given as duration measurements: only their values
    // are used, unconverted.
    using Duration = CustomUnits::Measurement<CustomUnits::UnitDuration>;
    using DurationInterval = std::vector<Duration>;
    double samplingInterval(const Duration& time) const { return samplingInterval(time.value); }
    void trimBefore(const Duration& time) { trimBefore(time.value); }
    void trimAfter(const Duration& time) { trimAfter(time.value); }
    void trim(const DurationInterval& interval) { trim(measurementValues(interval)); }
    std::optional<std::vector<double>> timesBetween(const DurationInterval& between) const {
        return timesBetween(std::optional<Interval>(measurementValues(between)));
    }
    std::optional<std::vector<float>> rawAmplitudesBetween(const DurationInterval& between) const {
        return rawAmplitudes(std::optional<Interval>(measurementValues(between)));
    }
    std::optional<std::vector<float>> physicalAmplitudesBetween(const DurationInterval& between) const {
        return physicalAmplitudesBetween(std::optional<Interval>(measurementValues(between)));
    }
    std::optional<std::pair<std::vector<double>, std::vector<float>>>
    timesAndRawAmplitudesBetween(const std::optional<DurationInterval>& between) const {
        if (!between) return std::nullopt;
        return timesAndRawAmplitudes(measurementValues(*between));
    }
    std::optional<std::pair<std::vector<double>, std::vector<float>>>
    timesAndPhysicalAmplitudesBetween(const std::optional<DurationInterval>& between) const {
        if (!between) return std::nullopt;
        return timesAndPhysicalAmplitudesBetween(std::optional<Interval>(measurementValues(*between)));
    }
    static Interval measurementValues(const DurationInterval& interval) {
        Interval result;
        for (const auto& m : interval) result.push_back(m.value);
        return result;
    }

    // ---- edits, statistics and derivative (+Edits) ----
    void shiftTimes(double offset);
    // Averages blocks of samples down to the new interval in every segment
    // whose interval is at most half of it; raw, DN and physical samples alike.
    void resample(double samplingInterval);
    void invert();
    void shiftTrend(double shift);
    // Multiplies the physical features by (1 / conversionFactor) / gain, calls
    // `then` with that factor and stores 1 / gain as the conversion factor.
    void rescale(double gain, const std::function<void(Waveform&, double)>& then = {});
    void changeConversionFactor(double convert2physicalUnit,
                                const std::function<void(Waveform&, double)>& completion = {}) {
        rescale(convert2physicalUnit, completion);
    }
    void statistics(const Interval& between);
    void statistics(int64_t from, int64_t to);
    void differentiate(const Interval& between, NumericalMethods::TvRegDiff::Scale scale, std::optional<double> alpha,
                       int iterations);
    std::optional<std::pair<std::vector<double>, std::vector<float>>> derivative(const Interval& between) const;
    std::pair<int64_t, double> derivativeSample(double time) const;

    // ---- fitting (+Fitting) ----
    void prepareFitParameters(bool fixOffset);
    void fit(std::optional<WaveformModel> model, std::optional<Interval> timeRange, bool verbose, double timeOffset);
    void resetFit();
    std::optional<std::pair<double, double>> fittedRiseTime() const;
    std::optional<std::pair<double, double>> fittedMaximum() const;
    std::optional<double> fittedTimeOfImpact() const;
    std::optional<std::pair<double, double>> fittedImpactTimeAndDustAmplitude() const;
    std::optional<double> takeFittedBaseline();
    std::optional<std::vector<float>> fittedCurve(const std::vector<double>& times) const;
    void scaleFitAmplitudes(double factor);
    void scaleFitTimes(double factor);
    void shiftFitTimes(double shift);
    void fitTrend(std::optional<TrendingModel> model, const Interval& timeRange, const Interval& excluding);
    void resetTrend() { setTrendingModelParameters(std::nullopt); }

    // ---- stored form (+Coding) and older archives (+Archive) ----
    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<Waveform> decode(const Support::Decoder& decoder);
    // A waveform from an older keyed archive's "Waveform.Waveform" / "Spectrum.Waveform" object.
    static std::shared_ptr<Waveform> fromArchivedObject(const Support::KeyedArchiveObject& object);
    static Feature featureFromArchivedObject(const Support::KeyedArchiveObject& object);

    // ---- text form (+Description) ----
    std::string description() const;

private:
    void updateIssue(WaveformIssues issue, bool on) {
        state_.withLock([&](Values& v) { v.issues.update(issue, on); });
    }
    void scaleFit(double factor, bool amplitudesRole);
    // The samples of equidistant segment i below the last, never negative.
    static int64_t segmentCount(const std::vector<double>& t0, const std::vector<double>& dt, size_t i);
    // The values to copy, read in one step, with their artefacts copied
    // deeply and, unless kept, a new uuid.
    Values copiedValues(bool keepUuid) const;

    mutable std::once_flag progressMade_;
    mutable std::shared_ptr<Support::Progress> progress_;
    Support::Synchronized<Values> state_;
    Support::CurrentValueSubject<std::vector<double>> t0_{std::vector<double>{}};
    Support::CurrentValueSubject<std::vector<double>> dt_{std::vector<double>{}};
    Support::CurrentValueSubject<RawDataConversionMethod> method_{RawDataConversionMethod::none};
};

// Throws failedFit ("Fit failed because not all parameters are finite: [...]",
// likewise for the errors) when a fit result holds NaN or infinite values.
void requireFiniteFit(const std::vector<double>& parameters, const std::vector<double>& errors);

// The first waveform whose identifier equals `identifier` (two absent identifiers are equal).
std::shared_ptr<Waveform> first(const std::vector<std::shared_ptr<Waveform>>& waveforms,
                                const std::optional<std::string>& identifier);
std::optional<size_t> firstIndex(const std::vector<std::shared_ptr<Waveform>>& waveforms,
                                 const std::optional<Support::UUID>& uuid);

} // namespace Waveforms

template <>
struct Support::EnumTable<Waveforms::Waveform::Parameter> {
    using P = Waveforms::Waveform::Parameter;
    static constexpr std::string_view name = "Parameter";
    static constexpr std::array<Support::EnumEntry<P, int64_t>, 3> entries{{
        {P::baseline, 0, "baseline"},
        {P::rmsNoise, 1, "rmsNoise"},
        {P::maximumAmplitude, 2, "maximumAmplitude"},
    }};
};

template <>
struct Support::Coding<std::shared_ptr<Waveforms::Waveform>> {
    static void encode(Encoder& encoder, const std::shared_ptr<Waveforms::Waveform>& value) { value->encode(encoder); }
    static std::shared_ptr<Waveforms::Waveform> decode(const Decoder& decoder) {
        return Waveforms::Waveform::decode(decoder);
    }
};
