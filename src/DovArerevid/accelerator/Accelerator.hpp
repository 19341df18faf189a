#pragma once
// The accelerator data of one impact event recorded at a dust accelerator:
// the projectile values derived from the charge-detector (QD) waveform, the
// values of the accelerator's power-supply acquisition (PSU), the edge and
// feature results of the QD analysis, the method that produced them and the
// QD waveform itself. The spectrum event makes one per event, copies PSU
// values in and reads the QD values back; it stores the record in its keyed
// form (21 keys).
//
// Each stored value is its own Synchronized box held by the record, so the
// records of different events are processed side by side on all cores; a
// single read or write is atomic, a sequence of them is not.
//
// Processing runs (resample, trim, edge filter, "Assign new Feature Times",
// "Fit Incomplete Feature") run on the calling thread; a run's cancellation is
// the stop token it is given. Every run follows one protocol: with nothing to
// work on it returns and publishes nothing; otherwise it sets the total of the
// record's progress and publishes startedProcessing(progress), announces each
// named step on the main queue (Support::MainQueue; the optional callback,
// then willPerform(name), and waits for them), completes the progress at its
// end and publishes finishedProcessing unless stopped; where it notices the
// stop after a completed computation it publishes canceledProcessing instead.
// The launching forms start a run on a thread of its own and return the
// progress fractions as a stream that ends after 1.0.
//
// Measurements are taken in SI (m, s, C, V, kg) for arithmetic, whatever unit
// they were stored in; QD speeds are stored in km/s.
//
// Member functions by concern: Accelerator.cpp (record, copy, reset, keyed
// form, read-throughs), +Waveform (resampling, trimming), +EdgeFilter (the
// edge-filter run and the launching forms), +Features (feature times, fits,
// charges), +Projectile (speed, mass, energy, potential, description).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/Units.hpp"
#include "DovArerevid/accelerator/AcceleratorInfo.hpp"
#include "DovArerevid/accelerator/LabProcessingMethod.hpp"
#include "DovArerevid/accelerator/ProcessingStatus.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/AsyncStream.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/Waveform.hpp"

namespace Chemistry {
class Material;
}

namespace DovArerevid {

class Accelerator;
using AcceleratorProcessingStatus = ProcessingStatus<Accelerator>;

using Speed = CustomUnits::Measurement<CustomUnits::UnitSpeed>;
using Mass = CustomUnits::Measurement<CustomUnits::UnitMass>;
using Length = CustomUnits::Measurement<CustomUnits::UnitLength>;
using Charge = CustomUnits::Measurement<CustomUnits::UnitElectricCharge>;
using Duration = CustomUnits::Measurement<CustomUnits::UnitDuration>;
using Voltage = CustomUnits::Measurement<CustomUnits::UnitElectricPotentialDifference>;
using Energy = CustomUnits::Measurement<CustomUnits::UnitEnergy>;

class Accelerator : public std::enable_shared_from_this<Accelerator> {
public:
    using WaveformPtr = std::shared_ptr<Waveforms::Waveform>;
    using WillPerform = std::function<void(const std::string& step)>;
    using Samples = std::pair<std::vector<double>, std::vector<float>>;

    // The designated initialiser's values; absent QD lists and featureCharge
    // become two zero measurements.
    struct Values {
        Support::UUID id{};
        WaveformPtr waveform;
        std::optional<std::vector<Speed>> speedQD;
        std::optional<std::vector<Mass>> massQD;
        std::optional<std::vector<Length>> radiusQD;
        std::optional<std::vector<Charge>> chargeQD;
        std::optional<Speed> speedPSU;
        std::optional<Mass> massPSU;
        std::optional<Length> radiusPSU;
        std::optional<Charge> chargePSU;
        std::string identifierPSU;
        double eventTime = 0;
        std::vector<Duration> edgeTime;
        std::vector<float> edgeS2N;
        std::vector<Duration> featureTimes;
        std::optional<std::vector<Charge>> featureCharge;
        std::vector<int64_t> featureEdgeIndex;
        std::vector<std::vector<float>> featureEdgeSegments;
        std::vector<std::vector<float>> featureFit;
        LabProcessingMethod dataProcessingMethod = LabProcessingMethod::unprocessed;
        bool isIncomplete = false;
    };

    // ---- record (Accelerator.cpp) ----
    Accelerator();
    Accelerator(const Accelerator&) = delete;
    Accelerator& operator=(const Accelerator&) = delete;
    static std::shared_ptr<Accelerator> make() { return std::make_shared<Accelerator>(); }
    static std::shared_ptr<Accelerator> make(WaveformPtr waveform);
    static std::shared_ptr<Accelerator> make(Values values);

    // Copies every stored value of `other` (the waveform as a deep copy); progress, info and statuses stay.
    void copyFrom(const Accelerator& other);
    std::shared_ptr<Accelerator> copy() const;
    // Empties the edge and feature results and zeroes the QD values; PSU values, waveform and progress stay.
    void resetProcessingResults();

    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<Accelerator> decode(const Support::Decoder& decoder);

    friend bool operator==(const Accelerator& a, const Accelerator& b) { return a.id() == b.id(); }

#define DOV_ACCELERATOR_VALUE(Type, name, Setter)                                                                     \
    Type name() const { return name##_.read(); }                                                                       \
    void Setter(Type value) { name##_.write(std::move(value)); }                                                       \
    Support::Synchronized<Type>& name##Box() { return name##_; }
    DOV_ACCELERATOR_VALUE(Support::UUID, id, setId)
    DOV_ACCELERATOR_VALUE(std::shared_ptr<Support::Progress>, progress, setProgress)
    DOV_ACCELERATOR_VALUE(double, eventTime, setEventTime)
    DOV_ACCELERATOR_VALUE(std::vector<Speed>, speedQD, setSpeedQD)
    DOV_ACCELERATOR_VALUE(std::vector<Mass>, massQD, setMassQD)
    DOV_ACCELERATOR_VALUE(std::vector<Length>, radiusQD, setRadiusQD)
    DOV_ACCELERATOR_VALUE(std::vector<Charge>, chargeQD, setChargeQD)
    DOV_ACCELERATOR_VALUE(Speed, speedPSU, setSpeedPSU)
    DOV_ACCELERATOR_VALUE(Mass, massPSU, setMassPSU)
    DOV_ACCELERATOR_VALUE(Length, radiusPSU, setRadiusPSU)
    DOV_ACCELERATOR_VALUE(Charge, chargePSU, setChargePSU)
    DOV_ACCELERATOR_VALUE(std::string, identifierPSU, setIdentifierPSU)
    DOV_ACCELERATOR_VALUE(std::vector<Duration>, edgeTime, setEdgeTime)
    DOV_ACCELERATOR_VALUE(std::vector<float>, edgeS2N, setEdgeS2N)
    DOV_ACCELERATOR_VALUE(std::vector<Duration>, featureTimes, setFeatureTimes)
    DOV_ACCELERATOR_VALUE(std::vector<Charge>, featureCharge, setFeatureCharge)
    DOV_ACCELERATOR_VALUE(std::vector<int64_t>, featureEdgeIndex, setFeatureEdgeIndex)
    DOV_ACCELERATOR_VALUE(std::vector<std::vector<float>>, featureEdgeSegments, setFeatureEdgeSegments)
    DOV_ACCELERATOR_VALUE(std::vector<std::vector<float>>, featureFit, setFeatureFit)
    DOV_ACCELERATOR_VALUE(LabProcessingMethod, dataProcessingMethod, setDataProcessingMethod)
    DOV_ACCELERATOR_VALUE(bool, isIncomplete, setIsIncomplete)
    DOV_ACCELERATOR_VALUE(WaveformPtr, waveform, setWaveform)
#undef DOV_ACCELERATOR_VALUE
    bool hasProgressSubscription() const {
        return progressSubscription_.withLock([](const auto& s) { return s != nullptr; });
    }

    // The display row, made on first use; copies and decoded records make their own.
    std::shared_ptr<AcceleratorInfo> info();
    void setInfo(std::shared_ptr<AcceleratorInfo> info);

    Support::Subject<AcceleratorProcessingStatus>& processingStatusSubject() { return statusSubject_; }

    // ---- read-throughs to the waveform (defaults without one) ----
    std::vector<float> rawAmplitudes() const;
    void setRawAmplitudes(const std::vector<float>& values);
    std::vector<float> physicalAmplitudes() const;
    bool hasNoAmplitudes() const;
    double baseLine() const;
    void setBaseLine(double value);
    double rmsNoise() const;
    void setRmsNoise(double value);
    double t0() const;
    void setT0(double value);
    double dt() const;
    void setDt(double value);
    double inverseConversionFactor() const;
    void setInverseConversionFactor(double value);
    bool isClipped() const;
    void setIsClipped(bool on);
    int64_t numberOfSamples() const;
    std::optional<int64_t> dataSize() const;
    std::optional<std::vector<double>> timeRange() const;
    std::optional<Waveforms::URL> scopeFileHigh() const;
    std::optional<Waveforms::URL> scopeFileLow() const;
    std::optional<Support::Date> creationTime() const;
    std::optional<Samples> rawSamples(const std::vector<double>& between) const;
    std::optional<Samples> rawSamples(const std::vector<Duration>& between) const;
    std::optional<Samples> physicalSamples(const std::vector<double>& between) const;
    std::optional<Samples> physicalSamples(const std::vector<Duration>& between) const;

    // ---- derived quantities ----
    bool hasSpeedQD() const;
    bool hasMassQD() const;
    bool hasRadiusQD() const;
    bool hasChargeQD() const;
    bool hasSpeedPSU() const { return speedPSU().value > 0; }
    bool hasMassPSU() const { return massPSU().value > 0; }
    bool hasRadiusPSU() const { return radiusPSU().value > 0; }
    bool hasChargePSU() const { return chargePSU().value > 0; }
    // Seconds; 0 with fewer than two feature times.
    double featureCenterTime() const;
    double timeFromFeatureCenter(double time) const;
    double distanceFromFeatureCenter(double time) const; // metres
    double transitTime(const Length& over) const;        // seconds

    // ---- run protocol ----
    void beginProcessing(int64_t totalUnitCount);

    // ---- resampling and trimming (+Waveform) ----
    void resampleWaveform(double timeStep, std::stop_token stop = {});
    void trimWaveform(const std::optional<std::vector<double>>& interval, std::stop_token stop = {});

    // ---- edge filter and launching forms (+EdgeFilter) ----
    void applyEdgeFilter(const Length& detectorLength, const std::vector<float>& scales, double s2nThreshold,
                         const WillPerform& willPerform = {}, std::stop_token stop = {});
    Support::AsyncStream<double> launchEdgeFilter(const Length& length, std::vector<float> scales,
                                                  double s2nThreshold);
    Support::AsyncStream<double> launchAssignNewFeatureTimes(std::vector<double> times, const Length& detectorLength);
    Support::AsyncStream<double> launchFitIncompleteFeature(std::vector<double> levels, const Length& detectorLength,
                                                            const Length& targetDistance,
                                                            const std::shared_ptr<Chemistry::Material>& material,
                                                            double exitTime);
    Support::AsyncStream<double> launchTrim(std::optional<std::vector<double>> interval);
    Support::AsyncStream<double> launchResample(double timeStep);
    // The record's progress fractions; finishes after 1.0 and clears the subscription.
    Support::AsyncStream<double> observeProgress();

    // ---- feature times, fits and charges (+Features) ----
    void fitQDFeature(const Length& detectorLength, std::stop_token stop = {});
    void estimateFeatureNoise();
    void assignNewFeatureTimes(const std::vector<double>& times, const Length& detectorLength,
                               const WillPerform& willPerform = {}, std::stop_token stop = {});
    void selectFeature(double around, const Length& detectorLength, std::stop_token stop = {});
    void fitIncompleteFeature(const std::vector<double>& levels, double exitTime, const WillPerform& willPerform = {},
                              std::stop_token stop = {});
    void shiftTime(double by);
    // The two level fits of a feature between entry and exit (seconds).
    void fitFeature(double entry, double exit);
    // One level fit a + b·e^(ct) over the samples in [from, to] (window 2 inside, 3 after the feature).
    std::optional<std::array<float, 3>> fitExponential(double from, double to, int window,
                                                       float startC = 0) const;

    static std::vector<float> exponentialValues(const std::vector<double>& times, const std::vector<float>& p);
    static std::vector<double> exponentialModel(const std::vector<double>& times, const std::vector<double>& p);
    static float exponentialValue(float time, const std::vector<float>& p);
    static std::vector<float> exponentialValues(const std::vector<float>& floatTimes, const std::vector<float>& p);

    // ---- projectile values (+Projectile) ----
    void speedFromImpact(const Length& detectorLength, const Length& targetDistance, bool useImpactTime,
                         double impactTime);
    static Mass projectileMass(const Charge& charge, const Speed& speed, const Voltage& voltage);
    static std::vector<Mass> projectileMasses(const std::vector<Charge>& charges, const std::vector<Speed>& speeds,
                                              const std::vector<Voltage>& voltages);
    std::optional<std::vector<Energy>> kineticEnergyQD() const;
    std::vector<Voltage> surfacePotentialQD() const;
    Charge featureChargeValue() const;
    bool hasScopeFiles() const;
    // "t0: 1.0µs  dt: 10ns  sample #: 100"
    std::string description() const;
    std::string debugDescription() const { return description(); }
    static const Instruments::WaveformDefinition& acceleratorWaveformDefinition();
    static const Support::UUID& acceleratorDefinitionID();
    static std::vector<float> linearValues(const std::vector<float>& x, const std::vector<float>& p);
    static float linearValue(float x, const std::vector<float>& origin, const std::vector<float>& p);

private:
    void announce(const std::string& step, const WillPerform& willPerform);
    void completeProgress();
    void finishRun(const std::stop_token& stop);
    void cancelRun();
    void publish(const AcceleratorProcessingStatus& status) { statusSubject_.send(status); }
    // Starts `run` on a thread of its own and returns the progress stream.
    Support::AsyncStream<double> launch(std::function<void(Accelerator&)> run);
    void appendSegmentStatistics(const std::vector<float>& raw, int64_t from, int64_t to);
    std::optional<float> baselineLevel(double entry, double exit) const;

    Support::Synchronized<Support::UUID> id_;
    Support::Synchronized<std::shared_ptr<Support::Progress>> progress_;
    Support::Synchronized<std::shared_ptr<Support::Cancellable>> progressSubscription_;
    Support::Synchronized<double> eventTime_{0};
    Support::Synchronized<std::vector<Speed>> speedQD_;
    Support::Synchronized<std::vector<Mass>> massQD_;
    Support::Synchronized<std::vector<Length>> radiusQD_;
    Support::Synchronized<std::vector<Charge>> chargeQD_;
    Support::Synchronized<Speed> speedPSU_;
    Support::Synchronized<Mass> massPSU_;
    Support::Synchronized<Length> radiusPSU_;
    Support::Synchronized<Charge> chargePSU_;
    Support::Synchronized<std::string> identifierPSU_;
    Support::Synchronized<std::vector<Duration>> edgeTime_;
    Support::Synchronized<std::vector<float>> edgeS2N_;
    Support::Synchronized<std::vector<Duration>> featureTimes_;
    Support::Synchronized<std::vector<Charge>> featureCharge_;
    Support::Synchronized<std::vector<int64_t>> featureEdgeIndex_;
    Support::Synchronized<std::vector<std::vector<float>>> featureEdgeSegments_;
    Support::Synchronized<std::vector<std::vector<float>>> featureFit_;
    Support::Synchronized<LabProcessingMethod> dataProcessingMethod_{LabProcessingMethod::unprocessed};
    Support::Synchronized<bool> isIncomplete_{false};
    Support::Synchronized<WaveformPtr> waveform_;
    std::mutex infoMutex_;
    std::shared_ptr<AcceleratorInfo> info_;
    Support::Subject<AcceleratorProcessingStatus> statusSubject_;
};

// Two zero measurements, the default of the QD lists and of featureCharge.
std::vector<Speed> zeroSpeeds();
std::vector<Mass> zeroMasses();
std::vector<Length> zeroLengths();
std::vector<Charge> zeroCharges();

// Measurements as seconds, metres, coulombs, volts, kilograms, metres per second.
double seconds(const Duration& d);
double meters(const Length& l);
double coulombs(const Charge& q);
double volts(const Voltage& u);
double kilograms(const Mass& m);
double metersPerSecond(const Speed& v);
Speed kilometersPerSecondFromSI(double metersPerSecond);

} // namespace DovArerevid

template <>
struct std::hash<DovArerevid::Accelerator> {
    size_t operator()(const DovArerevid::Accelerator& record) const noexcept {
        return std::hash<Support::UUID>()(record.id());
    }
};

template <>
struct Support::Coding<std::shared_ptr<DovArerevid::Accelerator>> {
    static void encode(Encoder& encoder, const std::shared_ptr<DovArerevid::Accelerator>& value) {
        value->encode(encoder);
    }
    static std::shared_ptr<DovArerevid::Accelerator> decode(const Decoder& decoder) {
        return DovArerevid::Accelerator::decode(decoder);
    }
};
