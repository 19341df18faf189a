/*
 * Turns a contaminant's model, its parameters and a reference line into an expected value with its
 * uncertainty. In evaluate the switch settles the models none and constant at once, and only the
 * power law goes on to the checks and the arithmetic after it, which therefore may assume two
 * parameters, two sigmas and a control pair.
 */
#include "Chemistry/lines/ContaminationModel.hpp"

#include <cmath>

#include "Support/core/errors/Logging.hpp"

namespace Chemistry {

std::string_view description(ContaminationModel model) { return Support::text(model); }

bool hasModelParameters(ContaminationModel model) { return model != ContaminationModel::none; }

bool dependsOnControlParameter(ContaminationModel model) { return model == ContaminationModel::powerLaw; }

std::optional<ValuePair> evaluate(ContaminationModel model, const ValuePair& reference,
                                  const std::optional<ValuePair>& control, const std::vector<double>& parameters,
                                  const std::vector<double>& sigmas) {
    switch (model) {
    case ContaminationModel::none:
        return std::nullopt;
    case ContaminationModel::constant:
        if (parameters.size() != 1 || sigmas.size() != 1) {
            Support::namedLogger<"Chemistry">()->error(" Need 1 model parameter for computing constant dependence");
            return std::nullopt;
        }
        return ValuePair{parameters[0], sigmas[0]};
    case ContaminationModel::powerLaw:
        break;
    }
    if (parameters.size() != 2 || sigmas.size() != 2) {
        Support::namedLogger<"Chemistry">()->error(" Need 2 model parameters for computing power law dependence");
        return std::nullopt;
    }
    if (!control) {
        Support::namedLogger<"Chemistry">()->error(" Need value and uncertainty of the control parameter");
        return std::nullopt;
    }
    const auto [a, sa] = reference;
    const auto [c, sc] = *control;
    const double p0 = parameters[0], p1 = parameters[1];
    const double s0 = sigmas[0], s1 = sigmas[1];
    const double x = (a * p0) * std::pow(c, p1);
    // The terms are relative variances, so a, c and p0 must differ from 0 and c must be positive
    // for the logarithm. With a = 2 ± 0.1, c = 10 ± 0.5, p0 = 3, p1 = 2 and exact parameters, x is
    // 600, q is 0.0025 + 0.01 and the uncertainty about 67.
    double q = (sa / a) * (sa / a) + (p1 * sc / c) * (p1 * sc / c);
    q = (s0 / p0) * (s0 / p0) + q;
    const double exponentTerm = std::log(c) * s1;
    q = q + exponentTerm * exponentTerm;
    return ValuePair{x, x * std::sqrt(q)};
}

} // namespace Chemistry
