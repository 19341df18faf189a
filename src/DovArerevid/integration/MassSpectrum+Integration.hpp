#pragma once
// Work on a spectrum's time-of-flight waveform, written once for every
// MassSpectrum: the waveform integral of a range (artefacts cut out, the
// background removed, denoised, clipped at minus the noise spread), the
// removal of the ADC's periodic noise pattern from the digital samples,
// denoised amplitudes, the background fit and the peak search. Failures that
// callers must see are MassSpectrumError.

#include <memory>
#include <optional>
#include <vector>

#include "DovArerevid/lines/MassSpectrum.hpp"
#include "NumericalMethods/signal/NoiseFilter.hpp"
#include "NumericalMethods/signal/PeaksFinder.hpp"
#include "Waveforms/ArtefactDefinition.hpp"
#include "Waveforms/ConversionTable.hpp"
#include "Waveforms/Denoising.hpp"

namespace DovArerevid {

// Sets wfIntegral (0 for every early stop) over [shift + range[0], the time
// of flight of mass range[1]]. Throws spectrumIntegrationFailed when the
// background cannot be removed or the range is not two values.
void integrateSpectrum(MassSpectrum& spectrum, const std::vector<double>& range, NumericalMethods::NoiseFilter filter,
                       int filterDepth, const std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>& artefacts);

// The DN samples minus the pattern repeated over them, in volts through the
// table when one is given; none unless the spectrum has ADC noise, its
// waveform holds unshrunk DN samples and the pattern is not empty. Throws
// the table's error.
std::optional<std::vector<float>> removeAdcNoise(const MassSpectrum& spectrum, const std::vector<float>& adcNoise,
                                                 const std::shared_ptr<Waveforms::ConversionTable>& dn2v);
// The same for a DN waveform, with a failure giving none.
std::optional<std::vector<float>> adcCorrectedAmplitudes(const MassSpectrum& spectrum,
                                                         const std::vector<float>& adcNoise,
                                                         const std::shared_ptr<Waveforms::ConversionTable>& dn2v);

// The amplitudes (ADC-corrected when asked and possible), the background
// removed when asked, filtered at the spectrum's noise. Throws
// spectrumDenoisingFailed when the background cannot be removed.
std::vector<float> denoisedAmplitudes(const MassSpectrum& spectrum, const Waveforms::DenoisingParameters& parameters);

// Fits the spectrum's background model to its amplitudes at its noise level.
void fitBackground(MassSpectrum& spectrum, NumericalMethods::WlWaveletType waveletType, int waveletPar,
                   NumericalMethods::WlThresholding threshold, int level, float tau, float lambda);

// The peaks of the background-free samples of the interval; none without
// samples or when the background cannot be removed (logged).
std::optional<std::vector<double>> findPeaks(const MassSpectrum& spectrum, NumericalMethods::PeaksFinderMethod method,
                                             const std::vector<double>& interval,
                                             const NumericalMethods::PeaksFinder& finder);

// Each value clamped into [lower, upper].
void clipAmplitudes(std::vector<float>& amplitudes, float lower, float upper);

namespace Integration {

// The settings every integration hands the noise filter.
void filter(std::vector<float>& amplitudes, NumericalMethods::NoiseFilter filter, int filterDepth);
// The index j with times[j] ≤ x < times[j + 1] in ascending times: −1 before
// the first, count − 2 at the last, count − 1 after it.
long bracketingIndex(double x, const std::vector<double>& times);
// (t₁ − t₀)·a₀ + Σ (tᵢ − tᵢ₋₁)·aᵢ: each amplitude times the step ending at it.
double stepIntegral(const std::vector<double>& times, const std::vector<float>& amplitudes);
// Summed in single precision.
float sum(const std::vector<float>& amplitudes);
// The standard deviation of the background-free, filtered samples in the
// times of flight of masses 3.25 to 5.75; none with fewer than `fewest`
// samples or no moments. Throws what the background subtraction throws.
std::optional<float> noiseSpread(const MassSpectrum& spectrum, NumericalMethods::NoiseFilter filter, int filterDepth,
                                 std::size_t fewest);

} // namespace Integration

} // namespace DovArerevid
