// FFT convolution against FFTW's own transforms, and the wavelet ridge-line
// peak finder against the continuous wavelet transform it is built on. Each
// pair runs in the same program; the ratios are printed at the end.

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "BenchReporter.hpp"
#include "NumericalMethods/signal/ContinuousWaveletTransform.hpp"
#include "NumericalMethods/signal/FFT.hpp"
#include "NumericalMethods/signal/WaveletPeaksFinder.hpp"

using namespace NumericalMethods;

namespace {

// The seed steps through unsigned arithmetic that wraps modulo 2^32, so each call yields the same
// samples on each run. Shifting off the low 8 bits leaves 24, and dividing by 2^24 gives noise in
// [0, 1). Added to the sine, samples stay within [-1, 2).
std::vector<double> signal(std::size_t n) {
    std::vector<double> x(n);
    unsigned seed = 1;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = std::sin(0.001 * double(i)) + double(seed >> 8) / double(1u << 24);
    }
    return x;
}

// The Gaussian is stored in wrap-around order: its peak is at r[0], positive lags fill r[1] to
// r[50] and negative lags r[51] to r[100]. The two sides mirror each other, so r[1] and r[100] are
// both exp(-0.005).
std::vector<double> response() {
    std::vector<double> r(101);
    for (int i = 0; i < 101; ++i) r[i] = std::exp(-0.5 * std::pow((i <= 50 ? i : 101 - i) / 10.0, 2));
    return r;
}

// Input and response are built before the loop, so only the convolution is timed. fftwConvolution
// builds the same two vectors for the same length.
void convol(benchmark::State& state) {
    const auto data = signal(std::size_t(state.range(0)));
    const auto r = response();
    for (auto _ : state) benchmark::DoNotOptimize(FFT::convol(data, r, true));
}

// The same circular convolution with FFTW's real transforms (plans made once).
void fftwConvolution(benchmark::State& state) {
    const std::size_t n = std::size_t(state.range(0));
    const auto data = signal(n);
    const auto r = response();
    std::vector<double> a(n), wrapped(n, 0.0), out(n);
    // The 101-sample response is spread over n points with zeros in the middle. Indexes 1 to 50
    // copy directly, and the negative lags move to the end: i = 50 puts r[51] at wrapped[n - 50].
    // The two halves stay apart as long as n is at least 101.
    wrapped[0] = r[0];
    for (std::size_t i = 1; i < (r.size() + 1) / 2; ++i) {
        wrapped[i] = r[i];
        wrapped[n - i] = r[r.size() - i];
    }
    // A real transform of n points has n / 2 + 1 independent complex bins, 32769 for n = 65536;
    // the others are their conjugates.
    fftw_complex* A = fftw_alloc_complex(n / 2 + 1);
    fftw_complex* R = fftw_alloc_complex(n / 2 + 1);
    // The plans keep the raw addresses of these buffers, so none of the vectors may reallocate
    // while the plans are in use. FFTW_ESTIMATE plans without overwriting the arrays, which is why
    // wrapped can be filled beforehand.
    fftw_plan forward = fftw_plan_dft_r2c_1d(int(n), a.data(), A, FFTW_ESTIMATE);
    fftw_plan responsePlan = fftw_plan_dft_r2c_1d(int(n), wrapped.data(), R, FFTW_ESTIMATE);
    fftw_plan backward = fftw_plan_dft_c2r_1d(int(n), A, out.data(), FFTW_ESTIMATE);
    for (auto _ : state) {
        // The assignment copies into storage of equal size, so the address held by the forward
        // plan stays valid.
        a = data;
        fftw_execute(forward);
        // The response is transformed again in each iteration, so the timing covers two forward
        // transforms and one backward.
        fftw_execute(responsePlan);
        for (std::size_t k = 0; k <= n / 2; ++k) {
            // FFTW leaves its transforms unscaled: forward followed by backward multiplies by n,
            // and the division takes that out again.
            const std::complex<double> product =
                std::complex<double>(A[k][0], A[k][1]) * std::complex<double>(R[k][0], R[k][1]) / double(n);
            A[k][0] = product.real();
            A[k][1] = product.imag();
        }
        // The complex-to-real transform may destroy its input A, which the next iteration's
        // forward transform fills anew.
        fftw_execute(backward);
        benchmark::DoNotOptimize(out.data());
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(responsePlan);
    fftw_destroy_plan(backward);
    fftw_free(A);
    fftw_free(R);
}

// Noise in [0, 1) carries Gaussian peaks of height 50 and width 8 samples, the first at 5000 and
// the next 9000 apart. For n = 100000 that makes 11 peaks, the last at 95000. x receives the
// matching abscissa in steps of 1e-9, and any earlier content is overwritten.
std::vector<double> spectrumSignal(std::size_t n, std::vector<double>& x) {
    std::vector<double> y(n);
    x.resize(n);
    unsigned seed = 9;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = double(i) * 1e-9;
        y[i] = double(seed >> 8) / double(1u << 24);
        for (std::size_t p = 5000; p < n; p += 9000) y[i] += 50 * std::exp(-0.5 * std::pow((double(i) - p) / 8.0, 2));
    }
    return y;
}

void waveletPeaks(benchmark::State& state) {
    std::vector<double> x;
    const auto y = spectrumSignal(100000, x);
    // The finder is set up once outside the loop; the 1e-9 passed to findRidges equals the sample
    // spacing of x.
    const WaveletPeaksFinder finder{{5e-9, 80e-9}, 24, 2, 8, 500e-9, 3};
    for (auto _ : state) benchmark::DoNotOptimize(finder.findRidges(x, y, 1e-9));
}

void waveletTransformOnly(benchmark::State& state) {
    std::vector<double> x;
    const auto y = spectrumSignal(100000, x);
    // The range from 2e-9 to 160e-9 spans log2(80), about 6.32 octaves. Divided into 23 steps this
    // gives dj of about 0.275, so that 2e-9 times 2^(23 dj) is 160e-9.
    const double dj = (std::log(160e-9) - std::log(2e-9)) / std::log(2.0) / 23;
    for (auto _ : state)
        benchmark::DoNotOptimize(continuousWaveletTransform(y, 1e-9, true, dj, 2e-9, 23, WaveletType::dog, 2, 0));
}

// Keeps the mean real time per iteration of every run for the ratios.

} // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a level already set in the environment.
    setenv("CORVALE_LOG_LEVEL", "warn", 0); // the finder logs each ridge at info level
    for (long n : {1L << 16, 1L << 20}) {
        // The library appends the argument to the name, giving "FFT.convol/65536", which is the
        // form the ratios below look up. The two wavelet runs take no argument, so their names
        // carry the size as plain text.
        benchmark::RegisterBenchmark("FFT.convol", convol)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FFTW.convolution", fftwConvolution)->Arg(n)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("WaveletPeaksFinder.findRidges/100000", waveletPeaks)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ContinuousWaveletTransform/100000", waveletTransformOnly)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio is printed only if both runs have a time, so a filter that leaves one of them out
    // drops the line.
    auto ratio = [&](const std::string& a, const std::string& b) {
        if (const auto first = reporter.seconds(a), second = reporter.seconds(b); first && second)
            std::printf("%s / %s = %.2f\n", a.c_str(), b.c_str(), *first / *second);
    };
    for (const char* n : {"65536", "1048576"})
        ratio(std::string("FFT.convol/") + n, std::string("FFTW.convolution/") + n);
    ratio("WaveletPeaksFinder.findRidges/100000", "ContinuousWaveletTransform/100000");
    benchmark::Shutdown();
    return 0;
}
