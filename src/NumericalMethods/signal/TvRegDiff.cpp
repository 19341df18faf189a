/*
 * Estimates the derivative u of noisy samples by making its trapezoidal integral follow the data
 * while a penalty weighted by alpha holds down the variation of u. Each pass freezes the penalty's
 * weights at the current u, solves for a correction with conjugate gradients and subtracts it. The
 * integral and its adjoint are applied as running sums, so no dense matrix is built; the penalty
 * is a sparse tridiagonal matrix. differentiate writes to the object's stored state, so one object
 * must not run two calls at once.
 */
#include "NumericalMethods/signal/TvRegDiff.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "NumericalMethods/linear/ConjugateGradientSolve.hpp"
#include "NumericalMethods/Diagnostics.hpp"
#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

double vectorNorm(const std::vector<double>& v) {
    if (v.empty()) return 0.0;
    double sum = 0.0;
    for (double x : v) sum += x * x;
    const double n = static_cast<double>(v.size());
    return std::sqrt(n * (sum / n));
}

} // namespace

std::optional<TvRegDiff::Scale> TvRegDiff::scaleFromRaw(long raw) {
    if (raw == 0) return Scale::small;
    if (raw == 1) return Scale::large;
    return std::nullopt;
}

TvRegDiff::TvRegDiff(int iterations, double alpha, double ep, bool diagnostic)
    : iterations(iterations), alpha(alpha), ep(ep), diagnostic(diagnostic) {}

std::vector<double> TvRegDiff::antiderivative(const std::vector<double>& u, double dx) {
    if (u.empty()) return {};
    const std::size_t n = u.size() - 1;
    std::vector<double> a(n);
    double running = u[0];
    for (std::size_t i = 0; i < n; ++i) {
        running += u[i + 1]; // C_{i+1}
        // The running sum counts both end values in full, so half of each is taken off: u = {1, 3,
        // 5} with dx = 1 gives 4 − 2 = 2, then 9 − 3 = 6.
        a[i] = dx * (running - (u[i + 1] + u[0]) / 2.0);
    }
    return a;
}

// Must stay the exact transpose of antiderivative, otherwise the system solved in differentiate is
// no longer symmetric, which conjugate gradients require. For w = {1, 2} and dx = 1 the result is
// {1.5, 2.5, 1}.
std::vector<double> TvRegDiff::antiderivativeAdjoint(const std::vector<double>& w, double dx) {
    const std::size_t n = w.size();
    double total = 0.0;
    for (double v : w) total += v;
    std::vector<double> a(n + 1);
    a[0] = dx * total / 2.0;
    double running = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        running += w[k]; // C_k
        a[k + 1] = dx * (total - running + w[k] / 2.0);
    }
    return a;
}

std::vector<double> TvRegDiff::differentiate(const std::vector<double>& data, const std::vector<double>& u0,
                                             Scale scale, std::optional<double> dx) {
    const long count = static_cast<long>(data.size());
    if (count == 0) throw NumericsError::invalidArgument("TvRegDiff: data must hold at least one sample");
    // Stored before the scale and iteration checks, so it changes even when the call then returns
    // an empty list or throws.
    dx_ = dx.value_or(1.0 / static_cast<double>(count));
    // The large-scale form has no method of its own: it records the spacing and gives no estimate.
    if (scale == Scale::large) return {};
    if (iterations < 1) throw NumericsError::invalidArgument("TvRegDiff: iterations must be at least 1");
    if (count + 1 > std::numeric_limits<int32_t>::max())
        throw NumericsError::invalidArgument("TvRegDiff: too many samples for 32-bit sparse indices");
    if (!u0.empty() && static_cast<long>(u0.size()) != count + 1)
        throw NumericsError::invalidArgument("u0 must have " + std::to_string(count + 1) + " elements");

    n_ = count;
    const double h = dx_;
    const std::size_t n = static_cast<std::size_t>(count);
    const SparseMatrix D = SparseMatrix::banded({-1.0 / h, 1.0 / h}, {0, 1}, count, count + 1);

    std::vector<double> u;
    if (u0.empty()) {
        u.assign(n + 1, 0.0);
        for (std::size_t i = 0; i + 1 < n; ++i) u[i + 1] = data[i + 1] - data[i];
    } else {
        u = u0;
    }
    const double offset = data[0];
    std::vector<double> shifted(n);
    // The sign is reversed so that t can be added in the gradient: Aᵀ(Au − (data − data[0]))
    // equals AᵀAu + t. Taking off data[0] matches the antiderivative, which starts from zero.
    for (std::size_t i = 0; i < n; ++i) shifted[i] = offset - data[i];
    const std::vector<double> t = antiderivativeAdjoint(shifted, h);

    std::vector<double> Du(n), a(n), e(n + 1), Lu(n + 1), g(n + 1);
    std::vector<double> Lv(n + 1);
    for (int it = 1; it <= iterations; ++it) {
        D.multiply(u, Du, false);
        // ep must be positive: where u is flat Du is 0, and only ep keeps the quotient finite. A
        // large jump in u gives a small weight, so steps are smoothed less than ripples.
        for (std::size_t i = 0; i < n; ++i) a[i] = -1.0 / (h * std::sqrt(ep + Du[i] * Du[i]));
        e[0] = -a[0];
        // Each diagonal entry cancels the off-diagonals of its row, so L maps a constant u to zero
        // and a constant slope costs no penalty.
        for (std::size_t i = 1; i < n; ++i) e[i] = -a[i - 1] - a[i];
        e[n] = -a[n - 1];
        L_ = SparseMatrix::bandedFromDiagonals({a, e}, {-1, 0}, count + 1, count + 1, SparseKind::symmetric,
                                               SparseTriangle::lower);
        L_.multiply(u, Lu, false);
        const std::vector<double> AtAu = antiderivativeAdjoint(antiderivative(u, h), h);
        for (std::size_t i = 0; i <= n; ++i) g[i] = AtAu[i] + (t[i] + alpha * Lu[i]);
        const SparseMatrix P = SparseMatrix::diagonal(e) * (alpha / h) + 1.0;

        const SparseMatrix& L = L_;
        const double weight = alpha;
        // Applies alpha·L + AᵀA without forming it. Lv is a buffer shared by successive calls.
        auto op = [&](bool accumulate, bool transpose, std::span<const double> v, std::span<double> y) {
            if (transpose) throw std::logic_error("Transpose L not implemented");
            if (accumulate) throw std::logic_error("accumulate not implemented");
            L.multiply(v, Lv, false);
            const std::vector<double> vv(v.begin(), v.end());
            const std::vector<double> AtAv = antiderivativeAdjoint(antiderivative(vv, h), h);
            for (std::size_t i = 0; i < y.size(); ++i) y[i] = weight * Lv[i] + AtAv[i];
        };
        const SparseVector s = conjugateGradientSolve(SparseVector(g), {}, 100, P, nullptr, 1e-4, op);
        const auto step = s.values();
        if (diagnostic) {
            const std::vector<double> sv(step.begin(), step.end());
            detail::requestedDiagnostic("iteration: {}  relative change: {:.3f}  gradient norm: {:.3f}", it,
                               vectorNorm(sv) / vectorNorm(u), vectorNorm(g));
        }
        for (std::size_t i = 0; i <= n; ++i) u[i] -= step[i];
    }
    return u;
}

} // namespace NumericalMethods
