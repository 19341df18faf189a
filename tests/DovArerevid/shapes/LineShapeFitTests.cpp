/*
 * Checks the profile fit and the ringing fit of LineShape against stored scipy results, and fixes
 * the statuses, progress units and errors that come with them. The profile tests take a named
 * case, build a shape from its start values and run the blocking or the asynchronous form on the
 * same samples, so both forms are held to one reference. Observers and log captures have to be set
 * up before the fit, because they see only what is published after that. The ringing tests go from
 * start descriptions over the range and the fit to shifting and evaluating the damped cosine.
 * Parameters are often set by hand with a fitted flag, which is what the evaluations look at.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "LineShapeFixtures.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "TestLog/LogCapture.hpp"

using namespace DovArerevid;
using Chemistry::LineShapeModel;
using Chemistry::LineShapeNoiseModel;
using Kind = LineShapeModel::Kind;
using Status = LineShapeProcessingStatus::Kind;

namespace {

std::shared_ptr<LineShape> shapeFor(Kind kind, const std::vector<double>& start) {
    auto shape = LineShape::make(LineShapeModel(kind), {0.99, 1.01});
    shape->setTimeOfFlightAtPeakValue(start[0]);
    shape->setShapeFitParameterInfo(Testing::freeInfos(start));
    return shape;
}

// Subscribes in its constructor with a lambda that captures this, so a log must stay at its
// address while it is subscribed: copying or moving it would leave the sink writing into the old
// object.
struct StatusLog {
    explicit StatusLog(const LineShape& shape)
        : token(shape.processingStatus().sink([this](const LineShapeProcessingStatus& s) {
              kinds.push_back(s.kind);
              // Text is kept for willPerform alone, so texts is shorter than kinds: a complete fit
              // gives four kinds but two texts.
              if (s.kind == Status::willPerform) texts.push_back(s.text);
          })) {}
    std::vector<Status> kinds;
    std::vector<std::string> texts;
    // Declared last on purpose of order: members are initialised in declaration order, so both
    // vectors exist before the sink can be called, and the token is destroyed before them.
    Support::Cancellable token;
};

} // namespace

// One row of the parameterised test. The name selects the stored case and must match an entry
// there, otherwise fitCase throws; blocking selects the form of the fit.
struct ScipyFit {
    const char* name;
    Kind kind;
    bool blocking;
};

class LineShapeFitAgainstScipy : public testing::TestWithParam<ScipyFit> {};

// Runs one case through the chosen form and compares parameters, errors and reduced chi-square
// with scipy, then checks what the fit did to the shape's peak and window.
TEST_P(LineShapeFitAgainstScipy, ParametersErrorsAndChiSquare) {
    const auto& param = GetParam();
    const auto c = Testing::fitCase(param.name);
    auto shape = shapeFor(param.kind, c.start);
    // One zero per sample, which is why the handler has to report a baseline of exactly 0 at the
    // peak further down.
    const std::vector<float> baselines(c.times.size(), 0.0f);
    const auto noise = c.poisson ? LineShapeNoiseModel::poisson : LineShapeNoiseModel::gaussian;
    // Starts at a value other than the expected 0, so the later comparison also proves that the
    // handler was called.
    float baselineAtPeak = -1;
    const auto handler = [&](float b) { baselineAtPeak = b; };
    if (param.blocking)
        shape->fitProfileBlocking(c.times, c.amplitudes, baselines, noise, c.noise, 0.0, c.countsPerUnit, handler);
    else
        shape->fitProfile(c.times, c.amplitudes, baselines, noise, c.noise, 0.0, c.countsPerUnit, handler);
    // An assertion that ends the test, because the next lines dereference optionals that a failed
    // fit need not fill.
    ASSERT_TRUE(shape->isFitted());
    EXPECT_TRUE(shape->didFit());
    const auto p = *shape->shapeFitParameter();
    const auto s = *shape->shapeFitParameterSigma();
    // Guards the loop, which indexes the reference parameters and sigmas with the fitted count.
    ASSERT_EQ(p.size(), c.parameters.size());
    for (size_t k = 0; k < p.size(); ++k) {
        // The tolerance is a thousandth of the parameter's own standard error. That lets times
        // near 1e-5 s and heights near 1 share one rule, where a fixed tolerance would be too wide
        // for one or too tight for the other.
        EXPECT_NEAR(p[k], c.parameters[k], 1e-3 * c.sigmas[k]) << param.name << " parameter " << k;
        EXPECT_NEAR(s[k], c.sigmas[k], 1e-3 * c.sigmas[k]) << param.name << " error " << k;
    }
    EXPECT_NEAR(shape->shapeFitChi2(), c.reducedChi2, 1e-5 * c.reducedChi2);
    EXPECT_EQ(baselineAtPeak, 0.0f);
    // The peak of a Gaussian is its centre; the absolute window stays where it was.
    if (param.kind == Kind::gs) {
        EXPECT_DOUBLE_EQ(shape->timeOfFlightAtPeak(), p[0]);
        EXPECT_FLOAT_EQ(shape->amplitudeAtPeak(), float(p[2]));
    }
    // The window is stored relative to the peak, and the peak has moved from start[0] to the
    // fitted value. If the relative bounds were left alone, a move of 1e-8 s would carry the lower
    // bound along by 0.99e-8 s, far beyond the 1e-18 s allowed here.
    const auto window = shape->timeOfFlightRange();
    EXPECT_NEAR(window[0], 0.99 * c.start[0], 1e-18);
    EXPECT_NEAR(window[1], 1.01 * c.start[0], 1e-18);
}

// The two cases with Gaussian noise run through both forms, the two Poisson cases through one form
// each.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineShapeFitAgainstScipy,
    testing::Values(ScipyFit{"gs-gaussian", Kind::gs, true}, ScipyFit{"gs-gaussian", Kind::gs, false},
                    ScipyFit{"gs-poisson", Kind::gs, true}, ScipyFit{"emg-gaussian", Kind::emg, true},
                    ScipyFit{"emg-gaussian", Kind::emg, false}, ScipyFit{"emg-poisson", Kind::emg, false}),
    [](const auto& info) {
        // The suffix keeps names unique where a case runs in both forms, and the replacement is
        // needed because GoogleTest accepts only letters, digits and underscores: "gs-gaussian"
        // becomes "gs_gaussian_blocking".
        std::string name = std::string(info.param.name) + (info.param.blocking ? "_blocking" : "_async");
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// Both forms must publish the same four statuses and the same two texts; they differ in the number
// of progress units.
TEST(LineShapeFit, StatusesAndProgressUnitsOfBothForms) {
    const auto c = Testing::fitCase("gs-gaussian");
    const std::vector<float> baselines(c.times.size(), 0.0f);
    for (const bool blocking : {false, true}) {
        // A new shape for each form, so that neither statuses nor progress carry over from the
        // previous pass.
        auto shape = shapeFor(Kind::gs, c.start);
        StatusLog log(*shape);
        if (blocking)
            shape->fitProfileBlocking(c.times, c.amplitudes, baselines, LineShapeNoiseModel::gaussian, c.noise, 0.0, 1,
                                      {});
        else
            shape->fitProfile(c.times, c.amplitudes, baselines, LineShapeNoiseModel::gaussian, c.noise, 0.0, 1, {});
        EXPECT_EQ(log.kinds, (std::vector<Status>{Status::startedProcessing, Status::willPerform, Status::willPerform,
                                                  Status::finishedProcessing}));
        EXPECT_EQ(log.texts, (std::vector<std::string>{"Extracting line amplitudes for fitting...",
                                                       "Fit line shape to G profile...."}));
        // The totals differ by form, 114 against 110, and the completed count has to reach the
        // total in both, or an observer would never see the fit as complete.
        EXPECT_EQ(shape->progress()->totalUnitCount(), blocking ? 114 : 110);
        EXPECT_EQ(shape->progress()->completedUnitCount(), shape->progress()->totalUnitCount());
    }
}

// Three failures, ordered by how far the fit gets: before any status, inside the fitter, and in
// the model's own check. The first two leave three zero parameters, the third leaves the old ones,
// so callers cannot assume one outcome for both forms.
TEST(LineShapeFit, FailuresResetTheFitAndKeepTheirTexts) {
    const auto c = Testing::fitCase("gs-gaussian");
    const std::vector<float> baselines(c.times.size(), 0.0f);
    {
        // No shift: reset, then insufficientData, before any status.
        auto shape = shapeFor(Kind::gs, c.start);
        StatusLog log(*shape);
        // Capturing has to begin before the fit, since the message is logged while the error is on
        // its way out.
        TestLog::LogCapture capture("com.tarvik.DovArerevidInfo");
        const auto error = Testing::caughtLineShapeError([&] {
            shape->fitProfile(c.times, c.amplitudes, baselines, LineShapeNoiseModel::gaussian, c.noise, std::nullopt, 1,
                              {});
        });
        EXPECT_EQ(error, LineShapeError::insufficientData("Undefined parameters"));
        EXPECT_TRUE(capture.contains("Failed fit: Undefined parameters"));
        // After the reset the optional holds three zeros, one for each parameter of the model, and
        // is not empty. Whether there is a fit is told by isFitted, not by the presence of
        // parameters.
        EXPECT_EQ(*shape->shapeFitParameter(), std::vector<double>(3, 0.0));
        EXPECT_FALSE(shape->isFitted());
        EXPECT_TRUE(log.kinds.empty());
    }
    {
        // Four descriptions for a three-parameter model: the asynchronous fitter
        // refuses them; the reset zeroes three parameters and the fit still finishes.
        auto shape = shapeFor(Kind::gs, {c.start[0], c.start[1], c.start[2], 1.0});
        // Values other than zero, so that the zeros found afterwards can be put down to the failed
        // fit.
        shape->setShapeFitParameter(std::vector<double>{1, 2, 3});
        StatusLog log(*shape);
        const auto error = Testing::caughtLineShapeError([&] {
            shape->fitProfile(c.times, c.amplitudes, baselines, LineShapeNoiseModel::gaussian, c.noise, 0.0, 1, {});
        });
        EXPECT_EQ(error, LineShapeError::fitFailed("MPFit failed - Improper input parameters"));
        EXPECT_EQ(*shape->shapeFitParameter(), std::vector<double>(3, 0.0));
        EXPECT_EQ(log.kinds.back(), Status::finishedProcessing);
        // The failed asynchronous fit still completes its 110 units, the same count as a
        // successful one, so full progress says nothing about success.
        EXPECT_EQ(shape->progress()->completedUnitCount(), 110);
    }
    {
        // The blocking form converts the model's error and keeps the old parameters.
        auto shape = shapeFor(Kind::gs, {c.start[0], c.start[1], c.start[2], 1.0});
        // The same marker values as before, but here they have to survive the failure.
        shape->setShapeFitParameter(std::vector<double>{1, 2, 3});
        StatusLog log(*shape);
        const auto error = Testing::caughtLineShapeError([&] {
            shape->fitProfileBlocking(c.times, c.amplitudes, baselines, LineShapeNoiseModel::gaussian, c.noise, 0.0, 1,
                                      {});
        });
        // The case is compared exactly and the text only in part, because the wording comes from
        // the model; "have 4" is the number of descriptions passed in.
        EXPECT_EQ(error.errorCase(), LineShapeError::Case::inproperProfileFitParameters);
        EXPECT_NE(error.text().find("Incorrect parameterInfo dimension: have 4"), std::string::npos) << error.text();
        EXPECT_EQ(*shape->shapeFitParameter(), (std::vector<double>{1, 2, 3}));
        // The blocking form leaves without finishedProcessing, unlike the asynchronous form above.
        // Calling back() needs at least one recorded status, so the failure must come after the
        // fit has started publishing.
        EXPECT_NE(log.kinds.back(), Status::finishedProcessing);
    }
}

// A fit that has nothing to do returns quietly. Cancellation shows differently in the two forms:
// the blocking one returns normally and publishes canceledProcessing, the asynchronous one throws
// cancellationError.
TEST(LineShapeFit, NoneModelAndCancelledForms) {
    const auto c = Testing::fitCase("gs-gaussian");
    const std::vector<float> baselines(c.times.size(), 0.0f);
    // Made without a model, so fitProfile returns without throwing and without a single status.
    auto none = LineShape::make();
    StatusLog noneLog(*none);
    none->fitProfile(c.times, c.amplitudes, baselines, LineShapeNoiseModel::gaussian, c.noise, 0.0, 1, {});
    EXPECT_TRUE(noneLog.kinds.empty());

    auto blocking = shapeFor(Kind::gs, c.start);
    // The blocking form takes no stop token and is cancelled through the shape's progress.
    // Cancelling before the call makes the outcome independent of timing.
    blocking->progress()->cancel();
    StatusLog blockingLog(*blocking);
    blocking->fitProfileBlocking(c.times, c.amplitudes, baselines, LineShapeNoiseModel::gaussian, c.noise, 0.0, 1, {});
    EXPECT_EQ(blockingLog.kinds, (std::vector<Status>{Status::startedProcessing, Status::canceledProcessing}));
    EXPECT_FALSE(blocking->isFitted());

    // The asynchronous form is cancelled through the token instead; stop is requested in advance
    // for the same reason.
    std::stop_source stop;
    stop.request_stop();
    auto async = shapeFor(Kind::gs, c.start);
    EXPECT_EQ(Testing::caughtLineShapeError([&] {
                  async->fitProfile(c.times, c.amplitudes, baselines, LineShapeNoiseModel::gaussian, c.noise, 0.0, 1,
                                    {}, stop.get_token());
              }),
              LineShapeError::cancellationError());
    EXPECT_FALSE(async->isFitted());
}

// Evaluates a Gaussian with centre 1e-5, width 1e-8 and height 2 over an absolute interval, and
// lists what makes the evaluation give nothing.
TEST(LineShapeFit, FittedProfileOverAnInterval) {
    auto shape = LineShape::make(LineShapeModel(Kind::gs), {0.9, 1.1});
    shape->setTimeOfFlightAtPeakValue(1e-5);
    shape->setAmplitudeAtPeakValue(2);
    shape->setShapeFitParameter(std::vector<double>{1e-5, 1e-8, 2});
    // The parameters are already set, yet there is no profile until the fitted flag is.
    EXPECT_FALSE(shape->fittedProfile(std::vector<double>{1.1e-5, 1.3e-5}, 1e-6, 2)); // not fitted
    shape->setIsFitted(true);
    // The interval is absolute and the shift of 1e-6 is taken off, giving 1e-5 to 1.2e-5. Two
    // points are the two ends, 2e-6 apart.
    const auto two = shape->fittedProfile(std::vector<double>{1.1e-5, 1.3e-5}, 1e-6, 2);
    ASSERT_TRUE(two);
    ASSERT_EQ(two->timesOfFlight.size(), 2u);
    EXPECT_DOUBLE_EQ(two->timesOfFlight[0], 1e-5);
    EXPECT_DOUBLE_EQ(two->timesOfFlight[1], 1.2e-5);
    // Amplitudes are relative to the peak: the model gives 2 at its centre, divided by the peak
    // amplitude 2 this is 1. The fittedAmplitude call below is not scaled and returns 2.
    EXPECT_FLOAT_EQ(two->amplitudes[0], 1.0f);
    EXPECT_FLOAT_EQ(two->maximum, 1.0f);
    // Tau is the time of flight over the peak time: 1.2e-5 / 1e-5 = 1.2.
    EXPECT_DOUBLE_EQ(two->taus[1], 1.2);
    // One point has no spacing to compute and sits at the lower end.
    const auto one = shape->fittedProfile(std::vector<double>{1.1e-5, 1.3e-5}, 1e-6, 1);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->timesOfFlight.size(), 1u);
    EXPECT_DOUBLE_EQ(one->timesOfFlight[0], 1e-5);
    // Without a shift the absolute interval cannot be turned into times of flight, so there is no
    // profile.
    EXPECT_FALSE(shape->fittedProfile(std::vector<double>{1.1e-5, 1.3e-5}, std::nullopt, 2));
    EXPECT_FLOAT_EQ(*shape->fittedAmplitude(1e-5), 2.0f);
    EXPECT_FALSE(shape->fittedAmplitudes({}));

    // For a user model the fitted flag and a full set of parameters are not enough; it still has
    // no profile.
    auto user = LineShape::make(LineShapeModel::user(Support::UUID()), {0.9, 1.1});
    user->setShapeFitParameter(std::vector<double>{1e-5, 1e-8, 2});
    user->setIsFitted(true);
    EXPECT_FALSE(user->fittedProfile(std::vector<double>{1.1e-5, 1.3e-5}, 1e-6, 2));
}

// ---- ringing ----

TEST(LineShapeRinging, StartValuesAndFrequencyLimits) {
    // The five values are amplitude, time origin, decay time, frequency and phase. Amplitude comes
    // from the argument and the origin from the shape's peak time. The default decay of 8.5e-8 s
    // is five periods of the default frequency, 1/58823529.4 = 1.7e-8 s.
    auto shape = LineShape::make();
    shape->setTimeOfFlightAtPeakValue(1e-5);
    const auto plain = shape->ringingParameterInfos(nullptr, nullptr, 0.25);
    ASSERT_EQ(plain.size(), 5u);
    const std::vector<double> starts{plain[0]->value(), plain[1]->value(), plain[2]->value(), plain[3]->value(),
                                     plain[4]->value()};
    EXPECT_EQ(starts, (std::vector<double>{0.25, 1e-5, 8.5e-08, 58823529.4117647, 0}));
    for (const auto& info : plain)
        EXPECT_EQ(info->limited(), (std::array<bool, 2>{false, false}));

    // The period is turned into a frequency: 1/2e-8 = 5e7 is the start value, and the limits 1e-8
    // and 2e-8 become 1e8 and 5e7. They have to be swapped to stay ascending.
    NumericalMethods::ParameterInfo::Arguments periodArguments;
    periodArguments.value = 2e-8;
    periodArguments.limited = {true, true};
    periodArguments.limits = {1e-8, 2e-8};
    const auto period = NumericalMethods::ParameterInfo::make(periodArguments);
    const auto decay = NumericalMethods::ParameterInfo::make();
    const auto given = shape->ringingParameterInfos(decay, period, 0);
    // The given decay description is used as the same object, so later changes to it reach the
    // fit; the period needs a new object because its numbers change.
    EXPECT_EQ(given[2], decay);
    EXPECT_DOUBLE_EQ(given[3]->value(), 5e7);
    EXPECT_DOUBLE_EQ(given[3]->limits()[0], 5e7);
    EXPECT_DOUBLE_EQ(given[3]->limits()[1], 1e8);
    EXPECT_EQ(given[3]->limited(), (std::array<bool, 2>{true, true}));
    EXPECT_DOUBLE_EQ(period->value(), 2e-8);
}

// Goes from a range that cannot be fitted to a real fit, then moves the result in time.
TEST(LineShapeRinging, FitMatchesScipyAndMoves) {
    const auto c = Testing::fitCase("ringing");
    auto shape = LineShape::make();
    shape->setTimeOfFlightAtPeakValue(1e-5);
    shape->setRingingRange(std::vector<double>{2e-6, 1e-6}); // descending: ignored
    EXPECT_EQ(shape->ringingRange(), (std::vector<double>{0.0, 0.0}));
    // Amplitudes come before times here, the reverse of fitProfile. The differing element types,
    // float and double, keep a swapped call from compiling.
    shape->fitRinging(c.amplitudes, c.times, nullptr, nullptr, c.noise, false);
    EXPECT_FALSE(shape->isRingingFitted()); // the range [0, 0] holds no window
    EXPECT_FALSE(shape->ringingPeriod());

    // The range takes in the first and the last sample, so the whole reference curve is fitted.
    shape->setRingingRange(std::vector<double>{c.times.front(), c.times.back()});
    shape->fitRinging(c.amplitudes, c.times, nullptr, nullptr, c.noise, false);
    ASSERT_TRUE(shape->isRingingFitted());
    const auto values = *shape->ringingAmplitudes(c.times);
    // Compares the curve instead of all five parameters: in a damped cosine a moved time origin
    // can be made up for by amplitude and phase without changing the curve. Every tenth sample is
    // checked, to a thousandth of the noise.
    for (size_t k = 0; k < values.size(); k += 10)
        EXPECT_NEAR(values[k], c.curve[k], 1e-3 * c.noise) << k;
    EXPECT_NEAR(*shape->ringingDecayTime(), c.parameters[2], 1e-3 * c.sigmas[2]);
    // The fit works with a frequency while the shape reports a period, hence the reciprocal.
    EXPECT_NEAR(1.0 / *shape->ringingPeriod(), c.parameters[3], 1e-3 * c.sigmas[3]);

    const auto before = *shape->ringingFitParameters();
    const auto range = shape->ringingRange();
    // Shifting has to move the time origin and the range by the same amount, or the curve and the
    // interval it belongs to would drift apart. The other four parameters do not depend on the
    // position and must stay exactly equal.
    shape->shiftRinging(1e-7);
    const auto after = *shape->ringingFitParameters();
    EXPECT_DOUBLE_EQ(after[1], before[1] + 1e-7);
    for (const size_t k : {0u, 2u, 3u, 4u})
        EXPECT_EQ(after[k], before[k]);
    EXPECT_DOUBLE_EQ(shape->ringingRange()[0], range[0] + 1e-7);
    EXPECT_DOUBLE_EQ(shape->ringingRange()[1], range[1] + 1e-7);

    const auto profile = shape->ringingProfile(std::vector<double>{1e-5, 1.1e-5}, 3);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->times.size(), 3u);
    // Both ends belong to the profile, so three points over 1e-5 to 1.1e-5 lie 0.05e-5 apart and
    // the middle one is 1.05e-5.
    EXPECT_DOUBLE_EQ(profile->times[1], 1.05e-5);
}

// The damped cosine against numpy at three times, and what the evaluations
// give without a fit or a usable interval.
TEST(LineShapeRinging, ModelProfileAndDerivedValues) {
    // The model is p0 · exp(−(t − p1)/p2) · cos(2π · p3 · (t − p1) − p4). At t = p1 it is 0.3 ·
    // cos(0.2) = 0.29402. At 1e-7 s later the decay factor is 0.3084 and the cosine 0.5904, which
    // gives 0.0546; with the phase added instead of subtracted it would be about 0.079.
    const std::vector<double> p{0.3, 1e-5, 8.5e-8, 58823529.4117647, 0.2};
    const auto values = LineShape::ringingModel({1e-5, 1.01e-5, 1.03e-5}, p);
    EXPECT_DOUBLE_EQ(values[0], 0.29401997335237245);
    EXPECT_DOUBLE_EQ(values[1], 0.05462090207232434);
    EXPECT_DOUBLE_EQ(values[2], -0.006590128412252927);

    auto shape = LineShape::make();
    // Parameters alone give no profile, amplitudes or decay time; the same questions are asked
    // again once the flag is set.
    shape->setRingingFitParameters(p);
    EXPECT_FALSE(shape->ringingProfile(std::vector<double>{1e-5, 1.1e-5}, 3));
    EXPECT_FALSE(shape->ringingAmplitudes({1e-5}));
    EXPECT_FALSE(shape->ringingDecayTime());
    shape->setIsRingingFitted(true);
    EXPECT_FALSE(shape->ringingAmplitudes({}));
    // An interval needs two ends; a single time gives no profile even though the shape counts as
    // fitted.
    EXPECT_FALSE(shape->ringingProfile(std::vector<double>{1e-5}, 3));
    const auto one = shape->ringingProfile(std::vector<double>{1e-5, 1.1e-5}, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->times, std::vector<double>{1e-5});
    EXPECT_EQ(one->values, std::vector<float>{float(values[0])});
    EXPECT_DOUBLE_EQ(*shape->ringingPeriod(), 1 / 58823529.4117647);
    EXPECT_DOUBLE_EQ(*shape->ringingDecayTime(), 8.5e-8);

    // This setter stores what it is given, even three values, whereas setRingingRange ignores a
    // range that is not ascending. The stored three values are not a valid range, so no shifted
    // range can be had from them.
    shape->setRingingRangeValue({1, 2, 3});
    EXPECT_FALSE(shape->validRingingRange());
    EXPECT_FALSE(shape->ringingRange(std::optional(1.0)));
    shape->setRingingRange({3, 3}); // not ascending: ignored
    EXPECT_EQ(shape->ringingRange(), (std::vector<double>{1, 2, 3}));
    shape->setRingingRange({1, 2});
    // The shift is added to both ends, 1 + 1 and 2 + 1; without a shift there is no absolute
    // range.
    EXPECT_EQ(*shape->ringingRange(std::optional(1.0)), (std::vector<double>{2, 3}));
    EXPECT_FALSE(shape->ringingRange(std::nullopt));
}

// Free descriptions have no limits, factor 1 and no name; a period's fixed
// and limited flags carry over to the frequency, its limits inverted and
// sorted, while the period itself stays as it was.
TEST(LineShapeRinging, DescriptionsOfAGivenPeriod) {
    auto shape = LineShape::make();
    for (const auto& info : shape->ringingParameterInfos(nullptr, nullptr, 0.25)) {
        EXPECT_EQ(info->limits(), (std::array<double, 2>{0, 0}));
        EXPECT_FALSE(info->fixed());
        EXPECT_EQ(info->tieFactor(), 1);
        EXPECT_FALSE(info->tiedToUUID());
        EXPECT_FALSE(info->name());
    }
    NumericalMethods::ParameterInfo::Arguments arguments;
    arguments.value = 2e-8;
    arguments.fixed = true;
    arguments.limited = {false, true};
    // Given in descending order, the inverses 5e7 and 1e8 are ascending already. The ascending
    // limits in StartValuesAndFrequencyLimits need the swap, so together the two tests cover both
    // orders.
    arguments.limits = {2e-8, 1e-8};
    const auto period = NumericalMethods::ParameterInfo::make(arguments);
    const auto frequency = shape->ringingParameterInfos(nullptr, period, 0)[3];
    EXPECT_NE(frequency, period);
    EXPECT_TRUE(frequency->fixed());
    EXPECT_EQ(frequency->limited(), (std::array<bool, 2>{false, true}));
    EXPECT_DOUBLE_EQ(frequency->limits()[0], 5e7);
    EXPECT_DOUBLE_EQ(frequency->limits()[1], 1e8);
    EXPECT_EQ(period->limits(), (std::array<double, 2>{2e-8, 1e-8}));
}

// A descending range keeps the flag as it was; a cancelled task and a fitter
// that refuses its input clear it and keep the last parameters.
TEST(LineShapeRinging, RefusalsKeepTheLastParameters) {
    auto shape = LineShape::make();
    shape->setTimeOfFlightAtPeakValue(1e-6);
    shape->setIsRingingFitted(true);
    shape->setRingingFitParameters(std::vector<double>{1, 2, 3, 4, 5});
    // Set through the plain setter, because setRingingRange would ignore a descending pair and
    // leave the default in place.
    shape->setRingingRangeValue({2e-6, 1e-6});
    const std::vector<float> amplitudes{1, 2, 3};
    const std::vector<double> times{1e-6, 1.5e-6, 2e-6};
    shape->fitRinging(amplitudes, times, nullptr, nullptr, 0.1, false);
    EXPECT_TRUE(shape->isRingingFitted());

    // All three samples lie within this range, so the refusals below come from the cancellation
    // and from the number of samples, not from an empty window.
    shape->setRingingRangeValue({1e-6, 2e-6});
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(Testing::caughtLineShapeError(
                  [&] { shape->fitRinging(amplitudes, times, nullptr, nullptr, 0.1, false, stop.get_token()); }),
              LineShapeError::cancellationError());
    EXPECT_FALSE(shape->isRingingFitted());
    // Three samples for five parameters.
    EXPECT_EQ(
        Testing::caughtLineShapeError([&] { shape->fitRinging(amplitudes, times, nullptr, nullptr, 0.1, false); }),
        LineShapeError::fitFailed("MPFit failed - Improper input parameters"));
    EXPECT_EQ(*shape->ringingFitParameters(), (std::vector<double>{1, 2, 3, 4, 5}));
}
