#pragma once
// The linear algebra of the least-squares fitters (MINPACK's qrfac, qrsolv,
// lmpar and covar in the form the fitters use): Householder QR with column
// pivoting that permutes an index vector instead of moving columns, the damped
// least-squares solve, the Levenberg-Marquardt parameter, the covariance from
// the triangular factor, and the fitters' Euclidean norm. `MPFit` and
// `AsyncMPFit` share these routines.
//
// Matrices are column-major (Eigen): `a(i, j)` is row i (a data point),
// column j (a free parameter), so that the column steps read memory in order.

#include <optional>
#include <vector>

#include <Eigen/Core>

namespace NumericalMethods {

struct MPFitLinearAlgebra {
    using Matrix = Eigen::MatrixXd;

    // Householder QR with column pivoting, in place. On return ipvt[j] is the
    // input column step j worked on, rdiag the diagonal of R, acnorm the input
    // column norms; column ipvt[j] of a holds R above row j and the Householder
    // vector from row j down. ipvt, rdiag and acnorm must hold a.cols() entries.
    static void factorizeQR(Matrix& a, std::vector<int>& ipvt, std::vector<double>& rdiag,
                            std::vector<double>& acnorm, bool pivot);

    // √(Σ v²) in the fast mode; the overflow- and underflow-guarded form otherwise.
    static double euclideanNorm(const double* v, size_t n, bool fastNorm);
    static double euclideanNorm(const std::vector<double>& v, bool fastNorm) {
        return euclideanNorm(v.data(), v.size(), fastNorm);
    }

    // Least-squares solution of A·x = b, D·x = 0 from the pivoted factor R held
    // in the upper triangle of r (n × n). The strict lower triangle of r and
    // sdiag receive S with Pᵀ(AᵀA + DD)P = SᵀS; the upper triangle of r survives.
    static void qrSolve(Matrix& r, const std::vector<int>& ipvt, const std::vector<double>& diag,
                        const std::vector<double>& qtb, std::vector<double>& x, std::vector<double>& sdiag);

    // The damping par for which the scaled step ‖D·x‖ is about delta; x receives
    // the step (to be negated by the caller), sdiag the diagonal of S.
    static double levenbergMarquardtParameter(Matrix& r, const std::vector<int>& ipvt,
                                              const std::vector<double>& diag, const std::vector<double>& qtb,
                                              double delta, double par, std::vector<double>& x,
                                              std::vector<double>& sdiag, bool fastNorm);

    // The unscaled covariance (RᵀR)⁻¹ in free-parameter order from R in pivoted
    // column order; rows and columns after the first rank-deficient pivot are
    // zero. No value (and an error log) when r is not square. An empty ipvt
    // means no pivoting.
    static std::optional<Matrix> computeCovarianceMatrix(const Matrix& r, std::vector<int> ipvt, double tolerance);
};

} // namespace NumericalMethods
