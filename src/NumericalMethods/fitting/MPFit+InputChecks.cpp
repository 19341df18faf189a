// The checks and set-up that run before the first evaluation of the model.
#include <cmath>

#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/fitting/MPFit.hpp"

namespace NumericalMethods {

namespace {

// Name for error messages; a parameter without a name is identified by its UUID.
std::string label(const ParameterInfo& parameter) {
    if (auto name = parameter.name()) return *name;
    return parameter.uuid().uuidString();
}

bool allFinite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

// Stores the square root of each weight, so a weight of 4 scales a point by 2, just as an error of
// 0.5 does in scaleFromErrors. The sign of a weight is dropped, and an empty list removes the
// scale.
void MPFit::scaleFromWeights(const std::vector<double>& weights) {
    if (weights.empty()) {
        gaussScale.reset();
        return;
    }
    std::vector<double> scale(weights.size());
    for (size_t i = 0; i < weights.size(); ++i) scale[i] = std::sqrt(std::fabs(weights[i]));
    gaussScale = std::move(scale);
}

// Divides by each error, so checkInputs must have refused zeros first. As with weights, an empty
// list removes the scale.
void MPFit::scaleFromErrors(const std::vector<double>& errors) {
    if (errors.empty()) {
        gaussScale.reset();
        return;
    }
    std::vector<double> scale(errors.size());
    for (size_t i = 0; i < errors.size(); ++i) scale[i] = 1 / std::fabs(errors[i]);
    gaussScale = std::move(scale);
}

// Validates the input and fills the members as it goes, so the order matters: later checks read
// constraints_, parameters and iFree built by earlier ones. A failure part-way leaves the members
// already assigned with their new values.
void MPFit::checkInputs(const std::vector<double>& xValues, const std::vector<double>& yValues,
                        const std::optional<std::vector<double>>& errors,
                        const std::optional<std::vector<double>>& weights, const ParameterList& parameterList,
                        const std::optional<std::vector<double>>& external) {
    using enum MPFitError::Case;
    if (parameterList.empty() || xValues.empty() || yValues.empty())
        fail(failedImproperInputParameters, "No parameter info provided");
    // Must come before the loops below, which dereference each entry.
    for (const auto& parameter : parameterList)
        if (!parameter) fail(failedImproperInputParameters, "No parameter info provided");
    if (xValues.size() != yValues.size())
        fail(failedImproperInputParameters, "x and y must have the same number of values");
    x = xValues;
    y = yValues;

    // Per-point scale. A zero or non-finite error would make the deviates
    // infinite or NaN and the fit meaningless, so it is refused.
    if (weights) {
        // Weights take precedence: when they are given, errors are neither checked nor used. An
        // empty list passes the length check and means no scaling.
        if (!weights->empty() && weights->size() != y.size())
            fail(failedImproperInputParameters, "weights must have one value per data point");
        if (!allFinite(*weights)) fail(failedImproperInputParameters, "weights must be finite");
        scaleFromWeights(*weights);
    } else if (errors) {
        if (!errors->empty() && errors->size() != y.size())
            fail(failedImproperInputParameters, "errors must have one value per data point");
        for (double e : *errors)
            if (e == 0 || !std::isfinite(e)) fail(failedImproperInputParameters, "errors must be finite and non-zero");
        scaleFromErrors(*errors);
    }

    parameterInfo = parameterList;
    // Cleared first so that a repeated call does not append to the previous set-up. parameters,
    // constraints_ and parameterInfo share one index, which the rest of the method relies on.
    parameters.clear();
    constraints_.clear();
    for (const auto& parameter : parameterInfo) {
        parameters.push_back(parameter->value());
        Constraint c;
        c.fixed = parameter->fixed();
        c.limited = parameter->limited();
        c.limits = parameter->limits();
        c.tied = parameter->tiedToUUID().has_value();
        c.tieFactor = parameter->tieFactor();
        c.maxStep = parameter->maxStep();
        c.step = parameter->step();
        c.relStep = parameter->relStep();
        c.side = parameter->side();
        constraints_.push_back(c);
    }

    anyTied = false;
    for (const auto& c : constraints_) anyTied = anyTied || c.tied;

    for (size_t i = 0; i < parameterInfo.size(); ++i) {
        const auto target = parameterInfo[i]->tiedToUUID();
        if (!target) continue;
        // Ties are given by UUID but used by position, so the target is looked up in the list; -1
        // marks a target that is not there.
        int64_t index = -1;
        for (size_t k = 0; k < parameterInfo.size(); ++k)
            if (parameterInfo[k]->uuid() == *target) {
                index = static_cast<int64_t>(k);
                break;
            }
        if (index < 0)
            fail(failedImproperInputParameters, "tied parameter " + label(*parameterInfo[i]) + " does not exist",
                 parameterInfo[i]);
        // The position is recorded in the parameter object as well as in its constraint, and the
        // two must agree.
        parameterInfo[i]->setTiedToIndex(index);
        constraints_[i].tiedToIndex = index;
    }

    anyLimit = false;
    anyMinMaxSteps = false;
    for (size_t i = 0; i < parameterInfo.size(); ++i) {
        const auto& c = constraints_[i];
        // Limits and step bounds of a fixed parameter do not count, since its value does not move.
        if (c.fixed) continue;
        anyLimit = anyLimit || c.limited[0] || c.limited[1];
        // Tests whether a step bound is present, not its value, so a minStep of 0 also sets the
        // flag.
        anyMinMaxSteps = anyMinMaxSteps || parameterInfo[i]->minStep() || c.maxStep;
    }

    for (size_t i = 0; i < parameterInfo.size(); ++i) {
        if (constraints_[i].fixed) continue;
        const auto minStep = parameterInfo[i]->minStep();
        const auto maxStep = constraints_[i].maxStep;
        // Compared only when both are present; equal values are accepted.
        if (minStep && maxStep && *maxStep < *minStep)
            fail(failedImproperInputParameters,
                 "parameter " + label(*parameterInfo[i]) + "'s minStep is greater than maxStep", parameterInfo[i]);
    }

    // Lists the positions of the parameters that are not fixed, in ascending order. With the
    // second of three parameters fixed it holds 0 and 2, and numberFreeParameters is 2.
    iFree.clear();
    for (size_t i = 0; i < parameterInfo.size(); ++i)
        if (!constraints_[i].fixed) iFree.push_back(static_cast<int64_t>(i));
    if (iFree.empty()) fail(failedImproperInputParameters, "Model has no free parameters");
    numberFreeParameters = static_cast<int64_t>(iFree.size());
    // The factorisation needs at least as many data points as free parameters.
    if (y.size() < iFree.size())
        fail(failedImproperInputParameters, "Number of data points must be at least the number of free parameters");

    // Only free parameters are checked, and a limit counts only if its limited flag is set. With
    // limits 0 and 10, a start value of 12 is refused, while 0 or 10 itself is accepted. Two
    // active limits must differ, because equal ones leave no room to move. The first problem found
    // decides the message.
    for (int64_t i : iFree) {
        const auto& c = constraints_[i];
        const std::string lower = doubleDescription(c.limits[0]);
        const std::string upper = doubleDescription(c.limits[1]);
        const std::string value = doubleDescription(parameters[i]);
        std::string message;
        if (c.limited[0] && c.limited[1] && c.limits[1] <= c.limits[0])
            message = " parameter info limits are not consistent -> limit 1 < limit 0 (" + upper + " < " + lower + ")";
        else if (c.limited[0] && parameters[i] < c.limits[0])
            message = " parameter info limits are not consistent -> start value < limit 0 (" + value + " < " + lower +
                      ")";
        else if (c.limited[1] && parameters[i] > c.limits[1])
            message = " parameter info limits are not consistent -> start value > limit 1 (" + value + " > " + upper +
                      ")";
        if (!message.empty())
            fail(failedImproperInputParameters, label(*parameterInfo[i]) + message, parameterInfo[i]);
    }

    externalParameters = external;

    // Zero iterations are allowed, but the tolerances and the factor must be greater than zero.
    if (ftolerance <= 0 || xtolerance <= 0 || gtolerance <= 0 || maxIterations < 0 || factor <= 0)
        fail(failedImproperInputParameters, "tolerances are inconsistent");
}

} // namespace NumericalMethods
