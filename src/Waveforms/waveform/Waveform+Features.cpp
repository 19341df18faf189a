// The measured features of a waveform, kept as Feature records in its feature
// map under the key text of each WaveformFeature. Pairs are [time, amplitude];
// point lists, index pairs and flags are held in the same record.

#include <cmath>
#include <limits>

#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

namespace {

// The name equals the map key, which resetFeature and addFeature rely on when they store under
// record.name.
Feature emptyRecord(Waveform::WaveformFeature f) { return Feature(std::string(Waveform::keyText(f))); }

// Starts from an empty record, so storing the result over an existing one also discards its symbol
// and point lists.
Feature pairRecord(Waveform::WaveformFeature f, double time, double amplitude) {
    Feature record = emptyRecord(f);
    record.time = time;
    record.amplitude = amplitude;
    return record;
}

// Rounded halves away from zero and clamped into 64 bits; a NaN reads as 0.
int64_t toIndex(double x) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(x)) return 0;
    const double r = std::round(x);
    // The largest int64_t has no exact double; the bound is the next double above it. Testing with
    // >= therefore leaves only values that the cast can hold.
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

} // namespace

// The pair is built inside read, so no reference into the map gets out.
std::optional<Waveform::Pair> Waveform::feature(WaveformFeature f) const {
    const std::string key(keyText(f));
    return read([&](const Values& v) -> std::optional<Pair> {
        const auto it = v.features.find(key);
        if (it == v.features.end()) return std::nullopt;
        return Pair{it->second.time, it->second.amplitude};
    });
}

// A value with fewer than two numbers cannot make a feature and changes nothing.
void Waveform::setFeature(WaveformFeature f, const std::optional<std::vector<double>>& value) {
    if (value && value->size() < 2) return;
    const std::string key(keyText(f));
    modify([&](Values& v) {
        // Replaces the whole record, not just its two numbers; an absent value removes the
        // feature.
        if (value)
            v.features.insert_or_assign(key, pairRecord(f, (*value)[0], (*value)[1]));
        else
            v.features.erase(key);
    });
}

// The body runs inside modify, unlike that of modifyFeature, so reading, changing and storing are
// one step.
void Waveform::modifyFeaturePair(WaveformFeature f, const std::function<void(std::optional<Pair>&)>& body) {
    const std::string key(keyText(f));
    modify([&](Values& v) {
        std::optional<Pair> pair;
        if (const auto it = v.features.find(key); it != v.features.end())
            pair = Pair{it->second.time, it->second.amplitude};
        body(pair);
        // There are three outcomes: a full pair is stored, an emptied optional removes the
        // feature, and a pair with fewer than two numbers leaves the old record as it was.
        if (pair && pair->size() >= 2)
            v.features.insert_or_assign(key, pairRecord(f, (*pair)[0], (*pair)[1]));
        else if (!pair)
            v.features.erase(key);
    });
}

// Returns a copy of the full record; changing it has no effect until it is stored again. The
// readers for points, indices, flags and the rise time all come through here.
std::optional<Feature> Waveform::featureNamed(const std::string& key) const {
    return read([&](const Values& v) -> std::optional<Feature> {
        const auto it = v.features.find(key);
        if (it == v.features.end()) return std::nullopt;
        return it->second;
    });
}

std::optional<Feature> Waveform::featureRecord(WaveformFeature f) const { return featureNamed(std::string(keyText(f))); }

// The two lists are joined by position and the shorter one decides: three times and two amplitudes
// give two points. A record without points gives an empty list, a missing record none at all.
std::optional<std::vector<Waveform::Pair>> Waveform::featurePoints(WaveformFeature f) const {
    const auto record = featureRecord(f);
    if (!record) return std::nullopt;
    const size_t n = std::min(record->times.size(), record->amplitudes.size());
    std::vector<Pair> points;
    points.reserve(n);
    for (size_t i = 0; i < n; ++i) points.push_back({record->times[i], record->amplitudes[i]});
    return points;
}

void Waveform::setFeaturePoints(WaveformFeature f, const std::optional<std::vector<Pair>>& points) {
    const std::string key(keyText(f));
    if (!points) {
        modify([&](Values& v) { v.features.erase(key); });
        return;
    }
    // The single pair is set to NaN, since the content is in the lists; feature() then returns a
    // pair of NaN for it.
    Feature record = pairRecord(f, std::nan(""), std::nan(""));
    for (const auto& point : *points) {
        // Short points are skipped whole, which keeps both lists the same length.
        if (point.size() < 2) continue;
        record.times.push_back(point[0]);
        record.amplitudes.push_back(point[1]);
    }
    modify([&](Values& v) { v.features.insert_or_assign(key, std::move(record)); });
}

// The indices are held as doubles in the time and amplitude fields. The indices 12 and 40 are
// stored as 12.0 and 40.0 and come back through toIndex.
std::optional<std::vector<int64_t>> Waveform::featureIndices(WaveformFeature f) const {
    const auto record = featureRecord(f);
    if (!record) return std::nullopt;
    return std::vector<int64_t>{toIndex(record->time), toIndex(record->amplitude)};
}

void Waveform::setFeatureIndices(WaveformFeature f, const std::optional<std::vector<int64_t>>& indices) {
    if (!indices) return setFeature(f, std::nullopt);
    // Fewer than two indices change nothing, as with setFeature.
    if (indices->size() < 2) return;
    setFeature(f, std::vector<double>{double((*indices)[0]), double((*indices)[1])});
}

// The flag is held in the time field and is true only if that rounds to 1: 0.7 reads as true, 0.4,
// 2 and NaN as false. A missing record is a third state, distinct from false.
std::optional<bool> Waveform::featureFlag(WaveformFeature f) const {
    const auto record = featureRecord(f);
    if (!record) return std::nullopt;
    return std::round(record->time) == 1;
}

void Waveform::setFeatureFlag(WaveformFeature f, std::optional<bool> flag) {
    if (!flag) return setFeature(f, std::nullopt);
    // The second number only fills the pair, because setFeature ignores values with fewer than
    // two.
    setFeature(f, std::vector<double>{*flag ? 1.0 : 0.0, 0.0});
}

// A stored value takes precedence. Otherwise it is the time from the 10% to the 90% point, so 1 µs
// and 4 µs give 3 µs. A result of 0 can also mean that nothing is known; storedRiseTime tells the
// two apart.
double Waveform::riseTime() const {
    if (const auto stored = storedRiseTime()) return *stored;
    const auto t10 = physical10PercentAmplitude(), t90 = physical90PercentAmplitude();
    if (t10 && t90) return (*t90)[0] - (*t10)[0];
    return 0;
}

std::optional<double> Waveform::storedRiseTime() const {
    const auto record = featureRecord(WaveformFeature::riseTime);
    if (!record) return std::nullopt;
    return record->time;
}

Feature Waveform::featureRecordCreatingIfNeeded(WaveformFeature f) {
    const std::string key(keyText(f));
    // try_emplace leaves an existing record alone. The caller gets a copy, so later changes have
    // to be stored through one of the modifying methods.
    return modify([&](Values& v) { return v.features.try_emplace(key, emptyRecord(f)).first->second; });
}

Feature Waveform::resetFeature(WaveformFeature f) {
    Feature record = emptyRecord(f);
    modify([&](Values& v) { v.features.insert_or_assign(record.name, record); });
    return record;
}

// Replaces any record of the same feature, including its point lists; updateFeature is the one
// that keeps what is not passed.
Feature Waveform::addFeature(WaveformFeature f, double time, double amplitude, std::string symbol) {
    Feature record = pairRecord(f, time, amplitude);
    record.symbol = std::move(symbol);
    modify([&](Values& v) { v.features.insert_or_assign(record.name, record); });
    return record;
}

// Only the arguments given are changed, and a missing record is created. Lookup and store share
// one modify, so no other change comes between them.
Feature Waveform::updateFeature(WaveformFeature f, std::optional<std::string> symbol, std::optional<double> time,
                                std::optional<double> amplitude) {
    const std::string key(keyText(f));
    return modify([&](Values& v) {
        const auto it = v.features.find(key);
        Feature record = it == v.features.end() ? emptyRecord(f) : it->second;
        if (symbol) record.symbol = std::move(*symbol);
        if (time) record.time = *time;
        if (amplitude) record.amplitude = *amplitude;
        // The point lists are emptied on every call, even when no argument is given.
        record.times.clear();
        record.amplitudes.clear();
        record.name = key;
        v.features.insert_or_assign(key, record);
        return record;
    });
}

void Waveform::modifyFeature(WaveformFeature f, const std::function<void(Feature&)>& body) {
    const std::string key(keyText(f));
    // The body runs outside the lock; the result is stored only when it returns.
    Feature record = featureRecord(f).value_or(emptyRecord(f));
    body(record);
    // Stored under the key of f, even if the body changed the record's name.
    modify([&](Values& v) { v.features.insert_or_assign(key, std::move(record)); });
}

// Unlike modifyFeature it never creates a record: if there is none, the body is not called.
void Waveform::modifyExistingFeature(WaveformFeature f, const std::function<void(Feature&)>& body) {
    auto record = featureRecord(f);
    if (!record) return;
    body(*record);
    modify([&](Values& v) { v.features.insert_or_assign(std::string(keyText(f)), std::move(*record)); });
}

// Used by rescale when the gain changes. Times stay as they are, raw features are not in the list,
// and features without a record are not created.
void Waveform::scalePhysicalFeatureAmplitudes(double factor) {
    static constexpr WaveformFeature scaled[] = {
        WaveformFeature::physicalMaximumAmplitude, WaveformFeature::physical10PercentAmplitude,
        WaveformFeature::physical50PercentAmplitude, WaveformFeature::physical90PercentAmplitude,
        WaveformFeature::physicalImpactValue, WaveformFeature::physicalDustValue, WaveformFeature::physicalGridValue};
    modify([&](Values& v) {
        for (const auto f : scaled) {
            const std::string key(keyText(f));
            const auto it = v.features.find(key);
            if (it == v.features.end()) continue;
            it->second = pairRecord(f, it->second.time, it->second.amplitude * factor);
        }
    });
}

} // namespace Waveforms
