/*
 * Creates, copies, saves and restores the accelerator record, answers waveform questions through
 * the waveform it holds, and reports the progress of processing runs. Decoding fills a Values
 * object and hands it to make, which applies it through the setters; copying goes from getters to
 * setters. The field lists in make, copyFrom, encode and decode therefore have to stay in step
 * when a field is added. A run opens with beginProcessing, announces its steps and closes with
 * finishRun or cancelRun, all working on the one shared progress object.
 */
#include "DovArerevid/accelerator/Accelerator.hpp"

#include "CustomUnits/units/Measurement+Coding.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/accelerator/AcceleratorCodingKeys.hpp"
#include "Support/core/concurrency/MainQueue.hpp"

namespace DovArerevid {

using namespace CustomUnits;
using K = AcceleratorCodingKeys;

// The zero lists have two entries, a value and its uncertainty. Code such as speedFromImpact
// writes a new result only if both entries exist, so a shorter default would block it.
std::vector<Speed> zeroSpeeds() { return {zeroKilometersPerSecond(), zeroKilometersPerSecond()}; }
std::vector<Mass> zeroMasses() { return {zeroKilograms(), zeroKilograms()}; }
std::vector<Length> zeroLengths() { return {zeroMeters(), zeroMeters()}; }
std::vector<Charge> zeroCharges() { return {zeroCoulombs(), zeroCoulombs()}; }

// These helpers turn a measurement in whatever unit it is stored into a plain SI number, so
// formulas can combine them directly: 5 km/s comes out as 5000.
double seconds(const Duration& d) { return d.converted(UnitDuration::seconds()).value; }
double meters(const Length& l) { return l.converted(UnitLength::meters()).value; }
double coulombs(const Charge& q) { return q.converted(UnitElectricCharge::coulombs()).value; }
double volts(const Voltage& u) { return u.converted(UnitElectricPotentialDifference::volts()).value; }
double kilograms(const Mass& m) { return m.converted(UnitMass::kilograms()).value; }
double metersPerSecond(const Speed& v) { return v.converted(UnitSpeed::metersPerSecond()).value; }
// The way back for speeds: formulas work in m/s, while results are stored in km/s, so 10000
// becomes 10 km/s.
Speed kilometersPerSecondFromSI(double v) {
    return CustomUnits::metersPerSecond(v).converted(UnitSpeed::kilometersPerSecond());
}

// The QD values and the feature charge start as zero pairs, the PSU values as single zeros. The
// progress total of -1 stands until beginProcessing sets a real one.
Accelerator::Accelerator()
    : progress_(Support::Progress::make(-1)), speedQD_(zeroSpeeds()), massQD_(zeroMasses()),
      radiusQD_(zeroLengths()), chargeQD_(zeroCharges()), speedPSU_(zeroKilometersPerSecond()),
      massPSU_(zeroKilograms()), radiusPSU_(zeroMeters()), chargePSU_(zeroCoulombs()),
      featureCharge_(zeroCharges()) {}

std::shared_ptr<Accelerator> Accelerator::make(WaveformPtr waveform) {
    auto record = make();
    record->setWaveform(std::move(waveform));
    return record;
}

// Builds a record from a bundle of values, which is taken by value so that its lists can be moved
// out. Measured quantities that are absent keep the zeros set by the constructor.
std::shared_ptr<Accelerator> Accelerator::make(Values v) {
    auto r = make();
    r->setId(v.id);
    r->setWaveform(std::move(v.waveform));
    if (v.speedQD) r->setSpeedQD(std::move(*v.speedQD));
    if (v.massQD) r->setMassQD(std::move(*v.massQD));
    if (v.radiusQD) r->setRadiusQD(std::move(*v.radiusQD));
    if (v.chargeQD) r->setChargeQD(std::move(*v.chargeQD));
    if (v.speedPSU) r->setSpeedPSU(*v.speedPSU);
    if (v.massPSU) r->setMassPSU(*v.massPSU);
    if (v.radiusPSU) r->setRadiusPSU(*v.radiusPSU);
    if (v.chargePSU) r->setChargePSU(*v.chargePSU);
    r->setIdentifierPSU(std::move(v.identifierPSU));
    r->setEventTime(v.eventTime);
    r->setEdgeTime(std::move(v.edgeTime));
    r->setEdgeS2N(std::move(v.edgeS2N));
    r->setFeatureTimes(std::move(v.featureTimes));
    if (v.featureCharge) r->setFeatureCharge(std::move(*v.featureCharge));
    r->setFeatureEdgeIndex(std::move(v.featureEdgeIndex));
    r->setFeatureEdgeSegments(std::move(v.featureEdgeSegments));
    r->setFeatureFit(std::move(v.featureFit));
    r->setDataProcessingMethod(v.dataProcessingMethod);
    r->setIsIncomplete(v.isIncomplete);
    return r;
}

// Takes over the stored fields including the id, so both records then carry the same identity. The
// info object and the progress are not taken over.
void Accelerator::copyFrom(const Accelerator& o) {
    // Without this check, copying a record onto itself would swap its waveform for a copy.
    if (&o == this) return;
    setId(o.id());
    setEventTime(o.eventTime());
    const auto w = o.waveform();
    // The waveform is copied rather than shared, so that trimming or resampling one record does
    // not alter the other.
    setWaveform(w ? w->copy() : nullptr);
    setSpeedQD(o.speedQD());
    setMassQD(o.massQD());
    setRadiusQD(o.radiusQD());
    setChargeQD(o.chargeQD());
    setSpeedPSU(o.speedPSU());
    setMassPSU(o.massPSU());
    setRadiusPSU(o.radiusPSU());
    setChargePSU(o.chargePSU());
    setIdentifierPSU(o.identifierPSU());
    setEdgeTime(o.edgeTime());
    setEdgeS2N(o.edgeS2N());
    setFeatureTimes(o.featureTimes());
    setFeatureCharge(o.featureCharge());
    setFeatureEdgeIndex(o.featureEdgeIndex());
    setFeatureEdgeSegments(o.featureEdgeSegments());
    setFeatureFit(o.featureFit());
    setDataProcessingMethod(o.dataProcessingMethod());
    setIsIncomplete(o.isIncomplete());
}

std::shared_ptr<Accelerator> Accelerator::copy() const {
    auto record = make();
    record->copyFrom(*this);
    return record;
}

// Returns everything derived from the waveform to its starting state. The id, the waveform, the
// event time, the PSU values and the isIncomplete flag are kept, so the record can be processed
// again.
void Accelerator::resetProcessingResults() {
    setEdgeTime({});
    setEdgeS2N({});
    setFeatureEdgeIndex({});
    setFeatureEdgeSegments({});
    setFeatureTimes({});
    setFeatureCharge(zeroCharges());
    setFeatureFit({});
    setDataProcessingMethod(LabProcessingMethod::unprocessed);
    setSpeedQD(zeroSpeeds());
    setMassQD(zeroMasses());
    setRadiusQD(zeroLengths());
    setChargeQD(zeroCharges());
}

// Each field is written under the key that decode reads, so a changed key or type here needs the
// same change there.
void Accelerator::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    const auto key = [](K k) { return stringValue(k); };
    c.encode(key(K::id), id());
    c.encode(key(K::speedQD), speedQD());
    c.encode(key(K::massQD), massQD());
    c.encode(key(K::radiusQD), radiusQD());
    c.encode(key(K::chargeQD), chargeQD());
    c.encode(key(K::massPSU), massPSU());
    c.encode(key(K::speedPSU), speedPSU());
    c.encode(key(K::radiusPSU), radiusPSU());
    c.encode(key(K::eventTime), eventTime());
    c.encode(key(K::chargePSU), chargePSU());
    c.encode(key(K::identifierPSU), identifierPSU());
    // A missing waveform is written as an explicit nil, keeping the key present in the output.
    if (const auto w = waveform())
        c.encode(key(K::waveform), w);
    else
        c.encodeNil(key(K::waveform));
    c.encode(key(K::edgeTime), edgeTime());
    c.encode(key(K::edgeS2N), edgeS2N());
    c.encode(key(K::featureTimes), featureTimes());
    c.encode(key(K::featureCharge), featureCharge());
    c.encode(key(K::featureEdgeIndex), featureEdgeIndex());
    c.encode(key(K::featureEdgeSegments), featureEdgeSegments());
    c.encode(key(K::featureFit), featureFit());
    c.encode(key(K::dataProcessingMethod), dataProcessingMethod());
    c.encode(key(K::isIncomplete), isIncomplete());
}

// Only the id, the waveform, massPSU and identifierPSU may be absent from the data; the other keys
// are read as required. An absent massPSU ends up as zero kilograms through make, and an absent
// identifier as an empty string.
std::shared_ptr<Accelerator> Accelerator::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto key = [](K k) { return stringValue(k); };
    Values v;
    if (auto id = c.decodeIfPresent<Support::UUID>(key(K::id))) v.id = *id;
    // An absent key and a stored nil are treated alike: the record gets no waveform.
    if (c.contains(key(K::waveform)) && !c.decodeNil(key(K::waveform)))
        v.waveform = c.decode<WaveformPtr>(key(K::waveform));
    v.speedQD = c.decode<std::vector<Speed>>(key(K::speedQD));
    v.massQD = c.decode<std::vector<Mass>>(key(K::massQD));
    v.radiusQD = c.decode<std::vector<Length>>(key(K::radiusQD));
    v.chargeQD = c.decode<std::vector<Charge>>(key(K::chargeQD));
    v.speedPSU = c.decode<Speed>(key(K::speedPSU));
    v.massPSU = c.decodeIfPresent<Mass>(key(K::massPSU));
    v.radiusPSU = c.decode<Length>(key(K::radiusPSU));
    v.chargePSU = c.decode<Charge>(key(K::chargePSU));
    v.identifierPSU = c.decodeIfPresent<std::string>(key(K::identifierPSU)).value_or("");
    v.eventTime = c.decode<double>(key(K::eventTime));
    v.edgeTime = c.decode<std::vector<Duration>>(key(K::edgeTime));
    v.edgeS2N = c.decode<std::vector<float>>(key(K::edgeS2N));
    v.featureTimes = c.decode<std::vector<Duration>>(key(K::featureTimes));
    v.featureCharge = c.decode<std::vector<Charge>>(key(K::featureCharge));
    v.featureEdgeIndex = c.decode<std::vector<int64_t>>(key(K::featureEdgeIndex));
    v.featureEdgeSegments = c.decode<std::vector<std::vector<float>>>(key(K::featureEdgeSegments));
    v.featureFit = c.decode<std::vector<std::vector<float>>>(key(K::featureFit));
    v.dataProcessingMethod = c.decode<LabProcessingMethod>(key(K::dataProcessingMethod));
    v.isIncomplete = c.decode<bool>(key(K::isIncomplete));
    return make(std::move(v));
}

// The info object is created on first request. The lock covers both test and creation, so two
// threads asking at once receive the same object.
std::shared_ptr<AcceleratorInfo> Accelerator::info() {
    std::lock_guard lock(infoMutex_);
    if (!info_) info_ = std::make_shared<AcceleratorInfo>();
    return info_;
}

// Passing null discards the current object, and the next call of info creates a fresh one.
void Accelerator::setInfo(std::shared_ptr<AcceleratorInfo> info) {
    std::lock_guard lock(infoMutex_);
    info_ = std::move(info);
}

// ---- read-throughs ----

std::vector<float> Accelerator::rawAmplitudes() const {
    // The pointer is fetched once into a local, here and in the accessors below, so the null test
    // and the use concern the same waveform even if the record is given another one in between.
    const auto w = waveform();
    return w ? w->rawAmplitudes() : std::vector<float>{};
}
void Accelerator::setRawAmplitudes(const std::vector<float>& values) {
    // Without a waveform there is nowhere to keep the value, so this setter and the ones below do
    // nothing.
    if (const auto w = waveform()) w->setRawAmplitudes(values);
}
std::vector<float> Accelerator::physicalAmplitudes() const {
    const auto w = waveform();
    return w ? w->amplitudes() : std::vector<float>{};
}
bool Accelerator::hasNoAmplitudes() const {
    const auto w = waveform();
    // A missing waveform counts as having no amplitudes, so callers need no separate null test.
    return !w || w->hasNoData();
}
double Accelerator::baseLine() const {
    const auto w = waveform();
    return w ? w->baseLine() : 0;
}
void Accelerator::setBaseLine(double value) {
    if (const auto w = waveform()) w->setBaseLine(value);
}
double Accelerator::rmsNoise() const {
    const auto w = waveform();
    return w ? w->rmsNoise() : 0;
}
void Accelerator::setRmsNoise(double value) {
    if (const auto w = waveform()) w->setRmsNoise(value);
}
double Accelerator::t0() const {
    const auto w = waveform();
    if (!w) return 0;
    const auto t0 = w->t0();
    // The waveform keeps its start time as a list; the record uses the first entry and reads an
    // empty list as 0.
    return t0.empty() ? 0 : t0[0];
}
void Accelerator::setT0(double value) {
    if (const auto w = waveform()) w->setT0({value});
}
double Accelerator::dt() const {
    const auto w = waveform();
    if (!w) return 0;
    const auto dt = w->dt();
    return dt.empty() ? 0 : dt[0];
}
void Accelerator::setDt(double value) {
    if (const auto w = waveform()) w->setDt({value});
}
double Accelerator::inverseConversionFactor() const {
    const auto w = waveform();
    // The fallback is 1 rather than 0, because a conversion factor of 1 leaves values unchanged.
    return w ? w->inverseConversionFactor() : 1;
}
void Accelerator::setInverseConversionFactor(double value) {
    if (const auto w = waveform()) w->setInverseConversionFactor(value);
}
bool Accelerator::isClipped() const {
    const auto w = waveform();
    return w && w->isClipped();
}
void Accelerator::setIsClipped(bool on) {
    if (const auto w = waveform()) w->setIsClipped(on);
}
int64_t Accelerator::numberOfSamples() const {
    const auto w = waveform();
    return w ? w->samplingPoints() : 0;
}
// Counts four bytes per sample for the waveform source and two for any other: 1000 samples give
// 4000 or 2000. No waveform gives no value, as distinct from a size of 0.
std::optional<int64_t> Accelerator::dataSize() const {
    const auto w = waveform();
    if (!w) return std::nullopt;
    return w->samplingPoints() * (w->rawDataSource() == Waveforms::RawDataSource::waveform ? 4 : 2);
}
std::optional<std::vector<double>> Accelerator::timeRange() const {
    const auto w = waveform();
    if (!w) return std::nullopt;
    return w->timeRange();
}
std::optional<Waveforms::URL> Accelerator::scopeFileHigh() const {
    const auto w = waveform();
    return w ? w->scopeFileHigh() : std::nullopt;
}
std::optional<Waveforms::URL> Accelerator::scopeFileLow() const {
    const auto w = waveform();
    return w ? w->scopeFileLow() : std::nullopt;
}
std::optional<Support::Date> Accelerator::creationTime() const {
    const auto w = waveform();
    return w ? w->creationTime() : std::nullopt;
}
// In the four sample queries, no result means there is no waveform or the waveform itself returned
// none. The type of the optional passed on tells it whether the bounds are plain doubles or
// Durations.
std::optional<Accelerator::Samples> Accelerator::rawSamples(const std::vector<double>& between) const {
    const auto w = waveform();
    if (!w) return std::nullopt;
    return w->timesAndRawAmplitudesBetween(std::optional<Waveforms::Waveform::Interval>(between));
}
std::optional<Accelerator::Samples> Accelerator::rawSamples(const std::vector<Duration>& between) const {
    const auto w = waveform();
    if (!w) return std::nullopt;
    return w->timesAndRawAmplitudesBetween(std::optional<Waveforms::Waveform::DurationInterval>(between));
}
std::optional<Accelerator::Samples> Accelerator::physicalSamples(const std::vector<double>& between) const {
    const auto w = waveform();
    if (!w) return std::nullopt;
    return w->timesAndPhysicalAmplitudesBetween(std::optional<Waveforms::Waveform::Interval>(between));
}
std::optional<Accelerator::Samples> Accelerator::physicalSamples(const std::vector<Duration>& between) const {
    const auto w = waveform();
    if (!w) return std::nullopt;
    return w->timesAndPhysicalAmplitudesBetween(std::optional<Waveforms::Waveform::DurationInterval>(between));
}

// ---- derived quantities ----

namespace {
// The zero pairs used as defaults fail this test, so a quantity counts as present only once a
// positive value is stored. The unit does not matter for the sign.
template <typename M>
bool firstPositive(const std::vector<M>& list) {
    return !list.empty() && list.front().value > 0;
}
} // namespace

bool Accelerator::hasSpeedQD() const { return firstPositive(speedQD()); }
bool Accelerator::hasMassQD() const { return firstPositive(massQD()); }
bool Accelerator::hasRadiusQD() const { return firstPositive(radiusQD()); }
bool Accelerator::hasChargeQD() const { return firstPositive(chargeQD()); }

// The midpoint of the first two feature times in seconds: 10 µs and 30 µs give 20 µs. With fewer
// than two times the result is 0, which cannot be told from a real centre at 0.
double Accelerator::featureCenterTime() const {
    const auto times = featureTimes();
    if (times.size() < 2) return 0;
    return (seconds(times[1]) + seconds(times[0])) * 0.5;
}

double Accelerator::timeFromFeatureCenter(double time) const {
    // The count is tested here as well, because featureCenterTime would return 0 and the raw time
    // would then pass for an offset.
    if (featureTimes().size() < 2) return 0;
    return time - featureCenterTime();
}

// The signed distance in metres travelled since the feature centre, negative for earlier times. At
// 10 km/s, 5 µs after the centre gives 0.05 m.
double Accelerator::distanceFromFeatureCenter(double time) const {
    const auto speeds = speedQD();
    if (speeds.empty()) return 0;
    return metersPerSecond(speeds[0]) * timeFromFeatureCenter(time);
}

// The time in seconds needed for the given distance at the stored QD speed: 0.2 m at 10 km/s takes
// 20 µs.
double Accelerator::transitTime(const Length& over) const {
    const auto speeds = speedQD();
    if (speeds.empty()) return 0;
    return meters(over) / metersPerSecond(speeds[0]);
}

// ---- run protocol ----

void Accelerator::beginProcessing(int64_t totalUnitCount) {
    auto p = progress();
    // The total is set before the status goes out, so a listener that receives the progress object
    // already sees the size of this run.
    p->setTotalUnitCount(totalUnitCount);
    publish(AcceleratorProcessingStatus::startedProcessing(p));
}

void Accelerator::announce(const std::string& step, const WillPerform& willPerform) {
    // The step callback runs before the status is published, both on the main queue. The block
    // captures by reference and so relies on sync finishing it before returning.
    Support::MainQueue::sync([&] {
        if (willPerform) willPerform(step);
        publish(AcceleratorProcessingStatus::willPerform(step));
    });
}

void Accelerator::completeProgress() {
    auto p = progress();
    // Sets the count to the total however far the run got, so anyone waiting on the progress is
    // released even after an early end.
    p->setCompletedUnitCount(p->totalUnitCount());
}

// Progress is completed before the status is published, so a listener finds it full. A stop that
// arrives this late suppresses the finished message.
void Accelerator::finishRun(const std::stop_token& stop) {
    completeProgress();
    if (!stop.stop_requested()) publish(AcceleratorProcessingStatus::finishedProcessing(shared_from_this()));
}

void Accelerator::cancelRun() {
    // Here the status comes before the progress is filled up, so a listener can still read how far
    // the run had come. shared_from_this requires the record to be owned by a shared_ptr, as those
    // from make are.
    publish(AcceleratorProcessingStatus::canceledProcessing(shared_from_this()));
    completeProgress();
}

} // namespace DovArerevid
