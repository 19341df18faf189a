/*
 * Locates peaks by taking a continuous wavelet transform of the samples and linking local maxima
 * of its real part into ridges, walking from the coarsest row J to the finest row 0. Ridges with
 * too many gaps or too few points are dropped; the survivors get an amplitude, width, centre and
 * noise estimate and are filtered again on signal-to-noise and width. A filter that leaves no
 * ridge ends the search with nullopt. The float overload only widens its samples and delegates.
 */
#include "NumericalMethods/signal/WaveletPeaksFinder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "NumericalMethods/linear/ArrayOperations.hpp"
#include "NumericalMethods/signal/ContinuousWaveletTransform.hpp"
#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

namespace {

// ix (sample index) and iy (scale row) grow in step, one entry per linked maximum from coarse to
// fine. width holds the scales at the coarsest, strongest and finest entry.
struct Ridge {
    std::vector<long> ix;
    std::vector<int> iy;
    std::vector<double> amplitude;
    double maxAmplitude = 0;
    double width[3] = {0, 0, 0};
    double noise = 0;
    double s2n = 0;
    double center = 0;
    int numberOfGaps = 0;
};

// The element at round(0.95·n) of the sorted values, the index held inside the
// array (short rows and windows); 0 for no values.
double quantile95(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // For 100 values the index is 95; for 5 values round(4.75) = 5 is cut to 4, the largest value.
    const std::size_t index =
        std::min(static_cast<std::size_t>(std::round(0.95 * static_cast<double>(values.size()))), values.size() - 1);
    return values[index];
}

} // namespace

std::optional<std::vector<double>> WaveletPeaksFinder::findPeaks(const std::vector<double>& x,
                                                                 const std::vector<float>& y, double dx) const {
    return findRidges(x, std::vector<double>(y.begin(), y.end()), dx);
}

std::optional<std::vector<double>> WaveletPeaksFinder::findRidges(const std::vector<double>& x,
                                                                  const std::vector<double>& y, double dx) const {
    // Two scales are the minimum because J divides the scale step below. x must cover y since
    // centres are read from x by sample index, and !(dx > 0) also rejects NaN.
    if (peakWidthRange.size() < 2 || numberOfScales < 2 || y.size() < 2 || x.size() < y.size() || noiseWindow < 0 ||
        !(dx > 0))
        return std::nullopt;
    const auto log = Support::namedLogger<"NumericalMethods.WaveletPeakfiinder">();
    const double wMax = peakWidthRange[1], wMin = peakWidthRange[0];
    const int J = numberOfScales - 1;
    // Octaves per scale step, log2(wMax / dx) / J: with wMax = 8·dx and J = 6 this is 3 / 6 = 0.5.
    const double dj = (std::log(2.0 * wMax) - std::log(2.0 * dx)) / 0.6931471805599453 / J;
    const auto cwt = continuousWaveletTransform(y, dx, true, dj, 2.0 * dx, J, WaveletType::dog, 2, 0.0);
    if (static_cast<int>(cwt.wave.size()) != J + 1) return std::nullopt;
    const auto& rows = cwt.wave;

    // Both lambdas convert a row's x-axis length to samples: window goes to the maxima search,
    // reach limits how far a ridge may shift at that row.
    auto window = [&](int j) { return static_cast<long>(std::round(cwt.period[j] / dx)); };
    auto reach = [&](int j) { return static_cast<long>(std::round(cwt.scale[j] / dx)); };

    std::vector<Ridge> ridges;
    for (std::size_t m : localMaximaIndices(rows[J].realp, window(J))) {
        Ridge r;
        r.ix.push_back(static_cast<long>(m));
        r.iy.push_back(J);
        ridges.push_back(std::move(r));
    }
    for (int j = J - 1; j >= 0; --j) {
        const auto found = localMaximaIndices(rows[j].realp, window(j));
        std::vector<long> M(found.begin(), found.end());
        if (M.empty()) {
            for (auto& r : ridges) ++r.numberOfGaps;
        } else {
            const long r_j = reach(j);
            // Ridges choose in creation order and a claimed maximum is erased, so older ridges go
            // first and no maximum joins two ridges.
            for (auto& r : ridges) {
                if (M.empty()) {
                    ++r.numberOfGaps;
                    continue;
                }
                const long l = r.ix.back();
                // Nearest maximum; on equal distance the smaller index.
                auto above = std::lower_bound(M.begin(), M.end(), l);
                auto best = above;
                // M is not empty here, so above - 1 exists when above is the end. With l = 50 and
                // M = {47, 53}, 3 <= 3 selects 47.
                if (above == M.end() || (above != M.begin() && l - *(above - 1) <= *above - l)) best = above - 1;
                if (std::labs(*best - l) <= r_j) {
                    r.ix.push_back(*best);
                    r.iy.push_back(j);
                    M.erase(best);
                } else {
                    ++r.numberOfGaps;
                }
            }
        }
        // Gaps add up over a ridge's whole life; a later link does not reset the count.
        std::erase_if(ridges, [&](const Ridge& r) { return r.numberOfGaps > maxNumberOfGaps; });
        // Maxima nobody claimed start new ridges at this finer row, behind the older ones.
        for (long m : M) {
            Ridge r;
            r.ix.push_back(m);
            r.iy.push_back(j);
            ridges.push_back(std::move(r));
        }
    }
    log->info("identified {} ridges", ridges.size());
    std::erase_if(ridges, [&](const Ridge& r) { return r.numberOfGaps > maxNumberOfGaps; });
    if (ridges.empty()) return std::nullopt;
    log->info("removed disrupted ridges -> {} ridges", ridges.size());
    std::erase_if(ridges, [&](const Ridge& r) { return static_cast<long>(r.ix.size()) < minRidgeLength; });
    if (ridges.empty()) return std::nullopt;
    log->info("removed short ridges -> {} ridges", ridges.size());

    const auto& finest = rows[0].realp;
    const double G = 0.5 * quantile95(finest);
    const long N = static_cast<long>(std::round(noiseWindow / dx));
    const long count = static_cast<long>(finest.size());
    for (auto& r : ridges) {
        r.amplitude.clear();
        for (std::size_t k = 0; k < r.ix.size(); ++k) r.amplitude.push_back(rows[r.iy[k]].realp[r.ix[k]]);
        r.width[0] = cwt.scale[r.iy.front()];
        r.width[2] = cwt.scale[r.iy.back()];
        const auto top = std::max_element(r.amplitude.begin(), r.amplitude.end());
        r.maxAmplitude = *top;
        r.width[1] = cwt.scale[r.iy[static_cast<std::size_t>(top - r.amplitude.begin())]];
        // The centre comes from the coarsest maximum of the ridge, not from its finest one.
        r.center = x[static_cast<std::size_t>(r.ix[0])];
        // The noise window is half-open and clipped to the row; N = 0 leaves it empty and L at 0.
        const long from = std::max(0L, r.ix[0] - N);
        const long to = std::min(count, r.ix[0] + N);
        const double L = to > from ? quantile95(std::vector<double>(finest.begin() + from, finest.begin() + to)) : 0.0;
        // The larger of the local level and the global floor G, so a quiet neighbourhood cannot
        // inflate the ratio.
        r.noise = L <= G ? G : L;
        r.s2n = r.maxAmplitude / r.noise;
        // The negated comparison also catches the NaN of 0 / 0.
        if (!(r.s2n > 1.0)) r.s2n = 1.0; // also a zero noise or a zero amplitude
        log->info("ridge at {:f}µs: s2n = {:f} width = {:f}", r.center * 1e6, r.s2n, r.width[1]);
    }
    // Walking backwards keeps the indices still to be visited valid after an erase. The log call
    // must precede the erase, which invalidates r.
    for (std::size_t i = ridges.size(); i-- > 0;) {
        const auto& r = ridges[i];
        if (r.s2n < minS2N || r.width[1] < wMin || r.width[1] > wMax) {
            log->info("remove ridge at {:f}µs: s2n = {:f}", r.center * 1e6, r.s2n);
            ridges.erase(ridges.begin() + static_cast<long>(i));
        }
    }
    if (ridges.empty()) return std::nullopt;
    std::vector<double> centers;
    centers.reserve(ridges.size());
    for (const auto& r : ridges) centers.push_back(r.center);
    return centers;
}

} // namespace NumericalMethods
