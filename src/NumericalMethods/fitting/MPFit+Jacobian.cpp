// Full parameter vectors, ties, weighted deviates and the finite-difference
// Jacobian: the only view the iteration has of the model.
#include <cmath>

#include "NumericalMethods/fitting/MPFit.hpp"

namespace NumericalMethods {

namespace {
constexpr double sqrtEpsilon = 1.4901161193847656e-08; // 2^-26
}

// Fixed parameters keep the values in parameters; free[k] goes to index iFree[k]. Ties are not
// applied here.
std::vector<double> MPFit::composeParameters(const std::vector<double>& free) const {
    std::vector<double> full = parameters;
    for (size_t k = 0; k < iFree.size(); ++k) full[iFree[k]] = free[k];
    return full;
}

// Works through the parameters once in index order, so a source that is itself tied must have the
// lower index to be up to date. A factor of 2 and a source of 3 give 6.
void MPFit::applyTies(std::vector<double>& full) const {
    if (!anyTied) return;
    for (size_t i = 0; i < constraints_.size(); ++i) {
        const auto& c = constraints_[i];
        if (c.tied && c.tiedToIndex >= 0) full[i] = c.tieFactor * full[c.tiedToIndex];
    }
}

std::vector<double> MPFit::composeTiedParameters(const std::vector<double>& free) const {
    std::vector<double> full = composeParameters(free);
    applyTies(full);
    return full;
}

// The caller's vector is changed by the ties. Surplus model values are cut off, and too few end
// the fit with an exception.
std::vector<double> MPFit::evaluateDeviates(std::vector<double>& full) const {
    applyTies(full);
    std::vector<double> deviates = function(x, full, externalParameters);
    const size_t m = y.size();
    if (deviates.size() < m)
        fail(MPFitError::Case::fatal, "The model returned " + std::to_string(deviates.size()) + " values for " +
                                          std::to_string(m) + " data points");
    deviates.resize(m);
    if (gaussScale) {
        const auto& scale = *gaussScale;
        for (size_t i = 0; i < m; ++i) deviates[i] = (y[i] - deviates[i]) * scale[i];
    } else {
        for (size_t i = 0; i < m; ++i) deviates[i] = y[i] - deviates[i];
    }
    return deviates;
}

// Calls the model once per free parameter, or twice for two-sided differences. Since
// evaluateDeviates reapplies the ties to each shifted vector, a column includes the effect of
// parameters tied to the one being moved.
std::vector<double> MPFit::finiteDifferenceJacobian(const std::vector<double>& free,
                                                    const std::vector<double>& deviates,
                                                    const std::vector<double>& full) const {
    const size_t m = y.size();
    const size_t n = iFree.size();
    std::vector<double> jacobian(m * n);
    std::vector<double> xp;
    for (size_t j = 0; j < n; ++j) {
        const auto& c = constraints_[iFree[j]];
        double h;
        // A relative step takes precedence over an absolute one. By default a parameter of 100
        // moves by about 1.5e-6.
        if (c.relStep)
            h = *c.relStep * std::fabs(free[j]);
        else if (c.step)
            h = *c.step;
        else
            h = std::fabs(free[j]) * sqrtEpsilon;
        // A parameter at 0 would get no relative step, and the quotients below would divide by
        // zero.
        if (h == 0) h = sqrtEpsilon;
        if (c.side == ParameterInfo::Side::rightSided)
            h = -h;
        else if (c.limited[1] && c.limits[1] - free[j] < h)
            h = -h;

        xp = full;
        xp[iFree[j]] += h;
        const std::vector<double> fp = evaluateDeviates(xp);
        double* column = jacobian.data() + j * m;
        if (c.side != ParameterInfo::Side::twoSided) {
            for (size_t i = 0; i < m; ++i) column[i] = (fp[i] - deviates[i]) / h;
        } else {
            // Starts again from full so that both points lie exactly h away from the centre. For a
            // deviate of y - p * p at p = 3 and h = 0.1 the result is (8.41 - 9.61) / 0.2 = -6.
            xp[iFree[j]] = full[iFree[j]] - h;
            const std::vector<double> fm = evaluateDeviates(xp);
            for (size_t i = 0; i < m; ++i) column[i] = (fp[i] - fm[i]) / (2 * h);
        }
    }
    return jacobian;
}

} // namespace NumericalMethods
