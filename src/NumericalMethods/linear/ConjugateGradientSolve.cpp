/*
 * Solves a linear system iteratively, touching the matrix only through the operator callback. The
 * start residual comes from b and the optional guess; each pass then scales the residual, builds a
 * new search direction and moves x and r along it. The operator runs at most once per pass, plus
 * once beforehand when a guess is given. Reaching maxIterations is not an error: the current x is
 * returned.
 */
#include "NumericalMethods/linear/ConjugateGradientSolve.hpp"

#include <cmath>
#include <string>

#include <Eigen/Core>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

// The size factor cancels, leaving the plain norm up to rounding; the early return avoids 0/0 for
// an empty vector.
double euclideanNorm(const Eigen::VectorXd& v) {
    if (v.size() == 0) return 0.0;
    return std::sqrt(static_cast<double>(v.size()) * v.squaredNorm() / static_cast<double>(v.size()));
}

// The inverse diagonal of the preconditioner matrix; a missing or zero diagonal entry acts as 1.
Eigen::VectorXd inverseDiagonal(const SparseMatrix& m, Eigen::Index n) {
    if (m.rowCount() == 0 || m.columnCount() == 0)
        throw NumericsError::invalidArgument("Bad matrix dimensions " + std::to_string(m.rowCount()) + "x" +
                                             std::to_string(m.columnCount()));
    // Stored entries that repeat a diagonal position are summed. Columns from n on are ignored,
    // and missing ones stay zero until the last loop turns them into 1, so diagonal (4, 0) yields
    // (0.25, 1).
    Eigen::VectorXd diagonal = Eigen::VectorXd::Zero(n);
    const auto& starts = m.columnStarts();
    for (int32_t j = 0; j < m.columnCount() && j < n; ++j)
        for (long p = starts[j]; p < starts[j + 1]; ++p)
            if (m.rowIndices()[p] == j) diagonal[j] += m.data()[p];
    for (Eigen::Index i = 0; i < n; ++i) diagonal[i] = diagonal[i] != 0.0 ? 1.0 / diagonal[i] : 1.0;
    return diagonal;
}

} // namespace

SparseVector conjugateGradientSolve(const SparseVector& b, const std::vector<double>& x0, int maxIterations,
                                    const std::optional<SparseMatrix>& preconditioner, const SolveProgress& progress,
                                    double tolerance, const LinearOperator& op) {
    const Eigen::Index n = b.count();
    // The map below only refers to these values, so they must stay alive as long as bv is used.
    const auto bValues = b.values();
    const Eigen::Map<const Eigen::VectorXd> bv(bValues.data(), n);
    Eigen::VectorXd x = Eigen::VectorXd::Zero(n);
    Eigen::VectorXd r;
    // A zero start makes the residual equal b, which saves one operator call.
    if (x0.empty()) {
        r = bv;
    } else {
        if (static_cast<Eigen::Index>(x0.size()) != n)
            throw NumericsError::invalidArgument("conjugateGradientSolve: the initial guess has " +
                                                 std::to_string(x0.size()) + " values, the system " +
                                                 std::to_string(n));
        x = Eigen::Map<const Eigen::VectorXd>(x0.data(), n);
        r.resize(n);
        op(false, false, std::span<const double>(x.data(), static_cast<std::size_t>(n)),
           std::span<double>(r.data(), static_cast<std::size_t>(n)));
        r = bv - r;
    }
    const double beta = euclideanNorm(bv);
    std::optional<Eigen::VectorXd> jacobi;
    if (preconditioner && preconditioner->hasView()) jacobi = inverseDiagonal(*preconditioner, n);

    // q is uninitialised, so the operator must overwrite its output when accumulate is false.
    Eigen::VectorXd z(n), p(n), q(n);
    double rho = 0.0;
    std::vector<double> current;
    for (int k = 0; k < maxIterations; ++k) {
        // One preconditioned conjugate-gradient step.
        bool converged = false;
        if (jacobi)
            z = jacobi->cwiseProduct(r);
        else
            z = r;
        const double rhoNew = r.dot(z);
        if (rhoNew == 0.0) {
            converged = true;
        } else {
            // The first pass has no earlier direction: p is still unset and rho is 0, so the ratio
            // below could not be formed.
            if (k == 0)
                p = z;
            else
                p = z + (rhoNew / rho) * p;
            rho = rhoNew;
            op(false, false, std::span<const double>(p.data(), static_cast<std::size_t>(n)),
               std::span<double>(q.data(), static_cast<std::size_t>(n)));
            const double pq = p.dot(q);
            // No usable step length exists here, so x keeps its last value and the loop ends after
            // reporting it.
            if (pq == 0.0 || !std::isfinite(pq)) {
                converged = true;
            } else {
                // For A = (2), b = (4) and no guess: rho = 16, q = 8, pq = 32, so alpha = 0.5, x =
                // 2 and r = 4 - 0.5·8 = 0.
                const double alpha = rho / pq;
                x += alpha * p;
                r -= alpha * q;
                if (r.squaredNorm() == 0.0) converged = true;
            }
        }
        // Runs before both exits below, so the final iterate is reported too.
        if (progress) {
            current.assign(x.data(), x.data() + n);
            progress(current);
        }
        if (converged) break;
        // The comparison is strict: with b = 0 it cannot succeed, and only a stop inside the step
        // or maxIterations ends the loop.
        if (euclideanNorm(r) < tolerance * beta) break;
    }
    return SparseVector(std::vector<double>(x.data(), x.data() + n));
}

} // namespace NumericalMethods
