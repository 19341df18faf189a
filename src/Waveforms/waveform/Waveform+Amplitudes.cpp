// Raw and physical samples of a waveform. The raw samples are the DN samples
// (source dnSignal) or the stored raw amplitudes (source waveform); physical
// amplitudes follow by the conversion method: none (the raw ones), factor
// (times the conversion factor) or table (stored by the code that converted
// the DN samples through the named table, with baseline and noise beside them).

#include <algorithm>
#include <cmath>
#include <limits>

#include "Waveforms/WaveformsLog.hpp"
#include "Waveforms/processing/DataProcessingError.hpp"
#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

namespace {

// Copies the samples from first to last, both included. A last index past the end is cut to the
// final sample, while a first index outside the vector or a last before first gives nothing, so an
// empty vector gives nothing too. With 5 samples, 3 to 9 gives samples 3 and 4.
template <typename T>
std::optional<std::vector<T>> slice(const std::vector<T>& values, int64_t first, int64_t last) {
    if (first < 0 || first >= int64_t(values.size()) || last < first) return std::nullopt;
    last = std::min<int64_t>(last, int64_t(values.size()) - 1);
    if (first == 0 && last == int64_t(values.size()) - 1) return values;
    return std::vector<T>(values.begin() + first, values.begin() + last + 1);
}

std::vector<float> widen(const std::vector<uint16_t>& dn) { return std::vector<float>(dn.begin(), dn.end()); }

// Gives 0 for no samples, because max_element would then return the end iterator, which must not
// be dereferenced.
float largest(const std::vector<float>& values) {
    return values.empty() ? 0.0f : *std::max_element(values.begin(), values.end());
}

} // namespace

// Looks only at the raw samples of the current source; stored physical amplitudes do not count
// here, as they do in hasNoData.
bool Waveform::isEmpty() const {
    return read([](const Values& v) {
        if (v.rawDataSource == RawDataSource::dnSignal) return !v.amplitudeDN || v.amplitudeDN->empty();
        return v.rawAmplitudesUnsafe.empty();
    });
}

bool Waveform::hasNoData() const {
    return read([](const Values& v) {
        if (v.rawDataSource == RawDataSource::dnSignal) {
            // A DN waveform without DN samples still has data as long as stored physical
            // amplitudes remain.
            if (v.amplitudeDN && !v.amplitudeDN->empty()) return false;
            return !v.physicalAmplitudesUnsafe || v.physicalAmplitudesUnsafe->empty();
        }
        return v.rawAmplitudesUnsafe.empty();
    });
}

bool Waveform::hasNoPhysicalAmplitudes() const {
    const auto method = rawDataConversionMethod();
    return read([&](const Values& v) {
        if (v.rawDataSource == RawDataSource::waveform) return v.rawAmplitudesUnsafe.empty();
        // Under table the stored amplitudes decide, even beside DN samples: stored but empty
        // counts as none. With nothing stored, the DN samples decide.
        if (method == RawDataConversionMethod::table && v.physicalAmplitudesUnsafe)
            return v.physicalAmplitudesUnsafe->empty();
        return !v.amplitudeDN || v.amplitudeDN->empty();
    });
}

std::optional<std::vector<float>> Waveform::rawAmplitudes(const std::optional<Interval>& interval) const {
    if (isEmpty()) return std::nullopt;
    std::optional<std::pair<int64_t, int64_t>> range;
    if (interval) {
        // The index range is worked out before entering read below, because indexRange makes reads
        // of its own through samplingPoints.
        range = indexRange(*interval);
        if (!range) return std::nullopt;
    }
    return read([&](const Values& v) -> std::optional<std::vector<float>> {
        if (v.rawDataSource == RawDataSource::dnSignal) {
            // isEmpty looked in a separate read, so the samples may have gone since then.
            if (!v.amplitudeDN) return std::nullopt;
            if (!range) return widen(*v.amplitudeDN);
            auto part = slice(*v.amplitudeDN, range->first, range->second);
            if (!part) return std::nullopt;
            return widen(*part);
        }
        if (!range) return v.rawAmplitudesUnsafe;
        return slice(v.rawAmplitudesUnsafe, range->first, range->second);
    });
}

// For DN data the values are rounded and checked in a separate vector first, so a value out of
// range throws before anything is stored and the waveform keeps its old samples.
void Waveform::setRawAmplitudes(const std::vector<float>& values) {
    if (rawDataSource() == RawDataSource::dnSignal) {
        std::vector<uint16_t> dn(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const double r = std::round(double(values[i]));
            // The check follows the rounding: 65535.4 is stored as 65535, while 65535.5 becomes
            // 65536 and throws. The negated form also rejects NaN, for which both comparisons are
            // false.
            if (!(r >= 0 && r <= 65535))
                throw DataProcessingError::invalidData("DN value " + std::to_string(values[i]) +
                                                       " lies outside 0 … 65535");
            dn[i] = uint16_t(r);
        }
        setAmplitudeDN(std::move(dn));
    } else {
        setRawAmplitudesUnsafe(values);
    }
}

// Derives the amplitudes from the raw ones for none and factor, and takes the stored ones for
// table. The factor argument replaces the waveform's own conversion factor under the factor method
// only; the other two methods ignore it.
std::optional<std::vector<float>> Waveform::physicalAmplitudes(const std::optional<Interval>& interval,
                                                               std::optional<float> factor) const {
    if (hasNoPhysicalAmplitudes()) return std::nullopt;
    const auto method = rawDataConversionMethod();
    switch (method) {
    case RawDataConversionMethod::none: return rawAmplitudes(interval);
    case RawDataConversionMethod::factor: {
        auto raw = rawAmplitudes(interval);
        if (!raw) return std::nullopt;
        const float f = factor.value_or(conversionFactor());
        if (f == 1.0f) return raw;
        for (float& x : *raw) x *= f;
        return raw;
    }
    case RawDataConversionMethod::table: {
        auto stored = physicalAmplitudesUnsafe();
        // Reached when DN samples exist but no table result is stored, a case
        // hasNoPhysicalAmplitudes lets through.
        if (!stored) return std::nullopt;
        if (!interval) return stored;
        const auto range = indexRange(*interval);
        if (!range) return std::nullopt;
        return slice(*stored, range->first, range->second);
    }
    }
    return std::nullopt;
}

// Only the table method reads amplitudes from their own storage. Under none and factor
// physicalAmplitudes derives them from the raw samples and would never return values set here,
// hence the exception.
void Waveform::setAmplitudes(std::vector<float> values) {
    const auto method = rawDataConversionMethod();
    if (method != RawDataConversionMethod::table)
        throw DataProcessingError::invalidData(
            "Waveform.amplitudes: amplitudes property must not be set when rawDataConversionMethod = " +
            std::string(Support::text(method)));
    setPhysicalAmplitudesUnsafe(std::move(values));
}

// Stored table amplitudes take precedence, so the count holds even when the DN samples are absent;
// without them the samples of the raw source are counted.
int64_t Waveform::samplingPoints() const {
    if (rawDataConversionMethod() == RawDataConversionMethod::table) {
        const auto n = read([](const Values& v) -> std::optional<int64_t> {
            if (v.physicalAmplitudesUnsafe) return int64_t(v.physicalAmplitudesUnsafe->size());
            return std::nullopt;
        });
        if (n) return *n;
    }
    return read([](const Values& v) -> int64_t {
        if (v.rawDataSource == RawDataSource::dnSignal) return v.amplitudeDN ? int64_t(v.amplitudeDN->size()) : 0;
        return int64_t(v.rawAmplitudesUnsafe.size());
    });
}

float Waveform::maximumRawAmplitude() const { return largest(rawAmplitudes()); }

float Waveform::maximumAmplitude() const {
    switch (rawDataConversionMethod()) {
    case RawDataConversionMethod::none: return maximumRawAmplitude();
    case RawDataConversionMethod::factor: return maximumRawAmplitude() * conversionFactor();
    case RawDataConversionMethod::table: return largest(physicalAmplitudes().value_or(std::vector<float>{}));
    }
    return 0;
}

std::vector<float> Waveform::amplitudeExtent() const {
    const auto values = amplitudes();
    // Both limits stay NaN when there are no samples, so a caller has to test for NaN before using
    // them as a range.
    float low = std::numeric_limits<float>::quiet_NaN(), high = low;
    if (!values.empty()) {
        const auto [a, b] = std::minmax_element(values.begin(), values.end());
        low = *a;
        high = *b;
    }
    return {low, high};
}

// Both values of the pair share one unit: physical for table, raw for none and factor. With
// baseline 10, raw maximum 200 and factor 0.5 the result is 10 and 200, not 5 and 100.
std::pair<float, float> Waveform::baselineAndMaximum() const {
    if (rawDataConversionMethod() == RawDataConversionMethod::table) {
        const auto stored = physicalAmplitudesUnsafe();
        return {physicalBaseline(), stored ? largest(*stored) : 0.0f};
    }
    return {float(baseLine()), maximumRawAmplitude()};
}

float Waveform::physicalBaseline() const {
    switch (rawDataConversionMethod()) {
    case RawDataConversionMethod::none: return float(baseLine());
    case RawDataConversionMethod::factor: return float(baseLine()) * conversionFactor();
    case RawDataConversionMethod::table:
        return read([](const Values& v) {
            // The lookup uses find because the values are const here; a baseline that was never
            // stored reads as 0.
            const auto it = v.physicalAmplitudeParametersUnsafe.find(Parameter::baseline);
            return it == v.physicalAmplitudeParametersUnsafe.end() ? 0.0f : it->second;
        });
    }
    return 0;
}

// Inverse of physicalBaseline: under factor the value is divided back into raw units. With factor
// 0.5, setting 5 stores 10, which physicalBaseline turns into 5 again.
void Waveform::setPhysicalBaseline(float value) {
    const auto method = rawDataConversionMethod();
    modify([&](Values& v) {
        switch (method) {
        case RawDataConversionMethod::none: v.baseLine = value; break;
        case RawDataConversionMethod::factor: v.baseLine = double(value / v.conversionFactor); break;
        case RawDataConversionMethod::table: v.physicalAmplitudeParametersUnsafe[Parameter::baseline] = value; break;
        }
    });
}

// Scales just as physicalBaseline does, so noise and baseline come out in the same unit and can be
// compared.
float Waveform::physicalRmsNoise() const {
    switch (rawDataConversionMethod()) {
    case RawDataConversionMethod::none: return float(rmsNoise());
    case RawDataConversionMethod::factor: return float(rmsNoise()) * conversionFactor();
    case RawDataConversionMethod::table:
        return read([](const Values& v) {
            const auto it = v.physicalAmplitudeParametersUnsafe.find(Parameter::rmsNoise);
            return it == v.physicalAmplitudeParametersUnsafe.end() ? 0.0f : it->second;
        });
    }
    return 0;
}

// Must stay the inverse of physicalRmsNoise, method by method, or a value set here would read back
// changed.
void Waveform::setPhysicalRmsNoise(float value) {
    const auto method = rawDataConversionMethod();
    modify([&](Values& v) {
        switch (method) {
        case RawDataConversionMethod::none: v.rmsNoise = value; break;
        case RawDataConversionMethod::factor: v.rmsNoise = double(value / v.conversionFactor); break;
        case RawDataConversionMethod::table: v.physicalAmplitudeParametersUnsafe[Parameter::rmsNoise] = value; break;
        }
    });
}

int64_t Waveform::rawDataByteCount() const {
    // A stored amplitude is a 4-byte float and a DN sample a 2-byte integer, so 1000 points give
    // 4000 or 2000 bytes.
    return samplingPoints() * (rawDataSource() == RawDataSource::waveform ? 4 : 2);
}

bool Waveform::hasUnshrunkDN() const {
    return read([](const Values& v) {
        // A shrinking that is absent, 0 or 1 counts as unshrunk; from 2 on the DN samples count as
        // shrunk. An empty but present DN vector passes.
        return v.amplitudeDN.has_value() && (!v.preProcessingShrinking || *v.preProcessingShrinking < 2);
    });
}

// Turns a time interval into a pair of sample indices, both included, or nothing when the interval
// does not hold exactly two bounds or selects no sample. Equidistant waveforms have their indices
// located from the time axis; the others are searched through their list of times.
std::optional<std::pair<int64_t, int64_t>> Waveform::indexRange(const Interval& interval) const {
    if (interval.size() != 2) return std::nullopt;
    if (isEquidistant()) {
        if (t0().empty() || dt().empty()) return std::nullopt;
        const auto start = locateSample(interval[0]), end = locateSample(interval[1]);
        const int64_t n = samplingPoints();
        // A bound located at or past the sample count is refused, not cut. In the search below, an
        // interval reaching beyond the last time merely ends at the last sample.
        if (!start || !end || start->index >= n || end->index >= n) {
            moduleLog()->error("start or end index is invalid");
            return std::nullopt;
        }
        if (start->index == end->index) return std::pair{start->index, start->index};
        const int64_t last = std::min(end->index, n - 1);
        if (last < start->index) return std::nullopt;
        return std::pair{start->index, last};
    }
    const auto times = sampleTimes();
    if (!times || times->empty()) return std::nullopt;
    std::optional<int64_t> first, last;
    // Finds the first time not before the start and then, from the back, the last time not after
    // the end, which presumes ascending times. For times 0, 1, 2, 3 the interval 0.5 to 2.5 gives
    // indices 1 and 2.
    for (size_t i = 0; i < times->size(); ++i)
        if ((*times)[i] >= interval[0]) {
            first = int64_t(i);
            break;
        }
    for (size_t i = times->size(); i-- > 0;)
        if ((*times)[i] <= interval[1]) {
            last = int64_t(i);
            break;
        }
    // An interval that falls between two samples crosses over: for times 0, 1, 2, 3 the interval
    // 1.2 to 1.8 gives first 2 and last 1, hence nothing.
    if (!first || !last || *last < *first) return std::nullopt;
    return std::pair{*first, *last};
}

} // namespace Waveforms
