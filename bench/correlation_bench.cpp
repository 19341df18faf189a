// The template correlation of a spectrum of 10⁵ samples with 300 lines and a
// 300-line template, against its baseline: FFTW's real-to-complex and back
// convolution of the same line signal with the same kernel, followed by a
// plain loop over the template bins. Both run in this program; the ratio is
// printed at the end.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "BenchReporter.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/samples/TemplateType.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/correlation/SpectrumTemplate+Correlation.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "NumericalMethods/profiles/SpecialFunctions.hpp"
#include "NumericalMethods/signal/FFT.hpp"

using namespace DovArerevid;

namespace {

// With dt these give a record of 100 µs. A line of mass m sits at stretch times the square root of
// m, so the heaviest, 300, lies at 86.6 µs and stays inside the record even at the largest shift
// of 1 µs.
constexpr long samples = 100000;
constexpr double dt = 1e-9;
constexpr double stretch = 5e-6;
constexpr double kernelWidth = 10e-9;
const std::vector<double> shiftRange{0, 1e-6}; // under 1024 samples: the step is dt
const std::vector<double> timeWindow{0, samples* dt};

struct Setup {
    std::shared_ptr<Chemistry::SpectrumTemplate> spectrumTemplate = std::make_shared<Chemistry::SpectrumTemplate>();
    Testing::TestSpectrum spectrum{0, stretch};
    std::vector<double> masses;

    Setup() {
        spectrum.setSamples(0, dt, std::vector<float>(samples, 0.0f));
        std::vector<Chemistry::TemplateType> items;
        // The fixed seed makes the input the same in every run. The unsigned arithmetic wraps
        // modulo 2^32, and the upper 24 bits divided by 2^24 give values from 0 up to but not
        // including 1. Template items draw first and stray lines after them, so an extra draw
        // changes all later values.
        unsigned seed = 7;
        auto uniform = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        for (int j = 0; j < 300; ++j) {
            Chemistry::LineType type;
            type.mass = 1 + j;
            // Neighbouring ranges touch without overlapping: mass 1 covers 0.5 to 1.5 and mass 2
            // covers 1.5 to 2.5.
            type.massRange = {type.mass - 0.5, type.mass, type.mass + 0.5};
            type.ionType = Support::IonType::cation;
            type.save();
            Chemistry::TemplateType item(type);
            item.detectionProbability = 0.2 + 0.8 * uniform();
            items.push_back(item);
            masses.push_back(type.mass);
        }
        spectrumTemplate->setCatalogItems(items);
        // 200 lines on template lines at a shift of 0.4 µs, 100 elsewhere.
        std::vector<double> times;
        for (int i = 0; i < 200; ++i)
            times.push_back(0.4e-6 + stretch * std::sqrt(masses[std::size_t(i)]));
        for (int i = 0; i < 100; ++i)
            times.push_back(uniform() * samples * dt);
        // The stray times fall anywhere in the record, so sorting merges them with the template
        // lines before the list is built.
        std::sort(times.begin(), times.end());
        LineList lines;
        for (double t : times) {
            auto line = Line::make();
            line->setTimeAtPeakValue(t);
            lines.push_back(line);
        }
        spectrum.setLines(lines);
    }
};

// Built on the first call, which both benchmarks make ahead of their timing loop, so its cost is
// not measured and both work on the same lines.
Setup& setup() {
    static Setup shared;
    return shared;
}

void correlation(benchmark::State& state) {
    auto& s = setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            correlate(*s.spectrumTemplate, s.spectrum, shiftRange, timeWindow, kernelWidth, 0.1, true, 3e-8));
}

// The same signal convolved with the same kernel by FFTW (plans made once),
// then summed at the template bins over the grid.
void fftwBaseline(benchmark::State& state) {
    auto& s = setup();
    // Rounding matters because the quotient of two decimal fractions may fall just below 100000
    // and would be truncated to 99999.
    const long nSignal = long(std::round(timeWindow[1] / dt));
    const long n = nSignal + NumericalMethods::FFT::paddingToPowerOfTwo(nSignal);
    // The upper end is excluded: 1000 shifts, k from 0 to 999.
    const long count = long(std::round(shiftRange[1] / dt)) - long(std::round(shiftRange[0] / dt));
    const auto kernel =
        NumericalMethods::SpecialFunctions::gaussianKernel(float(std::round(kernelWidth / dt)), true, true);
    std::vector<double> signal(static_cast<std::size_t>(n), 0.0), wrapped(static_cast<std::size_t>(n), 0.0),
        out(static_cast<std::size_t>(n));
    for (const auto& line : s.spectrum.lines())
        signal[std::size_t(std::round(line->timeAtPeak() / dt))] = 1.0;
    wrapped[0] = kernel[0];
    // The kernel is read with its centre at index 0 and negative offsets counted back from its
    // end. With five values, 1 and 2 go to the front, and 4 and 3 go to n - 1 and n - 2. This
    // keeps the circular convolution from moving the peaks.
    for (std::size_t i = 1; i < (kernel.size() + 1) / 2; ++i) {
        wrapped[i] = kernel[i];
        wrapped[std::size_t(n) - i] = kernel[kernel.size() - i];
    }
    std::vector<long> bins;
    for (double m : s.masses)
        bins.push_back(long(std::round(stretch * std::sqrt(m) / dt)));
    std::vector<double> input(static_cast<std::size_t>(n));
    // The transform of n real values is fixed by its first n / 2 + 1 complex ones, as the rest are
    // conjugates.
    fftw_complex* A = fftw_alloc_complex(std::size_t(n) / 2 + 1);
    fftw_complex* R = fftw_alloc_complex(std::size_t(n) / 2 + 1);
    // FFTW_ESTIMATE leaves the arrays untouched while planning. FFTW_MEASURE would overwrite
    // wrapped, which is already filled here.
    fftw_plan forward = fftw_plan_dft_r2c_1d(int(n), input.data(), A, FFTW_ESTIMATE);
    fftw_plan responsePlan = fftw_plan_dft_r2c_1d(int(n), wrapped.data(), R, FFTW_ESTIMATE);
    fftw_plan backward = fftw_plan_dft_c2r_1d(int(n), A, out.data(), FFTW_ESTIMATE);
    std::vector<float> c(static_cast<std::size_t>(count));
    for (auto _ : state) {
        // Copying the signal and transforming the kernel both count towards the measured time.
        std::copy(signal.begin(), signal.end(), input.begin());
        fftw_execute(forward);
        fftw_execute(responsePlan);
        for (long j = 0; j <= n / 2; ++j) {
            const std::complex<double> a(A[j][0], A[j][1]), r(R[j][0], R[j][1]);
            // FFTW does not normalise, so forward and back multiply by n, which is divided out
            // here.
            const auto p = a * r / double(n);
            A[j][0] = p.real();
            A[j][1] = p.imag();
        }
        fftw_execute(backward);
        // The sums accumulate, so each iteration has to start from zero.
        std::fill(c.begin(), c.end(), 0.0f);
        // At k = 400, the 0.4 µs shift, 200 of the 300 bins meet their line.
        for (long k = 0; k < count; ++k)
            for (long b : bins)
                if (b + k < nSignal) c[std::size_t(k)] += float(out[std::size_t(b + k)]);
        benchmark::DoNotOptimize(c.data());
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(responsePlan);
    fftw_destroy_plan(backward);
    fftw_free(A);
    fftw_free(R);
}

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a level already set in the environment.
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    benchmark::RegisterBenchmark("SpectrumTemplate.correlate", correlation)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FFTW.convolutionAndTemplateSums", fftwBaseline)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio needs both times, so nothing is printed if either is absent.
    if (const auto ours = reporter.seconds("SpectrumTemplate.correlate"),
        baseline = reporter.seconds("FFTW.convolutionAndTemplateSums");
        ours && baseline)
        std::printf("SpectrumTemplate.correlate / FFTW.convolutionAndTemplateSums = %.2f\n", *ours / *baseline);
    benchmark::Shutdown();
    return 0;
}
