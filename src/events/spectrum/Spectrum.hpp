#pragma once
// One dust-impact event of a project, from its raw time-of-flight waveform to
// a calibrated spectrum with identified lines: the event's identity and
// times, the waveform and the gain-stage waveforms, the mass scale (t =
// shift + stretch · √m, with the results of the last stretch and shift
// fits), the lines, the projectile, the accelerator and auxiliary data,
// notes, issues and the evaluation. The project builder makes one per
// instrument event and fills it through its setters; project documents store
// it in its keyed form; the viewers read it; the time-of-flight operations
// work on it as a DovArerevid::MassSpectrum and the event records as an
// Events::SpectrumFields (fields()).
//
// Always held by std::shared_ptr (make(), decode()); what it routes into
// itself holds it weakly, so releasing the last reference releases it.
//
// Threads. Nearly every stored property is guarded: it sits in its own
// spin-locked box (Locked, inline in the object), and each read, write or
// modify is one critical section of that box. modify() runs the whole change
// under the lock, so two threads appending to one list lose nothing; its body
// must not touch another property of the spectrum. There is no lock over the
// whole spectrum: an operation over several properties takes their locks one
// after another and sees no single snapshot. The plain properties (polarity,
// lines, stretch and shift with their fits, projectile) have no lock; one
// thread at a time writes them.
//
// Announcements. polarity, stretch, shift, both fits, baseline and RMS noise
// have current-value subjects (a new subscriber receives the current value at
// once); lines changes signal on linesStateChange; referenceLineUUID,
// stretchMatchesFit and didChange are published values. Values are sent after
// the store, outside every box lock, on the thread that makes the change.
// The binding made at construction keeps three calibration-state options in
// step: 2048 with a stretch fit whose first coefficient is above 0, 4096 with
// such a shift fit (an empty fit clears its option), 128 with a reference
// line. It follows every value sent on the three subjects (through their
// owner's observer, not a subscription: a spectrum costs no subscription). referenceLinePublished and the list row's refresh are delivered
// through Support::MainQueue.
//
//   auto spectrum = Events::Spectrum::make();
//   spectrum->setNr(12);
//   spectrum->setStretchParameterFit({5.0, 0.1});   // sets option 2048
//   spectrum->modifyPacketIDs([&](auto& ids) { ids.push_back(packet); });
//   Support::PropertyListEncoder().encode(*spectrum);

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/Units.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "DovArerevid/classification/DustOrigin.hpp"
#include "DovArerevid/classification/EventType.hpp"
#include "DovArerevid/classification/ImpactTarget.hpp"
#include "DovArerevid/integration/Bulge.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/Quality.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "InstrumentValue/InstrumentValue.hpp"
#include "Instruments/definitions/DefinitionEnumerations.hpp"
#include "NumericalMethods/signal/Background.hpp"
#include "NumericalMethods/signal/NoiseFilter.hpp"
#include "NumericalMethods/signal/PeaksFinder.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/waveform/ArtefactDefinition.hpp"
#include "Waveforms/processing/ConversionTable.hpp"
#include "Waveforms/processing/Denoising.hpp"
#include "Waveforms/waveform/RawDataConversionMethod.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "events/SpectrumFields.hpp"
#include "events/records/CalibrationState.hpp"
#include "events/records/Evaluation.hpp"
#include "events/records/Locked.hpp"
#include "events/records/ProcessingIssues.hpp"
#include "events/records/Projectile.hpp"
#include "events/spectrum/MPCorrect.hpp"
#include "events/spectrum/RegionOfInterest.hpp"
#include "spice/EventTime.hpp"

namespace Events {

class SpectrumInfo;

class Spectrum : public DovArerevid::MassSpectrum, public std::enable_shared_from_this<Spectrum> {
    struct Token {};
    // A spectrum whose waveform, background and projectile the decoder supplies.
    struct DecodingToken {};

  public:
    using WaveformPtr = std::shared_ptr<Waveforms::Waveform>;
    using LinePtr = std::shared_ptr<DovArerevid::Line>;
    using Voltage = CustomUnits::Measurement<CustomUnits::UnitElectricPotentialDifference>;
    using Mass = Projectile::Mass;
    using Length = Projectile::Length;
    using Speed = Projectile::Speed;
    using Charge = Projectile::Charge;
    using Density = Projectile::Density;
    using Energy = Projectile::Energy;
    using EnergyDensity = Projectile::EnergyDensity;
    // The empty value of a signal.
    using Signal = std::monostate;
    using Diagnostics = std::map<std::string, int64_t>;
    using InstrumentSpecific = std::map<std::string, std::string>;

    // ---- construction (Spectrum.cpp) ----
    // Every property at its initial value, the calibration binding live.
    static std::shared_ptr<Spectrum> make();
    // The same, holding the given waveform object itself.
    static std::shared_ptr<Spectrum> make(WaveformPtr spectrumWaveform);
    explicit Spectrum(Token);
    explicit Spectrum(DecodingToken);
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;
    ~Spectrum() override;

    // The fix-up of a freshly read spectrum: each line takes the ion type of
    // the polarity (dual logs an error once per line and gives anions), and a
    // constrained-spline background becomes flat.
    void reconcileAfterDecoding();

    // ---- keyed form (Spectrum+Coding.cpp) ----
    // The 53 written keys in their order, absent optionals as null.
    void encode(Support::Encoder& encoder) const;
    // Reads the stored keys (missing optional keys take their defaults, a
    // missing required key throws the decoder's error), the legacy
    // "compositionType" and "referenceLineID", then runs the fix-up and the
    // binding, which follows the stored fits and reference line.
    static std::shared_ptr<Spectrum> decode(const Support::Decoder& decoder);

    // ---- notifications and log channel (Spectrum+Notifications.cpp) ----
    static const std::string& frameworkID();
    static const std::string& dynodeDataWillChange();
    static const std::string& dynodeDataDidChange();
    static const std::string& integralWillChange();
    static const std::string& integralDidChange();
    // The logger of every spectrum: "Event.Spectrum".
    static const std::shared_ptr<spdlog::logger>& log();

    // ---- guarded properties: get, set, one-step modify, the box ----
#define EVENTS_SPECTRUM_GUARDED(Type, name, Name)                                                                      \
    Type name() const { return name##_.read(); }                                                                       \
    void set##Name(Type value) { name##_.write(std::move(value)); }                                                    \
    template <typename F> void modify##Name(F&& body) { name##_.modify(std::forward<F>(body)); }                       \
    Locked<Type>& name##Box() { return name##_; }                                                                      \
    const Locked<Type>& name##Box() const { return name##_; }
    EVENTS_SPECTRUM_GUARDED(int64_t, nr, Nr)
    EVENTS_SPECTRUM_GUARDED(int64_t, eventCount, EventCount)
    EVENTS_SPECTRUM_GUARDED(bool, isComplete, IsComplete)
    EVENTS_SPECTRUM_GUARDED(std::optional<std::string>, identifier, Identifier)
    EVENTS_SPECTRUM_GUARDED(std::optional<Support::UUID>, instrumentID, InstrumentID)
    EVENTS_SPECTRUM_GUARDED(std::optional<Support::UUID>, dataSetID, DataSetID)
    EVENTS_SPECTRUM_GUARDED(Spice::EventTime, eventTime, EventTime)
    EVENTS_SPECTRUM_GUARDED(double, instrumentTime, InstrumentTime)
    EVENTS_SPECTRUM_GUARDED(double, impactTime, ImpactTime)
    EVENTS_SPECTRUM_GUARDED(DovArerevid::EventType, eventType, EventType)
    EVENTS_SPECTRUM_GUARDED(CalibrationState, calibrationState, CalibrationState)
    EVENTS_SPECTRUM_GUARDED(std::optional<int64_t>, eventClassifier, EventClassifier)
    EVENTS_SPECTRUM_GUARDED(DovArerevid::ImpactTarget, impactTarget, ImpactTarget)
    EVENTS_SPECTRUM_GUARDED(bool, isSelected, IsSelected)
    EVENTS_SPECTRUM_GUARDED(bool, isDownSelected, IsDownSelected)
    EVENTS_SPECTRUM_GUARDED(Instruments::ReferenceTime, referenceTime, ReferenceTime)
    EVENTS_SPECTRUM_GUARDED(std::optional<Diagnostics>, diagnostics, Diagnostics)
    EVENTS_SPECTRUM_GUARDED(std::vector<InstrumentValue::InstrumentValue>, instrumentValues, InstrumentValues)
    EVENTS_SPECTRUM_GUARDED(std::vector<Support::UUID>, packetIDs, PacketIDs)
    EVENTS_SPECTRUM_GUARDED(InstrumentSpecific, instrumentSpecific, InstrumentSpecific)
    EVENTS_SPECTRUM_GUARDED(std::optional<Evaluation>, evaluation, Evaluation)
    EVENTS_SPECTRUM_GUARDED(std::vector<ProcessingIssues>, processingIssues, ProcessingIssues)
    EVENTS_SPECTRUM_GUARDED(bool, hasPreprocessedData, HasPreprocessedData)
    EVENTS_SPECTRUM_GUARDED(std::vector<double>, instrumentTimeRange, InstrumentTimeRange)
    EVENTS_SPECTRUM_GUARDED(std::vector<WaveformPtr>, gainStageWaveforms, GainStageWaveforms)
    EVENTS_SPECTRUM_GUARDED(bool, isHdrWaveform, IsHdrWaveform)
    EVENTS_SPECTRUM_GUARDED(std::shared_ptr<DovArerevid::Bulge>, bulge, Bulge)
    EVENTS_SPECTRUM_GUARDED(std::vector<bool>, hasLineType, HasLineType)
    EVENTS_SPECTRUM_GUARDED(std::optional<Support::UUID>, triggerLineUUID, TriggerLineUUID)
    EVENTS_SPECTRUM_GUARDED(DovArerevid::Quality, calibrationRating, CalibrationRating)
    EVENTS_SPECTRUM_GUARDED(bool, isDoubleSpectrum, IsDoubleSpectrum)
    EVENTS_SPECTRUM_GUARDED(std::optional<Support::UUID>, compositionTypeUUID, CompositionTypeUUID)
    EVENTS_SPECTRUM_GUARDED(int64_t, compositionTypeID, CompositionTypeID)
    EVENTS_SPECTRUM_GUARDED(int64_t, compositionTypeIndex, CompositionTypeIndex)
    EVENTS_SPECTRUM_GUARDED(std::vector<std::shared_ptr<MPCorrect>>, mpCorrect, MpCorrect)
    EVENTS_SPECTRUM_GUARDED(int64_t, tarFeatN, TarFeatN)
    EVENTS_SPECTRUM_GUARDED(std::optional<std::vector<std::shared_ptr<RegionOfInterest>>>, regionsOfInterest,
                            RegionsOfInterest)
    EVENTS_SPECTRUM_GUARDED(std::shared_ptr<DovArerevid::Accelerator>, accelerator, Accelerator)
    EVENTS_SPECTRUM_GUARDED(std::shared_ptr<DovArerevid::Auxiliary>, auxiliary, Auxiliary)
    EVENTS_SPECTRUM_GUARDED(std::vector<double>, electrodeVoltage, ElectrodeVoltage)
    EVENTS_SPECTRUM_GUARDED(std::optional<Support::UUID>, metaDataSource, MetaDataSource)
    EVENTS_SPECTRUM_GUARDED(std::optional<Support::UUID>, projectileMaterialID, ProjectileMaterialID)
    EVENTS_SPECTRUM_GUARDED(std::optional<std::string>, targetMaterial, TargetMaterial)
    EVENTS_SPECTRUM_GUARDED(std::optional<std::vector<std::string>>, notes, Notes)
    EVENTS_SPECTRUM_GUARDED(std::shared_ptr<Support::Progress>, progress, Progress)
#undef EVENTS_SPECTRUM_GUARDED

    // Guarded properties that are also mass-spectrum requirements.
    Support::UUID uuid() const override { return uuid_.read(); }
    void setUuid(Support::UUID value) { uuid_.write(value); }
    Locked<Support::UUID>& uuidBox() { return uuid_; }
    Support::UUID id() const { return uuid(); }
    std::shared_ptr<NumericalMethods::Background> background() const override { return background_.read(); }
    void setBackground(std::shared_ptr<NumericalMethods::Background> value) override {
        background_.write(std::move(value));
    }
    Locked<std::shared_ptr<NumericalMethods::Background>>& backgroundBox() { return background_; }
    double spectrumArea() const override { return spectrumArea_.read(); }
    void setSpectrumArea(double value) override { spectrumArea_.write(value); }
    double wfIntegral() const override { return wfIntegral_.read(); }
    void setWfIntegral(double value) override { wfIntegral_.write(value); }
    Locked<double>& wfIntegralBox() { return wfIntegral_; }
    bool hasAdcNoise() const override { return hasAdcNoise_.read(); }
    void setHasAdcNoise(bool value) { hasAdcNoise_.write(value); }
    bool protectAssignedLineTypes() const override { return protectAssignedLineTypes_.read(); }
    void setProtectAssignedLineTypes(bool value) { protectAssignedLineTypes_.write(value); }
    // The time-of-flight channel (the object itself, read under its box's lock).
    WaveformPtr waveform() const override { return waveform_.read(); }
    WaveformPtr getTofWaveform() const { return waveform(); }
    void setWaveform(WaveformPtr value) { waveform_.write(std::move(value)); }
    Locked<WaveformPtr>& waveformBox() { return waveform_; }

    // Overridable guarded properties.
    virtual bool isSyncedWithHalden() const { return isSyncedWithHalden_.read(); }
    virtual void setIsSyncedWithHalden(bool value) { isSyncedWithHalden_.write(value); }
    virtual Locked<bool>& isSyncedWithHaldenBox() { return isSyncedWithHalden_; }
    virtual std::optional<Support::UUID> processedEventUUID() const { return processedEventUUID_.read(); }
    virtual void setProcessedEventUUID(std::optional<Support::UUID> value) { processedEventUUID_.write(value); }
    virtual Locked<std::optional<Support::UUID>>& processedEventUUIDBox() { return processedEventUUID_; }

    // ---- plain properties with announcements (Spectrum.cpp) ----
    // Every change sends the polarity now stored on polaritySubject, also an unchanged one.
    Support::Polarity polarity() const override { return polarity_; }
    void setPolarity(Support::Polarity polarity) override;
    Support::CurrentValueSubject<Support::Polarity>& polaritySubject() { return polaritySubject_; }
    // Positive polarity (dual reads false); setting stores positive or negative.
    bool positiveSpectrum() const { return polarity_ == Support::Polarity::positive; }
    void setPositiveSpectrum(bool positive);

    // Each set stores, then sends the value on the property's subject.
    double stretchParameter() const override { return stretchParameter_; }
    void setStretchParameter(double stretch) override;
    std::vector<double> stretchParameterFit() const override { return stretchParameterFit_; }
    void setStretchParameterFit(std::vector<double> fit) override;
    double shiftParameter() const override { return shiftParameter_; }
    void setShiftParameter(double shift) override;
    std::vector<double> shiftParameterFit() const override { return shiftParameterFit_; }
    void setShiftParameterFit(std::vector<double> fit) override;
    // The stored value without an announcement: the project builder's
    // spectrometer values.
    void storeStretchParameter(double stretch) { stretchParameter_ = stretch; }
    void storeShiftParameter(double shift) { shiftParameter_ = shift; }
    // A change in place, sent once after it (nothing when the body throws).
    template <typename F> void modifyStretchParameterFit(F&& body) {
        auto fit = stretchParameterFit_;
        body(fit);
        setStretchParameterFit(std::move(fit));
    }
    template <typename F> void modifyShiftParameterFit(F&& body) {
        auto fit = shiftParameterFit_;
        body(fit);
        setShiftParameterFit(std::move(fit));
    }
    virtual Support::CurrentValueSubject<double>& stretchParameterPublisher() { return stretchParameterSubject_; }
    virtual Support::CurrentValueSubject<std::vector<double>>& stretchParameterFitPublisher() {
        return stretchParameterFitSubject_;
    }
    virtual Support::CurrentValueSubject<double>& shiftParameterPublisher() { return shiftParameterSubject_; }
    virtual Support::CurrentValueSubject<std::vector<double>>& shiftParameterFitPublisher() {
        return shiftParameterFitSubject_;
    }
    Support::CurrentValueSubject<double>& baselinePublisher() { return baselineSubject_; }
    Support::CurrentValueSubject<Voltage>& rmsNoisePublisher() { return rmsNoiseSubject_; }

    // Every set, and every finished modify, signals once on linesStateChange.
    DovArerevid::LineList lines() const override { return lines_; }
    const DovArerevid::LineList& lineList() const { return lines_; }
    void setLines(DovArerevid::LineList lines) override;
    template <typename F> void modifyLines(F&& body) {
        body(lines_);
        linesStateChange_.send(Signal{});
    }
    Support::CurrentValueSubject<Signal>& linesStateChange() { return linesStateChange_; }

    const std::shared_ptr<Projectile>& projectile() const { return projectile_; }
    void setProjectile(std::shared_ptr<Projectile> projectile) { projectile_ = std::move(projectile); }

    // Published values: a write stores and delivers to the subscribers.
    std::optional<Support::UUID> referenceLineUUID() const { return referenceLineUUID_.value(); }
    void setReferenceLineUUID(std::optional<Support::UUID> uuid) { referenceLineUUID_.send(uuid); }
    Support::CurrentValueSubject<std::optional<Support::UUID>>& referenceLineUUIDPublisher() {
        return referenceLineUUID_;
    }
    bool stretchMatchesFit() const { return stretchMatchesFit_.value(); }
    void setStretchMatchesFit(bool matches) { stretchMatchesFit_.send(matches); }
    Support::CurrentValueSubject<bool>& stretchMatchesFitPublisher() { return stretchMatchesFit_; }
    bool didChange() const { return didChange_.value(); }
    void setDidChange(bool changed) { didChange_.send(changed); }
    Support::CurrentValueSubject<bool>& didChangePublisher() { return didChange_; }
    // Routes every value of the publisher into the property, replacing the
    // previous route; the route holds the spectrum weakly.
    void assignReferenceLineUUID(Support::Publisher<std::optional<Support::UUID>> publisher);
    void assignStretchMatchesFit(Support::Publisher<bool> publisher);
    void assignDidChange(Support::Publisher<bool> publisher);

    // The reference line as it changes: distinct identifiers, each mapped to
    // the first line with that id (none for none, for no such line, or once
    // the spectrum is gone), delivered on the main queue. Made on first use;
    // later reads give the same publisher until it is replaced.
    const Support::Publisher<LinePtr>& referenceLinePublished();
    void setReferenceLinePublished(Support::Publisher<LinePtr> publisher);

    // The list row, made on first use (the same object afterwards).
    std::shared_ptr<SpectrumInfo> info();
    void setInfo(std::shared_ptr<SpectrumInfo> info);

    // The subscriptions the spectrum owns; released with it.
    std::vector<Support::Cancellable>& subscriptions() { return subscriptions_; }

    // ---- property views (Spectrum.cpp) ----
    // The event time's spacecraft-clock value; setting turns the event time
    // to the clock, then stores the value.
    std::optional<double> eventSCLK() const;
    void setEventSCLK(std::optional<double> sclk);
    // The event time's Julian day; setting keeps the reference.
    std::optional<double> eventJulianDay() const;
    void setEventJulianDay(std::optional<double> julianDay);
    bool hasLabData() const;
    bool hasAuxiliaryData() const;
    // The first note, "" without one; setting replaces only an existing first note.
    std::string note() const;
    void setNote(std::string text);

    // ---- as a mass spectrum (Spectrum+MassSpectrum.cpp) ----
    Support::IonType ionType() const override;
    bool hasSpectrum() const { return !isEmpty(); }
    bool isEmpty() const;
    bool waveformIsEmpty() const override { return isEmpty(); }
    // The waveform's RMS noise in volts (the physical one for table conversion);
    // setting sends the value as stored on rmsNoiseSubject.
    Voltage rmsNoiseMeasurement() const;
    void setRmsNoise(const Voltage& noise);
    double rmsNoise() const override { return rmsNoiseMeasurement().value; }
    void setRmsNoise(double volts) override;
    // instrumentTimeRange when set (unchecked), else the waveform's first and last time.
    std::optional<std::vector<double>> timeRange() const override;
    std::vector<double> times() const override { return time(); }
    double t0() const override { return startTime(); }
    long numberOfSamples() const override { return long(samplingPoints()); }
    int64_t samplingPoints() const;
    double dt() const override { return samplingTime(); }
    std::vector<double> dtValues() const override { return samplingTimes(); }
    std::vector<double> samplingTimes() const;
    std::vector<float> amplitudes() const override { return amplitude(); }
    LinePtr referenceLine() const override;
    void setReferenceLine(const LinePtr& line) override;
    // The composition type of compositionTypeUUID (none when unknown or the
    // look-up fails); setting stores its uuid only.
    std::optional<Chemistry::CompositionType> compositionType() const override;
    void setCompositionType(std::optional<Chemistry::CompositionType> type) override;
    // shift + stretch · √m (not a number for a negative mass).
    double convertToTime(double mass) const;
    std::vector<double> convertToTime(const std::vector<double>& masses) const;
    double timeOfFlight(double mass) const override { return convertToTime(mass); }
    std::vector<double> timesOfFlight(const std::vector<double>& masses) const override {
        return convertToTime(masses);
    }
    std::optional<DovArerevid::WaveformSamples>
    getTimeOfFlightData(const std::optional<std::vector<double>>& range) const;
    std::optional<DovArerevid::WaveformSamples> getData(const std::vector<double>& range) const;
    std::optional<DovArerevid::WaveformSamples>
    waveformData(const std::optional<std::vector<double>>& interval) const override {
        return getTimeOfFlightData(interval);
    }
    // With filterADC and ADC noise, the samples of the noise-free digital numbers.
    std::optional<DovArerevid::WaveformSamples> getData(const std::vector<double>& range, bool filterADC,
                                                        const std::vector<float>& adcNoise,
                                                        const std::shared_ptr<Waveforms::ConversionTable>& dn2v) const;
    double samplingTime(double time) const;
    double samplingInterval(double time) const override { return samplingTime(time); }
    std::optional<double> getValue(Chemistry::ControlParameter parameter) const;
    std::optional<double> getUncertainty(Chemistry::ControlParameter parameter) const;
    std::optional<std::string> getValueString(Chemistry::ControlParameter parameter) const;
    std::optional<double> controlValue(Chemistry::ControlParameter parameter) const override {
        return getValue(parameter);
    }
    std::optional<double> controlValueUncertainty(Chemistry::ControlParameter parameter) const override {
        return getUncertainty(parameter);
    }
    std::optional<std::string> formattedControlValue(Chemistry::ControlParameter parameter) const override {
        return getValueString(parameter);
    }
    std::vector<double> startTimes() const;
    bool isClipped() const;
    bool hasGainStageWaveform(const std::string& identifier) const;
    int64_t eventNumber() const { return nr(); }
    // Equal when the same object or the same uuid.
    bool isEqual(const Spectrum& other) const;
    friend bool operator==(const Spectrum& a, const Spectrum& b) { return a.isEqual(b); }
    size_t hashValue() const;

    // ---- projectile and accelerator views (Spectrum+Projectile.cpp) ----
#define EVENTS_SPECTRUM_PROJECTILE(Type, name, Name)                                                                   \
    Type name() const;                                                                                                 \
    void set##Name(Type value);                                                                                        \
    template <typename F> void modify##Name(F&& body) {                                                                \
        auto value = name();                                                                                           \
        struct WriteBack {                                                                                             \
            Spectrum* spectrum;                                                                                        \
            Type* value;                                                                                               \
            ~WriteBack() { spectrum->set##Name(std::move(*value)); }                                                   \
        } writeBack{this, &value};                                                                                     \
        body(value);                                                                                                   \
    }
    EVENTS_SPECTRUM_PROJECTILE(Mass, projectileMass, ProjectileMass)
    EVENTS_SPECTRUM_PROJECTILE(Mass, projectileDeltaMass, ProjectileDeltaMass)
    EVENTS_SPECTRUM_PROJECTILE(std::optional<Mass>, projectileBulkMass, ProjectileBulkMass)
    EVENTS_SPECTRUM_PROJECTILE(std::optional<Mass>, projectileDeltaBulkMass, ProjectileDeltaBulkMass)
    EVENTS_SPECTRUM_PROJECTILE(Length, projectileRadius, ProjectileRadius)
    EVENTS_SPECTRUM_PROJECTILE(Length, projectileDeltaRadius, ProjectileDeltaRadius)
    EVENTS_SPECTRUM_PROJECTILE(std::optional<Length>, projectileBulkRadius, ProjectileBulkRadius)
    EVENTS_SPECTRUM_PROJECTILE(std::optional<Length>, projectileDeltaBulkRadius, ProjectileDeltaBulkRadius)
    EVENTS_SPECTRUM_PROJECTILE(Speed, projectileSpeed, ProjectileSpeed)
    EVENTS_SPECTRUM_PROJECTILE(Speed, projectileDeltaSpeed, ProjectileDeltaSpeed)
    EVENTS_SPECTRUM_PROJECTILE(Charge, projectileCharge, ProjectileCharge)
    EVENTS_SPECTRUM_PROJECTILE(Charge, projectileDeltaCharge, ProjectileDeltaCharge)
    EVENTS_SPECTRUM_PROJECTILE(Density, projectileDensity, ProjectileDensity)
    EVENTS_SPECTRUM_PROJECTILE(Charge, impactCharge, ImpactCharge)
    EVENTS_SPECTRUM_PROJECTILE(Charge, deltaImpactCharge, DeltaImpactCharge)
    EVENTS_SPECTRUM_PROJECTILE(Length, impactLocation, ImpactLocation)
    EVENTS_SPECTRUM_PROJECTILE(DovArerevid::DustOrigin, projectileOrigin, ProjectileOrigin)
#undef EVENTS_SPECTRUM_PROJECTILE
    std::optional<Energy> projectileEnergy() const;
    std::optional<EnergyDensity> projectileEnergyDensity() const;
    // First and last value of the accelerator's QD lists; none (speed) or 0 C
    // (charge) without them.
    std::optional<Speed> projectileSpeedQD() const;
    std::optional<Speed> projectileDeltaSpeedQD() const;
    Charge projectileChargeQD() const;
    Charge projectileDeltaChargeQD() const;

    // ---- waveform, time-window and mass views (Spectrum+Waveform.cpp) ----
    virtual Support::UUID waveformUUID() const;
    virtual void setWaveformUUID(Support::UUID uuid);
    // The first sampling interval (0 without one); setting leaves one segment.
    virtual double samplingTime() const;
    virtual void setSamplingTime(double interval);
    // The waveform's first-sample time (0 without one); setting leaves one segment.
    double startTime() const;
    void setStartTime(double time);
    // The waveform's number of samples as it changes, and its sampling intervals.
    Support::Cancellable sinkSamplingPoints(std::function<void(int64_t)> receive);
    Support::CurrentValueSubject<std::vector<double>>& samplingTimesPublished();
    // Bytes of raw samples: 4 per stored amplitude, 2 per digital number.
    int64_t size() const;
    Waveforms::RawDataSource rawDataSource() const;
    void setRawDataSource(Waveforms::RawDataSource source);
    Waveforms::RawDataConversionMethod rawDataConversionMethod() const;
    void setRawDataConversionMethod(Waveforms::RawDataConversionMethod method);
    int64_t preProcessingDenoising() const;
    void setPreProcessingDenoising(int64_t value);
    int64_t preProcessingShrinking() const;
    void setPreProcessingShrinking(int64_t value);
    std::optional<Support::Date> creationTime() const;
    std::optional<Waveforms::URL> scopeFileLow() const;
    std::optional<Waveforms::URL> scopeFileHigh() const;
    bool timesAreEquidistant() const;
    std::vector<float> rawAmplitudes() const;
    void setRawAmplitudes(const std::vector<float>& amplitudes);
    // The physical amplitudes inside the time window (all without one, none for an invalid one).
    std::vector<float> amplitude() const;
    void setAmplitude(std::vector<float> amplitudes);
    std::vector<float> amplitudeRange() const;
    float maximumAmplitude() const;
    std::optional<std::vector<uint16_t>> amplitudeDN() const;
    // Setting none keeps the waveform's samples.
    void setAmplitudeDN(std::optional<std::vector<uint16_t>> samples);
    // Setting also sets the background's flat level and sends the stored value on baselineSubject.
    double baseLine() const;
    void setBaseLine(double baseline);
    bool hasInstrumentTimeRange() const;
    // The sample times inside the time window (all without one, none for an invalid one).
    std::vector<double> time() const;
    double timeLength() const;
    std::optional<std::vector<double>> massRange() const;
    double massLength() const;
    std::vector<double> mass() const;
    std::vector<double> sampledMasses() const;
    // ((max(t − shift, 0)) / stretch)², a stretch of 0 not guarded.
    std::vector<double> convertToMass(const std::vector<double>& times) const;
    double referenceTimeOffset() const;
    virtual double timeOffset() const;
    bool hasMultipleGainData() const;

    // ---- line views (Spectrum+Lines.cpp) ----
    int64_t numberOfLines() const { return int64_t(lines_.size()); }
    bool hasIdentifiedLines() const;
    int64_t numberOfIdentifiedLines() const;
    // The first line of height exactly 1.
    LinePtr strongestLine() const;
    // Isotopologue lines by atomic formula, the most abundant first.
    std::map<std::string, DovArerevid::LineList> isotopologues() const;
    bool hasClusterIons() const;
    std::vector<std::shared_ptr<DovArerevid::LineShapeCluster>> shapeClusters() const;
    LinePtr triggerLine() const;
    void setTriggerLine(const LinePtr& line);

    // ---- background model switches (Spectrum+Background.cpp) ----
    using BackgroundModel = NumericalMethods::Background::BackgroundModel;
    BackgroundModel backgroundModel() const;
    // Also sets option 8 of the calibration state for a user model, clears it otherwise.
    void setBackgroundModel(BackgroundModel model);
    // Reads, lets the body change the model, then sets it (the option rule included).
    template <typename F> void modifyBackgroundModel(F&& body) {
        auto model = backgroundModel();
        body(model);
        setBackgroundModel(model);
    }
    bool baseLineModelExist() const { return backgroundModelIsUser(); }
    // Switching one on selects its model; switching off does nothing.
    bool backgroundModelIsNone() const { return backgroundModel() == BackgroundModel::none; }
    void setBackgroundModelIsNone(bool on);
    bool backgroundModelIsFlat() const { return backgroundModel() == BackgroundModel::flat; }
    void setBackgroundModelIsFlat(bool on);
    bool backgroundModelIsUser() const { return backgroundModel() == BackgroundModel::userAssigned; }
    void setBackgroundModelIsUser(bool on);
    bool backgroundModelIsSplines() const { return backgroundModel() == BackgroundModel::constrainedSplines; }
    void setBackgroundModelIsSplines(bool on);

    // The spectrum as the event records see it.
    SpectrumFields& fields() { return fields_; }

    // ==== operations (Spectrum+Copy.cpp, +TimeBase, +LineList, +Processing,
    // +Trim, +Fit, +MetaData, +GainStages) ====

    // ---- copies (Spectrum+Copy.cpp) ----
    // A new spectrum with its own boxes, subjects and binding, filled by copy().
    std::shared_ptr<Spectrum> makeCopy() const;
    // Takes over every stored value of `source`, one field at a time: the
    // same uuid, new waveform, background, bulge, accelerator, auxiliary,
    // projectile and line objects with equal contents, shared correction and
    // region records. Stretch, shift, fits and polarity are sent on their
    // subjects, the lines signal once; option 128 then follows this spectrum's
    // own reference line. Nothing for the spectrum itself.
    void copy(const Spectrum& source);
    // Restores this spectrum from a copy made earlier (copy()).
    void cancelProcessing(const Spectrum& backup);

    // ---- time base and line bookkeeping (Spectrum+TimeBase.cpp) ----
    // ((max(t − shift, 0)) / stretch)².
    double convertToMassAt(double time) const;
    // stretch · √m, the time after the shift.
    double convertToTimeOfFlight(double mass) const;
    std::vector<double> convertToTimeOfFlight(const std::vector<double>& masses) const;
    // Moves every time by −delta (waveform t0, shift and its fit, each line),
    // masses unchanged; the first line-shape error stops at that line.
    void shiftTimeReference(double delta);
    // True for an empty fit, a fit starting with 0 or fewer than two
    // identified lines; otherwise |fit[0] − stretch| < 2.5e-10.
    bool isMatchingStretchParameter(const std::vector<double>& fit) const;
    // Makes the line the reference (flag and uuid together) and aligns the
    // shift to it; none clears the reference, the shift stays.
    void assignReferenceLine(const LinePtr& line);
    // The first line whose line-type formula is the text (none or no match clears).
    void assignReferenceLineWith(const std::optional<std::string>& formula);
    void assignReferenceLineWith(const Chemistry::LineType& lineType);
    // The shift that puts the reference line on its type's mass, through the
    // mass-spectrum shift change (reference lines keep their identification).
    void anchorReferenceLine();
    // Moves only the flag: off the first flagged line, onto the first line of that line type.
    void assignToLines(const std::optional<Support::UUID>& referenceLineType);
    bool isReferenceLine(const DovArerevid::Line& line) const;
    bool isReferenceLine(int64_t position) const;
    // Identified lines peaking before the shift lose type, lock and ignore
    // flag; a reference among them clears referenceLineUUID.
    void enforceValidity();
    void assignTriggerLine(const std::string& formula);
    // Sets the composition type only when it differs.
    void assignCompositionType(const std::optional<Chemistry::CompositionType>& type);
    // The library's first type whose database id is compositionTypeID.
    void convertCompositionTypeID(const Chemistry::CompositionTypeLibrary& library);
    // Stores and sends only a changed polarity.
    void assignPolarity(Support::Polarity polarity);
    void assignEventType(DovArerevid::EventType type);
    void assignCompositionTypeID(int64_t id);

    // ---- the line list (Spectrum+LineList.cpp) ----
    // Centres every line on its peak, then aligns the shift to the reference
    // line (reference lines may lose their identification).
    void centerLines(NumericalMethods::NoiseFilter filter, int filterDepth);
    // Removes the lines strictly between the flight times of masses[0] and
    // masses[1] (one signal each), then restores the reference line by its
    // formula; the number removed. Fewer than two masses remove nothing.
    int64_t removeLines(const std::vector<double>& masses);
    // One line per nominal mass: the one nearest to it, the earliest of equals.
    // Lines without a finite mass stay.
    void removeDuplicateLines();
    // The lines in one new shape cluster founded by the first; nothing when
    // one of them is clustered already.
    void group(const DovArerevid::LineList& lines);
    void ungroup(const DovArerevid::LineList& lines);
    // Marks the first line of that type ignored; whether its flag changed.
    bool ignoreForStretch(const Chemistry::LineType& lineType);
    // The longest cluster ion among the lines whose cluster type has that name.
    int64_t getClusterSequenceLength(const Chemistry::ClusterType& clusterType) const;

    // ---- signal processing (Spectrum+Processing.cpp) ----
    // Hands each given value to the waveform; absent ones change nothing.
    void updateTofWaveform(const std::optional<std::vector<float>>& amplitudes,
                           const std::optional<std::vector<float>>& amplitudeDenoised,
                           const std::optional<std::vector<double>>& startTime,
                           const std::optional<std::vector<double>>& samplingTime,
                           std::optional<Waveforms::RawDataSource> rawDataSource,
                           std::optional<Waveforms::RawDataConversionMethod> rawDataConversionMethod);
    // The physical amplitudes between two increasing times; none otherwise.
    std::optional<std::vector<float>> getAmplitudes(const std::vector<double>& range) const;
    // [minimum, maximum] of the amplitudes and their first positions; two empty lists without amplitudes.
    std::pair<std::vector<float>, std::vector<int64_t>> getAmplitudeRange() const;
    // The position of the gain-stage waveform of that name, a new one
    // (stored amplitudes, factor 1) appended when there is none, in one step.
    int64_t getGainStageWaveformIndex(const std::string& name);
    // The amplitudes ADC-corrected when asked and possible, the background
    // removed (or the offset added), filtered at the spectrum's noise. Throws
    // the background's error. `enforce` is not consulted.
    std::vector<float> denoised(const Waveforms::DenoisingParameters& parameters) const;
    // Fits the constrained-spline background to the amplitudes.
    void process(NumericalMethods::WlWaveletType waveletType, int waveletPar,
                 NumericalMethods::WlThresholding waveletThreshold, int waveletFrequencyCutoff, float regressionTau,
                 float regressionLambda);
    // The peaks of the background-free samples of the interval; none
    // without samples or when the background cannot be removed (logged).
    std::optional<std::vector<double>>
    findMassLines(NumericalMethods::PeaksFinderMethod method, const std::optional<std::vector<double>>& timeInterval,
                  double peakWidth, const std::optional<std::vector<double>>& peakWidthRange, int numberOfScales,
                  int minRidgeLength, int maxNumberOfGaps, double noiseWindow, double minSignalToNoise) const;
    // Baseline and noise over the range (flat model: the waveform's
    // statistics, then the flat level at the spectrum's baseline; otherwise
    // the spread of the background-free samples as the spectrum's noise),
    // then both sent on their subjects.
    void estimateNoiseAmplitude(const std::vector<double>& range);
    // The same over the flight times of masses 3.25 and 5.75.
    void estimateBaseline();
    // wfIntegral over [shift + range[0], flight time of mass range[1]]: the
    // artefacts cut out, background removed, denoised, clipped at minus the
    // noise spread. Every shortfall leaves 0; the will-change and did-change
    // notifications are posted on every way out; throws the background's error.
    void integrateSpectrumWafeform(const std::vector<double>& range, NumericalMethods::NoiseFilter noiseFilter,
                                   int filterDepth,
                                   const std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>& artefacts);

    // ---- trimming, cleaning and linking (Spectrum+Trim.cpp) ----
    // Cuts the spectrum to [shift + window[0], shift + window[1]] and moves
    // every time reference by −start; the start (0 when it was not cut or the
    // trim was cancelled through progress(); a window without two finite
    // increasing bounds changes nothing). A cancellation or an auxiliary
    // failure restores the spectrum as it was; the failure is then thrown.
    double trim(const std::vector<double>& window);
    // No lines, shift 0, both fits [0, 0], rating not applicable, no reference line.
    void clean();
    // Makes `source` this spectrum's metadata source: its uuid, event type,
    // optionally its mass scale, its accelerator-derived projectile values and its accelerator values.
    void link(const Spectrum& source, bool includeMassScale);
    // The source accelerator's nine QD and PSU values, into this spectrum's
    // accelerator (made without waveform when it has none); nothing when the
    // source has no accelerator.
    void copyAcceleratorValues(const Spectrum& source);

    // ---- fitted curve and rescaling (Spectrum+Fit.cpp) ----
    // The baseline plus every fitted line shape at the times.
    std::vector<float> computeFit(const std::vector<double>& times, float baseline) const;
    // Divides every amplitude at or above the threshold by `scale`; stores only when one changed.
    void rescaleAmplitude(float threshold, float scale);

    // ---- metadata source, projectile and composition type (Spectrum+MetaData.cpp) ----
    // Repeats the accelerator-derived values of the source this spectrum is linked to.
    void update(const Spectrum& source);
    void unlinkMetaData();
    // The library's type of compositionTypeID (none for −1 or no match).
    void migrateCompositionType(const Chemistry::CompositionTypeLibrary& library);
    // Refreshes the list row on the main queue.
    void invalidateInfo();

    // ---- gain stages (Spectrum+GainStages.cpp) ----
    // Re-estimates each gain stage's baseline (over `range` clamped to the
    // stage, or the noise window) and moves the lines' amplitudes there by the change.
    void estimateBaseLineForGainStageWaveforms(const std::optional<std::pair<int64_t, int64_t>>& range);
    // The waveform's amplitudes, stored as such, and time base become the spectrum's.
    void assignHdrWaveform(const WaveformPtr& hdr);
    // The first gain stage of that identifier gives its raw amplitudes; whether one was found.
    bool selectAsHDRWaveform(const std::optional<std::string>& identifier, NumericalMethods::NoiseFilter filter,
                             int filterDepth);
    // Fills a table waveform's missing physical baseline and noise from the raw ones.
    void migrateTableBasedWaveforms();
    // ==== end of operations ====

  private:
    // The event records' view: the spectrum's own boxes and plain fields.
    class Fields : public SpectrumFields {
      public:
        explicit Fields(Spectrum& spectrum) : spectrum_(spectrum) {}
        Locked<Support::UUID>& uuid() override { return spectrum_.uuid_; }
        Locked<int64_t>& nr() override { return spectrum_.nr_; }
        Locked<double>& impactTime() override { return spectrum_.impactTime_; }
        Locked<CalibrationState>& calibrationState() override { return spectrum_.calibrationState_; }
        Locked<std::optional<Evaluation>>& evaluation() override { return spectrum_.evaluation_; }
        Locked<std::vector<ProcessingIssues>>& processingIssues() override { return spectrum_.processingIssues_; }
        Locked<std::optional<Support::UUID>>& processedEventUUID() override {
            return spectrum_.processedEventUUIDBox();
        }
        Locked<std::optional<Support::UUID>>& metaDataSource() override { return spectrum_.metaDataSource_; }
        Locked<bool>& isHdrWaveform() override { return spectrum_.isHdrWaveform_; }
        Locked<std::shared_ptr<NumericalMethods::Background>>& background() override { return spectrum_.background_; }
        Locked<std::vector<WaveformPtr>>& gainStageWaveforms() override { return spectrum_.gainStageWaveforms_; }
        Locked<std::shared_ptr<DovArerevid::Accelerator>>& accelerator() override { return spectrum_.accelerator_; }
        Locked<std::shared_ptr<DovArerevid::Auxiliary>>& auxiliary() override { return spectrum_.auxiliary_; }
        double referenceTime() const override { return spectrum_.timeOffset(); }
        const std::shared_ptr<Projectile>& projectile() const override { return spectrum_.projectile_; }
        const std::vector<LinePtr>& lines() const override { return spectrum_.lines_; }
        double stretchParameter() const override { return spectrum_.stretchParameter_; }
        std::vector<double> stretchParameterFit() const override { return spectrum_.stretchParameterFit_; }
        std::vector<double> shiftParameterFit() const override { return spectrum_.shiftParameterFit_; }
        std::optional<Support::UUID> referenceLineUUID() const override { return spectrum_.referenceLineUUID(); }
        std::optional<Voltage> rmsNoiseMeasurement() const override { return spectrum_.rmsNoiseMeasurement(); }

      private:
        Spectrum& spectrum_;
    };

    // The finishing steps of every initialiser: the waveform's noise and
    // baseline into their subjects, then the calibration binding.
    void finish();
    void sendWaveformLevels();
    // The three bound options made to agree with the values now held; from
    // then on the subjects' observers keep them in step.
    void bindCalibrationState();
    static void stretchFitSent(void* spectrum, const std::vector<double>& fit);
    static void shiftFitSent(void* spectrum, const std::vector<double>& fit);
    static void referenceLineSent(void* spectrum, const std::optional<Support::UUID>& uuid);
    // Sets or clears one option of the calibration state in one locked step.
    void updateCalibrationOption(CalibrationState option, bool on);

    // Stored properties in their declared order.
    Locked<Support::UUID> uuid_;
    Locked<int64_t> nr_{-1};
    Locked<int64_t> eventCount_{-1};
    Locked<bool> isComplete_{true};
    Locked<std::optional<std::string>> identifier_;
    Locked<std::optional<Support::UUID>> instrumentID_;
    Locked<std::optional<Support::UUID>> dataSetID_;
    Locked<bool> isSyncedWithHalden_{false};
    Locked<Spice::EventTime> eventTime_;
    Locked<double> instrumentTime_{-1.0};
    Locked<double> impactTime_{0.0};
    Locked<DovArerevid::EventType> eventType_;
    Locked<CalibrationState> calibrationState_;
    Locked<std::optional<int64_t>> eventClassifier_;
    Support::Polarity polarity_ = Support::Polarity::positive;
    Support::CurrentValueSubject<Support::Polarity> polaritySubject_{Support::Polarity::positive};
    Locked<DovArerevid::ImpactTarget> impactTarget_{DovArerevid::ImpactTarget::unknown};
    Locked<bool> isSelected_{true};
    Locked<bool> isDownSelected_{true};
    Locked<Instruments::ReferenceTime> referenceTime_{Instruments::ReferenceTime::spectrum};
    Locked<std::optional<std::map<std::string, int64_t>>> diagnostics_;
    Locked<std::vector<InstrumentValue::InstrumentValue>> instrumentValues_;
    Locked<std::vector<Support::UUID>> packetIDs_;
    Locked<std::map<std::string, std::string>> instrumentSpecific_;
    Locked<std::optional<Evaluation>> evaluation_;
    Locked<std::vector<ProcessingIssues>> processingIssues_;
    Locked<WaveformPtr> waveform_;
    Locked<bool> hasPreprocessedData_{false};
    Locked<std::vector<double>> instrumentTimeRange_;
    Support::CurrentValueSubject<double> baselineSubject_{0.0};
    Support::CurrentValueSubject<Voltage> rmsNoiseSubject_;
    Locked<std::vector<WaveformPtr>> gainStageWaveforms_;
    Locked<bool> isHdrWaveform_{false};
    Locked<bool> hasAdcNoise_{false};
    Locked<std::shared_ptr<NumericalMethods::Background>> background_;
    Locked<std::shared_ptr<DovArerevid::Bulge>> bulge_;
    DovArerevid::LineList lines_;
    Support::CurrentValueSubject<Signal> linesStateChange_{Signal{}};
    Locked<std::vector<bool>> hasLineType_;
    Locked<bool> protectAssignedLineTypes_{false};
    Locked<std::optional<Support::UUID>> triggerLineUUID_;
    Support::CurrentValueSubject<std::optional<Support::UUID>> referenceLineUUID_{std::nullopt,
                                                                                  &Spectrum::referenceLineSent, this};
    Locked<std::shared_ptr<const Support::Publisher<LinePtr>>> referenceLinePublished_;
    double stretchParameter_ = 0.0;
    Support::CurrentValueSubject<double> stretchParameterSubject_{0.0};
    std::vector<double> stretchParameterFit_{0.0, 0.0};
    Support::CurrentValueSubject<std::vector<double>> stretchParameterFitSubject_{std::vector<double>{0.0, 0.0},
                                                                                  &Spectrum::stretchFitSent, this};
    Support::CurrentValueSubject<bool> stretchMatchesFit_{false};
    double shiftParameter_ = 0.0;
    Support::CurrentValueSubject<double> shiftParameterSubject_{0.0};
    std::vector<double> shiftParameterFit_{0.0, 0.0};
    Support::CurrentValueSubject<std::vector<double>> shiftParameterFitSubject_{std::vector<double>{0.0, 0.0},
                                                                                &Spectrum::shiftFitSent, this};
    Locked<DovArerevid::Quality> calibrationRating_{DovArerevid::Quality::notApplicable};
    Locked<double> wfIntegral_{0.0};
    Locked<double> spectrumArea_{0.0};
    Locked<bool> isDoubleSpectrum_{false};
    Locked<std::optional<Support::UUID>> compositionTypeUUID_;
    Locked<int64_t> compositionTypeID_{0};
    Locked<int64_t> compositionTypeIndex_{0};
    Locked<std::vector<std::shared_ptr<MPCorrect>>> mpCorrect_;
    Locked<int64_t> tarFeatN_{0};
    Locked<std::optional<std::vector<std::shared_ptr<RegionOfInterest>>>> regionsOfInterest_;
    Locked<std::shared_ptr<DovArerevid::Accelerator>> accelerator_;
    Locked<std::shared_ptr<DovArerevid::Auxiliary>> auxiliary_;
    Locked<std::vector<double>> electrodeVoltage_;
    std::shared_ptr<Projectile> projectile_;
    Locked<std::optional<Support::UUID>> metaDataSource_;
    Locked<std::optional<Support::UUID>> processedEventUUID_;
    Locked<std::optional<Support::UUID>> projectileMaterialID_;
    Locked<std::optional<std::string>> targetMaterial_;
    Locked<std::optional<std::vector<std::string>>> notes_;
    Support::CurrentValueSubject<bool> didChange_{false};
    Locked<std::shared_ptr<Support::Progress>> progress_;
    Locked<std::shared_ptr<SpectrumInfo>> info_;
    std::vector<Support::Cancellable> subscriptions_;
    // The routes of publishers into the published values.
    Support::Cancellable referenceLineUUIDRoute_, stretchMatchesFitRoute_, didChangeRoute_;

    Fields fields_{*this};
};

// The first spectrum of the list with this uuid; none for none or no match.
std::shared_ptr<Spectrum> spectrum(const std::vector<std::shared_ptr<Spectrum>>& spectra,
                                   const std::optional<Support::UUID>& uuid);
// Puts `replacement` where the first spectrum with this uuid is; nothing when
// the uuid or the replacement is none or no spectrum has the uuid.
void replaceSpectrum(std::vector<std::shared_ptr<Spectrum>>& spectra, const std::optional<Support::UUID>& uuid,
                     std::shared_ptr<Spectrum> replacement);

} // namespace Events

template <> struct Support::Coding<std::shared_ptr<Events::Spectrum>> {
    static void encode(Encoder& encoder, const std::shared_ptr<Events::Spectrum>& value) { value->encode(encoder); }
    static std::shared_ptr<Events::Spectrum> decode(const Decoder& decoder) {
        return Events::Spectrum::decode(decoder);
    }
};

template <> struct std::hash<Events::Spectrum> {
    size_t operator()(const Events::Spectrum& spectrum) const { return spectrum.hashValue(); }
};
