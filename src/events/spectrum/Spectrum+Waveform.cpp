/*
 * Presents the waveform, the instrument time window and the mass scale as views of one spectrum.
 * Accessors forward to the object held by waveform(), so their setters change that shared channel
 * and not a field here; apart from baseLine(), they expect a channel to be present. amplitude()
 * and time() apply the same window rule so that their samples pair up, and mass() passes time()
 * through convertToMass(). The conversion method decides whether baselines are read and written in
 * physical or raw form.
 */
#include "events/spectrum/Spectrum.hpp"

#include <algorithm>
#include <cmath>

namespace Events {

namespace {

// Exactly two finite, increasing bounds pass: {1, 5} does, {5, 5} and {1, 5, 9} do not. Callers
// test for an empty window first, since that means no restriction, while an invalid one selects
// nothing.
bool isValidWindow(const std::vector<double>& window) {
    return window.size() == 2 && std::isfinite(window[0]) && std::isfinite(window[1]) && window[0] < window[1];
}

bool usesTable(const Waveforms::Waveform& channel) {
    return channel.rawDataConversionMethod() == Waveforms::RawDataConversionMethod::table;
}

} // namespace

Support::UUID Spectrum::waveformUUID() const { return waveform()->uuid(); }

void Spectrum::setWaveformUUID(Support::UUID uuid) { waveform()->setUuid(uuid); }

double Spectrum::samplingTime() const {
    const auto dt = waveform()->dt();
    return dt.empty() ? 0.0 : dt.front();
}

void Spectrum::setSamplingTime(double interval) { waveform()->setDt({interval}); }

double Spectrum::startTime() const {
    const auto t0 = waveform()->t0();
    return t0.empty() ? 0.0 : t0.front();
}

void Spectrum::setStartTime(double time) { waveform()->setT0({time}); }

// Subscribes to the waveform held at this moment; a later setWaveform() does not move the
// subscription to the new object.
Support::Cancellable Spectrum::sinkSamplingPoints(std::function<void(int64_t)> receive) {
    return waveform()->sinkSamplingPoints(std::move(receive));
}

// The subject belongs to the current waveform, so a reference kept across setWaveform() still
// means the old one.
Support::CurrentValueSubject<std::vector<double>>& Spectrum::samplingTimesPublished() {
    return waveform()->dtPublisher();
}

int64_t Spectrum::size() const {
    const auto channel = waveform();
    // 1000 sampling points count as 4000 bytes of stored amplitudes or 2000 bytes of digital
    // numbers; the time window plays no part.
    const int64_t bytesPerSample = channel->rawDataSource() == Waveforms::RawDataSource::waveform ? 4 : 2;
    return channel->samplingPoints() * bytesPerSample;
}

Waveforms::RawDataSource Spectrum::rawDataSource() const { return waveform()->rawDataSource(); }
void Spectrum::setRawDataSource(Waveforms::RawDataSource source) { waveform()->setRawDataSource(source); }
Waveforms::RawDataConversionMethod Spectrum::rawDataConversionMethod() const {
    return waveform()->rawDataConversionMethod();
}
void Spectrum::setRawDataConversionMethod(Waveforms::RawDataConversionMethod method) {
    waveform()->setRawDataConversionMethod(method);
}
// An unset value reads as 1, here and for shrinking, so the result does not tell unset from a
// stored 1.
int64_t Spectrum::preProcessingDenoising() const { return waveform()->preProcessingDenoising().value_or(1); }
void Spectrum::setPreProcessingDenoising(int64_t value) { waveform()->setPreProcessingDenoising(value); }
int64_t Spectrum::preProcessingShrinking() const { return waveform()->preProcessingShrinking().value_or(1); }
void Spectrum::setPreProcessingShrinking(int64_t value) { waveform()->setPreProcessingShrinking(value); }
std::optional<Support::Date> Spectrum::creationTime() const { return waveform()->creationTime(); }
std::optional<Waveforms::URL> Spectrum::scopeFileLow() const { return waveform()->scopeFileLow(); }
std::optional<Waveforms::URL> Spectrum::scopeFileHigh() const { return waveform()->scopeFileHigh(); }
bool Spectrum::timesAreEquidistant() const { return waveform()->isEquidistant(); }
std::vector<float> Spectrum::rawAmplitudes() const { return waveform()->rawAmplitudes(); }
void Spectrum::setRawAmplitudes(const std::vector<float>& amplitudes) { waveform()->setRawAmplitudes(amplitudes); }
std::vector<float> Spectrum::amplitudeRange() const { return waveform()->amplitudeExtent(); }
float Spectrum::maximumAmplitude() const { return waveform()->maximumAmplitude(); }
std::optional<std::vector<uint16_t>> Spectrum::amplitudeDN() const { return waveform()->amplitudeDN(); }

void Spectrum::setAmplitudeDN(std::optional<std::vector<uint16_t>> samples) {
    if (samples) waveform()->setAmplitudeDN(std::move(samples));
}

// Keep the window handling equal to that of time(), or amplitudes and times no longer correspond
// by position. A window for which the channel returns nothing also gives an empty list.
std::vector<float> Spectrum::amplitude() const {
    const auto window = instrumentTimeRange();
    const auto channel = waveform();
    if (window.empty()) return channel->amplitudes();
    if (!isValidWindow(window)) return {};
    return channel->physicalAmplitudes(window).value_or(std::vector<float>{});
}

// Hands the list to the whole channel and ignores the time window, so it is not the counterpart of
// a windowed amplitude().
void Spectrum::setAmplitude(std::vector<float> amplitudes) {
    const auto channel = waveform();
    if (usesTable(*channel))
        channel->setAmplitudes(std::move(amplitudes));
    else
        channel->setRawAmplitudes(amplitudes);
}

double Spectrum::baseLine() const {
    const auto channel = waveform();
    // sendWaveformLevels() asks for the baseline while a spectrum is being finished, so a missing
    // channel reads as 0 here.
    if (!channel) return 0.0;
    return usesTable(*channel) ? double(channel->physicalBaseline()) : channel->baseLine();
}

void Spectrum::setBaseLine(double baseline) {
    const auto channel = waveform();
    if (usesTable(*channel))
        channel->setPhysicalBaseline(float(baseline));
    else
        channel->setBaseLine(baseline);
    // The flat level is passed on whichever background model is selected.
    if (const auto model = background()) model->setFlatModel(float(baseline));
    // Sends the value read back, not the argument: a table channel is given a float, so 0.1 is
    // announced as about 0.1000000015.
    baselineSubject_.send(baseLine());
}

bool Spectrum::hasInstrumentTimeRange() const { return !instrumentTimeRange().empty(); }

std::vector<double> Spectrum::time() const {
    const auto window = instrumentTimeRange();
    const auto channel = waveform();
    if (window.empty()) return channel->times();
    if (!isValidWindow(window)) return {};
    return channel->times(window).value_or(std::vector<double>{});
}

double Spectrum::timeLength() const {
    const auto window = timeRange();
    if (!window || window->size() != 2) return 0.0;
    return (*window)[1] - (*window)[0];
}

std::optional<std::vector<double>> Spectrum::massRange() const {
    const auto window = timeRange();
    if (!window || window->size() != 2) return std::nullopt;
    auto masses = convertToMass(*window);
    // Negative times are already clamped by convertToMass(), but the negated test also catches a
    // value that is not a number. A stretch of 0 with a window starting at or before the shift
    // gives 0 / 0, which becomes 0 here.
    if (!(masses[0] > 0)) masses[0] = 0;
    return masses;
}

double Spectrum::massLength() const {
    const auto masses = massRange();
    return masses && masses->size() == 2 ? (*masses)[1] - (*masses)[0] : 0.0;
}

std::vector<double> Spectrum::mass() const { return convertToMass(time()); }

// Covers every sample of the waveform, whereas mass() is limited to the time window.
std::vector<double> Spectrum::sampledMasses() const { return convertToMass(waveform()->times()); }

std::vector<double> Spectrum::convertToMass(const std::vector<double>& times) const {
    const double shift = shiftParameter_, stretch = stretchParameter_;
    std::vector<double> masses(times);
    for (double& m : masses)
        m -= shift;
    // Clamping must come before the squaring, or a time 2 before the shift would get the same mass
    // as one 2 after it. With shift 1 and stretch 2, {0, 1, 7} becomes {0, 0, 9}.
    // convertToMassAt() applies the same rule to one value.
    for (double& m : masses)
        m = std::max(m, 0.0);
    for (double& m : masses)
        m /= stretch;
    for (double& m : masses)
        m *= m;
    return masses;
}

// Adds the first-sample time where timeOffset() subtracts it: t0 2 and shift 5 give 7 here and 3
// there.
double Spectrum::referenceTimeOffset() const {
    if (referenceTime() != Instruments::ReferenceTime::spectrum) return 0.0;
    const auto t0 = waveform()->t0();
    return t0.empty() ? 0.0 : t0.front() + shiftParameter_;
}

// The shift counted from the first sample when the spectrum is its own time reference, otherwise
// the plain shift. The event records read this value as their reference time.
double Spectrum::timeOffset() const {
    if (referenceTime() != Instruments::ReferenceTime::spectrum) return shiftParameter_;
    const auto t0 = waveform()->t0();
    return t0.empty() ? shiftParameter_ : shiftParameter_ - t0.front();
}

bool Spectrum::hasMultipleGainData() const {
    // Tests under the lock, which spares the copy of the list that gainStageWaveforms() would
    // make.
    return gainStageWaveforms_.withLock([](const std::vector<WaveformPtr>& all) { return !all.empty(); });
}

} // namespace Events
