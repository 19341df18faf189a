/*
 * Finds the time shifts at which a template's lines fall on the lines of a spectrum. correlate
 * places both on a common grid of time bins, smooths the spectrum's lines with a Gaussian and sums
 * the smoothed signal at the template bins for each trial shift. The maxima of that sum are then
 * scored by how probable the found and missing template lines are, and can be matched with trigger
 * lines. bestShift takes a more direct way: it tries the shift of each pairing of a measured line
 * with a template line and keeps the best.
 */
#include "DovArerevid/correlation/SpectrumTemplate+Correlation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/SpectrumTemplate+Spectrum.hpp"
#include "NumericalMethods/linear/ArrayOperations.hpp"
#include "NumericalMethods/profiles/SpecialFunctions.hpp"
#include "NumericalMethods/signal/FFT.hpp"
#include "Support/core/errors/Logging.hpp"

namespace DovArerevid {

namespace {

std::shared_ptr<spdlog::logger> log() {
    static const auto shared = Support::namedLogger<"com.tarvik.DovArerevidInfo.SpectrumTemplate+Spectrum">();
    return shared;
}

// Bins beyond this magnitude are never inside a signal we allocate; keeping
// them out also keeps every index sum below overflow.
constexpr double largestBin = 1125899906842624.0; // 2^50
// The longest signal (in bins) the correlation allocates.
constexpr long longestSignal = 1L << 30;

// Rounds half away from zero; none for a quotient that is not a usable bin.
std::optional<long> bin(double x) {
    // Converting a value that is not finite or too large to an integer is undefined, so both are
    // refused before the cast. Otherwise 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(x)) return std::nullopt;
    const double r = std::round(x);
    if (std::fabs(r) > largestBin) return std::nullopt;
    return static_cast<long>(r);
}

// A cation needs positive polarity, an anion accepts whatever is not positive, and other ion types
// match nothing.
bool matchesIonType(Support::IonType ionType, Support::Polarity polarity) {
    if (ionType == Support::IonType::cation) return polarity == Support::Polarity::positive;
    if (ionType == Support::IonType::anion) return polarity != Support::Polarity::positive;
    return false;
}

// The result for input that cannot be correlated: the given range converted to microseconds and a
// fixed correlation of 0 and 1. No peaks are set, which lets callers tell it from a real result.
TemplateCorrelation earlyResult(const std::vector<double>& shiftRange) {
    TemplateCorrelation result;
    result.shift.reserve(shiftRange.size());
    for (double s : shiftRange)
        result.shift.push_back(s * 1e6);
    result.correlation = {0.0f, 1.0f};
    return result;
}

// A selected template line: its line type (looked up once) and mass.
struct SelectedType {
    Chemistry::LineType lineType;
    double mass;
};

std::vector<SelectedType> selectedTypes(const std::vector<Chemistry::TemplateType>& items, Support::Polarity polarity,
                                        double minimumProbability, bool triggersOnly) {
    std::vector<SelectedType> selected;
    for (const auto& item : items) {
        if (item.detectionProbability < minimumProbability) continue;
        if (triggersOnly && !item.canTrigger) continue;
        auto type = item.lineType();
        if (!matchesIonType(type.ionType, polarity)) continue;
        // Copied out first, so that nothing is read from type once it has been moved.
        const double mass = type.mass;
        selected.push_back({std::move(type), mass});
    }
    return selected;
}

// The sorted unique line bins smoothed by the centred kernel over [0, n):
// out[i] = Σ_p x[i + p − h]·kernel[p] for a signal x of ones at the bins.
// Scattering the kernel around each bin in ascending bin order adds the
// terms of every out[i] in kernel order, as the full convolution does.
void smoothSparse(const std::vector<long>& bins, const std::vector<float>& kernel, std::vector<float>& out) {
    // Needs a kernel of odd length 2h + 1, or the index below would run past its end. The bounds
    // clip the kernel at the signal's edges: with n = 10, h = 2 and b = 1, i runs from 0 to 3 and
    // reads kernel entries 3 down to 0.
    const long n = static_cast<long>(out.size());
    const long h = static_cast<long>(kernel.size()) / 2;
    for (long b : bins) {
        // out[i] takes kernel[b − i + h] for |b − i| ≤ h.
        const long lo = std::max(0L, b - h);
        const long hi = std::min(n, b + h + 1);
        for (long i = lo; i < hi; ++i)
            out[static_cast<std::size_t>(i)] += kernel[static_cast<std::size_t>(b - i + h)];
    }
}

std::string formatted(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

TemplateCorrelation correlate(const Chemistry::SpectrumTemplate& spectrumTemplate, const MassSpectrum& spectrum,
                              const std::vector<double>& shiftRange, const std::vector<double>& timeWindow,
                              double kernelWidth, double minimumProbability, bool findTrigger,
                              double triggerTolerance) {
    const auto lines = spectrum.lines();
    if (lines.empty() || shiftRange.size() < 2 || timeWindow.size() < 2) return earlyResult(shiftRange);

    const auto timeRange = spectrum.timeRange();
    const double t0 = timeRange && !timeRange->empty() ? timeRange->front() : 0.0;
    const double dt = spectrum.samplingInterval(t0);
    const double start = shiftRange[0];
    const double end = shiftRange[1];
    if (!std::isfinite(start) || !std::isfinite(end) || end < start) return earlyResult(shiftRange);
    // The range is cut into 1024 steps, but no finer than the sampling interval. A range of 2.048
    // µs gives 2 ns; with a sampling interval of 4 ns the step becomes 4 ns and 512 shifts remain.
    double step = (end - start) * 0.0009765625;
    if (step < dt) step = dt;
    // Times are divided by the step to become bins, so it must be finite and positive.
    if (!std::isfinite(step) || !(step > 0)) return earlyResult(shiftRange);

    const auto kStart = bin(start / step);
    const auto kEnd = bin(end / step);
    if (!kStart || !kEnd) return earlyResult(shiftRange);
    // The end of the range is not itself a trial shift; a range narrower than a bin can leave a
    // count of 0.
    const long count = *kEnd - *kStart;

    const double stretch = spectrum.stretchParameter();
    const auto polarity = spectrum.polarity();
    const auto items = spectrumTemplate.catalogItems();
    const auto selected = selectedTypes(items, polarity, minimumProbability, false);
    if (selected.empty()) return earlyResult(shiftRange);
    // Template bins already contain the first trial shift, so trial k reads the signal at b + k.
    // With kStart = -100, a line at bin 5000 is stored as 4900, and k = 100, the shift 0, reads
    // bin 5000 again.
    std::vector<long> templateBins;
    templateBins.reserve(selected.size());
    for (const auto& type : selected) {
        // A template line whose bin cannot be formed never lands inside the signal.
        if (const auto b = bin(stretch * std::sqrt(type.mass) / step)) templateBins.push_back(*kStart + *b);
    }

    const double first = timeWindow[0];
    const double last = timeWindow[1];
    std::vector<long> lineBins;
    bool anyInWindow = false;
    const auto nSignalBin = bin(last / step);
    for (const auto& line : lines) {
        const double t = line->timeAtPeak();
        // Written as a negated range test so that a time that is not a number is left out as well.
        if (!(first <= t && t <= last)) continue;
        anyInWindow = true;
        if (const auto b = bin(t / step)) lineBins.push_back(*b);
    }
    if (!anyInWindow) return earlyResult(shiftRange);
    // The signal runs from time 0 to the end of the window; this bounds its length before anything
    // of that size is allocated.
    if (!nSignalBin || *nSignalBin < 1 || *nSignalBin > longestSignal) return earlyResult(shiftRange);
    const long nSignal = *nSignalBin;
    // The padded length decides which line bins are kept and where the kernel is cut. A line
    // beyond nSignal but inside the padding can still reach into the part that is read.
    const long signalLength = nSignal + NumericalMethods::FFT::paddingToPowerOfTwo(nSignal);

    const auto width = bin(kernelWidth / step);
    // A kernel narrower than half a step rounds to 0 bins and cannot smooth anything.
    if (!width || *width < 1) return earlyResult(shiftRange);
    // A line inside the signal reaches the values read from it over fewer
    // offsets than the signal is long, so a wider kernel is cut there.
    const auto kernel =
        NumericalMethods::SpecialFunctions::gaussianKernel(static_cast<float>(*width), true, false, signalLength);
    if (kernel.empty()) return earlyResult(shiftRange);

    // Lines outside the signal are skipped; several in one bin count once.
    std::erase_if(lineBins, [&](long b) { return b < 0 || b >= signalLength; });
    // unique removes only neighbouring duplicates, so the bins must be sorted first; smoothSparse
    // also wants them ascending.
    std::sort(lineBins.begin(), lineBins.end());
    lineBins.erase(std::unique(lineBins.begin(), lineBins.end()), lineBins.end());
    // Only the first nSignal values of the smoothed signal are ever read.
    std::vector<float> smoothed(static_cast<std::size_t>(nSignal), 0.0f);
    smoothSparse(lineBins, kernel, smoothed);

    TemplateCorrelation result;
    std::vector<float> c(static_cast<std::size_t>(count), 0.0f);
    for (long b : templateBins) {
        // Limits k so that b + k stays within 0 and nSignal. With b = -30, count = 1024 and
        // nSignal = 900, k runs from 30 to 929.
        const long kLo = std::max(0L, -b);
        const long kHi = std::min(count, nSignal - b);
        const float* s = smoothed.data() + b;
        for (long k = kLo; k < kHi; ++k)
            c[static_cast<std::size_t>(k)] += s[k];
    }
    result.shift.resize(static_cast<std::size_t>(count));
    float cMax = 0;
    for (long k = 0; k < count; ++k) {
        // These shifts are in microseconds, whereas peakShift below stays in the unit of
        // shiftRange.
        result.shift[static_cast<std::size_t>(k)] = (start + step * static_cast<double>(k)) * 1000000.0;
        cMax = std::max(cMax, c[static_cast<std::size_t>(k)]);
    }
    // An all-zero correlation stays zero and has no peak.
    if (cMax > 0)
        for (float& value : c)
            value /= cMax;
    result.correlation = std::move(c);

    std::vector<double> peakShift;
    std::vector<float> peakCorrelation;
    for (std::size_t index : NumericalMethods::localMaximaIndices(result.correlation, *width)) {
        // Drops maxima without any correlation, so an all-zero correlation yields no peaks and the
        // scoring below is skipped.
        if (!(result.correlation[index] > 0)) continue;
        peakShift.push_back(start + step * static_cast<double>(index));
        peakCorrelation.push_back(result.correlation[index]);
    }
    const std::size_t peaks = peakShift.size();

    if (peaks > 0) {
        // Every template line of the spectrum's ion type scores the peaks,
        // whatever its detection probability.
        std::vector<double> lineTimes;
        lineTimes.reserve(lines.size());
        // A time that is not a number matches no template line; kept out,
        // it cannot break the ordering the counts rely on.
        for (const auto& line : lines)
            if (const double t = line->timeAtPeak(); !std::isnan(t)) lineTimes.push_back(t);
        // The binary searches below need ascending times. Lines outside the time window take part
        // here too.
        std::sort(lineTimes.begin(), lineTimes.end());
        // Starts at 1 because each template line multiplies its own contribution into the product.
        std::vector<double> probability(peaks, 1.0);
        std::vector<int> lineCount(peaks, 0);
        std::vector<std::string> labels(peaks);
        for (const auto& item : items) {
            const auto type = item.lineType();
            if (!matchesIonType(type.ionType, polarity)) continue;
            // The mass limits of the template line become time limits without a shift; the peak's
            // shift is taken off the measured times instead.
            const double tLow = stretch * std::sqrt(item.lowerMass());
            const double tHigh = stretch * std::sqrt(item.upperMass());
            // The qualified name is needed because the local vector probability hides the
            // function.
            const double p = DovArerevid::probability(item, &spectrum);
            std::string label;
            for (std::size_t i = 0; i < peaks; ++i) {
                const double ps = peakShift[i];
                // t − ps is monotone in t, so both bounds are partition points.
                const auto lo = std::partition_point(lineTimes.begin(), lineTimes.end(),
                                                     [&](double t) { return !(tLow <= t - ps); });
                // Starting at lo is enough, since earlier times lie below the lower limit. The
                // distance hi - lo is the number of lines within both limits.
                const auto hi = std::partition_point(lo, lineTimes.end(), [&](double t) { return t - ps <= tHigh; });
                const long n = static_cast<long>(hi - lo);
                if (n == 0) {
                    // An absent line counts with 1 - p, a present one with p. A peak that has a
                    // line of p = 0.9 and lacks one of p = 0.2 gets 0.9 · 0.8 = 0.72; the reverse
                    // gets 0.1 · 0.2 = 0.02.
                    probability[i] *= 1 - p;
                    continue;
                }
                probability[i] *= p;
                // Several measured lines within the limits raise the count, but the probability p
                // enters the product once.
                lineCount[i] += static_cast<int>(n);
                // Built at the first peak that needs it and reused for the others; p = 0.9 appends
                // "(90)".
                if (label.empty()) label = type.formula() + formatted("(%.0f)", p * 100);
                if (!labels[i].empty()) labels[i] += ", ";
                labels[i] += label;
            }
        }
        // Scaling by the largest product makes the peaks comparable, as products over many
        // template lines become very small.
        const double pMax = *std::max_element(probability.begin(), probability.end());
        std::vector<double> score(peaks);
        for (std::size_t i = 0; i < peaks; ++i) {
            // All-zero probabilities score 0 instead of dividing by zero.
            probability[i] = pMax > 0 ? probability[i] / pMax : 0.0;
            score[i] = probability[i] * static_cast<double>(peakCorrelation[i]);
        }
        // Scales the best score to 1: probabilities 1 and 0.5 with correlations 0.6 and 1 score
        // 0.6 and 0.5, which become 1 and about 0.83.
        const double sMax = *std::max_element(score.begin(), score.end());
        for (double& s : score)
            if (s > 0) s /= sMax;
        const auto logger = log();
        // Checked up front so that the text is not formatted when debug output is off.
        if (logger->should_log(spdlog::level::debug)) {
            for (std::size_t i = 0; i < peaks; ++i) {
                if (!(score[i] > 0)) continue;
                char buffer[160];
                std::snprintf(buffer, sizeof buffer, " shift: %.2fµs   c: %.1f  p: %.0f  p*c: %.0f  #: %i -> ",
                              peakShift[i] * 1000000, static_cast<double>(peakCorrelation[i]) * 100,
                              probability[i] * 100, score[i] * 100, lineCount[i]);
                logger->debug("{}{}", buffer, labels[i]);
            }
        }
        // What is stored is the scaled product of probability and correlation, not the probability
        // alone.
        result.peakProbability = std::move(score);
    }

    if (findTrigger && peaks > 0) {
        std::vector<Support::UUID> triggerLine;
        std::vector<int> triggerIndex;
        for (const auto& candidate : selectedTypes(items, polarity, minimumProbability, true)) {
            const double t = stretch * std::sqrt(candidate.mass);
            for (std::size_t i = 0; i < peaks; ++i) {
                // A trigger line is one that the peak's shift moves to time 0 within the
                // tolerance: 2.00 µs with a shift of -1.98 µs leaves 0.02 µs, which passes a
                // tolerance of 0.03 µs. One line can match several peaks; the two lists stay
                // parallel, and the index refers to peakShift.
                if (std::fabs(t + peakShift[i]) <= triggerTolerance) {
                    triggerLine.push_back(candidate.lineType.uuid);
                    triggerIndex.push_back(static_cast<int>(i));
                }
            }
        }
        if (!triggerLine.empty()) {
            result.triggerLine = std::move(triggerLine);
            result.triggerIndex = std::move(triggerIndex);
        }
    }
    // Moved last, because the scoring and the trigger search still read the local lists.
    result.peakShift = std::move(peakShift);
    result.peakCorrelation = std::move(peakCorrelation);
    return result;
}

TemplateCorrelation shiftCorrelation(const Chemistry::SpectrumTemplate& spectrumTemplate, const MassSpectrum& spectrum,
                                     const std::vector<double>& shiftRange, const std::vector<double>& timeWindow,
                                     double kernelWidth, double minimumProbability, bool findTrigger,
                                     double triggerTolerance) {
    auto result = correlate(spectrumTemplate, spectrum, shiftRange, timeWindow, kernelWidth, minimumProbability,
                            findTrigger, triggerTolerance);
    // Replaces the trigger lines with an empty list on each path, the early results included.
    result.triggerLine = std::vector<Support::UUID>{};
    return result;
}

std::optional<double> bestShift(const Chemistry::SpectrumTemplate& spectrumTemplate,
                                const std::vector<double>& lineTimes, const MassSpectrum& spectrum, double kernelWidth,
                                double minimumProbability) {
    const auto selected =
        selectedTypes(spectrumTemplate.catalogItems(), spectrum.polarity(), minimumProbability, false);
    if (selected.empty() || lineTimes.empty()) return std::nullopt;
    const double dt = spectrum.dt();
    const double t0 = spectrum.t0();
    const long samples = spectrum.numberOfSamples();
    // The sampling interval divides the times below, and the sample count sets the size of the
    // signal, so both are bounded first.
    if (!std::isfinite(dt) || !(dt > 0) || samples < 1 || samples > longestSignal) return std::nullopt;
    const long length = samples + NumericalMethods::FFT::paddingToPowerOfTwo(samples);

    const double stretch = spectrum.stretchParameter();
    std::vector<double> templateTimes;
    std::vector<long> templateBins;
    for (const auto& type : selected) {
        const double t = stretch * std::sqrt(type.mass);
        const auto b = bin(t / dt);
        // Gives up instead of skipping the line, as correlate does; templateBins and templateTimes
        // must keep matching indices for the final lookup.
        if (!b) return std::nullopt;
        templateTimes.push_back(t);
        templateBins.push_back(*b);
    }
    std::vector<long> lineBins;
    std::vector<float> signal(static_cast<std::size_t>(length), 0.0f);
    for (double time : lineTimes) {
        const auto b = bin((time - t0) / dt);
        if (!b) return std::nullopt;
        lineBins.push_back(*b);
        // A line outside the signal leaves no mark in it, but stays in lineBins as a candidate for
        // pairing.
        if (*b >= 0 && *b < length) signal[static_cast<std::size_t>(*b)] = 1.0f;
    }
    const auto width = bin(kernelWidth / dt);
    // A width of one bin gives the one-point kernel; zero bins give none.
    if (!width || *width < 1 || *width > length) return std::nullopt;
    const auto kernel = NumericalMethods::SpecialFunctions::gaussianKernel(static_cast<float>(*width), true, true);
    if (kernel.empty()) return std::nullopt;
    const auto smoothed = NumericalMethods::FFT::convolve(signal, kernel);

    const std::size_t types = templateBins.size();
    float bestScore = 0;
    std::optional<std::pair<std::size_t, std::size_t>> best;
    for (std::size_t i = 0; i < lineBins.size(); ++i) {
        // Assumes that line i is template line j and adds up the smoothed signal where the
        // template lines then fall. Line bin 500 and template bins 100 and 300 read bins 500 and
        // 700 for j = 0, and 300 and 500 for j = 1. The work grows with the number of lines times
        // the square of the number of template types.
        for (std::size_t j = 0; j < types; ++j) {
            float score = 0;
            for (std::size_t k = 0; k < types; ++k) {
                const long index = lineBins[i] - templateBins[j] + templateBins[k];
                if (index >= 0 && index < length) score += smoothed[static_cast<std::size_t>(index)];
            }
            // The first pair is taken whatever its score, so best is set after the loops because
            // neither list is empty. Later pairs must score higher, which leaves ties with the
            // earlier one.
            if (!best || score > bestScore) {
                bestScore = score;
                best = {i, j};
            }
        }
    }
    return lineTimes[best->first] - templateTimes[best->second] + t0;
}

} // namespace DovArerevid
