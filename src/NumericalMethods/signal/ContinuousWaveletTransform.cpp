/*
 * Computes a continuous wavelet transform in the frequency domain. The series loses its mean, is
 * padded with zeros if asked and is transformed once; for each scale the spectrum is multiplied by
 * the daughter wavelet and transformed back. The result gains one complex row, one scale and one
 * period per step, all sharing an index. Planning and plan destruction are locked, while the
 * transforms run outside the lock on buffers owned by the call.
 */
#include "NumericalMethods/signal/ContinuousWaveletTransform.hpp"

#include <cmath>
#include <complex>
#include <mutex>

#include <fftw3.h>

#include "NumericalMethods/signal/FFT.hpp"
#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

// FFTW's planner is not thread-safe; plans are made and destroyed under one lock.
std::mutex& plannerMutex() {
    static std::mutex mutex;
    return mutex;
}

constexpr double twoPi = 6.283185307179586;
constexpr double fourPi = 12.566370614359172;
constexpr double piToMinusQuarter = 0.7511255444649425;

} // namespace

std::optional<WaveletType> waveletTypeFromRaw(int64_t raw) {
    // Checked before the cast, so that a number without an enumerator gives no type.
    if (raw < 1 || raw > 3) return std::nullopt;
    return static_cast<WaveletType>(raw);
}

ContinuousWaveletResult continuousWaveletTransform(const std::vector<double>& y, double dt, bool pad, double dj,
                                                   std::optional<double> s0Argument, std::optional<int> j1Argument,
                                                   WaveletType mother, std::optional<int> paramArgument, double) {
    ContinuousWaveletResult result;
    const std::size_t ny = y.size();
    std::size_t n = ny;
    if (pad) n += static_cast<std::size_t>(std::max(0L, FFT::paddingToPowerOfTwo(static_cast<long>(ny))));
    // Too short a series gives an empty result, not an error.
    if (n < 3) return result;
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, but 12 & 11 is 8.
    if ((n & (n - 1)) != 0)
        throw NumericsError::invalidArgument("continuousWaveletTransform: without padding the length " +
                                             std::to_string(n) + " must be a power of two");
    double mean = 0.0;
    for (double v : y) mean += v;
    mean /= static_cast<double>(ny);

    const double s0 = s0Argument.value_or(2.0 * dt);
    // The default makes the largest scale reach about the length of the series. With n = 1024, dt
    // = 1, s0 = 2 and dj = 0.25, log2(512) / 0.25 = 36, so 37 scales run from 2 to 1024.
    const int j1 = j1Argument.value_or(
        static_cast<int>(std::trunc(std::log2(static_cast<double>(n) * dt / s0) / dj)));
    const int rawMother = static_cast<int>(mother);
    // Raw values 1, 2 and 3 default to 6, 4 and 2.
    const int param = paramArgument.value_or(6 - 2 * (rawMother - 1));
    // The daughter's (s·k)^m has no value at k = 0 for a negative order, and order 0 is no derivative.
    if (mother != WaveletType::morlet && param < 1)
        throw NumericsError::invalidArgument("continuousWaveletTransform: the derivative-of-Gaussian order " +
                                             std::to_string(param) + " is below 1");
    // Returning before the buffers are allocated leaves nothing to free.
    if (j1 < 0) return result;

    std::vector<double> k(n);
    k[0] = 0.0;
    for (std::size_t i = 1; i <= n / 2; ++i) k[i] = twoPi * static_cast<double>(i) / (static_cast<double>(n) * dt);
    // Fills the negative frequencies in FFT order: for n = 8, slots 5, 6 and 7 get the multiples
    // -3, -2 and -1.
    for (std::size_t i = (n - 1) / 2, at = n / 2 + 1; i >= 1; --i, ++at)
        k[at] = -twoPi * static_cast<double>(i) / (static_cast<double>(n) * dt);

    // Spectrum of the mean-free, padded series, divided by n, completed by symmetry.
    std::vector<double> x(n, 0.0);
    for (std::size_t i = 0; i < ny; ++i) x[i] = y[i] - mean;
    std::vector<std::complex<double>> spectrum(n);
    fftw_complex* half = fftw_alloc_complex(n / 2 + 1);
    fftw_complex* work = fftw_alloc_complex(n);
    fftw_plan forward, backward;
    {
        std::lock_guard guard(plannerMutex());
        // FFTW_ESTIMATE leaves the arrays untouched while planning, so x can be filled beforehand.
        forward = fftw_plan_dft_r2c_1d(static_cast<int>(n), x.data(), half, FFTW_ESTIMATE);
        backward = fftw_plan_dft_1d(static_cast<int>(n), work, work, FFTW_BACKWARD, FFTW_ESTIMATE);
    }
    fftw_execute(forward);
    const double scaleN = static_cast<double>(n);
    // FFTW does not normalise either direction, so the division by n is done once here.
    for (std::size_t i = 0; i < n / 2; ++i) spectrum[i] = {half[i][0] / scaleN, half[i][1] / scaleN};
    // The highest frequency is dropped and takes no part in any row.
    spectrum[n / 2] = 0.0;
    for (std::size_t i = 1; i < n / 2; ++i) spectrum[n - i] = std::conj(spectrum[i]);

    const double k1n = k[1] * static_cast<double>(n); // = 2π/dt
    // Converts a scale to its Fourier period; for the Morlet wavelet with param 6 the factor is
    // about 1.033.
    const double fourierFactor = mother == WaveletType::morlet
                                     ? fourPi / (param + std::sqrt(static_cast<double>(param * param) + 2.0))
                                     : twoPi * std::sqrt(2.0 / (2.0 * param + 1.0));
    // Together with the imaginary unit used for odd orders this forms -i^param: order 2 gives +1,
    // order 4 gives -1.
    const double dogSign = -((param / 2) % 2 == 0 ? 1.0 : -1.0);
    const double dogGamma = std::tgamma(param + 0.5);

    for (int j = 0; j <= j1; ++j) {
        const double s = s0 * std::pow(2.0, j * dj);
        for (std::size_t i = 0; i < n; ++i) {
            std::complex<double> daughter = 0.0;
            const double sk = s * k[i];
            if (mother == WaveletType::morlet) {
                const double exponent = -(sk - param) * (sk - param) / 2.0;
                // Only positive frequencies count, which makes the Morlet rows complex. Exponents
                // of -100 or less are left at zero as negligible.
                if (k[i] > 0 && exponent > -100.0)
                    daughter = std::sqrt(s * k1n) * piToMinusQuarter * std::exp(exponent);
            } else {
                const double exponent = -sk * sk / 2.0;
                if (exponent > -100.0) {
                    // param is a whole number, so pow stays real for negative sk.
                    const double value =
                        dogSign * std::sqrt(s * k1n / dogGamma) * std::pow(sk, param) * std::exp(exponent);
                    daughter = param % 2 == 0 ? std::complex<double>(value, 0.0) : std::complex<double>(0.0, value);
                }
            }
            const std::complex<double> product = spectrum[i] * daughter;
            // The backward plan works in place, so the previous row has overwritten this buffer
            // and every element must be set again, zeros included.
            work[i][0] = product.real();
            work[i][1] = product.imag();
        }
        fftw_execute(backward);
        Complex row;
        row.realp.resize(ny);
        row.imagp.resize(ny);
        // Only the original ny samples are kept; the padded tail is discarded.
        for (std::size_t t = 0; t < ny; ++t) {
            row.realp[t] = work[t][0];
            row.imagp[t] = work[t][1];
        }
        result.wave.push_back(std::move(row));
        result.scale.push_back(s);
        result.period.push_back(s * fourierFactor);
    }
    {
        std::lock_guard guard(plannerMutex());
        fftw_destroy_plan(forward);
        fftw_destroy_plan(backward);
    }
    fftw_free(half);
    fftw_free(work);
    return result;
}

} // namespace NumericalMethods
