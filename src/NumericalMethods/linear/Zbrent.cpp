/*
 * Binds particular functions to the zbrent template, which does the searching. Each function is
 * zero at the wanted point, so the bracket chooses which crossing is found.
 */
#include "NumericalMethods/linear/Zbrent.hpp"

#include "NumericalMethods/profiles/Fadeeva.hpp"

namespace NumericalMethods {

std::optional<double> zbrentErfcx(const RootParameters& params, double x1, double x2, double tol) {
    return zbrent(
        [](const RootParameters& p, double x) {
            // With f zero at both ends, zbrent accepts the bracket and returns x2.
            if (!p || p->empty()) return 0.0;
            return Fadeeva::erfcx(x) - (*p)[0];
        },
        params, x1, x2, tol);
}

std::optional<double> zbrentLteHalfMaximum(const RootParameters& params, double x1, double x2, double tol) {
    return zbrent(
        [](const RootParameters& p, double x) {
            if (!p || p->empty()) return 0.0;
            const double p0 = (*p)[0];
            // This s puts the peak at x = 1 with height 1; for p0 = 1 it is 2.
            const double s = (std::sqrt(8.0 / (p0 * p0) + 1.0) + 1.0) / 2.0;
            const double u = s / x - 1.0;
            return std::exp(-(p0 * p0 / 2.0) * (u * u - (s - 1.0) * (s - 1.0))) / (x * x) - 0.5;
        },
        params, x1, x2, tol);
}

std::optional<double> zbrentPoissonHalfMaximum(const RootParameters& params, double x1, double x2, double tol) {
    return zbrent(
        [](const RootParameters& p, double x) {
            if (!p || p->size() < 2) return 0.0;
            const double p0 = (*p)[0], p1 = (*p)[1];
            if (x >= 0 && p1 > 1) {
                const double u = x / p0;
                return std::exp((u - std::log(u) - 1.0) * (1.0 - p1)) - 0.5;
            }
            // Counts as a profile of zero, so p1 <= 1 leaves both ends negative and gives no
            // result.
            return -0.5;
        },
        params, x1, x2, tol);
}

std::optional<double> zbrent(RootFunctionPointer f, const RootParameters& params, double x1, double x2, double tol) {
    // The capturing lambda cannot convert to a function pointer, so this calls the template
    // instead of itself.
    return zbrent([f](const RootParameters& p, double x) { return f(p, x); }, params, x1, x2, tol);
}

} // namespace NumericalMethods
