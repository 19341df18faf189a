/*
 * Supplies the dense matrix steps of a Levenberg-Marquardt fit. factorizeQR turns the Jacobian
 * into a pivoted triangular factor R, from which levenbergMarquardtParameter finds the damping and
 * the step, calling qrSolve for each damping it tries. computeCovarianceMatrix later inverts the
 * same factor. The functions keep their state in the arguments, and the pivot order in ipvt must
 * travel with R throughout.
 */
#include "NumericalMethods/fitting/MPFitLinearAlgebra.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

namespace {
constexpr double machineEpsilon = 2.220446049250313e-16;

double sumOfSquares(const double* v, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += v[i] * v[i];
    return sum;
}
} // namespace

// Columns are not moved in memory; ipvt[j] names the one at position j. rdiag is indexed by
// position, acnorm by original column, and both need room for n entries. Without rows nothing is
// written.
void MPFitLinearAlgebra::factorizeQR(Matrix& a, std::vector<int>& ipvt, std::vector<double>& rdiag,
                                     std::vector<double>& acnorm, bool pivot) {
    const Eigen::Index m = a.rows();
    if (m == 0) return;
    const Eigen::Index n = a.cols();
    std::vector<double> wa(static_cast<size_t>(n));
    for (Eigen::Index j = 0; j < n; ++j) {
        const double c = std::sqrt(sumOfSquares(a.col(j).data(), static_cast<size_t>(m)));
        acnorm[j] = rdiag[j] = wa[j] = c;
        ipvt[j] = static_cast<int>(j);
    }
    if (n == 0) return;
    const Eigen::Index p = std::min(m, n);
    for (Eigen::Index j = 0; j < p; ++j) {
        if (pivot) {
            Eigen::Index kmax = -1;
            double largest = 0;
            // The strict comparison keeps the earliest of equal columns, and if all remaining
            // norms are 0 the order stays as it is.
            for (Eigen::Index k = j; k < n; ++k)
                if (rdiag[k] > largest) {
                    largest = rdiag[k];
                    kmax = k;
                }
            if (kmax >= 0 && kmax != j) {
                std::swap(ipvt[j], ipvt[kmax]);
                rdiag[kmax] = rdiag[j];
                wa[kmax] = wa[j];
            }
        }
        const Eigen::Index lj = ipvt[j];
        double* colJ = a.col(lj).data();
        double ajnorm = std::sqrt(sumOfSquares(colJ + j, static_cast<size_t>(m - j)));
        if (ajnorm == 0) continue;
        // Giving the norm the sign of the head makes the scaled head nonnegative, so adding 1
        // cannot cancel. The column (3, 4) has norm 5, becomes (1.6, 0.8), and puts -5 on the
        // diagonal of R.
        if (colJ[j] < 0) ajnorm = -ajnorm;
        for (Eigen::Index i = j; i < m; ++i) colJ[i] /= ajnorm;
        colJ[j] += 1;

        for (Eigen::Index k = j + 1; k < n; ++k) {
            double* colK = a.col(ipvt[k]).data();
            double s = 0;
            for (Eigen::Index i = j; i < m; ++i) s += colK[i] * colJ[i];
            const double temp = s / colJ[j];
            for (Eigen::Index i = j; i < m; ++i) colK[i] -= temp * colJ[i];
            // Updates the norm of the rest of the column without summing again: a norm of 5 that
            // loses a component of 3 becomes 5 * sqrt(1 - 0.36) = 4. Once most of the last exact
            // norm in wa has gone, rounding dominates and the norm is recomputed.
            if (pivot && rdiag[k] != 0) {
                const double t = colK[j] / rdiag[k];
                rdiag[k] *= std::sqrt(std::max(0.0, 1 - t * t));
                const double ratio = rdiag[k] / wa[k];
                if (0.5 * ratio * ratio <= machineEpsilon) {
                    rdiag[k] = std::sqrt(sumOfSquares(colK + j + 1, static_cast<size_t>(m - j - 1)));
                    wa[k] = rdiag[k];
                }
            }
        }
        rdiag[j] = -ajnorm;
    }
}

// The fast form may overflow or underflow when squaring. The other form divides extreme vectors by
// their largest entry first: (3e200, 4e200) is summed as 0.5625 + 1, giving 4e200 * 1.25 = 5e200.
double MPFitLinearAlgebra::euclideanNorm(const double* v, size_t n, bool fastNorm) {
    if (fastNorm) return std::sqrt(sumOfSquares(v, n));
    if (n == 0) return 0;
    double mx = 0;
    for (size_t i = 0; i < n; ++i) mx = std::max(mx, std::fabs(v[i]));
    if (mx == 0) return 0;
    const double agiant = 1.3407807929942596e153 / static_cast<double>(n);
    const double adwarf = static_cast<double>(n) * 1.8269129119256895e-153;
    if (mx > agiant || mx < adwarf) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) {
            const double scaled = v[i] / mx;
            sum += scaled * scaled;
        }
        return mx * std::sqrt(sum);
    }
    return std::sqrt(sumOfSquares(v, n));
}

// Solves the least-squares system of R extended by the rows of a diagonal matrix, which rotations
// fold into a new triangle S. On return the upper triangle and diagonal of r are as before, the
// part below holds S transposed, and sdiag holds the diagonal of S. This lets the caller try
// another damping with the same r.
void MPFitLinearAlgebra::qrSolve(Matrix& r, const std::vector<int>& ipvt, const std::vector<double>& diag,
                                 const std::vector<double>& qtb, std::vector<double>& x,
                                 std::vector<double>& sdiag) {
    const Eigen::Index n = r.cols();
    x.assign(static_cast<size_t>(n), 0.0);
    sdiag.assign(static_cast<size_t>(n), 0.0);
    std::vector<double> wa(qtb.begin(), qtb.begin() + n);
    for (Eigen::Index j = 0; j < n; ++j) {
        // The work is done on a copy below the diagonal, while x keeps the diagonal itself until
        // it is put back.
        for (Eigen::Index i = j; i < n; ++i) r(i, j) = r(j, i);
        x[j] = r(j, j);
    }
    for (Eigen::Index j = 0; j < n; ++j) {
        const int l = ipvt[j];
        if (diag[l] != 0) {
            std::fill(sdiag.begin() + j, sdiag.end(), 0.0);
            sdiag[j] = diag[l];
            double qtbpj = 0;
            for (Eigen::Index k = j; k < n; ++k) {
                if (sdiag[k] == 0) continue;
                double sine = 0, cosine = 0;
                // Dividing by the larger of the two keeps the quotient at 1 or less. For 3 on the
                // diagonal and 4 in the added row, cotan is 0.75, sine 0.8 and cosine 0.6, and the
                // new diagonal is 5.
                if (std::fabs(r(k, k)) < std::fabs(sdiag[k])) {
                    const double cotan = r(k, k) / sdiag[k];
                    sine = 0.5 / std::sqrt(0.25 + cotan * (0.25 * cotan));
                    cosine = cotan * sine;
                } else {
                    const double tangent = sdiag[k] / r(k, k);
                    cosine = 0.5 / std::sqrt(0.25 + tangent * (0.25 * tangent));
                    sine = tangent * cosine;
                }
                r(k, k) = sdiag[k] * sine + r(k, k) * cosine;
                const double temp = qtbpj * sine + cosine * wa[k];
                qtbpj = qtbpj * cosine - wa[k] * sine;
                wa[k] = temp;
                // The rotation also fills later entries of the added row, which the following
                // values of k then eliminate.
                for (Eigen::Index i = k + 1; i < n; ++i) {
                    const double s = sdiag[i], rik = r(i, k);
                    sdiag[i] = cosine * s - sine * rik;
                    r(i, k) = cosine * rik + sine * s;
                }
            }
        }
        sdiag[j] = r(j, j);
        r(j, j) = x[j];
    }
    // From the first zero on the diagonal of S onwards the unknowns are set to 0, which avoids
    // dividing by it.
    Eigen::Index nsing = n;
    for (Eigen::Index j = 0; j < n; ++j)
        if (sdiag[j] == 0) {
            nsing = j;
            break;
        }
    for (Eigen::Index j = nsing; j < n; ++j) wa[j] = 0;
    for (Eigen::Index j = nsing - 1; j >= 0; --j) {
        double sum = 0;
        for (Eigen::Index i = j + 1; i < nsing; ++i) sum += r(i, j) * wa[i];
        wa[j] = (wa[j] - sum) / sdiag[j];
    }
    // Returns from pivot order to the original column order.
    for (Eigen::Index j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

// Seeks par so that the scaled step length comes within 10 percent of delta. x receives the step
// for the returned par. diag must have no zero entries, as the upper bound divides by them.
double MPFitLinearAlgebra::levenbergMarquardtParameter(Matrix& r, const std::vector<int>& ipvt,
                                                       const std::vector<double>& diag,
                                                       const std::vector<double>& qtb, double delta, double par,
                                                       std::vector<double>& x, std::vector<double>& sdiag,
                                                       bool fastNorm) {
    const Eigen::Index n = r.cols();
    const auto norm = [fastNorm](const std::vector<double>& v) { return euclideanNorm(v, fastNorm); };

    double largest = 0;
    for (Eigen::Index j = 0; j < n; ++j) largest = std::max(largest, std::fabs(r(j, j)));
    // Diagonal entries this small relative to the largest count as zero, and the unknowns from
    // there on are set to 0.
    const double rthresh = machineEpsilon * largest;
    Eigen::Index nsing = n;
    for (Eigen::Index j = 0; j < n; ++j)
        if (std::fabs(r(j, j)) < rthresh) {
            nsing = j;
            break;
        }
    std::vector<double> wa1(qtb.begin(), qtb.begin() + n);
    for (Eigen::Index j = nsing; j < n; ++j) wa1[j] = 0;

    // Gauss-Newton direction.
    for (Eigen::Index j = nsing - 1; j >= 0; --j) {
        wa1[j] /= r(j, j);
        const double temp = wa1[j];
        for (Eigen::Index i = 0; i < j; ++i) wa1[i] -= r(i, j) * temp;
    }
    x.assign(static_cast<size_t>(n), 0.0);
    for (Eigen::Index j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];

    std::vector<double> wa2(static_cast<size_t>(n));
    for (Eigen::Index j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    double dxnorm = norm(wa2);
    double fp = dxnorm - delta;
    // A full step that is at most 10 percent too long needs no damping: with delta 10, lengths up
    // to 11 return 0. sdiag is then left untouched.
    if (fp <= 0.1 * delta) return 0;

    // Lower bound of par.
    double parl = 0;
    // The bound needs a solve with all of R, so for a rank-deficient R it stays 0.
    if (nsing == n) {
        for (Eigen::Index j = 0; j < n; ++j) wa1[j] = diag[ipvt[j]] * (wa2[ipvt[j]] / dxnorm);
        wa1[0] /= r(0, 0);
        for (Eigen::Index j = 1; j < n; ++j) {
            double sum = 0;
            for (Eigen::Index i = 0; i < j; ++i) sum += r(i, j) * wa1[i];
            wa1[j] = (wa1[j] - sum) / r(j, j);
        }
        const double temp = norm(wa1);
        parl = ((fp / delta) / temp) / temp;
    }

    // Upper bound of par.
    for (Eigen::Index j = 0; j < n; ++j) {
        double sum = 0;
        for (Eigen::Index i = 0; i <= j; ++i) sum += r(i, j) * qtb[i];
        wa1[j] = sum / diag[ipvt[j]];
    }
    const double gnorm = norm(wa1);
    double paru = gnorm / delta;
    if (paru == 0) paru = DBL_MIN / std::min(delta, 0.1);

    par = std::min(std::max(par, parl), paru);
    if (par == 0) par = gnorm / dxnorm;

    for (int iter = 1;; ++iter) {
        if (par == 0) par = std::max(DBL_MIN, 0.001 * paru);
        const double root = std::sqrt(par);
        // qrSolve adds the squares of its diagonal, so the root of par is what brings in par times
        // diag squared.
        for (Eigen::Index j = 0; j < n; ++j) wa1[j] = root * diag[j];
        qrSolve(r, ipvt, wa1, qtb, x, sdiag);
        for (Eigen::Index j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
        dxnorm = norm(wa2);
        const double temp = fp;
        fp = dxnorm - delta;
        // With delta 10, a length from 9 to 11 ends the search. So does a step that is already too
        // short and still shrinking while the lower bound is 0. The tenth round ends it in any
        // case.
        if (std::fabs(fp) <= 0.1 * delta || (parl == 0 && fp <= temp && temp < 0) || iter == 10) return par;

        // Newton correction.
        for (Eigen::Index j = 0; j < n; ++j) wa1[j] = diag[ipvt[j]] * (wa2[ipvt[j]] / dxnorm);
        // Forward substitution with S, which the latest qrSolve left below the diagonal of r and
        // in sdiag.
        for (Eigen::Index j = 0; j < n; ++j) {
            wa1[j] /= sdiag[j];
            const double t = wa1[j];
            for (Eigen::Index i = j + 1; i < n; ++i) wa1[i] -= r(i, j) * t;
        }
        const double wnorm = norm(wa1);
        const double parc = ((fp / delta) / wnorm) / wnorm;
        // A step that is too long needs more damping, so par becomes a lower bound; one that is
        // too short makes it an upper bound.
        if (fp > 0) parl = std::max(parl, par);
        if (fp < 0) paru = std::min(paru, par);
        par = std::max(parl, par + parc);
    }
}

// Computes the inverse of the product of R transposed and R, in the original parameter order. An
// empty ipvt means no pivoting. Only the upper triangle of the input counts. A 1 by 1 factor of 4
// gives 1/16.
std::optional<MPFitLinearAlgebra::Matrix> MPFitLinearAlgebra::computeCovarianceMatrix(const Matrix& input,
                                                                                      std::vector<int> ipvt,
                                                                                      double tolerance) {
    const Eigen::Index n = input.rows();
    if (n != input.cols()) {
        Support::namedLogger<"NumericalMethods.MPFit">()
            ->error("MPFit.computeCovarianceMatrix(): r must be a square matrix");
        return std::nullopt;
    }
    if (ipvt.empty())
        for (Eigen::Index j = 0; j < n; ++j) ipvt.push_back(static_cast<int>(j));
    Matrix r = input;
    if (n == 0) return r;

    // Inverse of R in the upper triangle.
    const double tolr = tolerance * std::fabs(r(0, 0));
    // l is the last column that could be inverted, or -1 for none. The first diagonal below the
    // tolerance ends the inversion, and the rows and columns from there on come out as 0.
    Eigen::Index l = -1;
    for (Eigen::Index k = 0; k < n; ++k) {
        if (std::fabs(r(k, k)) < tolr) break;
        r(k, k) = 1 / r(k, k);
        for (Eigen::Index j = 0; j < k; ++j) {
            const double temp = r(k, k) * r(j, k);
            r(j, k) = 0;
            for (Eigen::Index i = 0; i <= j; ++i) r(i, k) -= temp * r(i, j);
        }
        l = k;
    }
    // Upper triangle of the inverse of RᵀR.
    for (Eigen::Index k = 0; k <= l; ++k) {
        for (Eigen::Index j = 0; j < k; ++j) {
            const double temp = r(j, k);
            for (Eigen::Index i = 0; i <= j; ++i) r(i, j) += temp * r(i, k);
        }
        const double temp = r(k, k);
        for (Eigen::Index i = 0; i <= k; ++i) r(i, k) *= temp;
    }
    // Unpivot into the lower triangle, then symmetrise.
    std::vector<double> wa(static_cast<size_t>(n));
    // Results go strictly below the diagonal, so they do not overwrite upper entries still to be
    // read; the diagonal waits in wa for the same reason. With ipvt {1, 0}, element (0, 1) moves
    // to (1, 0).
    for (Eigen::Index j = 0; j < n; ++j) {
        const Eigen::Index jj = ipvt[j];
        const bool singular = j > l;
        for (Eigen::Index i = 0; i <= j; ++i) {
            if (singular) r(i, j) = 0;
            const Eigen::Index ii = ipvt[i];
            if (ii > jj) r(ii, jj) = r(i, j);
            if (ii < jj) r(jj, ii) = r(i, j);
        }
        wa[jj] = r(j, j);
    }
    for (Eigen::Index j = 0; j < n; ++j) {
        for (Eigen::Index i = 0; i <= j; ++i) r(i, j) = r(j, i);
        r(j, j) = wa[j];
    }
    return r;
}

} // namespace NumericalMethods
