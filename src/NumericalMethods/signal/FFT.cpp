/*
 * Provides in-place complex and real Fourier transforms of power-of-two length, convolution and
 * deconvolution through them, and a direct sliding sum for arbitrary lengths. The public templates
 * check the length and then call four1 or realft, which assume it is valid. Neither direction is
 * scaled, so a forward and an inverse pass multiply the data by half the array length, and convol
 * divides this out. Real spectra are packed into the input array, which is why convol treats the
 * first two elements apart.
 */
#include "NumericalMethods/signal/FFT.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "NumericalMethods/Diagnostics.hpp"
#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods::FFT {

namespace {

// A power of two has a single set bit, which n - 1 clears: 8 & 7 is 0, while 6 & 5 is 4.
bool isPowerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

// Numerical Recipes' four1 on 0-based storage; 1-based positions i map to i - 1.
template <std::floating_point T>
void four1(T* x, std::size_t length, bool forward) {
    if (length < 2) return;
    std::size_t j = 1;
    // Reorders the complex pairs by bit-reversed index; j is the reversed partner of i, and j > i
    // makes each pair swap once. For length 8, i = 3 meets j = 5, so complex values 1 and 2 change
    // places.
    for (std::size_t i = 1; i < length; i += 2) {
        if (j > i) {
            std::swap(x[j - 1], x[i - 1]);
            std::swap(x[j], x[i]);
        }
        std::size_t m = length / 2;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    constexpr double twoPi = 6.283185307179586;
    std::size_t mmax = 2;
    // Each pass joins transforms of mmax / 2 complex values into ones twice as long. length counts
    // real numbers, so length 8 holds four complex values and takes two passes, with mmax 2 and 4.
    while (length > mmax) {
        const std::size_t step = mmax * 2;
        const double theta = (forward ? twoPi : -twoPi) / static_cast<double>(mmax);
        const double wtemp = std::sin(0.5 * theta);
        // This is cos(theta) - 1 written without the subtraction, which would lose digits for
        // small angles. The rotation factors advance by small corrections in double, even for
        // float data, to limit the error that builds up over the loop.
        const double wpr = -2.0 * wtemp * wtemp;
        const double wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (std::size_t m = 1; m < mmax; m += 2) {
            const T wrT = static_cast<T>(wr), wiT = static_cast<T>(wi);
            for (std::size_t i = m; i <= length; i += step) {
                const std::size_t jj = i + mmax;
                T* xi = x + (i - 1);
                T* xj = x + (jj - 1);
                const T tempr = wrT * xj[0] - wiT * xj[1];
                const T tempi = wrT * xj[1] + wiT * xj[0];
                xj[0] = xi[0] - tempr;
                xj[1] = xi[1] - tempi;
                xi[0] += tempr;
                xi[1] += tempi;
            }
            const double oldWr = wr;
            wr = wr + (wr * wpr - wi * wpi);
            wi = wi + (wi * wpr + oldWr * wpi);
        }
        mmax = step;
    }
}

// Treats n real values as n / 2 complex ones. Forward, the half-length transform runs first and
// the loop then separates the spectra of the even and odd samples; the inverse recombines them
// first and transforms last.
template <std::floating_point T>
void realft(T* x, std::size_t n, bool forward) {
    double theta = 3.141592653589793 / static_cast<double>(n / 2);
    const T c1 = T(0.5);
    T c2;
    if (forward) {
        c2 = T(-0.5);
        four1(x, n, true);
    } else {
        c2 = T(0.5);
        theta = -theta;
    }
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr, wi = wpi;
    // Handles bin i together with its mirror n / 2 - i, reading all four numbers before writing.
    // For n = 8 it pairs bins 1 and 3; bin 2 would map to itself and is left alone.
    for (std::size_t i = 1; i < n / 4; ++i) {
        const std::size_t i1 = 2 * i, i2 = i1 + 1, i3 = n - i1, i4 = i3 + 1;
        const T wrT = static_cast<T>(wr), wiT = static_cast<T>(wi);
        const T h1r = c1 * (x[i1] + x[i3]);
        const T h1i = c1 * (x[i2] - x[i4]);
        const T h2r = -c2 * (x[i2] + x[i4]);
        const T h2i = c2 * (x[i1] - x[i3]);
        x[i1] = h1r + wrT * h2r - wiT * h2i;
        x[i2] = h1i + wrT * h2i + wiT * h2r;
        x[i3] = h1r - wrT * h2r + wiT * h2i;
        x[i4] = -h1i + wrT * h2i + wiT * h2r;
        const double oldWr = wr;
        wr = wr + (wr * wpr - wi * wpi);
        wi = wi + (wi * wpr + oldWr * wpi);
    }
    const T h1r = x[0];
    // The zero and the highest frequency are both purely real and share the first two slots. For
    // the input 1, 2, 3, 4 the sums 4 and 6 become 10 and -2, and the inverse turns these back
    // into 4 and 6.
    if (forward) {
        x[0] = h1r + x[1];
        x[1] = h1r - x[1];
    } else {
        x[0] = c1 * (h1r + x[1]);
        x[1] = c1 * (h1r - x[1]);
        four1(x, n, false);
    }
}

void printDeconvolutionFailure() { detail::reportFailure("convol: Deconvolving at response zero"); }

// Slides the kernel over x without reversing it, with element m / 2 over the output sample and
// zeros assumed outside x. For x = 1, 2, 3 and k = 1, 10, 100 the result is 210, 321, 32.
template <typename T>
std::vector<T> convolveDirect(const std::vector<T>& x, const std::vector<T>& k) {
    const long n = static_cast<long>(x.size());
    const long m = static_cast<long>(k.size());
    std::vector<T> out(x.size(), T(0));
    const long h = m / 2;
    // Each output sums its kernel terms in kernel order, as the vector routine does.
    for (long p = 0; p < m; ++p) {
        const T kp = k[static_cast<std::size_t>(p)];
        const long shift = p - h;
        // Limits i so that i + shift stays inside x. With n = 5 and m = 3, the first term covers i
        // = 1 … 4 and the last i = 0 … 3. A shift beyond the signal length leaves an empty range,
        // so a kernel longer than x works too.
        const long lo = std::max(0L, -shift);
        const long hi = std::min(n, n - shift);
        T* o = out.data();
        const T* xs = x.data();
        for (long i = lo; i < hi; ++i) o[i] += xs[i + shift] * kp;
    }
    return out;
}

} // namespace

template <std::floating_point T>
void complexFFT(std::vector<T>& data, bool forward) {
    // The size counts real and imaginary parts separately, so it is twice the number of complex
    // values. Fewer than two elements stay unchanged instead of throwing.
    if (data.size() < 2) return;
    if (!isPowerOfTwo(data.size()))
        throw NumericsError::invalidArgument("complexFFT: length " + std::to_string(data.size()) +
                                             " is not a power of two");
    four1(data.data(), data.size(), forward);
}

template <std::floating_point T>
void realFFT(std::vector<T>& data, bool forward) {
    if (data.size() < 4 || !isPowerOfTwo(data.size()))
        throw NumericsError::invalidArgument("realFFT: length " + std::to_string(data.size()) +
                                             " must be a power of two of at least 4");
    realft(data.data(), data.size(), forward);
}

template <std::floating_point T>
std::optional<std::vector<T>> convol(const std::vector<T>& data, const std::vector<T>& response, bool convolve) {
    const std::size_t n = data.size();
    const std::size_t m = response.size();
    if (n < 4 || !isPowerOfTwo(n))
        throw NumericsError::invalidArgument("convol: data length " + std::to_string(n) +
                                             " must be a power of two of at least 4");
    if (m < 1 || m > n || (m + 1) / 2 > n - (m - 1) / 2)
        throw NumericsError::invalidArgument("convol: response length " + std::to_string(m) +
                                             " must lie between 1 and the data length " + std::to_string(n));
    // Spreads the response over n samples: the first half stays in front, the second half goes to
    // the end as negative lags. For m = 5 and n = 8, elements 0, 1, 2 stay in place, 3 and 4 go to
    // positions 6 and 7, and the rest is zero. The product is cyclic, so the ends of data affect
    // each other unless the caller pads it.
    std::vector<T> r(n, T(0));
    r[0] = response[0];
    for (std::size_t i = 1; i < (m + 1) / 2; ++i) {
        r[i] = response[i];
        r[n - i] = response[m - i];
    }
    std::vector<T> a = data;
    realft(a.data(), n, true);
    realft(r.data(), n, true);
    // Cancels the factor n / 2 left by the unscaled forward and inverse passes.
    const T no2 = static_cast<T>(n / 2);
    for (std::size_t j = 2; j < n; j += 2) {
        const T are = a[j], aim = a[j + 1], hre = r[j], him = r[j + 1];
        if (convolve) {
            a[j] = (are * hre - aim * him) / no2;
            a[j + 1] = (aim * hre + are * him) / no2;
        } else {
            // Complex division, done by multiplying with the conjugate and dividing by the squared
            // magnitude. Only an exact zero counts as failure; a very small response still divides
            // and can give very large values.
            const T mag2 = hre * hre + him * him;
            if (mag2 == T(0)) {
                printDeconvolutionFailure();
                return std::nullopt;
            }
            a[j] = (are * hre + aim * him) / (mag2 * no2);
            a[j + 1] = (aim * hre - are * him) / (mag2 * no2);
        }
    }
    // Elements 0 and 1 are two separate real bins, not one complex number, so each is multiplied
    // or divided on its own.
    if (convolve) {
        a[0] = a[0] * r[0] / no2;
        a[1] = a[1] * r[1] / no2;
    } else {
        if (r[0] == T(0) || r[1] == T(0)) {
            printDeconvolutionFailure();
            return std::nullopt;
        }
        a[0] = a[0] / r[0] / no2;
        a[1] = a[1] / r[1] / no2;
    }
    realft(a.data(), n, false);
    return a;
}

// Gives the number of samples to add, not the padded length: 100 gives 128 - 100 = 28. For an
// exact power such as 64 the formula reaches the next one, 128, which is 2·n, and the result is 0.
long paddingToPowerOfTwo(long n) {
    const float p = std::exp2f(std::floor(std::log(static_cast<float>(n)) / 0.6931472f) + 1.0f);
    const long power = static_cast<long>(p);
    if (power == 2 * n) return 0;
    return power - n;
}

std::vector<float> convolve(const std::vector<float>& signal, const std::vector<float>& kernel) {
    return convolveDirect(signal, kernel);
}

std::vector<double> convolve(const std::vector<double>& signal, const std::vector<double>& kernel) {
    return convolveDirect(signal, kernel);
}

// The template bodies are in this source file, so other sources can link only against the types
// instantiated here; a further type needs its own lines.
template void complexFFT<float>(std::vector<float>&, bool);
template void complexFFT<double>(std::vector<double>&, bool);
template void realFFT<float>(std::vector<float>&, bool);
template void realFFT<double>(std::vector<double>&, bool);
template std::optional<std::vector<float>> convol<float>(const std::vector<float>&, const std::vector<float>&, bool);
template std::optional<std::vector<double>> convol<double>(const std::vector<double>&, const std::vector<double>&,
                                                           bool);

} // namespace NumericalMethods::FFT
