/*
 * Builds and copies waveforms, translates features to and from their text keys, and describes
 * sample times as segments of constant step. Most values sit together in state_, while the start
 * times, steps and conversion method are separate published members, so makers and copies have to
 * carry over both parts. The makers fill an empty waveform, the longer scalar forms building on
 * the shorter one. Replacing the fit model discards the fit made with the old one, and the trend
 * readers use the parameters that fitTrend stores.
 */
#include "Waveforms/Waveform.hpp"

#include <array>
#include <cmath>

namespace Waveforms {

namespace {

using F = Waveform::WaveformFeature;
// keyText uses the feature's integer value as the index here, so the entries must stay in the
// order of the enumerators. A new feature needs its entry at the matching place and a larger array
// size; one entry out of place would return another feature's key.
constexpr std::array<std::pair<F, std::string_view>, 21> featureKeys{{
    {F::physicalMaximumAmplitude, "Q"},
    {F::physical10PercentAmplitude, "Qt10"},
    {F::physical50PercentAmplitude, "Qt50"},
    {F::physical90PercentAmplitude, "Qt90"},
    {F::physicalImpactValue, "Qi"},
    {F::physicalGridValue, "Qg"},
    {F::physicalGridsValue, "Qgs"},
    {F::physicalDustValue, "Qd"},
    {F::rawMaximumAmplitude, "V"},
    {F::raw10PercentAmplitude, "Vt10"},
    {F::raw50PercentAmplitude, "Vt50"},
    {F::raw90PercentAmplitude, "Vt90"},
    {F::rawImpactValue, "Vi"},
    {F::rawDustValue, "Vd"},
    {F::rawGridValue, "Vg"},
    {F::rawGridsValue, "Vgs"},
    {F::rawBulgeValue, "Vb"},
    {F::riseTime, "trise"},
    {F::qorGainSwitchTimes, "qorGainSwitchTimes"},
    {F::qorGainSwitchIndices, "qorGainSwitchIndices"},
    {F::qorStagnatedSwitch, "qorStagnatedSwitch"},
}};

// Rounds to the nearest integer, halves away from zero.
inline double roundHalfAway(double x) { return std::round(x); }

} // namespace

std::string_view Waveform::keyText(WaveformFeature feature) { return featureKeys[size_t(feature)].second; }

// The comparison is exact and case-sensitive: "Qt10" is found, "qt10" gives nullopt.
std::optional<Waveform::WaveformFeature> Waveform::waveformFeature(std::string_view key) {
    for (const auto& [feature, text] : featureKeys)
        if (text == key) return feature;
    return std::nullopt;
}

std::vector<Waveform::WaveformFeature> Waveform::allFeatures() {
    std::vector<WaveformFeature> all;
    for (const auto& entry : featureKeys) all.push_back(entry.first);
    return all;
}

// The encoder's option chooses between a dictionary with the key "relative" and a bare string.
// Decoding looks at the kind of value it meets, not at an option, so it reads both forms.
void URL::encode(Support::Encoder& encoder) const {
    if (encoder.options().nullMarkerIsNull) {
        auto c = encoder.keyedContainer();
        c.encode("relative", absoluteString);
    } else {
        Support::Coding<std::string>::encode(encoder, absoluteString);
    }
}

URL URL::decode(const Support::Decoder& decoder) {
    if (decoder.value().kind() == Support::CodingValue::Kind::dictionary) {
        auto c = decoder.keyedContainer();
        return URL{c.decode<std::string>("relative")};
    }
    return URL{decoder.decodeString()};
}

Waveform::Waveform() = default;

// Nobody can have subscribed to a waveform not yet made, so a copy's
// published values are stored without being announced.
Waveform::Waveform(CopyToken, const Waveform& source, bool keepUuid)
    : state_(source.copiedValues(keepUuid)), t0_(source.t0()), dt_(source.dt()),
      method_(source.rawDataConversionMethod()) {}

// Made at the first request; call_once lets several threads ask at the same time and get the same
// object. The returned reference points at the member and lives no longer than the waveform.
const std::shared_ptr<Support::Progress>& Waveform::progress() const {
    std::call_once(progressMade_, [this] { progress_ = Support::Progress::make(); });
    return progress_;
}

// Takes over the values with three adjustments: a missing uuid is replaced by a default-made one,
// the saturated flag becomes the clipped issue, and the scope channel is dropped.
std::shared_ptr<Waveform> Waveform::make(Contents contents) {
    auto waveform = make();
    Values values = std::move(contents.values);
    values.uuid = contents.uuid.value_or(Support::UUID());
    if (contents.saturated && !values.issues.contains(WaveformIssues::clipped))
        values.issues.insert(WaveformIssues::clipped);
    values.scopeChannel = std::nullopt;
    waveform->state_.write(std::move(values));
    waveform->setT0(std::move(contents.t0));
    waveform->setDt(std::move(contents.dt));
    waveform->setRawDataConversionMethod(contents.rawDataConversionMethod);
    return waveform;
}

std::shared_ptr<Waveform> Waveform::make(Support::UUID uuid, RawDataSource source, RawDataConversionMethod method,
                                         float conversionFactor, std::string conversionTable) {
    auto waveform = make();
    waveform->setUuid(uuid);
    waveform->setRawDataSource(source);
    waveform->setRawDataConversionMethod(method);
    waveform->setConversionFactor(conversionFactor);
    waveform->setConversionTable(std::move(conversionTable));
    return waveform;
}

std::shared_ptr<Waveform> Waveform::make(Support::UUID uuid, int64_t id, RawDataSource source,
                                         RawDataConversionMethod method, float conversionFactor,
                                         std::string conversionTable) {
    auto waveform = make(uuid, source, method, conversionFactor, std::move(conversionTable));
    waveform->setId(id);
    return waveform;
}

std::shared_ptr<Waveform> Waveform::make(Support::UUID uuid, std::string name, RawDataSource source,
                                         RawDataConversionMethod method, float conversionFactor,
                                         std::string conversionTable) {
    auto waveform = make(uuid, source, method, conversionFactor, std::move(conversionTable));
    waveform->setName(std::move(name));
    return waveform;
}

// Stores the amplitudes as raw whatever the method, unlike the next form. The times are not kept
// one by one but reduced to segments, after widening to double.
std::shared_ptr<Waveform> Waveform::make(std::vector<float> rawAmplitudes, const std::vector<float>& sampleTimes,
                                         Support::UUID uuid, int64_t id, std::string name,
                                         RawDataConversionMethod method, float conversionFactor,
                                         std::string conversionTable) {
    auto waveform = make();
    waveform->modify([&](Values& v) {
        v.isEquidistant = true;
        v.uuid = uuid;
        v.id = id;
        v.name = std::move(name);
        v.rawDataSource = RawDataSource::waveform;
        v.rawAmplitudesUnsafe = std::move(rawAmplitudes);
        v.conversionFactor = conversionFactor;
        v.conversionTable = std::move(conversionTable);
    });
    waveform->setRawDataConversionMethod(method);
    const auto [t0, dt] = timeSegments(std::vector<double>(sampleTimes.begin(), sampleTimes.end()));
    waveform->setT0(t0);
    waveform->setDt(dt);
    return waveform;
}

std::shared_ptr<Waveform> Waveform::make(std::vector<float> amplitudes, std::optional<std::vector<uint16_t>> amplitudeDN,
                                         std::vector<double> t0, std::vector<double> dt, Support::UUID uuid,
                                         int64_t id, std::string name, RawDataSource source,
                                         RawDataConversionMethod method, float conversionFactor,
                                         std::string conversionTable) {
    auto waveform = make();
    waveform->modify([&](Values& v) {
        v.uuid = uuid;
        v.isEquidistant = true;
        v.id = id;
        v.name = std::move(name);
        v.rawDataSource = source;
        v.conversionFactor = conversionFactor;
        v.conversionTable = std::move(conversionTable);
        // With the table method the given amplitudes count as physical, otherwise as raw; fit()
        // makes the same choice when it reads them.
        if (method == RawDataConversionMethod::table)
            v.physicalAmplitudesUnsafe = std::move(amplitudes);
        else
            v.rawAmplitudesUnsafe = std::move(amplitudes);
        v.amplitudeDN = std::move(amplitudeDN);
    });
    waveform->setRawDataConversionMethod(method);
    waveform->setT0(std::move(t0));
    waveform->setDt(std::move(dt));
    return waveform;
}

// Copying the values copies only the pointers to the artefacts, so each non-null one is
// duplicated; otherwise a change to an artefact would show in both waveforms.
Waveform::Values Waveform::copiedValues(bool keepUuid) const {
    Values values = state_.read();
    for (auto& artefact : values.artifacts)
        if (artefact) artefact = artefact->copy();
    if (!keepUuid) values.uuid = Support::UUID();
    return values;
}

// The other waveform is read completely before this one is locked, so two waveforms copying from
// each other cannot deadlock. This waveform keeps its own uuid.
void Waveform::copyFrom(const Waveform& other) {
    if (&other == this) return;
    Values values = other.copiedValues(true);
    const auto t0 = other.t0(), dt = other.dt();
    const auto method = other.rawDataConversionMethod();
    state_.withLock([&](Values& mine) {
        values.uuid = mine.uuid;
        mine = std::move(values);
    });
    setT0(t0);
    setDt(dt);
    setRawDataConversionMethod(method);
}

std::shared_ptr<Waveform> Waveform::copy() const { return std::make_shared<Waveform>(CopyToken{}, *this, false); }

std::shared_ptr<Waveform> Waveform::copyKeepingUuid() const {
    return std::make_shared<Waveform>(CopyToken{}, *this, true);
}

// Opens a new segment where a gap no longer rounds to one step of the current segment; ratios from
// 0.5 to just below 1.5 still belong to it. Times 0, 1, 2, 4, 6 give starts 0 and 2 with steps 1
// and 2: at 2 the gap is 2, the ratio 2, so a segment starts there. A single time gives a start
// without a step.
std::pair<std::vector<double>, std::vector<double>> Waveform::timeSegments(const std::vector<double>& x) {
    if (x.size() < 2) return {x.empty() ? std::vector<double>{} : std::vector<double>{x[0]}, {}};
    std::vector<double> t0{x[0]}, dt{x[1] - x[0]};
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        const double gap = x[i + 1] - x[i];
        if (roundHalfAway(gap / dt.back()) == 1) continue;
        t0.push_back(x[i]);
        dt.push_back(gap);
    }
    return {t0, dt};
}

void Waveform::setSampleTimes(std::optional<std::vector<double>> times) {
    // Read before the lambda moves the times away; absent or empty times give 0.
    const double first = times && !times->empty() ? times->front() : 0.0;
    modify([&](Values& v) {
        v.isEquidistant = false;
        v.sampleTimes = std::move(times);
    });
    setT0({first});
    setDt({0.0});
}

// Parameters of one model mean nothing to another, so the whole fit result goes. The descriptions
// stay until prepareFitParameters finds no values and replaces them.
void Waveform::setFitModel(WaveformModel model) {
    modify([&](Values& v) {
        v.fitModel = std::move(model);
        v.fitParameters.reset();
        v.fitParameterUncertainties.reset();
        v.fitChi2.reset();
        v.isFitted = false;
    });
}

// The callback holds the waveform weakly, because a strong pointer kept inside its own publisher
// would keep it alive. It ignores the method it is handed and reports the current number of
// sampling points, or 0 once the waveform is gone. The waveform must be owned by a shared_ptr, or
// the weak pointer is empty from the start.
Support::Cancellable Waveform::sinkSamplingPoints(std::function<void(int64_t)> receive) {
    std::weak_ptr<Waveform> weak = weak_from_this();
    return method_.sink([weak, receive = std::move(receive)](const RawDataConversionMethod&) {
        const auto waveform = weak.lock();
        receive(waveform ? waveform->samplingPoints() : 0);
    });
}

// A chosen model is not enough: without parameters from a successful trend fit this is false.
bool Waveform::hasTrendingModel() const {
    return read([](const Values& v) { return v.trendingModel != TrendingModel::none && v.trendingModelParameters; });
}

std::optional<std::vector<float>> Waveform::trendValues(const std::vector<double>& times) const {
    const auto [model, parameters] =
        read([](const Values& v) { return std::pair{v.trendingModel, v.trendingModelParameters}; });
    return Waveforms::trendValues(model, times, parameters);
}

std::shared_ptr<Waveform> first(const std::vector<std::shared_ptr<Waveform>>& waveforms,
                                const std::optional<std::string>& identifier) {
    for (const auto& w : waveforms)
        if (w && w->identifier() == identifier) return w;
    return nullptr;
}

// Without a uuid nothing is searched, and null entries are skipped but still count in the index.
std::optional<size_t> firstIndex(const std::vector<std::shared_ptr<Waveform>>& waveforms,
                                 const std::optional<Support::UUID>& uuid) {
    if (!uuid) return std::nullopt;
    for (size_t i = 0; i < waveforms.size(); ++i)
        if (waveforms[i] && waveforms[i]->uuid() == *uuid) return i;
    return std::nullopt;
}

} // namespace Waveforms
