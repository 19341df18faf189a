#pragma once
// The system's general least-squares fitter: a bounded Levenberg-Marquardt
// minimiser in the MINPACK-1 design (lmdif, finite-difference Jacobian) with
// MPFIT's constraints: fixed parameters, lower and upper bounds, parameters
// tied to others, maximum steps, and per-parameter finite-difference steps and
// sides. It fits a model y = f(x; p) to data, optionally weighted by errors or
// weights, and returns the parameters, their one-sigma errors, the covariance,
// chi-square and degrees of freedom.
//
// A fitter is a value that serves one fit: create it with the model, change
// settings if needed, call fitData once and read the result. Cancelling its
// progress object (from any thread) stops the fit at its next test.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NumericalMethods/fitting/MPFitError.hpp"
#include "NumericalMethods/fitting/MPFitResult.hpp"
#include "NumericalMethods/fitting/MPFitStatus.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace spdlog {
class logger;
}

namespace NumericalMethods {

class AsyncMPFit;

class MPFit {
public:
    // The model: the stored abscissae, the full parameter vector (fixed
    // parameters included, ties applied) and the external constants; returns
    // at least one value per data point.
    using ModelFunction = std::function<std::vector<double>(
        const std::vector<double>& x, const std::vector<double>& parameters,
        const std::optional<std::vector<double>>& externalParameters)>;
    using ParameterList = std::vector<std::shared_ptr<ParameterInfo>>;

    explicit MPFit(ModelFunction function);

    // Checks the inputs, iterates and returns the result; throws MPFitError.
    MPFitResult fitData(const std::vector<double>& x, const std::vector<double>& y,
                        const std::optional<std::vector<double>>& errors,
                        const std::optional<std::vector<double>>& weights, const ParameterList& parameterInfo,
                        const std::optional<std::vector<double>>& externalParameters, bool verbose,
                        int64_t progressUnitCount, double ftol, double xtol, double gtol);

    // Settings and outcome.
    std::shared_ptr<Support::Progress> progress;
    double ftolerance = 1e-10;
    double xtolerance = 1e-10;
    double gtolerance = 1e-10;
    double factor = 100.0;
    int64_t maxIterations = 200;
    bool automaticDerivatives = true; // not consulted: the fit always differentiates numerically
    bool fastNorm = true;
    bool rescale = false;
    MPFitStatus fitStatus = MPFitStatus::unknown;
    bool verbose = true;

    // Working state of the last fit.
    std::vector<double> x;
    std::vector<double> y;
    ParameterList parameterInfo;
    std::optional<std::vector<double>> gaussScale;
    std::vector<double> parameters;
    bool anyLimit = false;
    bool anyTied = false;
    bool anyMinMaxSteps = false;
    int64_t numberFreeParameters = 0;
    std::vector<int64_t> iFree;
    bool peggedLower = false;
    bool peggedUpper = false;
    std::vector<int64_t> iPeggedLower;
    std::vector<int64_t> iPeggedUpper;
    int64_t progressUnitCount = 1;
    std::optional<std::vector<double>> externalParameters;
    ModelFunction function;

    // The steps of a fit, usable on their own once checkInputs has run.
    void checkInputs(const std::vector<double>& x, const std::vector<double>& y,
                     const std::optional<std::vector<double>>& errors,
                     const std::optional<std::vector<double>>& weights, const ParameterList& parameterInfo,
                     const std::optional<std::vector<double>>& externalParameters);
    std::vector<double> composeParameters(const std::vector<double>& free) const;
    void applyTies(std::vector<double>& full) const;
    std::vector<double> composeTiedParameters(const std::vector<double>& free) const;
    // Weighted deviates (y - f)·scale; applies the ties to `full` first.
    std::vector<double> evaluateDeviates(std::vector<double>& full) const;
    // Column-major m × n forward (or two-sided) difference Jacobian of the deviates.
    std::vector<double> finiteDifferenceJacobian(const std::vector<double>& free,
                                                 const std::vector<double>& deviates,
                                                 const std::vector<double>& full) const;
    double euclideanNorm(const std::vector<double>& v) const;

private:
    friend class AsyncMPFit;

    // The constraints of one parameter, read once when the fit starts.
    struct Constraint {
        bool fixed = false;
        std::array<bool, 2> limited{false, false};
        std::array<double, 2> limits{0, 0};
        bool tied = false;
        int64_t tiedToIndex = -1;
        double tieFactor = 1;
        std::optional<double> maxStep, step, relStep;
        ParameterInfo::Side side = ParameterInfo::Side::oneSidedAutomatic;
    };

    MPFitResult iterate();
    MPFitResult finishFit(const std::vector<double>& free, const std::vector<double>& r, const std::vector<int>& ipvt,
                          double chiSquare, int64_t degreesOfFreedom);
    void reportStatus(const std::vector<double>& full, int64_t iter, double fnorm, int64_t dof);
    void scaleFromWeights(const std::vector<double>& weights);
    void scaleFromErrors(const std::vector<double>& errors);
    [[noreturn]] void fail(MPFitError::Case errorCase, const std::string& message,
                           std::shared_ptr<ParameterInfo> parameter = nullptr) const;
    void markProgressComplete() const;
    std::shared_ptr<spdlog::logger> logger() const;

    // What the asynchronous fitter adds: its task-cancellation test (throws)
    // and its own log texts and category.
    std::function<void()> checkTaskCancellation_;
    bool asyncForm_ = false;
    std::vector<Constraint> constraints_;
};

} // namespace NumericalMethods
