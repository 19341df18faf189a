/*
 * Fits a linear quantile regression with an L1 penalty on every coefficient but the first, by
 * solving a bounded linear programme with a primal-dual interior point method. lasso turns the
 * penalty into extra design rows and hands the whole to frischNewton, which minimises c·x subject
 * to Aᵀx = b and 0 <= x <= u. Each pass there takes a predictor step and, if that step had to be
 * shortened, a corrector that reuses the same Cholesky factor. The solver's multipliers y,
 * negated, are the coefficients, from which lasso derives the residuals and two selection scores.
 */
#include "NumericalMethods/Lasso.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Vector = Eigen::VectorXd;

// Forms AᵀDA and solves it for rhs in place; the factor stays for the corrector.
int choleskyStep(const Matrix& A, const Vector& d, Vector& rhs, Eigen::LLT<Eigen::MatrixXd>& factor) {
    const Eigen::MatrixXd ada = A.transpose() * d.asDiagonal() * A;
    factor.compute(ada);
    // Linearly dependent columns can leave the matrix without a positive definite factor; rhs then
    // keeps its old content.
    if (factor.info() != Eigen::Success) return 1;
    rhs = factor.solve(rhs);
    return 0;
}

// Longest step that keeps both vectors from going below zero: value 0.5 with step -0.25 allows 2.
// With no negative step the bound stays at 1e20, and callers cap it at 1. Scaling by a beta below
// 1 keeps the entries strictly positive, which the divisions by x and s need.
double ratioBound(const Vector& value1, const Vector& step1, const Vector& value2, const Vector& step2) {
    double bound = 1e20;
    for (Eigen::Index i = 0; i < step1.size(); ++i) {
        if (step1[i] < 0) bound = std::min(bound, -value1[i] / step1[i]);
        if (step2[i] < 0) bound = std::min(bound, -value2[i] / step2[i]);
    }
    return bound;
}

std::string counterList(const std::vector<int64_t>& counters) {
    std::string text = "[";
    for (std::size_t i = 0; i < counters.size(); ++i) text += (i ? ", " : "") + std::to_string(counters[i]);
    return text + "]";
}

} // namespace

// `start` must lie strictly between 0 and u, and the vectors must match the rows and columns of A;
// nothing here checks it. The counters hold iterations, corrector passes and N. Running out of
// iterations leaves info at 0, so only counters[0] shows it.
FrischNewtonResult frischNewton(const std::vector<std::vector<double>>& rows, const std::vector<double>& cValues,
                                const std::vector<double>& bValues, const std::vector<double>& uValues,
                                std::vector<double> start, int maxIterations, double beta, double eps) {
    const Eigen::Index N = static_cast<Eigen::Index>(rows.size());
    const Eigen::Index p = static_cast<Eigen::Index>(bValues.size());
    Matrix A(N, p);
    for (Eigen::Index i = 0; i < N; ++i)
        for (Eigen::Index j = 0; j < p; ++j) A(i, j) = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    const Eigen::Map<const Vector> c(cValues.data(), N), b(bValues.data(), p), u(uValues.data(), N);
    Vector x = Eigen::Map<const Vector>(start.data(), N);

    FrischNewtonResult result;
    result.counters = {0, 0, static_cast<int64_t>(N)};
    Vector d = Vector::Ones(N);
    Eigen::LLT<Eigen::MatrixXd> factor;
    // With unit weights this first solve is the ordinary least squares fit of c on A.
    Vector y = A.transpose() * c;
    result.info = choleskyStep(A, d, y, factor);
    if (result.info != 0) return result;
    Vector s = c - A * y;
    Vector z(N), w(N);
    for (Eigen::Index i = 0; i < N; ++i) {
        // z and w split s so that z - w = s. Where s is almost zero both parts gain eps, which
        // leaves the difference alone but keeps the divisor in d away from zero.
        if (std::abs(s[i]) < eps) {
            z[i] = std::max(s[i], 0.0) + eps;
            w[i] = std::max(-s[i], 0.0) + eps;
        } else {
            z[i] = std::max(s[i], 0.0);
            w[i] = std::max(-s[i], 0.0);
        }
        // From here on s is the slack u - x, no longer the dual residual.
        s[i] = u[i] - x[i];
    }
    double gap = z.dot(x) + w.dot(s);
    Vector dx(N), ds(N), dz(N), dw(N), dr(N), v(N), dy(p), saved(p);
    while (gap > eps && result.counters[0] < maxIterations) {
        result.counters[0] += 1;
        for (Eigen::Index i = 0; i < N; ++i) {
            d[i] = 1.0 / (z[i] / x[i] + w[i] / s[i]);
            ds[i] = z[i] - w[i];
            dz[i] = d[i] * ds[i];
        }
        dy = b - A.transpose() * x + A.transpose() * dz;
        // choleskyStep overwrites dy with the solution, while the corrector needs the right-hand
        // side again.
        saved = dy;
        result.info = choleskyStep(A, d, dy, factor);
        if (result.info != 0) {
            result.y.clear();
            return result;
        }
        ds = A * dy - ds;
        for (Eigen::Index i = 0; i < N; ++i) {
            dx[i] = d[i] * ds[i];
            // x + s = u must hold after the step, so s moves by the opposite of x.
            ds[i] = -dx[i];
            dz[i] = -z[i] * (dx[i] / x[i] + 1.0);
            dw[i] = -w[i] * (ds[i] / s[i] + 1.0);
        }
        double P = std::min(beta * ratioBound(x, dx, s, ds), 1.0);
        double D = std::min(beta * ratioBound(z, dz, w, dw), 1.0);
        if (std::min(P, D) < 1.0) {
            result.counters[1] += 1;
            double mu = x.dot(z) + s.dot(w);
            // The gap as it would be after the predictor step, with x and s moved by P and z and w
            // by D.
            const double g = mu + P * dx.dot(z) + D * dz.dot(x) + P * D * dz.dot(dx) + P * ds.dot(w) + D * dw.dot(s) +
                             P * D * ds.dot(dw);
            // The better the predictor closes the gap, the smaller the centring target. A gap
            // falling from 8 to 4 with N = 2 gives 8 · 0.5³ / 4 = 0.25.
            mu = mu * std::pow(g / mu, 3) / (2.0 * static_cast<double>(N));
            for (Eigen::Index i = 0; i < N; ++i)
                dr[i] = d[i] * (mu / s[i] - mu / x[i] + dx[i] * dz[i] / x[i] - ds[i] * dw[i] / s[i]);
            std::swap(dy, saved);
            dy = dy + A.transpose() * dr;
            // d has not changed since the predictor, so its factor still fits and only a new solve
            // is needed.
            dy = factor.solve(dy);
            result.info = 0;
            v = A * dy;
            for (Eigen::Index i = 0; i < N; ++i) {
                const double dxdz = dx[i] * dz[i];
                const double dsdw = ds[i] * dw[i];
                dx[i] = d[i] * (v[i] - z[i] + w[i]) - dr[i];
                ds[i] = -dx[i];
                dz[i] = (mu - z[i] * dx[i] - dxdz) / x[i] - z[i];
                dw[i] = (mu - w[i] * ds[i] - dsdw) / s[i] - w[i];
            }
            P = std::min(beta * ratioBound(x, dx, s, ds), 1.0);
            D = std::min(beta * ratioBound(z, dz, w, dw), 1.0);
        }
        x += P * dx;
        s += P * ds;
        y += D * dy;
        z += D * dz;
        w += D * dw;
        gap = z.dot(x) + w.dot(s);
    }
    std::cout << "#: " << result.counters[0] << " gap: " << doubleDescription(gap) << std::endl;
    result.y.assign(y.data(), y.data() + p);
    return result;
}

LassoResult lasso(const std::vector<std::vector<double>>& x, const std::vector<double>& y, double tau,
                  double lambda, double beta, double eps) {
    const std::size_t n = y.size();
    if (x.size() != n) throw NumericsError::invalidArgument("x and y don't match n");
    if (n == 0 || x[0].empty()) throw NumericsError::invalidArgument("lasso: empty design or observations");
    const std::size_t p = x[0].size();
    for (const auto& row : x)
        if (row.size() != p) throw NumericsError::invalidArgument("lasso: design rows of different lengths");

    std::vector<std::vector<double>> a = x;
    // One row per observation and one per penalised coefficient: 100 observations and 4 columns
    // make 103 rows. The penalty rows keep c at 0.
    std::vector<double> c(n + p - 1, 0.0), b(p, 0.0), u(n + p - 1, 1.0), start(n + p - 1, 0.5);
    for (std::size_t k = 1; k < p; ++k) {
        std::vector<double> penalty(p, 0.0);
        penalty[k] = lambda;
        a.push_back(std::move(penalty));
    }
    for (std::size_t i = 0; i < n; ++i) c[i] = -y[i];
    for (std::size_t j = 0; j < p; ++j) {
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += x[i][j];
        // The half lambda makes each penalty row cost lambda·|coefficient|/2. With lambda 2 the
        // cost is k + max(0, -2k), which is 3 for k = 3 and for k = -3. The start of 0.5 meets
        // these constraints exactly when tau is 0.5; otherwise the solver's b - Aᵀx term makes up
        // the difference.
        b[j] = (1.0 - tau) * sum + (j >= 1 ? lambda / 2.0 : 0.0);
    }
    const auto solution = frischNewton(a, c, b, u, start, 75, beta, eps);
    std::cout << "info: " << solution.info << " number of iterrations: " << counterList(solution.counters)
              << std::endl;

    LassoResult result;
    result.tau = tau;
    result.lambda = lambda;
    result.iterations = solution.counters;
    // c was set to -y, so the multipliers carry the opposite sign of the coefficients.
    for (double v : solution.y) result.coefficients.push_back(-v);
    result.residuals.resize(n);
    double df = 0.0, g = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double fitted = 0.0;
        for (std::size_t j = 0; j < result.coefficients.size(); ++j) fitted += result.coefficients[j] * x[i][j];
        const double r = y[i] - fitted;
        result.residuals[i] = r;
        const double quotient = std::abs(r / y[i]);
        // Observations fitted almost exactly, relative to their size, are counted as the degrees
        // of freedom used by the fit.
        if (quotient <= 1e-5) df += 1.0;
        // Quantile loss: with tau 0.1 a residual of 2 costs 0.2 and one of -2 costs 1.8.
        const double term = r > 0 ? tau * r : (tau - 1.0) * r;
        if (term < 0) std::cout << "residual: " << doubleDescription(r) << std::endl;
        g += term;
    }
    const double count = static_cast<double>(n);
    // Both scores weigh the loss against df, so fits with different lambda can be compared; lower
    // is better.
    result.gacv = g / (count - df);
    result.sic = std::log(g / count) + 0.5 * df * std::log(count) / count;
    std::cout << "g: " << doubleDescription(g) << " df: " << doubleDescription(df)
              << " gacv: " << doubleDescription(result.gacv) << " sic: " << doubleDescription(result.sic)
              << std::endl;
    return result;
}

} // namespace NumericalMethods
