// In-place edits of a waveform (time shift, down-sampling, inversion, trend
// shift, gain change), the baseline and noise of a quiet stretch, and the
// regularised derivative.

#include <charconv>
#include <cmath>

#include "NumericalMethods/Numerics.hpp"
#include "Waveforms/WaveformsLog.hpp"
#include "Waveforms/processing/DataProcessingError.hpp"
#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

namespace {

// The shortest text that reads back as the same double, without an added decimal: 2 stays "2". It
// fills the interval boundaries into error messages.
std::string shortest(double x) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    return std::string(buffer, end);
}

// A step of zero makes the quotients in resample infinite or NaN; both count as 0 here, since
// llround has no defined result for them.
int64_t roundCount(double x) { return std::isfinite(x) ? int64_t(std::llround(x)) : 0; }

// The samples of each segment in blocks: block b of segment i averages
// samples [b·f, b·f + f) of that segment (fewer at its end).
struct Blocking {
    std::vector<std::pair<int64_t, int64_t>> blocks; // [first, end) sample indices
};

// Every block must hold at least one sample and lie inside values, as the division and the
// indexing are unchecked; resample builds its blocks that way. The samples 1, 2, 4 with the blocks
// [0, 2) and [2, 3) give 1.5 and 4.
template <typename T>
std::vector<float> averaged(const std::vector<T>& values, const Blocking& blocking) {
    std::vector<float> result;
    result.reserve(blocking.blocks.size());
    for (const auto& [first, end] : blocking.blocks) {
        float sum = 0;
        for (int64_t k = first; k < end; ++k) sum += float(values[size_t(k)]);
        result.push_back(sum / float(end - first));
    }
    return result;
}

} // namespace

// Explicit sample times are moved one by one. An equidistant waveform only needs its segment
// starts moved, because its sample times are computed from them.
void Waveform::shiftTimes(double offset) {
    if (offset == 0) return;
    if (!isEquidistant()) {
        modify([&](Values& v) {
            if (v.sampleTimes)
                for (double& t : *v.sampleTimes) t += offset;
        });
        return;
    }
    auto t0 = this->t0();
    for (double& t : t0) t += offset;
    setT0(std::move(t0));
}

// Works in three steps: count the samples of each segment, choose a block length and new start for
// each, then average all sample arrays over the same blocks. With t0 {0, 10}, dt {1, 2}, 15
// samples and an interval of 4, the counts are 10 and 5, the factors 4 and 2 and the new starts 2
// and 12. The first segment gives round(10 / 4) = 3 blocks and the last 5 / 2 = 2.
void Waveform::resample(double interval) {
    auto t0 = this->t0(), dt = this->dt();
    // The first segment decides whether anything happens. The factor 1.95 lets an interval
    // slightly under two steps pass, and the negated comparison also turns away NaN.
    if (!isEquidistant() || dt.empty() || t0.empty() || !(dt[0] * 1.95 <= interval)) return;
    const int64_t n = samplingPoints();
    const size_t m = std::min(t0.size(), dt.size());
    // Samples per segment as the time base lays them out.
    std::vector<int64_t> counts(m, 0);
    int64_t before = 0;
    for (size_t i = 0; i + 1 < m; ++i) {
        // Clamped to the samples still unassigned, so the counts never add up to more than n and
        // the last segment gets a remainder of at least 0.
        counts[i] = std::clamp<int64_t>(roundCount((t0[i + 1] - t0[i]) / dt[i]), 0, n - before);
        before += counts[i];
    }
    counts[m - 1] = n - before;
    std::vector<int64_t> factors(m, 1);
    std::vector<double> newT0 = t0, newDt = dt;
    for (size_t i = 0; i < m; ++i) {
        // A segment that is already too coarse keeps its factor of 1, its start and its step.
        if (!(dt[i] * 1.95 <= interval)) continue;
        factors[i] = std::max<int64_t>(roundCount(interval / dt[i]), 1);
        // The start moves by half a block: a step of 1 with a factor of 4 moves it by 2.
        newT0[i] = t0[i] + dt[i] * double(factors[i]) * 0.5;
        newDt[i] = interval;
    }
    Blocking blocking;
    int64_t offset = 0;
    for (size_t i = 0; i < m; ++i) {
        const int64_t f = factors[i], k = counts[i];
        // The last segment drops an incomplete block; the others keep as many
        // samples as their new start times leave room for.
        const int64_t blocks = i + 1 == m ? k / f : std::max<int64_t>(roundCount((newT0[i + 1] - newT0[i]) / newDt[i]), 0);
        for (int64_t b = 0; b < blocks; ++b) {
            // The block count follows from the time base and can exceed what the samples fill. A
            // block that overruns the segment is cut at its end, and one that starts beyond it
            // repeats the last sample, so the values still match the new times. In the example
            // above the third block is [8, 10), the mean of two samples.
            const int64_t first = std::min(offset + b * f, offset + k - 1);
            const int64_t end = std::max(std::min(offset + b * f + f, offset + k), first + 1);
            // In an empty segment first falls to offset - 1, outside the segment, so no block is
            // made.
            if (first < offset || k == 0) break;
            blocking.blocks.emplace_back(first, end);
        }
        offset += k;
    }
    const bool dnSource = rawDataSource() == RawDataSource::dnSignal;
    // Leaves before anything has changed: a new time base without averaged samples would no longer
    // fit the data.
    if (dnSource && !amplitudeDN()) return;
    modify([&](Values& v) {
        if (dnSource) {
            const auto means = averaged(*v.amplitudeDN, blocking);
            std::vector<uint16_t> dn(means.size());
            // The means are rounded to whole DN and clamped before the cast, because converting an
            // out-of-range float to uint16_t is undefined.
            for (size_t j = 0; j < means.size(); ++j) dn[j] = uint16_t(std::clamp(std::round(means[j]), 0.0f, 65535.0f));
            v.amplitudeDN = std::move(dn);
        } else if (int64_t(v.rawAmplitudesUnsafe.size()) >= n) {
            v.rawAmplitudesUnsafe = averaged(v.rawAmplitudesUnsafe, blocking);
        }
        // The blocks were laid out for n samples, so a shorter array would be read past its end
        // and is left as it is.
        if (v.physicalAmplitudesUnsafe && int64_t(v.physicalAmplitudesUnsafe->size()) >= n)
            v.physicalAmplitudesUnsafe = averaged(*v.physicalAmplitudesUnsafe, blocking);
    });
    setT0(newT0);
    setDt(newDt);
}

// Float samples change sign, while DN samples are mirrored within their range: with a maximum of
// 255, 10 becomes 245. Calling it twice restores the flag.
void Waveform::invert() {
    modify([](Values& v) {
        if (v.rawDataSource == RawDataSource::waveform) {
            for (float& x : v.rawAmplitudesUnsafe) x = -x;
        } else {
            // Limiting d to the maximum first keeps the difference from wrapping around; larger
            // values become 0.
            if (v.amplitudeDN)
                for (uint16_t& d : *v.amplitudeDN) d = uint16_t(v.maximumDNvalue - std::min(d, v.maximumDNvalue));
            // The converted amplitudes belong to the DN values before the mirroring, so they are
            // dropped.
            v.physicalAmplitudesUnsafe.reset();
        }
        v.isInverted = !v.isInverted;
    });
}

// Adjusts the stored parameters instead of fitting again: with p[2] = 2, a shift of 0.5 lowers
// p[3] by 1. The size tests guard the indices, and other models or shorter lists stay unchanged.
void Waveform::shiftTrend(double shift) {
    modify([&](Values& v) {
        if (!v.trendingModelParameters) return;
        auto& p = *v.trendingModelParameters;
        const float x = float(shift);
        if (v.trendingModel == TrendingModel::sine && p.size() >= 4) {
            p[3] -= p[2] * x;
        } else if (v.trendingModel == TrendingModel::sineLinear && p.size() >= 6) {
            p[3] -= p[2] * x;
            p[5] += x;
        }
    });
}

// The scale s relates the old conversion factor to the new one, so it has to be computed before
// setConversionFactor replaces the old value. From a factor of 0.5 to a gain of 4, s is 2 / 4 =
// 0.5 and the new factor 0.25. The callback runs in between and still sees the old factor. Both
// the gain and the old factor must be non-zero.
void Waveform::rescale(double gain, const std::function<void(Waveform&, double)>& then) {
    const double s = (1.0 / double(conversionFactor())) / gain;
    scalePhysicalFeatureAmplitudes(s);
    scaleFitAmplitudes(1.0);
    if (then) then(*this, s);
    setConversionFactor(float(1.0 / gain));
}

// index() clamps to the ends of the waveform, so an interval entirely outside it gives the same
// index twice and throws, as do reversed boundaries. At least two samples are needed.
void Waveform::statistics(const Interval& between) {
    if (between.size() < 2) throw DataProcessingError::invalidIntervalBoundaries("[]");
    const int64_t i = index(between[0]), j = index(between[1]);
    if (i < j) return statistics(i, j);
    throw DataProcessingError::invalidIntervalBoundaries(shortest(between[0]) + ", " + shortest(between[1]));
}

// With table conversion the moments come from the stored physical amplitudes and go into the
// physical baseline and noise; otherwise they come from the raw amplitudes and go into the raw
// ones.
void Waveform::statistics(int64_t from, int64_t to) {
    const bool table = rawDataConversionMethod() == RawDataConversionMethod::table;
    std::vector<float> source;
    if (table) {
        auto stored = physicalAmplitudesUnsafe();
        if (!stored) throw DataProcessingError::unconvertedDnAmplitudes();
        source = std::move(*stored);
    } else {
        source = rawAmplitudes();
    }
    std::vector<float> stretch;
    // The index to is inclusive, hence the + 1: from 2 to 5 takes four samples. An end beyond the
    // data is cut off, and a start outside it leaves the stretch empty.
    if (from >= 0 && from <= to && from < int64_t(source.size()))
        stretch.assign(source.begin() + from, source.begin() + std::min<int64_t>(to + 1, int64_t(source.size())));
    const auto moments = NumericalMethods::Numerics::moment(stretch);
    if (!moments) throw DataProcessingError::failedAlgorithm("Numerics.moment(_:)");
    if (table) {
        setPhysicalBaseline((*moments)[0]);
        // The small floor keeps the stored noise above zero for a perfectly flat stretch; the raw
        // branch does the same.
        setPhysicalRmsNoise(std::max((*moments)[1], 1.1920929e-7f));
    } else {
        modify([&](Values& v) {
            v.baseLine = double((*moments)[0]);
            v.rmsNoise = std::max(double((*moments)[1]), 2.220446049250313e-16);
        });
    }
}

// A given alpha is stored in the waveform and so also applies to later calls that pass none.
void Waveform::differentiate(const Interval& between, NumericalMethods::TvRegDiff::Scale scale,
                             std::optional<double> alpha, int iterations) {
    if (alpha) setAlpha(*alpha);
    // The old result goes first, so each early return below leaves an empty derivative and not one
    // of another interval.
    modify([](Values& v) {
        v.diffAmplitude.clear();
        v.diffT0 = 0;
        v.diffDt = 0;
    });
    auto log = moduleLog();
    if (between.size() != 2) {
        log->error("between must have 2 elements!");
        return;
    }
    const auto t = times(between);
    const auto samples = physicalAmplitudes(between);
    // At least two times are needed, because the step is taken from the first two.
    if (!t || !samples || t->size() < 2) {
        log->error("No waveform data between {:f} and {:f}µs!", between[0] * 1e6, between[1] * 1e6);
        return;
    }
    NumericalMethods::TvRegDiff differentiator(iterations, this->alpha(), 1e-6, true);
    const auto derivative =
        differentiator.differentiate(std::vector<double>(samples->begin(), samples->end()), {}, scale);
    modify([&](Values& v) {
        v.diffAmplitude.assign(derivative.begin(), derivative.end());
        // Only the start and one step are kept, so derivativeSample and derivative treat the
        // result as evenly spaced.
        v.diffT0 = (*t)[0];
        v.diffDt = (*t)[1] - (*t)[0];
    });
}

// Takes the sample at or before the time, not the nearest: with start 0 and step 2, time 5 gives
// index 2 at time 4. Times outside the stored range give the first or last sample.
std::pair<int64_t, double> Waveform::derivativeSample(double time) const {
    const auto [t0, step, count] =
        read([](const Values& v) { return std::tuple{v.diffT0, v.diffDt, int64_t(v.diffAmplitude.size())}; });
    if (t0 > time) return {0, t0};
    const double k = step > 0 ? std::floor((time - t0) / step) : 0.0;
    // The cap at 9e18 keeps the cast within 64 bits. The outer maximum comes last so that an empty
    // derivative, with count - 1 = -1, gives index 0.
    const int64_t index = std::max<int64_t>(std::min<int64_t>(std::isfinite(k) ? int64_t(std::min(k, 9e18)) : 0,
                                                              count - 1),
                                            0);
    return {index, t0 + step * double(index)};
}

// Both end samples are included: start 0, step 2, six samples and the interval [3, 7] give the
// indices 1 to 3 and the times 2, 4, 6.
std::optional<std::pair<std::vector<double>, std::vector<float>>> Waveform::derivative(const Interval& between) const {
    const auto [t0, step, samples] =
        read([](const Values& v) { return std::tuple{v.diffT0, v.diffDt, v.diffAmplitude}; });
    if (samples.empty() || between.size() != 2) return std::nullopt;
    const auto [i, tau] = derivativeSample(between[0]);
    const auto j = derivativeSample(between[1]).first;
    const int64_t n = int64_t(samples.size());
    // derivativeSample reads the waveform again, so its indices are checked against the copy taken
    // here.
    if (i >= n || j >= n) {
        moduleLog()->error("start or end index is invalid");
        return std::nullopt;
    }
    if (i == j) return std::pair{std::vector<double>{tau}, std::vector<float>{samples[size_t(i)]}};
    if (j < i) return std::nullopt;
    const int64_t e = std::min(j, n - 1);
    std::vector<double> times;
    for (int64_t k = 0; k <= e - i; ++k) times.push_back(t0 + step * double(i) + step * double(k));
    return std::pair{std::move(times), std::vector<float>(samples.begin() + i, samples.begin() + e + 1)};
}

} // namespace Waveforms
