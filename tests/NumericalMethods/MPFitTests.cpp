/*
 * Runs MPFit on small, repeatable line and Gaussian data and checks fitted values, errors,
 * covariance, status, progress and the exact text of failures. Most tests go through fit() or
 * fitError(), which fill in the long argument list of fitData(); two call checkInputs() first and
 * then the inner steps directly, because those steps work on the state it sets up. Many models are
 * lambdas that record or disturb their own calls, so a test can see which points the fitter
 * evaluates. Fit settings and the weighting scale live in the fitter, and some of that state
 * carries over between fits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "NumericalMethods/fitting/MPFit.hpp"

using namespace NumericalMethods;

namespace {

using Vector = std::vector<double>;
using External = std::optional<Vector>;

// y = p0 + p1·x (+ p2·x² when given).
Vector polynomial(const Vector& x, const Vector& p, const External&) {
    Vector values(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        values[i] = p[0] + p[1] * x[i];
        // The vector must hold at least two values; a fourth or later one is ignored.
        if (p.size() > 2) values[i] += p[2] * x[i] * x[i];
    }
    return values;
}

// A Gaussian with amplitude p0, centre p1, width p2.
Vector gaussian(const Vector& x, const Vector& p, const External&) {
    Vector values(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        // A width of 0 would divide by zero. The sign of the width has no effect, because z is
        // squared.
        const double z = (x[i] - p[1]) / p[2];
        values[i] = p[0] * std::exp(-0.5 * z * z);
    }
    return values;
}

std::shared_ptr<ParameterInfo> parameter(double value) { return ParameterInfo::make({.value = value}); }

MPFit::ParameterList parameters(std::initializer_list<double> values) {
    MPFit::ParameterList list;
    for (double v : values) list.push_back(parameter(v));
    return list;
}

struct Data {
    Vector x, y;
};

// A noisy straight line y = 1 + 2x with a fixed pseudo-random scatter.
Data lineData() {
    Data d;
    // The scatter adds up to zero, so the mean of y is that of the exact line. The fitted slope
    // and intercept still differ slightly from 2 and 1.
    const double noise[] = {0.1, -0.2, 0.15, 0.05, -0.1, 0.2, -0.05, -0.15, 0.1, -0.1};
    for (int i = 0; i < 10; ++i) {
        d.x.push_back(i);
        d.y.push_back(1 + 2 * i + noise[i]);
    }
    return d;
}

Data gaussianData() {
    Data d;
    for (int i = 0; i < 41; ++i) {
        const double x = -4 + 0.2 * i;
        d.x.push_back(x);
        // The curve has amplitude 3, centre 0.3 and width 0.8 on x from -4 to 4. The ripple of
        // 0.01 shifts the best fit a little, so tests compare the centre with 0.3 only to about
        // 1e-3.
        d.y.push_back(3 * std::exp(-0.5 * (x - 0.3) * (x - 0.3) / (0.8 * 0.8)) + 0.01 * std::sin(7.0 * i));
    }
    return d;
}

// fitData() overwrites the fitter's tolerances with its arguments, so setting them on the fitter
// before this call has no effect. factor, maxIterations and fastNorm are not arguments and do have
// to be set on the fitter.
MPFitResult fit(MPFit& fitter, const Data& d, const MPFit::ParameterList& list, const External& errors = std::nullopt,
                const External& weights = std::nullopt, bool verbose = true, int64_t unitCount = 1) {
    return fitter.fitData(d.x, d.y, errors, weights, list, std::nullopt, verbose, unitCount, 1e-10, 1e-10, 1e-10);
}

MPFitError fitError(MPFit& fitter, const Data& d, const MPFit::ParameterList& list,
                    const External& errors = std::nullopt) {
    try {
        fit(fitter, d, list, errors);
    } catch (const MPFitError& error) {
        return error;
    }
    // Reached only if the fit succeeded. The failure is recorded and a placeholder error returned,
    // so the caller's remaining checks can still run. Exceptions of another type pass through to
    // the test framework.
    ADD_FAILURE() << "fit did not fail";
    return MPFitError(MPFitError::Case::fatal, "");
}

} // namespace

TEST(MPFit, NewFitterDefaults) {
    MPFit fitter(polynomial);
    EXPECT_EQ(fitter.ftolerance, 1e-10);
    EXPECT_EQ(fitter.xtolerance, 1e-10);
    EXPECT_EQ(fitter.gtolerance, 1e-10);
    EXPECT_EQ(fitter.factor, 100);
    EXPECT_EQ(fitter.maxIterations, 200);
    EXPECT_TRUE(fitter.fastNorm);
    EXPECT_FALSE(fitter.rescale);
    EXPECT_TRUE(fitter.verbose);
    EXPECT_EQ(fitter.fitStatus, MPFitStatus::unknown);
    EXPECT_EQ(fitter.progressUnitCount, 1);
    // The total stays at -1 until a fit works it out from maxIterations and the unit count.
    EXPECT_EQ(fitter.progress->totalUnitCount(), -1);
    EXPECT_FALSE(fitter.gaussScale);
}

TEST(MPFit, StatusAndErrorTexts) {
    EXPECT_EQ(Support::rawValue(MPFitStatus::successGTOL), 4);
    EXPECT_EQ(Support::text(MPFitStatus::unknown), "Improper input parameters.");
    EXPECT_EQ(Support::text(MPFitStatus::successXTOL),
              "Relative error between two consecutive iterates is at most xtol.");
    const MPFitError error(MPFitError::Case::canceled, "stopped");
    // what() gives the general text of the error case, while message() gives the details of this
    // failure.
    EXPECT_STREQ(error.what(), "Canceled fit");
    EXPECT_EQ(error.message(), "stopped");
    EXPECT_EQ(MPFitError::description(MPFitError::Case::failedError), "Method failed");
}

TEST(MPFit, FitsALineWithErrorsAndCovariance) {
    const Data d = lineData();
    MPFit fitter(polynomial);
    const auto result = fit(fitter, d, parameters({0, 0}), Vector(10, 0.5));
    // Closed-form weighted least squares for comparison.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < d.x.size(); ++i) {
        sx += d.x[i];
        sy += d.y[i];
        sxx += d.x[i] * d.x[i];
        sxy += d.x[i] * d.y[i];
    }
    const double n = 10, det = n * sxx - sx * sx;
    EXPECT_NEAR(result.parameters[1], (n * sxy - sx * sy) / det, 1e-9);
    EXPECT_NEAR(result.parameters[0], (sxx * sy - sx * sxy) / det, 1e-9);
    // Covariance of weighted least squares: σ²·(XᵀX)⁻¹ with σ = 0.5.
    ASSERT_TRUE(result.covariance);
    // (finite-difference Jacobian: agreement to about 1e-7)
    EXPECT_NEAR((*result.covariance)[0][0] / (0.25 * sxx / det), 1, 1e-7);
    EXPECT_NEAR((*result.covariance)[0][1] / (-0.25 * sx / det), 1, 1e-7);
    // Here n = 10, sx = 45 and sxx = 285, so det = 2850 - 2025 = 825 and the slope error is √(2.5
    // / 825), about 0.055. The eight degrees of freedom are ten points less two free parameters.
    EXPECT_NEAR(result.parameterErrors[1] / std::sqrt(0.25 * n / det), 1, 1e-7);
    EXPECT_EQ(result.degreesOfFreedom, 8);
    EXPECT_NE(fitter.fitStatus, MPFitStatus::unknown);
    EXPECT_EQ(fitter.progress->completedUnitCount(), fitter.progress->totalUnitCount());
}

TEST(MPFit, ProgressTotalsAndCounting) {
    struct Case { int64_t unit; int64_t total; };
    // The total is the limit of 200 iterations divided by the unit count and rounded down: 200 /
    // 10 = 20, 200 / 7 = 28. A fit that converges early still ends with the completed count at the
    // total.
    for (const auto& c : {Case{10, 20}, Case{7, 28}, Case{1, 200}}) {
        MPFit fitter(gaussian);
        fit(fitter, gaussianData(), parameters({2, 0, 1}), std::nullopt, std::nullopt, true, c.unit);
        EXPECT_EQ(fitter.progress->totalUnitCount(), c.total);
        EXPECT_EQ(fitter.progress->completedUnitCount(), c.total);
    }
    // With verbose false nothing is counted until the end.
    std::vector<int64_t> seen;
    // The model below reads this pointer through a reference. It is null until the fitter exists,
    // so it must be assigned before the fit makes its first model call.
    std::shared_ptr<Support::Progress> progress;
    MPFit fitter([&](const Vector& x, const Vector& p, const External& e) {
        seen.push_back(progress->completedUnitCount());
        return gaussian(x, p, e);
    });
    progress = fitter.progress;
    fit(fitter, gaussianData(), parameters({2, 0, 1}), std::nullopt, std::nullopt, false);
    for (int64_t count : seen) EXPECT_EQ(count, 0);
    EXPECT_EQ(progress->completedUnitCount(), 200);
}

TEST(MPFit, WeightsTakePrecedenceOverErrors) {
    const Data d{{0, 1}, {1, 3}};
    MPFit fitter(polynomial);
    fit(fitter, d, parameters({0, 0}), Vector{2, -4});
    // Errors turn into 1/|error|, so 2 and -4 give 0.5 and 0.25. Weights turn into √|weight|, so
    // in the next fit 4 and -9 give 2 and 3, and the errors passed with them are ignored.
    EXPECT_EQ(*fitter.gaussScale, (Vector{0.5, 0.25}));
    fit(fitter, d, parameters({0, 0}), Vector{2, 4}, Vector{4, -9});
    EXPECT_EQ(*fitter.gaussScale, (Vector{2, 3}));
    // Neither given: the scale stays as it was.
    fit(fitter, d, parameters({0, 0}));
    EXPECT_EQ(*fitter.gaussScale, (Vector{2, 3}));
}

TEST(MPFit, ModelSeesFullVectorWithFixedValues) {
    const Data d = lineData();
    bool sawFixed = true;
    MPFit fitter([&](const Vector& x, const Vector& p, const External& e) {
        // The fit varies two parameters, but the model must always get all three in list order,
        // with the fixed one at its own value. With p[2] at 0 the quadratic term drops out and the
        // data are fitted as a line.
        sawFixed = sawFixed && p.size() == 3 && p[2] == 0.0;
        return polynomial(x, p, e);
    });
    auto list = parameters({0, 0, 0});
    list[2]->setFixed(true);
    const auto result = fit(fitter, d, list);
    EXPECT_TRUE(sawFixed);
    EXPECT_EQ(result.parameters[2], 0);
    EXPECT_EQ(result.parameterErrors[2], 0);
    // The covariance covers the full list too: the row and column of the fixed parameter are
    // filled with zeros rather than left out.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ((*result.covariance)[2][k], 0);
        EXPECT_EQ((*result.covariance)[k][2], 0);
    }
}

TEST(MPFit, InputChecksAndMessages) {
    const Data d = lineData();
    const auto named = [](double value, const char* name) {
        return ParameterInfo::make({.value = value, .name = std::string(name)});
    };
    struct Case {
        const char* title;
        Data data;
        MPFit::ParameterList list;
        std::string message;
        bool namesParameter;
    };
    // A freshly made UUID matches no parameter in the list. Without a name, the message falls back
    // to the parameter's UUID.
    auto unnamedTie = parameter(1);
    unnamedTie->setTiedToUUID(Support::UUID());
    auto namedTie = named(1, "slope");
    namedTie->setTiedToUUID(Support::UUID());
    auto fixed1 = parameter(1), fixed2 = parameter(2);
    fixed1->setFixed(true);
    fixed2->setFixed(true);
    auto steps = named(1, "b");
    steps->setMinStep(0.5);
    steps->setMaxStep(0.1);
    // Each entry breaks one rule and lists the exact message. Equal active bounds are refused as
    // well as inverted ones, so 2 and 2 fail. In the "below" entry only the lower bound is active,
    // so the 0 in the upper place is ignored. Numbers are printed as 2.0 or 1e-05, and the tests
    // pin that format.
    const std::vector<Case> cases = {
        {"empty x", Data{}, parameters({1, 2}), "No parameter info provided", false},
        {"no parameters", d, {}, "No parameter info provided", false},
        {"tie", d, {parameter(1), namedTie}, "tied parameter slope does not exist", true},
        {"tie without name", d, {parameter(1), unnamedTie},
         "tied parameter " + unnamedTie->uuid().uuidString() + " does not exist", true},
        {"steps", d, {parameter(0), steps}, "parameter b's minStep is greater than maxStep", true},
        {"all fixed", d, {fixed1, fixed2}, "Model has no free parameters", false},
        {"equal bounds", d,
         {parameter(0), ParameterInfo::make({.value = 2, .limited = {true, true}, .limits = {2, 2}, .name = "a"})},
         "a parameter info limits are not consistent -> limit 1 < limit 0 (2.0 < 2.0)", true},
        {"below", d,
         {parameter(0), ParameterInfo::make({.value = 0.5, .limited = {true, false}, .limits = {1, 0}, .name = "a"})},
         "a parameter info limits are not consistent -> start value < limit 0 (0.5 < 1.0)", true},
        {"above", d,
         {parameter(0),
          ParameterInfo::make({.value = 5, .limited = {false, true}, .limits = {0, 1e-05}, .name = "a"})},
         "a parameter info limits are not consistent -> start value > limit 1 (5.0 > 1e-05)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MPFit fitter(polynomial);
        const std::string& expected = c.message;
        // Each case gets a new fitter, so the status is still unknown afterwards. Progress has to
        // be complete even when the input was refused, or a caller's overall progress would hang.
        const auto error = fitError(fitter, c.data, c.list);
        EXPECT_EQ(error.errorCase(), MPFitError::Case::failedImproperInputParameters);
        EXPECT_EQ(error.message(), expected);
        EXPECT_EQ(error.parameter() != nullptr, c.namesParameter);
        EXPECT_EQ(fitter.fitStatus, MPFitStatus::unknown);
        EXPECT_EQ(fitter.progress->completedUnitCount(), fitter.progress->totalUnitCount());
    }

    // Settings.
    for (int variant = 0; variant < 3; ++variant) {
        MPFit fitter(polynomial);
        if (variant == 0) fitter.ftolerance = 0; // overwritten by fitData: pass it instead
        if (variant == 1) fitter.factor = -1;
        if (variant == 2) fitter.maxIterations = -1;
        try {
            fitter.fitData(d.x, d.y, std::nullopt, std::nullopt, parameters({0, 0}), std::nullopt, true, 1,
                           variant == 0 ? 0 : 1e-10, 1e-10, 1e-10);
            ADD_FAILURE();
        } catch (const MPFitError& error) {
            // All three bad settings give the same text. A negative maxIterations is refused,
            // whereas 0 is allowed, as the next test shows.
            EXPECT_EQ(error.message(), "tolerances are inconsistent");
        }
    }
}

TEST(MPFit, ConstraintsThatPass) {
    const Data d = lineData();
    // A fixed parameter may hold inverted bounds and a start value outside them.
    auto fixedOutside = ParameterInfo::make({.value = 5, .fixed = true, .limited = {true, true}, .limits = {3, 1}});
    // minStep above maxStep on a fixed parameter is not checked.
    auto fixedSteps = ParameterInfo::make({.value = 0, .fixed = true});
    fixedSteps->setMinStep(0.5);
    fixedSteps->setMaxStep(0.1);
    // A start value exactly on an active bound passes.
    auto onBound = ParameterInfo::make({.value = 0, .limited = {true, false}, .limits = {0, 0}});
    // Only the first two parameters reach the polynomial. Otherwise the fixed value 5, third in
    // the list, would act as a quadratic coefficient.
    MPFit fitter([](const Vector& x, const Vector& p, const External& e) {
        return polynomial(x, Vector{p[0], p[1]}, e);
    });
    EXPECT_NO_THROW(fit(fitter, d, {onBound, parameter(1), fixedOutside, fixedSteps}));
    // maxIterations 0 passes the checks and ends at the start values.
    MPFit zero(polynomial);
    zero.maxIterations = 0;
    const auto result = fit(zero, d, parameters({0.5, 1.5}));
    EXPECT_EQ(zero.fitStatus, MPFitStatus::successMaxIterations);
    EXPECT_EQ(result.parameters, (Vector{0.5, 1.5}));
}

TEST(MPFit, ExactStartEndsOnTheGradientTest) {
    const Data d{{0, 1, 2, 3}, {1, 3, 5, 7}};
    MPFit fitter(polynomial);
    // The data lie exactly on 1 + 2x, so all residuals at the start are zero and so is the
    // gradient. The fit ends before it takes a step, which is why the parameters can be compared
    // exactly.
    const auto result = fit(fitter, d, parameters({1, 2}));
    EXPECT_EQ(fitter.fitStatus, MPFitStatus::successGTOL);
    EXPECT_EQ(result.parameters, (Vector{1, 2}));
    EXPECT_EQ(result.chiSquare, 0);
}

TEST(MPFit, OneIterationStopsAfterTheFirstTrialStep) {
    const Data d = gaussianData();
    MPFit fitter(gaussian);
    fitter.maxIterations = 1;
    const auto result = fit(fitter, d, parameters({2, 0, 1}));
    EXPECT_EQ(fitter.fitStatus, MPFitStatus::successMaxIterations);
    EXPECT_NE(result.parameters, (Vector{2, 0, 1})); // the first step is accepted here
}

TEST(MPFit, BoundsAreNeverLeft) {
    const Data d = gaussianData(); // centre 0.3
    std::vector<double> centres;
    MPFit fitter([&](const Vector& x, const Vector& p, const External& e) {
        // Records the centre at every evaluation, the Jacobian's included, so the check covers the
        // points in between and not just the final result.
        centres.push_back(p[1]);
        return gaussian(x, p, e);
    });
    // The centre may not go above 0.1: it ends pegged on that bound.
    auto centre = ParameterInfo::make({.value = -1, .limited = {true, true}, .limits = {-2, 0.1}});
    // The best centre is 0.3, beyond the upper bound, so the fit pushes against 0.1 and has to end
    // exactly on it.
    const auto result = fit(fitter, d, {parameter(2), centre, parameter(1)});
    EXPECT_EQ(result.parameters[1], 0.1);
    for (double c : centres) EXPECT_LE(c, 0.1 + 1e-12); // the Jacobian steps backwards at the bound

    // Starting on the lower bound with the gradient pointing below it: it stays.
    auto pegged = ParameterInfo::make({.value = 0.5, .limited = {true, false}, .limits = {0.5, 0}});
    MPFit second(gaussian);
    // The centre starts at 0.5 and the data pull it down towards 0.3, which its lower bound
    // forbids. The parameter therefore takes no part in the step.
    const auto r2 = fit(second, d, {parameter(2), pegged, parameter(1)});
    EXPECT_EQ(r2.parameters[1], 0.5);
    EXPECT_EQ(r2.parameterErrors[1], 0); // its Jacobian column is zeroed
}

TEST(MPFit, MaximumStepLimitsEveryAcceptedStep) {
    const Data d = gaussianData();
    MPFit fitter(gaussian);
    // (from -0.95 the steps of 0.1 do not land on 0, where the relative
    // finite-difference step would vanish)
    auto centre = ParameterInfo::make({.value = -0.95, .maxStep = 0.1});
    auto result = fit(fitter, d, {parameter(2), centre, parameter(1)});
    // The limit slows the fit but does not change where it ends: the default 200 iterations are
    // ample for the 1.25 to be covered.
    EXPECT_NEAR(result.parameters[1], 0.3, 1e-3);
    // Reaching 0.3 from -0.95 in steps of at most 0.1 takes at least 13
    // iterations: with maxIterations 10 the centre can have moved at most 0.9.
    MPFit limited(gaussian);
    limited.maxIterations = 10;
    result = fit(limited, d, {parameter(2), ParameterInfo::make({.value = -0.95, .maxStep = 0.1}), parameter(1)});
    EXPECT_LE(result.parameters[1], -0.95 + 0.9 + 1e-12);
    // maxStep 0 is ignored.
    MPFit ignored(gaussian);
    ignored.maxIterations = 10;
    // The centre has 1.3 to go in 10 iterations, which a limit of 0.1 per step would not allow.
    // Arriving at 0.3 shows that zero means no limit, not a step of zero.
    result = fit(ignored, d, {parameter(2), ParameterInfo::make({.value = -1, .maxStep = 0.0}), parameter(1)});
    EXPECT_NEAR(result.parameters[1], 0.3, 1e-3);
}

TEST(MPFit, TiedParametersFollowTheirTarget) {
    // y = p0 + p1·x + p2·x² with p2 tied to p0 (factor 3).
    Data d;
    for (int i = 0; i < 8; ++i) {
        d.x.push_back(i * 0.5);
        d.y.push_back(0.5 + 1.5 * d.x.back() + 1.5 * d.x.back() * d.x.back() + (i % 2 ? 0.01 : -0.01));
    }
    bool consistent = true;
    MPFit fitter([&](const Vector& x, const Vector& p, const External& e) {
        // Holds for every call, including the first: p2 starts at 0 in the list, but the model
        // must already see 3·1 = 3. Comparing exactly is fine because both sides form the same
        // product.
        consistent = consistent && p[2] == 3 * p[0];
        return polynomial(x, p, e);
    });
    auto list = parameters({1, 1, 0});
    list[2]->setTiedToUUID(list[0]->uuid());
    list[2]->setTieFactor(3);
    list[2]->setFixed(true);
    const auto result = fit(fitter, d, list);
    EXPECT_TRUE(consistent);
    EXPECT_EQ(list[2]->tiedToIndex(), 0);
    EXPECT_DOUBLE_EQ(result.parameters[2], 3 * result.parameters[0]);
    // The error is carried over from the target with the tie factor, although the covariance entry
    // for the tied parameter stays zero. The two therefore do not agree for tied parameters.
    EXPECT_DOUBLE_EQ(result.parameterErrors[2], 3 * result.parameterErrors[0]);
    EXPECT_EQ((*result.covariance)[2][2], 0); // the covariance is left as the fit made it
}

TEST(MPFit, TiesResolveInOnePassInListOrder) {
    MPFit fitter(polynomial);
    auto list = parameters({10, 20, 30, 40});
    list[1]->setTiedToUUID(list[3]->uuid()); // target after it: its value before the pass
    list[3]->setTiedToUUID(list[0]->uuid());
    list[3]->setTieFactor(2);
    const Data d = lineData();
    // Has to come before applyTies(), because it looks up each UUID in the list and stores the
    // index of the target.
    fitter.checkInputs(d.x, d.y, std::nullopt, std::nullopt, list, std::nullopt);
    Vector full{10, 20, 30, 40};
    fitter.applyTies(full);
    // Index 1 is handled first and copies index 3 while that is still 40. Index 3 then becomes
    // 2·10 = 20. A tie to a later parameter that is itself tied thus gets the value from before
    // the pass.
    EXPECT_EQ(full, (Vector{10, 40, 30, 20}));
}

TEST(MPFit, FiniteDifferenceSteps) {
    struct Case {
        const char* title;
        double value;
        std::shared_ptr<ParameterInfo> p;
        std::vector<double> evaluatedAt;
    };
    // This is 2^-26, the square root of the double epsilon 2^-52, used as the default relative
    // step.
    const double h = 1.4901161193847656e-08;
    const auto with = [](ParameterInfo::Arguments a) { return ParameterInfo::make(a); };
    // The default step is h·|value|, or h itself when that is zero. relStep is multiplied by
    // |value| and keeps its sign, so -0.01 at -4 moves by -0.04. A step of 0 counts as not given.
    // At 9.99 a step of +0.1 would pass the bound of 10, so it is turned round to 9.89. In this
    // table rightSided evaluates below the value and leftSided above it; twoSided evaluates above
    // first, then below.
    const std::vector<Case> cases = {
        {"zero", 0, with({.value = 0}), {h}},
        {"thousand", 1000, with({.value = 1000}), {1000 + 1000 * h}},
        {"relStep", -4, with({.value = -4, .relStep = 0.01}), {-4 + 0.04}},
        {"negative relStep", -4, with({.value = -4, .relStep = -0.01}), {-4 - 0.04}},
        {"step", 7, with({.value = 7, .step = 0.5}), {7.5}},
        {"zero step", 0, with({.value = 0, .step = 0.0}), {h}},
        {"upper bound", 9.99, with({.value = 9.99, .limited = {false, true}, .limits = {0, 10}, .step = 0.1}),
         {9.99 - 0.1}},
        {"right-sided", 1, with({.value = 1, .step = 0.01, .side = ParameterInfo::Side::rightSided}), {0.99}},
        {"left-sided", 1, with({.value = 1, .step = 0.01, .side = ParameterInfo::Side::leftSided}), {1.01}},
        {"two-sided", 1, with({.value = 1, .step = 0.01, .side = ParameterInfo::Side::twoSided}), {1.01, 0.99}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<double> calls;
        MPFit fitter([&](const Vector& x, const Vector& p, const External&) {
            calls.push_back(p[0]);
            Vector v(x.size());
            for (size_t i = 0; i < x.size(); ++i) v[i] = p[0] * p[0] * x[i];
            return v;
        });
        const Data d{{1, 2}, {0, 0}};
        fitter.checkInputs(d.x, d.y, std::nullopt, std::nullopt, {c.p}, std::nullopt);
        Vector full{c.value};
        const auto deviates = fitter.evaluateDeviates(full);
        // Drops the evaluation at the base point, so that only those made for the Jacobian are
        // counted.
        calls.clear();
        // Entry 1 belongs to the second point, x = 2, where the exact slope is -4p. A one-sided
        // step s adds an error of s·x. The largest step is 0.5 at p = 7, which gives (98 - 112.5)
        // / 0.5 = -29 instead of -28, hence the tolerance of 1.01 below.
        const auto jacobian = fitter.finiteDifferenceJacobian({c.value}, deviates, full);
        ASSERT_EQ(calls.size(), c.evaluatedAt.size());
        for (size_t k = 0; k < calls.size(); ++k) EXPECT_DOUBLE_EQ(calls[k], c.evaluatedAt[k]);
        // d(y - p²x)/dp = -2p·x, approximately.
        EXPECT_NEAR(jacobian[1], -4 * c.value, 1.01);
    }
}

TEST(MPFit, UninfluentialParameterGetsZeroError) {
    const Data d = lineData();
    MPFit fitter([](const Vector& x, const Vector& p, const External& e) {
        return polynomial(x, Vector{p[0], p[1]}, e);
    });
    MPFit reference(polynomial);
    const auto withIdle = fit(fitter, d, parameters({0, 0, 5}));
    const auto plain = fit(reference, d, parameters({0, 0}));
    // The third parameter never reaches the model, so its Jacobian column is zero and the problem
    // is singular in that direction. It gets a zero error, and the other two errors must match
    // those of the plain two-parameter fit.
    EXPECT_EQ(withIdle.parameterErrors[2], 0);
    EXPECT_EQ((*withIdle.covariance)[2][2], 0);
    EXPECT_NEAR(withIdle.parameterErrors[0], plain.parameterErrors[0], 1e-9);
    EXPECT_NEAR(withIdle.parameterErrors[1], plain.parameterErrors[1], 1e-9);
}

TEST(MPFit, CancelledProgressStopsTheFit) {
    const Data d = gaussianData();
    MPFit fitter(gaussian);
    // A status other than the default, so the check below can tell that the failed fit left it
    // alone rather than reset it.
    fitter.fitStatus = MPFitStatus::successFTOL;
    fitter.progress->cancel();
    const auto error = fitError(fitter, d, parameters({2, 0, 1}));
    EXPECT_EQ(error.errorCase(), MPFitError::Case::canceled);
    EXPECT_EQ(error.message(), "MPFit.fitData(): Canceled after 1 iterations");
    EXPECT_EQ(fitter.fitStatus, MPFitStatus::successFTOL); // a failed fit leaves the status
    EXPECT_EQ(fitter.progress->completedUnitCount(), fitter.progress->totalUnitCount());

    // Cancelled from the model while the fit runs.
    int calls = 0;
    MPFit running([&](const Vector& x, const Vector& p, const External& e) {
        return gaussian(x, p, e);
    });
    auto progress = running.progress;
    // The model needs the progress object, which exists only once the fitter is built, so the
    // function is replaced afterwards. The model itself returns normally on the tenth call; the
    // fitter notices the cancellation and throws.
    running.function = [&](const Vector& x, const Vector& p, const External& e) {
        if (++calls == 10) progress->cancel();
        return gaussian(x, p, e);
    };
    EXPECT_EQ(fitError(running, d, parameters({2, 0, 1})).errorCase(), MPFitError::Case::canceled);
}

// Sound handling of what would otherwise spin or spread NaN.
TEST(MPFit, RefusesZeroErrorsAndNonFiniteDeviates) {
    const Data d = lineData();
    {
        MPFit fitter(polynomial);
        Vector errors(10, 1);
        // The scale is 1/|error|, so a single zero would make one residual infinite. It is refused
        // as bad input before fitting.
        errors[3] = 0;
        const auto error = fitError(fitter, d, parameters({0, 0}), errors);
        EXPECT_EQ(error.errorCase(), MPFitError::Case::failedImproperInputParameters);
        EXPECT_EQ(error.message(), "errors must be finite and non-zero");
    }
    {
        MPFit fitter(polynomial);
        Data bad = d;
        bad.y[4] = std::nan("");
        // Unlike the zero error, a NaN in the data shows up only in the computed residuals, hence
        // the different error case.
        EXPECT_EQ(fitError(fitter, bad, parameters({0, 0})).errorCase(), MPFitError::Case::failedInfiniteParameter);
    }
    {
        // Every trial point gives NaN (the start and its Jacobian do not). With
        // the parameters at zero the step-size test cannot end the fit until
        // the step bound underflows; the fit gives up after a bounded number
        // of rejected trials instead.
        int calls = 0;
        MPFit fitter([&](const Vector& x, const Vector& p, const External& e) {
            auto v = polynomial(x, p, e);
            // The first three calls are the start point and one Jacobian column for each of the
            // two parameters. From the fourth call on, each one is a trial step, and at most 20 of
            // those are allowed.
            if (++calls > 3) v[0] = std::numeric_limits<double>::quiet_NaN();
            return v;
        });
        const auto error = fitError(fitter, d, parameters({0, 0}));
        EXPECT_EQ(error.errorCase(), MPFitError::Case::failedInfiniteParameter);
        EXPECT_LE(calls, 3 + 20);
    }
    {
        // A model that returns too few values is refused rather than read past.
        MPFit fitter([](const Vector&, const Vector&, const External&) { return Vector{1, 2}; });
        EXPECT_EQ(fitError(fitter, d, parameters({0, 0})).errorCase(), MPFitError::Case::fatal);
    }
    {
        MPFit fitter(polynomial);
        // One point cannot determine two free parameters. In the next check a single parameter is
        // used, so that the point count passes and the unequal lengths are what gets reported; the
        // model, which reads p[1], must not be called there.
        const Data short_{{1}, {2}};
        EXPECT_EQ(fitError(fitter, short_, parameters({0, 0})).message(),
                  "Number of data points must be at least the number of free parameters");
        EXPECT_EQ(fitError(fitter, Data{{1, 2}, {1}}, parameters({0})).message(),
                  "x and y must have the same number of values");
        EXPECT_EQ(fitError(fitter, d, parameters({0, 0}), Vector{1, 2}).message(),
                  "errors must have one value per data point");
        // The number of progress units comes from dividing by this count, so zero has to be
        // refused first.
        try {
            fitter.fitData(d.x, d.y, std::nullopt, std::nullopt, parameters({0, 0}), std::nullopt, true, 0, 1e-10,
                           1e-10, 1e-10);
            ADD_FAILURE();
        } catch (const MPFitError& error) {
            EXPECT_EQ(error.message(), "progressUnitCount must not be zero");
        }
    }
}

TEST(MPFit, OverflowingModelFails) {
    // Infinite values for any parameter but the start: the Jacobian is not finite.
    MPFit fitter([](const Vector& x, const Vector& p, const External& e) {
        auto v = polynomial(x, p, e);
        // The start has p[1] = 1 and is finite, and so is the column for p[0], which leaves p[1]
        // alone. Only the difference step in p[1] gives infinity. The fault thus appears in the
        // Jacobian, which is reported as failedError and not as failedInfiniteParameter.
        if (p[1] != 1) v[2] = std::numeric_limits<double>::infinity();
        return v;
    });
    EXPECT_EQ(fitError(fitter, lineData(), parameters({0, 1})).errorCase(), MPFitError::Case::failedError);
}

TEST(MPFit, ProgressAsAChildOfTheCallersProgress) {
    const Data d = gaussianData();
    auto overall = Support::Progress::make(100);
    MPFit fitter(gaussian);
    // The child stands for 10 of the caller's 100 units whatever its own total is. The fit counts
    // to 200 / 10 = 20, and finishing all 20 moves the caller on by exactly 10.
    overall->addChild(fitter.progress, 10);
    fit(fitter, d, parameters({2, 0, 1}), std::nullopt, std::nullopt, true, 10);
    EXPECT_EQ(overall->completedUnitCount(), 10);

    // Cancelling the caller's progress stops the fit.
    auto parent = Support::Progress::make(100);
    MPFit cancelled(gaussian);
    parent->addChild(cancelled.progress, 10);
    parent->cancel();
    EXPECT_EQ(fitError(cancelled, d, parameters({2, 0, 1})).errorCase(), MPFitError::Case::canceled);
}

// maxIterations 1 with a first trial step that makes things worse: the step is
// rejected and the fit ends at the start values.
TEST(MPFit, OneIterationWithARejectedFirstStepKeepsTheStart) {
    const Data d{{1, 2, 3, 4}, {5, 10, 15, 20}};
    int evaluations = 0;
    // A slope model that is sound only near its start: any real step lands in a trap.
    MPFit fitter([&](const Vector& x, const Vector& p, const External&) {
        ++evaluations;
        Vector values(x.size());
        // The difference step of about 1.5e-8 stays inside the sound range, so the Jacobian is
        // right and points to the slope 5. That trial point is far outside 1e-3, where every value
        // is 1e6, so chi-square rises and the step is rejected.
        for (size_t i = 0; i < x.size(); ++i) values[i] = std::fabs(p[0] - 1) < 1e-3 ? p[0] * x[i] : 1e6;
        return values;
    });
    fitter.maxIterations = 1;
    const auto result = fit(fitter, d, parameters({1}));
    EXPECT_EQ(fitter.fitStatus, MPFitStatus::successMaxIterations);
    EXPECT_EQ(result.parameters, (Vector{1}));
    // At the start value 1 the residuals are 5x - x = 4x, that is 4, 8, 12 and 16. Chi-square must
    // be that of the start, not of the rejected trial.
    EXPECT_EQ(result.chiSquare, 16 + 64 + 144 + 256);
    EXPECT_EQ(evaluations, 3); // start, one Jacobian column, the rejected trial
}

// A trial point within a relative epsilon inside a bound lands exactly on it.
TEST(MPFit, TrialPointsJustInsideABoundLandOnIt) {
    const double justBelowOne = std::nextafter(1.0, 0.0);
    const double justAboveMinusOne = std::nextafter(-1.0, 0.0);
    struct Case { double target, lower, upper, expected; bool lowerActive, upperActive; };
    const Case cases[] = {
        {justBelowOne, 0, 1, 1.0, false, true},            // upper bound 1
        {justAboveMinusOne, -1, 0, -1.0, true, false},     // lower bound -1
        {-1e-300, 0, 0, 0.0, false, true},                  // upper bound 0
    };
    for (const auto& c : cases) {
        // The model is the constant p[0] and all y values are equal, so the best fit is the target
        // itself, one rounding step or less from the bound.
        const Data d{{0, 1, 2}, {c.target, c.target, c.target}};
        MPFit fitter([](const Vector& x, const Vector& p, const External&) { return Vector(x.size(), p[0]); });
        // The start lies 0.5 inside the active bound, so a real step is needed to get there. The
        // number in the inactive place has no effect.
        auto p = ParameterInfo::make({.value = c.upperActive ? c.upper - 0.5 : c.lower + 0.5,
                                      .limited = {c.lowerActive, c.upperActive},
                                      .limits = {c.lower, c.upper}});
        const auto result = fit(fitter, d, {p});
        // Compared exactly, since the point is that the result equals the bound and not a
        // neighbouring double.
        EXPECT_EQ(result.parameters[0], c.expected) << c.target;
    }
}
