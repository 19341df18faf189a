#pragma once
// The auxiliary-channel waveforms of one impact event (target, grid and
// reference electrodes, up to eight channels), each a Waveform whose `id` is
// the channel's zero-based number (raw value − 1, 998 for `undefined`). The
// record maps channels to waveforms, answers the per-channel questions of the
// event and viewer code, evaluates each channel's charge features in raw and
// physical units (a conversion factor or a DN conversion table), and carries
// the waveform operations of the event editors. Project loading fills it, the
// spectrum event owns, copies and stores it (keyed form: "waveforms" only).
//
// Each stored value is its own Synchronized box, so records of different
// events never contend; a single read or write is atomic, a sequence of them
// is not. Operations run on the caller's thread; the evaluation and the
// conversions throw AuxiliaryProcessingError, and what they wrote before a
// failure stays written. One evaluation opens its conversion table once.
//
// Member functions by concern: Auxiliary.cpp (record, coding, lookups,
// per-channel accessors), +Evaluation (charge features, DN conversion, value
// texts), +Processing (resampling, time frame, cropping, noise, grid fits).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitDuration.hpp"
#include "DovArerevid/accelerator/AuxiliaryProcessingError.hpp"
#include "DovArerevid/accelerator/ProcessingStatus.hpp"
#include "Instruments/definitions/AuxiliaryChannel.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/AsyncStream.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/Waveform.hpp"

namespace DovArerevid {

class Auxiliary;
using AuxiliaryProcessingStatus = ProcessingStatus<Auxiliary>;

// The four feature flags of a channel's definition that steer its evaluation.
struct AuxiliaryFeatureFlags {
    bool hasImpactChargeFeature = false;
    bool impactChargeFeatureIsMaximumAmplitude = false;
    bool auxiliaryHasDustChargeFeature = false;
    bool dustChargeIsGridFeatureAmplitude = false;

    static AuxiliaryFeatureFlags of(const Instruments::WaveformDefinition& definition) {
        return {definition.hasImpactChargeFeature, definition.impactChargeFeatureIsMaximumAmplitude,
                definition.auxiliaryHasDustChargeFeature, definition.dustChargeIsGridFeatureAmplitude};
    }
};

class Auxiliary : public std::enable_shared_from_this<Auxiliary> {
public:
    using WaveformPtr = std::shared_ptr<Waveforms::Waveform>;
    using Channel = std::optional<Instruments::AuxiliaryChannel>;
    using Pair = std::vector<double>; // [time, amplitude]
    using SpectrometerPtr = std::shared_ptr<const Instruments::Spectrometer>;
    using Duration = CustomUnits::Measurement<CustomUnits::UnitDuration>;
    using Flags = AuxiliaryFeatureFlags;

    // The one key of the keyed form.
    static constexpr std::string_view waveformsKey = "waveforms";

    // ---- record (Auxiliary.cpp) ----
    Auxiliary();
    Auxiliary(const Auxiliary&) = delete;
    Auxiliary& operator=(const Auxiliary&) = delete;
    static std::shared_ptr<Auxiliary> make() { return std::make_shared<Auxiliary>(); }
    static std::shared_ptr<Auxiliary> make(std::vector<WaveformPtr> waveforms);

    // Deep copies of the other record's waveforms replace this record's; id,
    // progress and definitions stay. Nothing happens for the record itself.
    void copyFrom(const Auxiliary& other);
    // A new record (new id) with deep copies of the waveforms.
    std::shared_ptr<Auxiliary> copy() const;

    void encode(Support::Encoder& encoder) const;
    // A new record (new id) with the waveforms under "waveforms", none when the key is missing.
    static std::shared_ptr<Auxiliary> decode(const Support::Decoder& decoder);

    const Support::UUID& id() const { return id_; }
    friend bool operator==(const Auxiliary& a, const Auxiliary& b) { return a.id_ == b.id_; }

    std::shared_ptr<Support::Progress> progress() const { return progress_.read(); }
    void setProgress(std::shared_ptr<Support::Progress> progress) { progress_.write(std::move(progress)); }
    std::vector<WaveformPtr> waveforms() const { return waveforms_.read(); }
    void setWaveforms(std::vector<WaveformPtr> waveforms) { waveforms_.write(std::move(waveforms)); }
    std::optional<std::vector<Instruments::WaveformDefinition>> definitions() const { return definitions_.read(); }
    void setDefinitions(std::optional<std::vector<Instruments::WaveformDefinition>> definitions) {
        definitions_.write(std::move(definitions));
    }
    bool hasProgressSubscription() const {
        return progressSubscription_.withLock([](const auto& s) { return s != nullptr; });
    }

    // ---- status and progress ----
    Support::Subject<AuxiliaryProcessingStatus>& processingStatusSubject() { return statusSubject_; }
    void send(const AuxiliaryProcessingStatus& status) { statusSubject_.send(status); }
    // The current progress's fraction completed: the current value, then
    // every change; finishes after 1.0 or when the observation ends, and
    // clears the record's progress subscription then.
    Support::AsyncStream<double> progressUpdates();

    // ---- lookups by channel ----
    // The channel's number: raw value − 1 (998 for undefined).
    static int64_t waveformId(Instruments::AuxiliaryChannel channel);
    WaveformPtr waveform(Channel channel) const;
    std::optional<size_t> index(Channel channel) const;
    std::vector<Instruments::AuxiliaryChannel> channels() const;
    Channel channel(const Waveforms::Waveform& waveform) const;
    // The channel's waveform, appended first when there is none (an absent
    // channel gets no waveform: none, and the functions are not called).
    std::optional<size_t> waveformIndex(Channel creatingFor);
    WaveformPtr waveformCreating(Channel channel);
    void withWaveformCreating(Channel channel, const std::function<void(Waveforms::Waveform&)>& body);
    void withWaveform(Channel channel, const std::function<void(Waveforms::Waveform&)>& body) const;
    size_t waveformCount() const { return waveforms().size(); }
    bool isEmpty() const { return waveforms().empty(); }

    // ---- lookups with a spectrometer ----
    static std::optional<Instruments::WaveformDefinition> definition(Channel channel, const SpectrometerPtr& in);
    static std::optional<Instruments::GridSensorDefinition> gridSensorDefinition(Channel channel,
                                                                                  const SpectrometerPtr& in);
    static Waveforms::WaveformType waveformType(Channel channel, const SpectrometerPtr& in);
    Waveforms::WaveformType waveformType(const Waveforms::Waveform& of, const SpectrometerPtr& in) const;
    Channel referenceChannel(const SpectrometerPtr& in, bool alternateTarget) const;

    // ---- per-channel accessors ----
    bool isEmpty(Channel channel) const;
    bool isSelected(Channel channel) const;
    void toggleSelection(Channel channel);
    std::optional<double> baseline(Channel channel) const;
    std::optional<double> rawNoise(Channel channel) const;
    std::optional<double> physicalNoise(Channel channel) const;
    std::optional<double> rawDustAmplitude(Channel channel) const;
    std::optional<Pair> riseTime(Channel channel) const;
    std::optional<Pair> impactCharge(Channel channel, bool hasImpactChargeFeature,
                                     bool impactChargeFeatureIsMaximumAmplitude) const;
    std::optional<double> dustCharge(Channel channel, bool auxiliaryHasDustChargeFeature,
                                     bool dustChargeIsGridFeatureAmplitude, bool useGridFeature) const;
    std::optional<double> gridFeatureTime(Channel channel) const;
    std::optional<std::vector<double>> gridFeatureTimes(Channel channel) const;
    std::optional<double> bulgeTime(Channel channel) const;
    void setBulge(const Pair& bulge, Channel channel);
    void clearBulge(Channel channel);
    std::optional<Duration> samplingPeriodDoubled(Channel channel) const;

    // Issue flags: a reader gives false without a waveform; a toggle gives the
    // new state, none without a waveform.
    bool isClipped(Channel channel) const { return hasIssue(channel, Waveforms::WaveformIssues::clipped); }
    std::optional<bool> toggleClipped(Channel c) { return toggleIssue(c, Waveforms::WaveformIssues::clipped); }
    bool lacksMaximum(Channel c) const { return hasIssue(c, Waveforms::WaveformIssues::notIncludesMaximum); }
    std::optional<bool> toggleLacksMaximum(Channel c) {
        return toggleIssue(c, Waveforms::WaveformIssues::notIncludesMaximum);
    }
    bool lacksT90(Channel c) const { return hasIssue(c, Waveforms::WaveformIssues::notIncludesT90); }
    std::optional<bool> toggleLacksT90(Channel c) { return toggleIssue(c, Waveforms::WaveformIssues::notIncludesT90); }
    bool isLateTrigger(Channel c) const { return hasIssue(c, Waveforms::WaveformIssues::lateTrigger); }
    std::optional<bool> toggleLateTrigger(Channel c) { return toggleIssue(c, Waveforms::WaveformIssues::lateTrigger); }
    bool isNonMonotonic(Channel c) const { return hasIssue(c, Waveforms::WaveformIssues::nonMonotonic); }
    std::optional<bool> toggleNonMonotonic(Channel c) {
        return toggleIssue(c, Waveforms::WaveformIssues::nonMonotonic);
    }
    bool isNonImpact(Channel c) const { return hasIssue(c, Waveforms::WaveformIssues::nonImpact); }
    std::optional<bool> toggleNonImpact(Channel c) { return toggleIssue(c, Waveforms::WaveformIssues::nonImpact); }
    bool isLowResolution(Channel c) const { return hasIssue(c, Waveforms::WaveformIssues::lowResolution); }
    std::optional<bool> toggleLowResolution(Channel c) {
        return toggleIssue(c, Waveforms::WaveformIssues::lowResolution);
    }

    // ---- charge evaluation and DN conversion (+Evaluation) ----
    // Raw to physical: through the waveform's conversion table (column 0) or ÷ conversionFactor.
    static double physicalValue(double raw, const Waveforms::Waveform& in);
    // a − b in physical units (with a table: both converted, then subtracted).
    static double physicalDifference(double a, double b, const Waveforms::Waveform& in);

    bool measureAmplitudes(Channel channel, bool hasImpactChargeFeature, bool auxiliaryHasDustChargeFeature,
                           bool dustChargeIsGridFeatureAmplitude, double impactTime, double window, double gap);
    bool evaluateFeatures(Channel channel, const Flags& flags, double impactTime,
                          const std::optional<std::string>& label = std::nullopt);
    bool evaluateFeatures(Channel channel, double baseline, const Flags& flags,
                          const std::optional<std::string>& label = std::nullopt);
    static void updateDerivedFeatures(Waveforms::Waveform& of, const Flags& flags,
                                      const std::optional<std::string>& label = std::nullopt);

    // Feature edits: change raw features, run the update chain; false without a waveform.
    bool setMaximum(const Pair& value, Channel channel, const Flags& flags,
                    const std::optional<std::string>& label = std::nullopt);
    bool clearImpactAndMaximum(Channel channel, const Flags& flags,
                               const std::optional<std::string>& label = std::nullopt);
    bool setImpactValue(const Pair& value, Channel channel, const Flags& flags,
                        const std::optional<std::string>& label = std::nullopt);
    bool setDustValue(const Pair& value, Channel channel, const Flags& flags,
                      const std::optional<std::string>& label = std::nullopt);
    bool clearDustValue(Channel channel, const Flags& flags, const std::optional<std::string>& label = std::nullopt);
    bool setGridValues(const std::vector<Pair>& values, Channel channel, const Flags& flags,
                       const std::optional<std::string>& label = std::nullopt);
    bool clearGridValues(Channel channel, const Flags& flags, const std::optional<std::string>& label = std::nullopt);
    bool setTenPercentLevel(double time, Channel channel, const Flags& flags,
                            const std::optional<std::string>& label = std::nullopt);
    bool setNinetyPercentLevel(double time, Channel channel, const Flags& flags,
                               const std::optional<std::string>& label = std::nullopt);
    void clearRiseTime(Channel channel);

    // "(1.5±0.2)fC" with the channel's physical (raw) noise, "1.5fC" without.
    std::string physicalValueText(Channel channel, double value, double noiseScale, const std::string& unit) const;
    std::string rawValueText(Channel channel, double value, double noiseScale, const std::string& unit) const;

    // ---- waveform operations (+Processing) ----
    // Every waveform to a new sampling interval (s); a cancelled progress restores them all.
    void resample(double to);
    void resample(Channel channel, double to);
    void invert(Channel channel);
    // Moves every time axis and what is measured on it by −d; throws failedToShiftTimeFrame.
    void shiftTimeFrame(double by);
    // Moves features and fitted models by +d, the samples stay; throws failedToShiftTimeFrame.
    void shiftFeatures(double by);
    static Waveforms::Waveform::FeatureMap shiftedFeatures(const Waveforms::Waveform& of, double by);
    void setStartTime(double time);
    void crop(Channel channel, const std::vector<double>& to);
    static void crop(Waveforms::Waveform& waveform, const std::vector<double>& to);
    void estimateNoise(const std::vector<double>& between, Channel channel);
    std::optional<int64_t> dnVariance(Channel channel, int64_t start, int64_t count) const;
    void differentiate(Channel channel);
    std::optional<std::vector<double>> gridFeatureParameters(Channel channel, const SpectrometerPtr& in) const;
    void upgradeGridFeatureFits(const SpectrometerPtr& in);
    void rescaleGridFeatureFits(double reference, double offset);

private:
    bool hasIssue(Channel channel, Waveforms::WaveformIssues issue) const;
    std::optional<bool> toggleIssue(Channel channel, Waveforms::WaveformIssues issue);
    template <typename F>
    bool editFeatures(Channel channel, const Flags& flags, const std::optional<std::string>& label, F&& change);
    std::string valueText(double value, std::optional<double> noise, double noiseScale, const std::string& unit) const;

    Support::UUID id_;
    Support::Synchronized<std::shared_ptr<Support::Progress>> progress_;
    Support::Synchronized<std::shared_ptr<Support::Cancellable>> progressSubscription_;
    Support::Synchronized<std::vector<WaveformPtr>> waveforms_;
    Support::Synchronized<std::optional<std::vector<Instruments::WaveformDefinition>>> definitions_;
    Support::Subject<AuxiliaryProcessingStatus> statusSubject_;
};

} // namespace DovArerevid

template <>
struct std::hash<DovArerevid::Auxiliary> {
    size_t operator()(const DovArerevid::Auxiliary& record) const noexcept {
        return std::hash<Support::UUID>()(record.id());
    }
};

template <>
struct Support::Coding<std::shared_ptr<DovArerevid::Auxiliary>> {
    static void encode(Encoder& encoder, const std::shared_ptr<DovArerevid::Auxiliary>& value) {
        value->encode(encoder);
    }
    static std::shared_ptr<DovArerevid::Auxiliary> decode(const Decoder& decoder) {
        return DovArerevid::Auxiliary::decode(decoder);
    }
};
