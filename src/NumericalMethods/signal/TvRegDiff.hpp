#pragma once
// Total-variation regularised differentiation of noisy sampled data by the
// lagged-diffusivity fixed-point iteration with a preconditioned
// conjugate-gradient solve per iteration (small-scale form). The waveform
// processing differentiates sample arrays with it.

#include <optional>
#include <vector>

#include "NumericalMethods/linear/SparseMatrix.hpp"

namespace NumericalMethods {

class TvRegDiff {
public:
    enum class Scale { small = 0, large = 1 };
    static std::optional<Scale> scaleFromRaw(long raw);

    TvRegDiff(int iterations, double alpha, double ep, bool diagnostic);

    // The derivative at the n + 1 cell boundaries of n samples; u0 empty for the
    // default start (the data differences framed by zeros) or n + 1 values; dx
    // absent means 1/n. Throws NumericsError.invalidArgument for empty data, fewer
    // than one iteration, a wrong-length u0 ("u0 must have N elements"), more than
    // 2^31 − 2 samples. Scale::large computes nothing: it sets dx and returns an
    // empty list.
    std::vector<double> differentiate(const std::vector<double>& data, const std::vector<double>& u0, Scale scale,
                                      std::optional<double> dx = std::nullopt);

    int iterations;
    double alpha;
    double ep;
    // Each iteration's relative change and gradient norm as an info line of
    // the log (Diagnostics.hpp).
    bool diagnostic;

    long n() const { return n_; }
    const SparseMatrix& L() const { return L_; }
    double dx() const { return dx_; }

    // The trapezoidal antiderivative A (n + 1 values in, n out) and its adjoint Aᵀ (n in, n + 1 out).
    static std::vector<double> antiderivative(const std::vector<double>& u, double dx);
    static std::vector<double> antiderivativeAdjoint(const std::vector<double>& w, double dx);

private:
    long n_ = 0;
    SparseMatrix L_;
    double dx_ = 0;
};

} // namespace NumericalMethods
