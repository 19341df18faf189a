#pragma once
// Convolution tools: the radix-2 complex FFT and the packed real FFT built on
// it, circular convolution and deconvolution through them, the zero count that
// pads a length to a power of two, and direct centred filtering with a short
// kernel. Used by the noise filters, the edge detector, the peak finder and the
// background model.

#include <concepts>
#include <optional>
#include <vector>

namespace NumericalMethods::FFT {

// In place on interleaved complex values (element 2j real, 2j+1 imaginary);
// the length must be a power of two. The forward transform uses the positive
// exponent and nothing is scaled. Throws NumericsError.invalidArgument for a
// length that is not a power of two.
template <std::floating_point T>
void complexFFT(std::vector<T>& data, bool forward);

// In place on a real sequence whose length is a power of two of at least 4;
// elements 0 and 1 hold the zero and highest frequency. The inverse returns
// n/2 times the original. Throws NumericsError.invalidArgument otherwise.
template <std::floating_point T>
void realFFT(std::vector<T>& data, bool forward);

// Circular convolution (convolve true) or deconvolution of data (a power of two,
// at least 4 values) with a response in wrap-around order (1 <= m <= n). No
// result when a deconvolution meets a zero of the response spectrum (after
// logging one warning line). Throws NumericsError.invalidArgument for lengths outside
// those limits.
template <std::floating_point T>
std::optional<std::vector<T>> convol(const std::vector<T>& data, const std::vector<T>& response, bool convolve);

// The number of zeros that extend a length to a power of two.
long paddingToPowerOfTwo(long n);

// Centred same-length filtering in correlation form: result[i] =
// Σ_p x[i + p − m/2]·kernel[p], with x taken as 0 outside the signal.
std::vector<float> convolve(const std::vector<float>& signal, const std::vector<float>& kernel);
std::vector<double> convolve(const std::vector<double>& signal, const std::vector<double>& kernel);

} // namespace NumericalMethods::FFT
