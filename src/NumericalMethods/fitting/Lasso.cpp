/*
 * Turns a penalised quantile regression into a bounded linear program and solves it by
 * interior-point steps. lasso builds the program, with one row per observation and one per
 * penalised column, and hands it to solveFrischNewton; frischNewton offers the same solver to
 * callers with their own program. Each iteration factorises one weighted normal matrix in
 * CholeskyStep and, when a full step is not possible, reuses that factor for a corrected
 * direction. lasso then negates the solver's y to get coefficients and scores the fit from its
 * residuals.
 */
#include "NumericalMethods/fitting/Lasso.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <Eigen/Core>
#include <optional>

#include "NumericalMethods/Diagnostics.hpp"
#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Vector = Eigen::VectorXd;

// Forms AᵀDA (upper triangle), factorises it as UᵀU and solves for b in place.
// Returns LAPACK's info: 0, or the order of the first leading minor that is
// not positive definite.
class CholeskyStep {
public:
    // The entries of d must not be negative, because the product is formed from their square
    // roots. On failure b is unchanged and ada_ is only partly factorised, so solveWithFactor must
    // not follow.
    int solve(const Matrix& a, const Vector& d, Vector& b) {
        const Eigen::Index p = a.cols();
        ada_.setZero(p, p);
        ada_.template selfadjointView<Eigen::Upper>().rankUpdate(a.transpose() * d.cwiseSqrt().asDiagonal());
        for (Eigen::Index j = 0; j < p; ++j) {
            double s = ada_(j, j);
            for (Eigen::Index k = 0; k < j; ++k) s -= ada_(k, j) * ada_(k, j);
            // Written as a negation so that a NaN pivot is rejected along with zero and negative
            // ones.
            if (!(s > 0)) return static_cast<int>(j + 1);
            ada_(j, j) = std::sqrt(s);
            for (Eigen::Index i = j + 1; i < p; ++i) {
                double t = ada_(j, i);
                for (Eigen::Index k = 0; k < j; ++k) t -= ada_(k, j) * ada_(k, i);
                ada_(j, i) = t / ada_(j, j);
            }
        }
        solveWithFactor(b);
        return 0;
    }
    // Solves with the factor of the last successful call.
    void solveWithFactor(Vector& b) const {
        // Forward substitution with the transposed factor, then back substitution with the factor
        // itself. For the matrix [[4, 2], [2, 5]] the factor is [[2, 1], [0, 2]]; b = (8, 14)
        // becomes (4, 5) and then (0.75, 2.5).
        const Eigen::Index p = ada_.cols();
        for (Eigen::Index i = 0; i < p; ++i) {
            double s = b(i);
            for (Eigen::Index k = 0; k < i; ++k) s -= ada_(k, i) * b(k);
            b(i) = s / ada_(i, i);
        }
        for (Eigen::Index i = p - 1; i >= 0; --i) {
            double s = b(i);
            for (Eigen::Index k = i + 1; k < p; ++k) s -= ada_(i, k) * b(k);
            b(i) = s / ada_(i, i);
        }
    }

private:
    // Holds the upper factor after a successful solve and is kept between calls so that a second
    // right-hand side costs two substitutions only.
    Eigen::MatrixXd ada_;
};

struct Solution {
    Vector y;
    std::array<int64_t, 3> counters{};
    int info = 0;
};

// Largest step, capped at bound, that keeps v + step * dv from going negative. For v = (1, 0.5)
// and dv = (-2, 0.5) only the first entry shrinks, giving 0.5. Calls are nested so that one bound
// covers two vectors.
double stepBound(const Vector& v, const Vector& dv, double bound) {
    for (Eigen::Index i = 0; i < v.size(); ++i)
        if (dv(i) < 0) bound = std::min(bound, -v(i) / dv(i));
    return bound;
}

// Needs each x strictly between 0 and u, since the iteration divides by x and by the slack u - x.
Solution solveFrischNewton(const Matrix& a, const Vector& c, const Vector& b, const Vector& u, Vector x, int maxIterations,
                      double beta, double eps) {
    constexpr double big = 1e20;
    const Eigen::Index n = a.rows();
    Solution out;
    out.counters = {0, 0, static_cast<int64_t>(n)};
    CholeskyStep cholesky;
    Vector d = Vector::Ones(n);

    // The starting y is the unweighted least-squares solution of a * y = c, obtained with all
    // weights d equal to 1.
    Vector y = a.transpose() * c;
    out.info = cholesky.solve(a, d, y);
    if (out.info != 0) return out;
    Vector s = c - a * y;
    Vector z(n), w(n);
    // Splits the residual into z - w = s with neither part negative: s = 2 gives z = 2, w = 0.
    // Near zero both parts get eps, so z and w are never both zero and the denominator of d stays
    // positive.
    for (Eigen::Index i = 0; i < n; ++i) {
        if (std::fabs(s(i)) < eps) {
            z(i) = std::max(s(i), 0.0) + eps;
            w(i) = std::max(-s(i), 0.0) + eps;
        } else {
            z(i) = std::max(s(i), 0.0);
            w(i) = std::max(-s(i), 0.0);
        }
        // From here on s is the slack to the upper bound, no longer the residual.
        s(i) = u(i) - x(i);
    }
    double gap = z.dot(x) + w.dot(s);

    Vector dx(n), ds(n), dz(n), dw(n), dr(n), v(n);
    while (gap > eps && out.counters[0] < maxIterations) {
        ++out.counters[0];
        for (Eigen::Index i = 0; i < n; ++i) {
            d(i) = 1 / (z(i) / x(i) + w(i) / s(i));
            ds(i) = z(i) - w(i);
            dz(i) = d(i) * ds(i);
        }
        Vector dy = b - a.transpose() * x + a.transpose() * dz;
        // solve overwrites dy, and the corrector needs this right-hand side again.
        Vector saved = dy;
        out.info = cholesky.solve(a, d, dy);
        if (out.info != 0) {
            out.y.resize(0);
            return out;
        }
        ds = a * dy - ds;
        for (Eigen::Index i = 0; i < n; ++i) {
            dx(i) = d(i) * ds(i);
            // The opposite sign keeps x + s equal to u throughout.
            ds(i) = -dx(i);
            dz(i) = -z(i) * (dx(i) / x(i) + 1);
            dw(i) = -w(i) * (ds(i) / s(i) + 1);
        }
        double primal = std::min(beta * stepBound(s, ds, stepBound(x, dx, big)), 1.0);
        double dual = std::min(beta * stepBound(w, dw, stepBound(z, dz, big)), 1.0);

        // A step length below 1 means a bound is in the way, so the direction is recomputed with a
        // centring term. When both lengths are 1 the first direction is taken as it is.
        if (std::min(primal, dual) < 1) {
            ++out.counters[1];
            double mu = x.dot(z) + s.dot(w);
            const double g = mu + primal * dx.dot(z) + dual * dz.dot(x) + primal * dual * dz.dot(dx) +
                             primal * ds.dot(w) + dual * dw.dot(s) + primal * dual * ds.dot(dw);
            // g is the complementarity the first direction would leave, spread over 2n products.
            // The better that direction, the weaker the centring: mu = 2, g = 0.2 and n = 100 give
            // 2 * 0.001 / 200 = 1e-5.
            mu = mu * std::pow(g / mu, 3) / (2 * static_cast<double>(n));
            for (Eigen::Index i = 0; i < n; ++i)
                dr(i) = d(i) * (mu / s(i) - mu / x(i) + dx(i) * dz(i) / x(i) - ds(i) * dw(i) / s(i));
            std::swap(dy, saved);
            dy += a.transpose() * dr;
            cholesky.solveWithFactor(dy);
            v = a * dy;
            for (Eigen::Index i = 0; i < n; ++i) {
                // Both products belong to the first direction and must be taken before dx and ds
                // are overwritten below.
                const double dxdz = dx(i) * dz(i), dsdw = ds(i) * dw(i);
                dx(i) = d(i) * (v(i) - z(i) + w(i)) - dr(i);
                ds(i) = -dx(i);
                dz(i) = (mu - z(i) * dx(i) - dxdz) / x(i) - z(i);
                dw(i) = (mu - w(i) * ds(i) - dsdw) / s(i) - w(i);
            }
            primal = std::min(beta * stepBound(s, ds, stepBound(x, dx, big)), 1.0);
            dual = std::min(beta * stepBound(w, dw, stepBound(z, dz, big)), 1.0);
        }
        x += primal * dx;
        s += primal * ds;
        y += dual * dy;
        z += dual * dz;
        w += dual * dw;
        gap = z.dot(x) + w.dot(s);
    }
    detail::diagnostic("#: {} gap: {}", out.counters[0], doubleDescription(gap));
    out.y = std::move(y);
    return out;
}

} // namespace

std::string describeCriterion(const std::optional<double>& criterion) {
    return criterion ? doubleDescription(*criterion) : std::string("none");
}

FrischNewtonSolution frischNewton(const std::vector<std::vector<double>>& a, const std::vector<double>& c,
                                  const std::vector<double>& b, const std::vector<double>& u,
                                  const std::vector<double>& x, int maxIterations, double beta, double eps) {
    const std::size_t rows = a.size();
    const std::size_t p = b.size();
    if (rows == 0 || p == 0 || c.size() != rows || u.size() != rows || x.size() != rows)
        throw NumericsError::invalidArgument("frischNewton: a, c, u and x need one entry per row, b one per column");
    Matrix matrix(static_cast<Eigen::Index>(rows), static_cast<Eigen::Index>(p));
    for (std::size_t i = 0; i < rows; ++i) {
        if (a[i].size() != p) throw NumericsError::invalidArgument("frischNewton: rows of a need one value per column");
        for (std::size_t j = 0; j < p; ++j) matrix(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) = a[i][j];
    }
    const auto vector = [](const std::vector<double>& v) {
        return Vector(Eigen::Map<const Vector>(v.data(), static_cast<Eigen::Index>(v.size())));
    };
    const Solution solution =
        solveFrischNewton(matrix, vector(c), vector(b), vector(u), vector(x), maxIterations, beta, eps);
    // After a failed factorisation y has size zero, so the returned vector is empty and info tells
    // why.
    return {std::vector<double>(solution.y.data(), solution.y.data() + solution.y.size()), solution.counters,
            solution.info};
}

LassoResult lasso(const std::vector<std::vector<double>>& x, const std::vector<double>& y, double tau, double lambda,
                  double beta, double eps) {
    const size_t n = y.size();
    if (x.size() != n) throw NumericsError::invalidArgument("x and y don't match n");
    if (n == 0 || x[0].empty()) throw NumericsError::invalidArgument("lasso needs at least one row and one column");
    const size_t p = x[0].size();
    for (const auto& row : x)
        if (row.size() != p) throw NumericsError::invalidArgument("lasso needs rows of equal length");

    // Column 0 carries no penalty, so p columns add p - 1 rows: 100 observations and 3 columns
    // make 102.
    const auto rows = static_cast<Eigen::Index>(n + p - 1);
    const auto columns = static_cast<Eigen::Index>(p);
    Matrix a = Matrix::Zero(rows, columns);
    Vector c = Vector::Zero(rows);
    Vector b = Vector::Zero(columns);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < p; ++j) {
            a(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) = x[i][j];
            b(static_cast<Eigen::Index>(j)) += x[i][j];
        }
        c(static_cast<Eigen::Index>(i)) = -y[i];
    }
    b *= 1 - tau;
    // Each penalty row acts as an extra observation of value 0 at the median, hence lambda / 2 in
    // b. It is added after the scaling by 1 - tau, which applies to the real observations alone.
    for (size_t k = 1; k < p; ++k) {
        a(static_cast<Eigen::Index>(n + k - 1), static_cast<Eigen::Index>(k)) = lambda;
        b(static_cast<Eigen::Index>(k)) += lambda / 2;
    }
    // With upper bounds of 1, the start 0.5 lies in the middle of the box, as the solver needs.
    const Solution solution =
        solveFrischNewton(a, c, b, Vector::Ones(rows), Vector::Constant(rows, 0.5), 75, beta, eps);
    detail::diagnostic("info: {} number of iterrations: [{}, {}, {}]", solution.info, solution.counters[0],
                       solution.counters[1], solution.counters[2]);

    LassoResult result;
    result.tau = tau;
    result.lambda = lambda;
    result.iterations = solution.counters;
    // c holds -y, so the solution comes out with its sign reversed. After a failed factorisation
    // this loop adds nothing, and the residuals below equal y.
    for (Eigen::Index j = 0; j < solution.y.size(); ++j) result.coefficients.push_back(-solution.y(j));
    result.residuals.resize(n);
    double df = 0, g = 0;
    for (size_t i = 0; i < n; ++i) {
        double fitted = 0;
        for (size_t j = 0; j < result.coefficients.size(); ++j) fitted += result.coefficients[j] * x[i][j];
        const double r = y[i] - fitted;
        result.residuals[i] = r;
        // Counts observations the fit passes through, relative to their size: for y = 200 the
        // residual may be up to 0.002. For y = 0 the quotient is infinite or NaN and the test is
        // false.
        if (std::fabs(r / y[i]) <= 1e-5) df += 1;
        // Tilted absolute loss: with tau = 0.9 a residual of 2 costs 1.8 and one of -2 costs 0.2.
        const double term = r > 0 ? tau * r : (tau - 1) * r;
        if (term < 0) detail::diagnostic("residual: {}", doubleDescription(r));
        g += term;
    }
    // For g = 12, df = 4 and 100 observations, gacv is 12 / 96 = 0.125 and sic is ln(0.12) + 2 *
    // ln(100) / 100, about -2.03.
    const double count = static_cast<double>(n);
    // A fit through every observation leaves no degrees of freedom to score.
    if (df < count) result.gacv = g / (count - df);
    // An exact fit (zero fidelity) that leaves degrees of freedom scores −∞, the
    // best any fit can; a negative fidelity (tau outside [0, 1]) has no logarithm.
    if (g > 0 || (g == 0 && df < count)) result.sic = std::log(g / count) + 0.5 * df * std::log(count) / count;
    detail::diagnostic("g: {} df: {} gacv: {} sic: {}", doubleDescription(g), doubleDescription(df),
                       describeCriterion(result.gacv), describeCriterion(result.sic));
    return result;
}

} // namespace NumericalMethods
