// The Levenberg-Marquardt iteration (MINPACK lmdif) with MPFIT's bounds,
// maximum steps and ties, its convergence tests, reports and cancellation.
#include <algorithm>
#include <cmath>

#include "NumericalMethods/fitting/MPFit.hpp"
#include "NumericalMethods/fitting/MPFitLinearAlgebra.hpp"
#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

namespace {

// The distance from 1 to the next larger double, 2^-52. It sets how close to a bound a step must
// end to land on it, and it is the floor below which the convergence tolerances cannot be met
// meaningfully.
constexpr double epsilon = 2.220446049250313e-16;
// Trial points whose deviates are not finite are rejected and shrink the step
// bound; after this many in a row the model is taken to have broken down.
constexpr int maxConsecutiveNonFiniteTrials = 20;

const std::string infiniteParameterMessage =
    "parameter or function value(s) have become infinite; check model function for over- and underflow";

// An empty vector counts as finite; a single NaN or infinity makes the result false.
bool allFinite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

} // namespace

// With verbose off this neither logs nor moves the progress count. A cancelled progress is only
// logged here; the test in the inner loop of iterate is what ends the fit. fnorm is the root of
// chi-square, so it is squared for the log.
void MPFit::reportStatus(const std::vector<double>& full, int64_t iter, double fnorm, int64_t dof) {
    if (!verbose) return;
    if (progress->isCancelled()) {
        logger()->info(asyncForm_ ? "MPFit.reportStatus: Fit got canceled" : "Fit got canceled");
        return;
    }
    // With a unit count of 10, iteration 20 sets 2 completed units and iterations 21 to 29 set
    // nothing.
    if (iter % progressUnitCount == 0) progress->setCompletedUnitCount(iter / progressUnitCount);
    auto log = logger();
    if (!log->should_log(spdlog::level::debug)) return;
    log->debug("MPFit Iteration: {} Chi Square: {:f} DOF: {}", iter, fnorm * fnorm, dof);
    for (size_t k = 0; k < full.size(); ++k) log->debug("  p[{}] = {:f}", k, full[k]);
}

// Each outer pass factorises a Jacobian at xFree, and the inner loop reuses that factor for its
// trial steps until one is accepted. The fit ends through finish, which returns a result, or
// through an exception from fail or the cancellation test. The wa vectors are scratch space whose
// meaning changes along the way.
MPFitResult MPFit::iterate() {
    using Matrix = MPFitLinearAlgebra::Matrix;
    const auto m = static_cast<Eigen::Index>(y.size());
    const auto n = static_cast<Eigen::Index>(numberFreeParameters);
    const auto cancel = [this](int64_t iter) {
        fail(MPFitError::Case::canceled, "MPFit.fitData(): Canceled after " + std::to_string(iter) + " iterations");
    };

    std::vector<double> wa1(n), wa2(n), wa3(n), wa4;
    std::vector<int> ipvt(n);
    std::vector<double> qtf(n), diag, sdiag;

    // evaluateDeviates writes the ties into parameters itself, so the vector that
    // composeParameters copies later already obeys them.
    std::vector<double> fvec = evaluateDeviates(parameters);
    // Non-finite deviates at the start would turn every later number into NaN.
    if (!allFinite(fvec)) fail(MPFitError::Case::failedInfiniteParameter, infiniteParameterMessage);
    double fnorm = euclideanNorm(fvec);

    std::vector<double> xFree(n);
    for (Eigen::Index k = 0; k < n; ++k) xFree[k] = parameters[iFree[k]];
    int64_t iter = 1;
    double par = 0, delta = 0, xnorm = 0;
    const int64_t dof = std::max<int64_t>(m - n, 1);
    int nonFiniteTrials = 0;

    Matrix fjac(m, n);
    std::vector<double> rValues(static_cast<size_t>(n * n));
    Matrix r(n, n);

    // fitStatus must be set first because finishFit reads it. r stems from the last Jacobian
    // computed, so after an accepted step the covariance describes the point before that step.
    const auto finish = [&](MPFitStatus status) {
        fitStatus = status;
        reportStatus(composeTiedParameters(xFree), iter, fnorm, dof);
        std::copy(r.data(), r.data() + n * n, rValues.begin());
        return finishFit(xFree, rValues, ipvt, fnorm * fnorm, dof);
    };

    for (;;) {
        // Outer iteration: a new Jacobian and its factorisation.
        std::vector<double> full = composeTiedParameters(xFree);
        if (checkTaskCancellation_) checkTaskCancellation_();
        reportStatus(full, iter, fnorm, dof);

        const std::vector<double> jacobian = finiteDifferenceJacobian(xFree, fvec, full);
        fjac = Eigen::Map<const Matrix>(jacobian.data(), m, n);

        if (anyLimit) {
            iPeggedLower.clear();
            iPeggedUpper.clear();
            peggedLower = peggedUpper = false;
            for (Eigen::Index j = 0; j < n; ++j) {
                const auto& c = constraints_[iFree[j]];
                // Exact comparison works because a step that ends next to a bound is set to the
                // bound's own value further down.
                const bool low = c.limited[0] && xFree[j] == c.limits[0];
                const bool high = c.limited[1] && xFree[j] == c.limits[1];
                if (low) {
                    iPeggedLower.push_back(j);
                    peggedLower = true;
                }
                if (high) {
                    iPeggedUpper.push_back(j);
                    peggedUpper = true;
                }
                if (!low && !high) continue;
                // s is the slope of half the chi-square along this parameter. At a lower bound a
                // positive slope means that descent leads outside, so the column is zeroed and the
                // parameter stops influencing the step. With one deviate of 1 and a derivative of
                // 2, s is 2 and a parameter at its lower bound is held.
                double s = 0;
                for (Eigen::Index i = 0; i < m; ++i) s += fvec[i] * fjac(i, j);
                if ((low && s > 0) || (high && s < 0)) fjac.col(j).setZero();
            }
        }

        // Afterwards wa1 holds the diagonal of R by pivot position, wa2 the original column norms
        // by column, and fjac the reflection vectors on and below the diagonal.
        MPFitLinearAlgebra::factorizeQR(fjac, ipvt, wa1, wa2, true);

        // The first pass sets the scale of each parameter from its column norm, using 1 for a zero
        // column so that later divisions by diag are defined. With diag 2, a value of 3 and factor
        // 100, xnorm is 6 and the first step bound is 600.
        if (iter == 1) {
            diag.resize(n);
            for (Eigen::Index j = 0; j < n; ++j) diag[j] = wa2[j] == 0 ? 1 : wa2[j];
            for (Eigen::Index j = 0; j < n; ++j) wa3[j] = diag[j] * xFree[j];
            xnorm = euclideanNorm(wa3);
            delta = factor * xnorm;
            if (delta == 0) delta = factor;
        }

        // Qᵀ·fvec and its first n components.
        wa4 = fvec;
        for (Eigen::Index j = 0; j < n; ++j) {
            // ipvt[j] is the physical column at pivot position j. A zero head t means that
            // factorizeQR made no reflection for it.
            const Eigen::Index l = ipvt[j];
            const double t = fjac(j, l);
            if (t != 0) {
                double s = 0;
                for (Eigen::Index i = j; i < m; ++i) s += fjac(i, l) * wa4[i];
                const double scale = s / t;
                for (Eigen::Index i = j; i < m; ++i) wa4[i] -= fjac(i, l) * scale;
            }
            // The head of the reflection vector was needed until here; now the diagonal of R takes
            // its place, so that the copy into r below finds it.
            fjac(j, l) = wa1[j];
            qtf[j] = wa4[j];
        }

        for (Eigen::Index j = 0; j < n; ++j)
            for (Eigen::Index i = 0; i < n; ++i) r(i, j) = fjac(i, ipvt[j]);
        if (!r.allFinite())
            fail(MPFitError::Case::failedError,
                 "Parameter or function value(s) have become infinite check model function for over- and underflow");

        // gnorm is the largest cosine of the angle between the deviates and a Jacobian column,
        // with zero columns left out. A perfect fit has fnorm 0 and keeps gnorm at 0, so with a
        // nonnegative gtolerance it returns before the divisions by fnorm further down.
        double gnorm = 0;
        if (fnorm != 0)
            for (Eigen::Index j = 0; j < n; ++j) {
                const Eigen::Index l = ipvt[j];
                if (wa2[l] == 0) continue;
                double s = 0;
                for (Eigen::Index i = 0; i <= j; ++i) s += r(i, j) * qtf[i];
                gnorm = std::max(gnorm, std::fabs(s / (fnorm * wa2[l])));
            }
        if (gnorm <= gtolerance) return finish(MPFitStatus::successGTOL);
        // With no iterations allowed, the starting parameters still come back with a covariance,
        // because the Jacobian has been factorised by now.
        if (maxIterations == 0) return finish(MPFitStatus::successMaxIterations);

        if (!rescale)
            for (Eigen::Index j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

        for (;;) {
            // Inner iteration: trial steps until one is accepted.
            if (checkTaskCancellation_) checkTaskCancellation_();
            if (progress->isCancelled()) cancel(iter);

            // par from the previous trial is the first guess for the next one. The solution is for
            // the positive deviates, so the sign is turned afterwards to go downhill.
            par = MPFitLinearAlgebra::levenbergMarquardtParameter(r, ipvt, diag, qtf, delta, par, wa1, sdiag,
                                                                  fastNorm);
            for (double& v : wa1) v = -v;

            // alpha is the fraction of the proposed step that is taken. It shortens all components
            // alike, which keeps the direction.
            double alpha = 1;
            if (!anyLimit && !anyMinMaxSteps) {
                for (Eigen::Index j = 0; j < n; ++j) wa2[j] = xFree[j] + wa1[j];
            } else {
                if (anyLimit) {
                    // Outward components at a bound must be cleared first. Otherwise their
                    // distance to the bound, 0, would make alpha 0 and stop every parameter.
                    for (int64_t j : iPeggedLower) wa1[j] = std::max(wa1[j], 0.0);
                    for (int64_t j : iPeggedUpper) wa1[j] = std::min(wa1[j], 0.0);
                    for (Eigen::Index j = 0; j < n; ++j) {
                        if (!(std::fabs(wa1[j]) > epsilon)) continue;
                        const auto& c = constraints_[iFree[j]];
                        // From 1 with a step of -4 and a lower limit of 0, alpha becomes (0 - 1) /
                        // -4 = 0.25, and the step ends on the limit.
                        if (c.limited[0] && xFree[j] + wa1[j] < c.limits[0])
                            alpha = std::min(alpha, (c.limits[0] - xFree[j]) / wa1[j]);
                        if (c.limited[1] && xFree[j] + wa1[j] > c.limits[1])
                            alpha = std::min(alpha, (c.limits[1] - xFree[j]) / wa1[j]);
                    }
                }
                if (anyMinMaxSteps) {
                    double largest = 0;
                    for (Eigen::Index j = 0; j < n; ++j) {
                        const auto& maxStep = constraints_[iFree[j]].maxStep;
                        // The ratio uses the step already shortened for the bounds. With alpha
                        // 0.5, a step of 8 and a maximum of 1 it is 4, so alpha drops to 0.125 and
                        // the step to 1.
                        if (maxStep && *maxStep > 0)
                            largest = std::max(largest, std::fabs(alpha * wa1[j] / *maxStep));
                    }
                    if (largest > 1) alpha /= largest;
                }
                for (Eigen::Index j = 0; j < n; ++j) {
                    wa1[j] *= alpha;
                    wa2[j] = xFree[j] + wa1[j];
                }
                // A step that ends within a relative epsilon inside a bound lands on it.
                for (Eigen::Index j = 0; j < n; ++j) {
                    const auto& c = constraints_[iFree[j]];
                    const double lower = c.limited[0] ? c.limits[0] : 0;
                    const double upper = c.limited[1] ? c.limits[1] : 0;
                    // The signs make the margin point inwards for negative bounds too: an upper
                    // bound of 10 is met slightly below 10, and one of -10 slightly below -10. A
                    // bound of 0 has no relative margin and uses epsilon itself.
                    const double sU = upper >= 0 ? 1 : -1;
                    const double sL = lower >= 0 ? 1 : -1;
                    const double upperNear = upper * (1 - sU * epsilon) - (upper == 0 ? epsilon : 0);
                    const double lowerNear = lower * (1 + sL * epsilon) + (lower == 0 ? epsilon : 0);
                    if (c.limited[1] && wa2[j] >= upperNear) wa2[j] = upper;
                    if (c.limited[0] && wa2[j] <= lowerNear) wa2[j] = lower;
                }
            }

            for (Eigen::Index j = 0; j < n; ++j) wa3[j] = diag[j] * wa1[j];
            const double pnorm = euclideanNorm(wa3);
            // Until a step has been accepted, the bound is cut to the length of the step tried,
            // since the initial bound is only a guess.
            if (iter == 1) delta = std::min(delta, pnorm);

            std::vector<double> trial = composeParameters(wa2);
            wa4 = evaluateDeviates(trial);
            const bool trialFinite = allFinite(wa4);
            nonFiniteTrials = trialFinite ? 0 : nonFiniteTrials + 1;
            const double fnorm1 = euclideanNorm(wa4);

            // actred stays at -1 when the norm grew tenfold or more, or is not finite, as the
            // comparison then fails. A fall from 10 to 8 gives 1 - 0.64 = 0.36.
            double actred = -1;
            if (0.1 * fnorm1 < fnorm) actred = 1 - (fnorm1 / fnorm) * (fnorm1 / fnorm);

            // Multiplies R by the step in pivot order, which has the same length as the Jacobian
            // times the step. Only the upper triangle is read, because the step solver overwrites
            // the rest of r.
            for (Eigen::Index j = 0; j < n; ++j) {
                wa3[j] = 0;
                const double step = wa1[ipvt[j]];
                for (Eigen::Index i = 0; i <= j; ++i) wa3[i] += r(i, j) * step;
            }
            const double temp1 = alpha * euclideanNorm(wa3) / fnorm;
            const double temp2 = std::sqrt(alpha * par) * pnorm / fnorm;
            const double prered = temp1 * temp1 + temp2 * temp2 / 0.5;
            const double dirder = -(temp1 * temp1 + temp2 * temp2);
            const double ratio = prered != 0 ? actred / prered : 0;

            if (ratio <= 0.25) {
                // After an increase the factor comes from a parabola through the known slope and
                // values, kept between 0.1 and 0.5. With dirder -0.25 and actred -0.5 it is 0.25,
                // which also multiplies par by 4.
                double temp = actred >= 0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
                if (0.1 * fnorm1 >= fnorm || temp < 0.1) temp = 0.1;
                delta = temp * std::min(delta, pnorm / 0.1);
                par /= temp;
            } else if (par == 0 || ratio >= 0.75) {
                delta = pnorm / 0.5;
                par *= 0.5;
            }

            // A tiny fraction of the predicted gain is enough to accept. Until then xFree, fvec
            // and fnorm stay at the last accepted point, which is what finish returns after a
            // rejected trial.
            const bool accepted = ratio >= 1e-4;
            if (accepted) {
                xFree = wa2;
                for (Eigen::Index j = 0; j < n; ++j) wa2[j] = diag[j] * xFree[j];
                fvec = wa4;
                xnorm = euclideanNorm(wa2);
                fnorm = fnorm1;
                ++iter;
            }

            const bool ftolTest = std::fabs(actred) <= ftolerance && prered <= ftolerance && 0.5 * ratio <= 1;
            const bool xtolTest = delta <= xtolerance * xnorm;
            if (ftolTest && xtolTest) return finish(MPFitStatus::successFTOLandXTOL);
            if (ftolTest) return finish(MPFitStatus::successFTOL);
            if (xtolTest) return finish(MPFitStatus::successXTOL);
            // iter starts at 1 and counts accepted steps, so a limit of 200 allows 199 of them.
            if (iter >= maxIterations) return finish(MPFitStatus::successMaxIterations);
            // Reached only when the requested tolerance is below epsilon, since otherwise the
            // matching test above would have returned.
            if (std::fabs(actred) <= epsilon && prered <= epsilon && 0.5 * ratio <= 1)
                return finish(MPFitStatus::successFTOLtooSmall);
            if (delta <= epsilon * xnorm) return finish(MPFitStatus::successXTOLtooSmall);
            if (gnorm <= epsilon) return finish(MPFitStatus::successGTOLtooSmall);

            if (!accepted) {
                if (nonFiniteTrials >= maxConsecutiveNonFiniteTrials)
                    fail(MPFitError::Case::failedInfiniteParameter, infiniteParameterMessage);
                if (checkTaskCancellation_) checkTaskCancellation_();
                if (progress->isCancelled()) cancel(iter);
                continue;
            }
            if (!allFinite(wa1) || !allFinite(wa2) || !allFinite(xFree) || !std::isfinite(ratio))
                fail(MPFitError::Case::failedInfiniteParameter, infiniteParameterMessage);
            break;
        }
    }
}

} // namespace NumericalMethods
