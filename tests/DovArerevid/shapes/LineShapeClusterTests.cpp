/*
 * Tests the joint fit of neighbouring lines: how a cluster forms and dissolves, how its members'
 * parameters are fitted together against scipy's values, and how status, progress and errors reach
 * the caller. A cluster keeps the ids of its members, so its calls take the spectrum or its lines
 * to find them. Adding a line recomputes the mass window and the limits of the peak times, so a
 * test that wants its own values sets them afterwards. A fit takes the samples within that window,
 * writes each member's parameters to its shape and then updates the measures of the lines and the
 * spectrum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "DovArerevid/PythonReading.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "LineShapeFixtures.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "TestLog/LogCapture.hpp"

using namespace DovArerevid;
using Chemistry::LineShapeModel;
using Chemistry::LineShapeNoiseModel;
using Kind = LineShapeModel::Kind;
using Status = LineShapeProcessingStatus::Kind;

namespace {

// Both are 1 µs, so a relative time of 10 µs means mass 10² = 100 and an absolute time of 11 µs.
constexpr double shift = 1e-6, stretch = 1e-6;

// A Gaussian line at the relative time `tof` with start descriptions `start`
// (default: its own peak, 15 ns, 0.05) and the window 0.99…1.01.
std::shared_ptr<Line> gaussianLine(double tof, std::vector<double> start = {}) {
    // The line holds the absolute peak time, shift included, while its shape holds the relative
    // one. The start values are peak time, width σ and amplitude, in the order in which the fit
    // returns them.
    auto line = Line::make();
    line->setTimeAtPeakValue(tof + shift);
    line->setAmplitudeValue(0.05f);
    auto shape = line->lineShape();
    shape->setShapeModelValue(LineShapeModel(Kind::gs));
    shape->setTimeOfFlightAtPeakValue(tof);
    shape->setTauRangeValue({0.99, 1.01});
    if (start.empty()) start = {tof, 1.5e-8, 0.05};
    shape->setShapeFitParameterInfo(Testing::freeInfos(start));
    return line;
}

// Records the statuses a cluster publishes, from construction on, so it must exist before the fit
// is launched. The callback may run on another thread than the test, which is why every access to
// the list goes through the mutex.
struct StatusLog {
    explicit StatusLog(const LineShapeCluster& cluster)
        : token(cluster.processingStatus().sink([this](const LineShapeProcessingStatus& s) {
              std::lock_guard lock(mutex);
              statuses.push_back(s);
              changed.notify_all();
          })) {}
    std::vector<Status> kinds() {
        std::lock_guard lock(mutex);
        std::vector<Status> result;
        for (const auto& s : statuses)
            result.push_back(s.kind);
        return result;
    }
    // The predicate searches the whole list, so a status that came before the call ends the wait
    // at once. There is no time limit: wait only for a status that the fit is bound to publish.
    void waitFor(Status kind) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            return std::any_of(statuses.begin(), statuses.end(), [&](const auto& s) { return s.kind == kind; });
        });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LineShapeProcessingStatus> statuses;
    // Declared last so that it is built after, and destroyed before, the mutex, the condition
    // variable and the list that its callback uses.
    Support::Cancellable token;
};

// The two-line reference: the samples of "gs2-gaussian" in a spectrum, two
// clustered lines whose descriptions start where scipy started.
struct TwoLineScene {
    TwoLineScene()
        : c(Testing::fitCase("gs2-gaussian")), spectrum(std::make_shared<Testing::TestSpectrum>(shift, stretch)) {
        // The reference times are relative, so the shift is added for the spectrum. The step is
        // taken from the first two samples, which requires an evenly spaced reference.
        spectrum->setSamples(c.times.front() + shift, c.times[1] - c.times[0], c.amplitudes);
        spectrum->setRmsNoise(c.noise);
        // The six start values are two blocks of three, one for each line, in the spectrum's order
        // of lines.
        first = gaussianLine(c.start[0], {c.start[0], c.start[1], c.start[2]});
        second = gaussianLine(c.start[3], {c.start[3], c.start[4], c.start[5]});
        spectrum->setLines({first, second});
        cluster = LineShapeCluster::makeCluster(first, spectrum->lines(), shift, stretch);
        // The first line is given its cluster by hand; add does this itself for a line that joins.
        first->setShapeCluster(cluster);
        cluster->add(second, spectrum.get());
        // The window of the samples, as masses.
        const double lo = c.times.front() / stretch, hi = c.times.back() / stretch;
        // Comes after add, which would replace the window. The times are already relative, so the
        // square of time over stretch is the mass.
        cluster->setMassRange({lo * lo, hi * hi});
        // The cluster limits the peak times to its window; the reference fit is free.
        for (const auto& line : {first, second})
            for (const auto& info : line->lineShape()->shapeFitParameterInfo())
                info->setLimited({false, false});
    }
    Testing::FitCase c;
    std::shared_ptr<Testing::TestSpectrum> spectrum;
    std::shared_ptr<Line> first, second;
    std::shared_ptr<LineShapeCluster> cluster;
};

} // namespace

// Follows three lines through one cluster. Their windows of 0.99 to 1.01 times the peak overlap,
// and the expectations on window, limits and ties depend on the order in which the lines join and
// leave.
TEST(LineShapeClusterForming, MakeAddRemoveAndUntie) {
    auto a = gaussianLine(10e-6), b = gaussianLine(10.05e-6), c = gaussianLine(10.1e-6);
    const LineShapeCluster::Lines lines{a, b, c};
    // Without a stretch no masses can be formed, so there is no cluster.
    EXPECT_FALSE(LineShapeCluster::makeCluster(a, lines, shift, std::nullopt));
    auto cluster = LineShapeCluster::makeCluster(a, lines, shift, stretch);
    ASSERT_TRUE(cluster);
    a->setShapeCluster(cluster);
    EXPECT_EQ(cluster->linesUUID(), (std::vector<Support::UUID>{a->id()}));
    EXPECT_EQ(cluster->shapeModel(), LineShapeModel(Kind::gs));
    // For a peak at 10 µs the window runs from 9.9² = 98.01 to 10.1² = 102.01.
    EXPECT_EQ(cluster->massRange(), *a->lineShape()->massesAtTaus(a->lineShape()->tauRange(), stretch));

    TestLog::LogCapture capture("com.tarvik.DovArerevidInfo");
    cluster->add(b, lines, shift, stretch);
    cluster->add(b, lines, shift, stretch); // already a member: only logged
    EXPECT_EQ(cluster->linesUUID(), (std::vector<Support::UUID>{a->id(), b->id()}));
    const auto logged = capture.lines();
    EXPECT_EQ(
        std::count_if(logged.begin(), logged.end(), [](const std::string& l) { return l.starts_with("Add line "); }),
        2);
    // Each message names the line by its description.
    EXPECT_TRUE(
        capture.contains("Add line " + b->description() + " to cluster ID " + std::to_string(cluster->clusterID())));
    EXPECT_EQ(b->shapeCluster(), cluster);
    // The window spans both lines' windows and limits both peak times.
    const auto range = cluster->massRange();
    // The lower edge is still a's 98.01; the upper edge is b's, (10.05 · 1.01)² ≈ 103.03.
    EXPECT_DOUBLE_EQ(range[0], (*a->lineShape()->massRange(stretch))[0]);
    EXPECT_DOUBLE_EQ(range[1], (*b->lineShape()->massRange(stretch))[1]);
    // The limit on a's peak is the window's upper edge as a relative time, about 10.15 µs. It lies
    // beyond a's own window because the limits are those of the cluster.
    const auto limits = a->lineShape()->timeOfFlightInfo()->limits();
    EXPECT_NEAR(limits[1], stretch * std::sqrt(range[1]), 1e-18);

    // A line of another cluster leaves it first.
    auto other = LineShapeCluster::makeCluster(c, lines, shift, stretch);
    c->setShapeCluster(other);
    cluster->add(c, lines, shift, stretch);
    // A line belongs to one cluster at a time, so joining this one empties the other's list.
    EXPECT_TRUE(other->linesUUID().empty());
    EXPECT_EQ(c->shapeCluster(), cluster);

    // Removing b unties c's peak time from b's; c's other ties stay.
    const auto cInfos = c->lineShape()->shapeFitParameterInfo();
    const auto bInfos = b->lineShape()->shapeFitParameterInfo();
    const auto aInfos = a->lineShape()->shapeFitParameterInfo();
    // Description 0 is the peak time and 1 the width. One tie points to the line about to leave
    // and the other to a line that stays, so that the removal must tell them apart.
    cInfos[0]->setTiedToUUID(bInfos[0]->uuid());
    cInfos[1]->setTiedToUUID(aInfos[1]->uuid());
    cluster->remove(b, lines, shift, stretch);
    EXPECT_TRUE(capture.contains("Remove line " + b->description() + " from cluster ID " +
                                 std::to_string(cluster->clusterID())));
    EXPECT_FALSE(cInfos[0]->tiedToUUID());
    EXPECT_EQ(cInfos[1]->tiedToUUID(), aInfos[1]->uuid());
    EXPECT_FALSE(b->shapeCluster());
    EXPECT_EQ(cluster->linesUUID(), (std::vector<Support::UUID>{a->id(), c->id()}));

    // Without a shift the window cannot be formed; it becomes empty rather than keeping its old
    // values.
    cluster->updateMassRange(lines, std::nullopt, stretch);
    EXPECT_TRUE(cluster->massRange().empty());
}

TEST(LineShapeClusterForming, InconsistentDescriptionsDissolveAndTheLastMemberLeaves) {
    // Four start values do not fit the Gaussian's three parameters, which makes b inconsistent
    // with the cluster's model.
    auto a = gaussianLine(10e-6), b = gaussianLine(10.05e-6, {10.05e-6, 1e-8, 1, 0});
    const LineShapeCluster::Lines lines{a, b};
    auto cluster = LineShapeCluster::makeCluster(a, lines, shift, stretch);
    a->setShapeCluster(cluster);
    cluster->add(b, lines, shift, stretch);
    // The capture begins after add, so the message found below stems from the removal. Taking out
    // a leaves only the inconsistent b, and the cluster then releases b too.
    TestLog::LogCapture capture("com.tarvik.DovArerevidInfo");
    cluster->remove(a, lines, shift, stretch);
    EXPECT_TRUE(capture.contains("Cluster ID " + std::to_string(cluster->clusterID()) +
                                 " has inconsistent parameter dimensions"));
    EXPECT_FALSE(a->shapeCluster());
    EXPECT_FALSE(b->shapeCluster());
    EXPECT_TRUE(cluster->linesUUID().empty());

    // The line has left the first cluster and can found another. When it leaves as the last
    // member, the window is emptied along with the list.
    auto single = LineShapeCluster::makeCluster(a, lines, shift, stretch);
    a->setShapeCluster(single);
    single->remove(a, lines, shift, stretch);
    EXPECT_TRUE(single->linesUUID().empty());
    EXPECT_TRUE(single->massRange().empty());
    EXPECT_FALSE(a->shapeCluster());
}

TEST(LineShapeClusterForming, ModelChangeStrongestLineAndLookUps) {
    Testing::TestSpectrum spectrum(shift, stretch);
    auto a = gaussianLine(10e-6), b = gaussianLine(10.05e-6);
    spectrum.setLines({a, b});
    auto cluster = LineShapeCluster::makeCluster(a, spectrum.lines(), shift, stretch);
    a->setShapeCluster(cluster);
    cluster->add(b, &spectrum);
    EXPECT_EQ(cluster->strongestLine(&spectrum), a); // equal amplitudes: the first
    b->setAmplitudeValue(0.07f);
    EXPECT_EQ(cluster->strongestLine(&spectrum), b);
    EXPECT_FLOAT_EQ(cluster->strongestAmplitude(&spectrum), 0.07f);

    // Without a spectrum the members cannot be found, so only the cluster's own model changes.
    cluster->setShapeModel(LineShapeModel(Kind::emg), nullptr);
    EXPECT_EQ(cluster->shapeModel(), LineShapeModel(Kind::emg));
    EXPECT_EQ(a->lineShape()->shapeModel(), LineShapeModel(Kind::gs));
    a->lineShape()->setIsFitted(true);
    // The cluster already has this model, yet the call must still pass it on to the members. Their
    // descriptions grow from three to four, and the fitted flag falls because the old result
    // belongs to the other model.
    cluster->setShapeModel(LineShapeModel(Kind::emg), &spectrum);
    EXPECT_EQ(a->lineShape()->shapeModel(), LineShapeModel(Kind::emg));
    EXPECT_EQ(a->lineShape()->shapeFitParameterInfo().size(), 4u);
    EXPECT_FALSE(a->lineShape()->isFitted());

    EXPECT_EQ(LineShapeCluster::index(b->id(), spectrum.lines()), 1u);
    EXPECT_FALSE(LineShapeCluster::contains(Support::UUID(), spectrum.lines()));
    // No type given matches a line without a type; both lines qualify, and the first is returned.
    EXPECT_EQ(LineShapeCluster::lineOfType(std::nullopt, spectrum.lines()), a);
}

// Fits both lines at once and compares all six parameters and their errors with scipy. Each may
// differ by a thousandth of its standard deviation, so the tolerance follows how well the data
// determine that parameter.
TEST(LineShapeClusterFit, JointFitMatchesScipy) {
    TwoLineScene scene;
    scene.cluster->fitAndMeasure(LineShapeNoiseModel::gaussian, scene.spectrum.get(), 1, 0);
    ASSERT_TRUE(scene.cluster->isFitted());
    const auto& c = scene.c;
    for (size_t i = 0; i < 2; ++i) {
        const auto shape = (i == 0 ? scene.first : scene.second)->lineShape();
        EXPECT_TRUE(shape->isFitted());
        EXPECT_TRUE(shape->didFit());
        const auto p = *shape->shapeFitParameter();
        const auto s = *shape->shapeFitParameterSigma();
        // The reference stores the lines' blocks one after the other: the amplitude of the second
        // line, i = 1 and k = 2, is at index 5.
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], c.parameters[3 * i + k], 1e-3 * c.sigmas[3 * i + k]) << i << " " << k;
            EXPECT_NEAR(s[k], c.sigmas[3 * i + k], 1e-3 * c.sigmas[3 * i + k]) << i << " " << k;
        }
        // The fitted position replaces the shape's peak time, so later measures start from the
        // fit.
        EXPECT_DOUBLE_EQ(shape->timeOfFlightAtPeak(), p[0]);
        EXPECT_GT((*shape->lineArea())[0], 0);
        EXPECT_GT(shape->lineIntegral(), 0);
    }
    EXPECT_NEAR(scene.cluster->clusterFitChi2(), c.reducedChi2, 1e-5 * c.reducedChi2);
}

// Goes through the reasons for which a fit is refused, in the order model, spectrum, window,
// samples and descriptions. The cluster is repaired after a refusal where the next case needs it,
// so the order of the blocks matters.
TEST(LineShapeClusterFit, RefusalsAndTheirTexts) {
    TwoLineScene scene;
    auto& cluster = *scene.cluster;
    StatusLog log(cluster);
    cluster.setShapeModelValue(LineShapeModel());
    // Raised by hand so that the test can see it fall: without a model the calls return without an
    // error or a status, but the cluster no longer counts as fitted.
    cluster.setIsFitted(true);
    cluster.fitAndMeasure(LineShapeNoiseModel::gaussian, scene.spectrum.get(), 1, 0);
    cluster.fitAndMeasureAsync(LineShapeNoiseModel::gaussian, scene.spectrum.get(), 1, 0);
    EXPECT_FALSE(cluster.isFitted());
    EXPECT_TRUE(log.kinds().empty());
    cluster.setShapeModelValue(LineShapeModel(Kind::gs));

    EXPECT_EQ(Testing::caughtLineShapeError([&] { cluster.fitAndMeasure(LineShapeNoiseModel::gaussian, nullptr, 1, 0); }),
              LineShapeError::insufficientData("spectrum object undefined"));
    const auto range = cluster.massRange();
    // An empty window is reported with the same text as a missing spectrum.
    cluster.setMassRange({});
    EXPECT_EQ(Testing::caughtLineShapeError([&] { cluster.fitAndMeasure(LineShapeNoiseModel::gaussian, scene.spectrum.get(), 1, 0); }),
              LineShapeError::insufficientData("spectrum object undefined"));

    cluster.setMassRange({2.25, 6.25}); // 1.5 µs … 2.5 µs after the shift
    // This spectrum has the same lines but no samples, and its shift is 0, so absolute and
    // relative times agree in what follows.
    Testing::TestSpectrum empty(0, stretch);
    empty.setLines(scene.spectrum->lines());
    EXPECT_EQ(Testing::caughtLineShapeError([&] { cluster.fitAndMeasure(LineShapeNoiseModel::gaussian, &empty, 1, 0); }),
              LineShapeError::insufficientData("No data for interval (1.5...(2.5\u00b5s"));

    // Four samples are too few, five are fitted.
    empty.setSamples(1.6e-6, 1e-8, {0.01f, 0.02f, 0.03f, 0.02f});
    EXPECT_EQ(
        Testing::caughtLineShapeError([&] { cluster.fitAndMeasure(LineShapeNoiseModel::gaussian, &empty, 1, 0); }),
        LineShapeError::insufficientData("data points within fitting interval (1.5...(2.5\u00b5s are not enough"));
    // Five pass the count, but two Gaussians have six free parameters, so the fitter itself
    // refuses.
    empty.setSamples(1.6e-6, 1e-8, {0.01f, 0.02f, 0.03f, 0.02f, 0.01f});
    EXPECT_NE(Testing::caughtLineShapeError([&] { cluster.fitAndMeasure(LineShapeNoiseModel::gaussian, &empty, 1, 0); })
                  .text()
                  .find("MPFit failed - "),
              std::string::npos); // degrees of freedom below the six parameters
    // The reference window is needed again so that the next fit gets past the sample checks and
    // fails on the descriptions.
    cluster.setMassRange(range);

    // Seven descriptions where six are needed: no member changes.
    auto infos = scene.second->lineShape()->shapeFitParameterInfo();
    // The second line now has four descriptions, which makes 3 + 4 = 7 in the joint fit.
    infos.push_back(Testing::freeInfos({1})[0]);
    scene.second->lineShape()->setShapeFitParameterInfo(infos);
    const auto error =
        Testing::caughtLineShapeError([&] { cluster.fitAndMeasure(LineShapeNoiseModel::gaussian, scene.spectrum.get(), 1, 0); });
    EXPECT_EQ(error.errorCase(), LineShapeError::Case::fitFailed);
    EXPECT_TRUE(error.text().starts_with("MPFit failed - ")) << error.text();
    EXPECT_NE(error.text().find("Incorrect parameterInfo dimension: have 7"), std::string::npos) << error.text();
    // None of the refusals above may have left a result either, since nothing in between clears
    // one.
    EXPECT_FALSE(scene.first->lineShape()->shapeFitParameter());
    EXPECT_FALSE(cluster.isFitted());
    EXPECT_EQ(cluster.clusterFitChi2(), 0);
}

TEST(LineShapeClusterFit, AsynchronousStatusesProgressAndCancellation) {
    TwoLineScene scene;
    StatusLog log(*scene.cluster);
    scene.cluster->fitAndMeasureAsync(LineShapeNoiseModel::gaussian, scene.spectrum.get(), 1, 0);
    // The log is read without waiting: the call returns only after the last status is published.
    EXPECT_EQ(log.kinds(), (std::vector<Status>{Status::startedProcessing, Status::finishedProcessing}));
    EXPECT_EQ(scene.cluster->progress()->totalUnitCount(), 102);
    EXPECT_EQ(scene.cluster->progress()->completedUnitCount(), 102);
    EXPECT_TRUE(scene.cluster->isFitted());

    TwoLineScene cancelled;
    StatusLog cancelledLog(*cancelled.cluster);
    std::stop_source stop;
    // Stopping before the launch makes the outcome certain, with no race against the fit. The
    // start is still announced, then the cancellation.
    stop.request_stop();
    cancelled.cluster->fitAndMeasureAsync(LineShapeNoiseModel::gaussian, cancelled.spectrum.get(), 1, 0,
                                          stop.get_token());
    EXPECT_EQ(cancelledLog.kinds(), (std::vector<Status>{Status::startedProcessing, Status::canceledProcessing}));
    EXPECT_FALSE(cancelled.first->lineShape()->shapeFitParameter());
    // Cancelling also completes the progress, so that an observer does not wait for the rest.
    EXPECT_EQ(cancelled.cluster->progress()->completedUnitCount(), 102);
}

// A cluster fitted before has its progress at 1.0; a new launch still
// streams the new fit from 0 to 1.0. A launch that fails before its progress
// is set up ends its stream all the same and publishes the error.
TEST(LineShapeClusterFit, ProgressStreamsOfRepeatedAndFailingFits) {
    TwoLineScene scene;
    scene.cluster->fitAndMeasure(LineShapeNoiseModel::gaussian, scene.spectrum.get(), 1, 0);
    // Sets up the finished progress of an earlier fit, which the new stream must not report as its
    // first value.
    scene.cluster->progress()->setTotalUnitCount(102);
    scene.cluster->progress()->setCompletedUnitCount(102);
    {
        StatusLog log(*scene.cluster);
        // Collecting returns when the stream ends, and two values at least are needed for the
        // start and the end to be distinct.
        const auto values =
            scene.cluster->fitAndMeasureWithProgress(LineShapeNoiseModel::gaussian, scene.spectrum, 1, 0).collect();
        ASSERT_GE(values.size(), 2u);
        EXPECT_EQ(values.front(), 0.0);
        EXPECT_EQ(values.back(), 1.0);
        // Waits for the final status before the flag is read, as the end of the stream alone is
        // not relied upon for that.
        log.waitFor(Status::finishedProcessing);
        EXPECT_TRUE(scene.cluster->isFitted());
    }
    {
        StatusLog log(*scene.cluster);
        scene.cluster->setMassRange({});
        // The values are of no interest; that the call returns shows that the stream ended despite
        // the error.
        scene.cluster->fitAndMeasureWithProgress(LineShapeNoiseModel::gaussian, scene.spectrum, 1, 0).collect();
        log.waitFor(Status::caughtError);
        // The list is read directly here, so the lock is taken by hand. Do not call kinds() or
        // waitFor() while it is held, as they lock the same mutex.
        std::lock_guard lock(log.mutex);
        EXPECT_EQ(LineShapeError::converting(log.statuses.back().error()),
                  LineShapeError::insufficientData("spectrum object undefined"));
    }
}

// Has Python's plistlib read the encoded cluster, so the format is checked by an independent
// reader. Sorting the keys makes the text independent of the order in which they are written.
TEST(LineShapeClusterCoding, PropertyListReadByPythonAndKeyIntegers) {
    auto cluster = LineShapeCluster::make();
    cluster->setShapeModelValue(LineShapeModel(Kind::gs));
    cluster->setMassRange({22.5, 23.5});
    cluster->setIsFitted(true);
    const std::string script =
        "import plistlib, sys\n"
        "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "print(sorted(d), d['massRange'], d['isFitted'], d['linesUUID'], type(d['id']).__name__)\n";
    EXPECT_EQ(Testing::pythonReading(Support::PropertyListEncoder().encode(cluster), script),
              "['clusterFitChi2', 'id', 'isFitted', 'linesUUID', 'massRange', 'shapeModelWithUser', 'uuid'] "
              "[22.5, 23.5] True [] int\n");
    EXPECT_EQ(LineShapeCluster::codingKeys.value("shapeModelWithUser"), 8);
    // The keys shapeModel and lines keep their integers although the property list above contains
    // neither.
    EXPECT_EQ(LineShapeCluster::codingKeys.value("shapeModel"), 2);
    EXPECT_EQ(LineShapeCluster::codingKeys.text(1), "lines");
    EXPECT_EQ(LineShapeCluster::codingKeys.text(9), std::nullopt);
}

TEST(LineShapeClusterFit, OnlyFittedLinesOutsideTheClusterAreTakenOff) {
    Testing::TestSpectrum spectrum(shift, stretch);
    auto member = gaussianLine(10e-6), unfitted = gaussianLine(10.02e-6), far = gaussianLine(30e-6);
    // Both are fitted, one inside the cluster and one outside, so only membership separates them.
    for (const auto& line : {member, far}) {
        line->lineShape()->setShapeFitParameter(std::vector<double>{line->lineShape()->timeOfFlightAtPeak(), 1e-8, 1});
        line->lineShape()->setIsFitted(true);
    }
    // This line has parameters but not the fitted flag. They are centred on 10 µs, so counting it
    // would add 1 to the first sum.
    unfitted->lineShape()->setShapeFitParameter(std::vector<double>{10e-6, 1e-8, 1});
    spectrum.setLines({member, unfitted, far});
    auto cluster = LineShapeCluster::makeCluster(member, spectrum.lines(), shift, stretch);
    // The far line counts wherever its profile reaches: at its own peak, 1.
    const auto sum = cluster->neighbourProfiles({10e-6 + shift, 30e-6 + shift}, &spectrum);
    // Exactly 0 shows that neither the member nor the unfitted line is counted. The far line is 20
    // µs away at a width of 10 ns, 2000 σ, where the exponential underflows to 0.
    EXPECT_EQ(sum[0], 0.0);
    EXPECT_DOUBLE_EQ(sum[1], 1.0);
    // Without a spectrum there are no neighbours, and each time given still gets its 0.
    EXPECT_EQ(cluster->neighbourProfiles({1e-5}, nullptr), std::vector<double>{0.0});
}

// Members take their blocks in the spectrum's order of lines, whatever the
// order they joined in, and every member's measures follow the fit.
TEST(LineShapeClusterFit, BlocksFollowTheSpectrumsOrderAndMeasuresFollow) {
    TwoLineScene scene;
    // Founded by the second line this time. The first then leaves the scene's cluster to join, so
    // the order of joining is the reverse of the spectrum's.
    auto cluster = LineShapeCluster::makeCluster(scene.second, scene.spectrum->lines(), shift, stretch);
    scene.second->setShapeCluster(cluster);
    cluster->add(scene.first, scene.spectrum.get());
    // If the second line were not in front, both orders would agree and the test would prove
    // nothing.
    ASSERT_EQ(cluster->linesUUID().front(), scene.second->id());
    const double lo = scene.c.times.front() / stretch, hi = scene.c.times.back() / stretch;
    // Adding the line has recomputed window and limits, so both are set again as in the scene.
    cluster->setMassRange({lo * lo, hi * hi});
    for (const auto& line : {scene.first, scene.second})
        for (const auto& info : line->lineShape()->shapeFitParameterInfo())
            info->setLimited({false, false});
    cluster->fitAndMeasure(LineShapeNoiseModel::gaussian, scene.spectrum.get(), 1, 0);
    const auto& c = scene.c;
    for (size_t i = 0; i < 2; ++i) {
        const auto line = i == 0 ? scene.first : scene.second;
        const auto shape = line->lineShape();
        const auto p = *shape->shapeFitParameter();
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], c.parameters[3 * i + k], 1e-3 * c.sigmas[3 * i + k]) << i << " " << k;
        // A Gaussian's area is A·σ·√(2π).
        EXPECT_NEAR((*shape->lineArea())[0], p[2] * p[1] * std::sqrt(2 * M_PI), 1e-12 * std::fabs(p[2] * p[1]));
        // The line reports its shape's area, and its peak time is the fitted position with the
        // shift added, here within 0.1 ns.
        EXPECT_DOUBLE_EQ(line->area(), (*shape->lineArea())[0]);
        EXPECT_NEAR(line->timeAtPeak(), p[0] + shift, 1e-10);
        EXPECT_FLOAT_EQ(shape->amplitudeAtPeak(), float(p[2]));
    }
    // The fit also renews the spectrum's total, which is the sum over its two lines.
    EXPECT_DOUBLE_EQ(scene.spectrum->spectrumArea(), scene.first->area() + scene.second->area());
}
