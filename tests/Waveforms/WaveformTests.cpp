/*
 * Exercises Waveform through its public calls: defaults, setters with side effects, construction
 * from sample times, copying, and the named features. The features share one map and one Feature
 * type but are read and written in several shapes, such as a pair, a point list, indices or a
 * switch, so many checks write one shape and look at the stored fields. modify() hands a function
 * the Values record, which the tests use to put a waveform into states that the ordinary setters
 * would not leave behind. Copies are checked for what they share with their source and what they
 * own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "Waveforms/DataProcessingError.hpp"
#include "Waveforms/Waveform.hpp"

using namespace Waveforms;
using WF = Waveform::WaveformFeature;

namespace {

// Builds a waveform whose sample times are given by segments instead of a list: t0 holds the
// segment starts and dt the steps, paired by position. Starts {0, 2e-9} with steps {1e-9, 2e-9}
// mean steps of 1e-9 from 0 on, then steps of 2e-9 from 2e-9 on.
std::shared_ptr<Waveform> equidistant(std::vector<float> raw, std::vector<double> t0, std::vector<double> dt) {
    auto w = Waveform::make();
    w->setRawAmplitudesUnsafe(std::move(raw));
    w->setT0(std::move(t0));
    w->setDt(std::move(dt));
    return w;
}

} // namespace

TEST(Waveform, DefaultsAndGuardedWrites) {
    const auto w = Waveform::make();
    EXPECT_TRUE(w->isEquidistant());
    EXPECT_EQ(w->rawDataSource(), RawDataSource::waveform);
    EXPECT_EQ(w->gain(), 1.0f);
    EXPECT_EQ(w->conversionFactor(), 1.0f);
    EXPECT_EQ(w->maximumDNvalue(), 65535);
    EXPECT_EQ(w->alpha(), 0.2);
    EXPECT_EQ(w->minLowGainAmplitude(), 1.0e30f);
    EXPECT_TRUE(w->isSelected());
    EXPECT_TRUE(w->fitModel().isNone());
    // The optional values are joined with "or", so a single one being set fails the check.
    EXPECT_FALSE(w->creationTime() || w->noiseModel() || w->amplitudeDN() || w->sampleTimes());
    EXPECT_NE(w->uuid(), Waveform::make()->uuid());

    // The two properties are reciprocals: 4 is kept as the factor 0.25 and read back as 1 / 0.25.
    // Zero is accepted and gives an infinite factor, not an error.
    w->setConvert2physicalUnit(4.0);
    EXPECT_EQ(w->conversionFactor(), 0.25f);
    EXPECT_EQ(w->convert2physicalUnit(), 4.0);
    w->setConvert2physicalUnit(0.0);
    EXPECT_TRUE(std::isinf(w->conversionFactor()));

    std::vector<std::vector<double>> seen;
    auto token = w->t0Publisher().sink([&](const std::vector<double>& t0) { seen.push_back(t0); });
    w->setT0({1});
    w->setT0({1});
    // A subscriber first gets the current value, here the empty list, and then every write, even
    // one that repeats the old value.
    EXPECT_EQ(seen, (std::vector<std::vector<double>>{{}, {1}, {1}}));

    w->setIsClipped(true);
    // Setting the flag again must leave the bit as it is; adding 1 a second time would turn it
    // into the next flag, 2.
    w->setIsClipped(true);
    EXPECT_EQ(w->issues().rawValue(), 1);
    w->setNotIncludesMaximum(true);
    EXPECT_EQ(w->issues().rawValue(), 3);

    // Puts a finished fit in place in one call, so that the change of model below has results to
    // discard.
    w->modify([](Waveform::Values& v) {
        v.isFitted = true;
        v.fitParameters = std::vector<double>{1};
        v.fitChi2 = 2;
        v.fitParametersInfo = Waveform::ParameterList{NumericalMethods::ParameterInfo::make()};
    });
    // Results of a fit belong to the model they were made with, so choosing another one clears the
    // fitted flag, the parameters and chi2. The parameter descriptions stay.
    w->setFitModel(WaveformModel(WaveformModel::Case::shielding));
    EXPECT_FALSE(w->isFitted());
    EXPECT_FALSE(w->fitParameters() || w->fitChi2());
    EXPECT_TRUE(w->fitParametersInfo());

    w->setTrendingModelParameters(std::vector<float>{1, 2});
    // Parameters without a model do not count as a trend.
    EXPECT_FALSE(w->hasTrendingModel());
    w->setTrendingModel(TrendingModel::linear);
    EXPECT_TRUE(w->hasTrendingModel());
    // The linear trend is 1 + 2t, which gives 1 at time 0 and 3 at time 1.
    EXPECT_EQ(w->trendValues({0, 1}), (std::vector<float>{1, 3}));
}

TEST(Waveform, ConcurrentFeatureWritesAreAllKept) {
    // The two threads write different entries of the same feature map. If a setter read the map
    // and wrote it back without holding on to it in between, one thread's entry could vanish and
    // the count would be 1.
    const auto w = Waveform::make();
    std::jthread a([&] {
        for (int i = 0; i < 500; ++i) w->setPhysicalMaximumAmplitude(Waveform::Pair{double(i), 1});
    });
    std::jthread b([&] {
        for (int i = 0; i < 500; ++i) w->setRawMaximumAmplitude(Waveform::Pair{double(i), 2});
    });
    a.join();
    b.join();
    EXPECT_EQ(w->features().size(), 2u);
}

TEST(Waveform, ConstructionAndSegments) {
    struct Case {
        std::vector<double> times, t0, dt;
    };
    // The first gap of a segment sets its step, and moderately uneven gaps do not end it: after
    // 1.2 the gaps 0.8 and 1 stay in the segment. In the second case the gap grows from 1 to 2 at
    // time 2, so the new segment starts there, at the last time the old step reached.
    const Case cases[] = {
        {{0, 1, 2, 3}, {0}, {1}},
        {{0, 1, 2, 4, 6}, {0, 2}, {1, 2}},
        {{0, 1.2, 2, 3}, {0}, {1.2}},
        {{0, 2, 3}, {0}, {2}},    // a gap of half a step stays
        {{0, 2, 5}, {0, 2}, {2, 3}}, // 1.5 steps open a new segment
    };
    for (const auto& c : cases) {
        const auto [t0, dt] = Waveform::timeSegments(c.times);
        EXPECT_EQ(t0, c.t0);
        EXPECT_EQ(dt, c.dt);
    }
    // DN data with the table method arrives already in the physical amplitudes and leaves the raw
    // ones empty. The waveform source with a factor, below, does the reverse.
    const auto table = Waveform::make({1, 2}, std::nullopt, {0}, {1}, Support::UUID(), 3, "QT", RawDataSource::dnSignal,
                                      RawDataConversionMethod::table, 1, "M1.C2");
    EXPECT_EQ(table->physicalAmplitudesUnsafe(), (std::vector<float>{1, 2}));
    EXPECT_TRUE(table->rawAmplitudesUnsafe().empty());
    const auto raw = Waveform::make({1, 2}, std::nullopt, {0}, {1}, Support::UUID(), 3, "QT", RawDataSource::waveform,
                                    RawDataConversionMethod::factor, 1, "");
    EXPECT_EQ(raw->rawAmplitudesUnsafe(), (std::vector<float>{1, 2}));
    EXPECT_FALSE(raw->physicalAmplitudesUnsafe());
    // This overload takes sample times and derives the segments: the gaps 1 and 2 in 0, 1, 3 open
    // a second segment at 1.
    const auto fromTimes = Waveform::make({1, 2, 3}, std::vector<float>{0, 1, 3}, Support::UUID(), 1, "x",
                                          RawDataConversionMethod::none, 1, "");
    EXPECT_EQ(fromTimes->t0(), (std::vector<double>{0, 1}));
    EXPECT_EQ(fromTimes->dt(), (std::vector<double>{1, 2}));

    Waveform::Contents contents;
    contents.values.name = "clipped";
    // saturated is turned into the clipped issue while the waveform is made.
    contents.saturated = true;
    const auto clipped = Waveform::make(contents);
    EXPECT_EQ(clipped->issues(), WaveformIssues::clipped);
    const Support::UUID given;
    contents.uuid = given;
    contents.saturated = false;
    // With saturated off, the given issues must come through unchanged: 6 does not contain the
    // clipped bit and must not gain it. The given uuid is used as well.
    contents.values.issues = WaveformIssues(6);
    const auto kept = Waveform::make(contents);
    EXPECT_EQ(kept->uuid(), given);
    EXPECT_EQ(kept->issues().rawValue(), 6);

    const auto irregular = Waveform::make();
    // Even setting no times switches the waveform to irregular sampling, and t0 and dt then each
    // hold a single 0 instead of being empty.
    irregular->setSampleTimes(std::nullopt);
    EXPECT_FALSE(irregular->isEquidistant());
    EXPECT_EQ(irregular->t0(), (std::vector<double>{0.0}));
    EXPECT_EQ(irregular->dt(), (std::vector<double>{0.0}));
}

TEST(Waveform, CopiesAreIndependent) {
    const auto source = equidistant({1, 2, 3}, {0}, {1});
    source->setName("QT");
    source->setArtifacts({std::make_shared<ArtefactDefinition>(Support::UUID(), "a", 1, 2, 0.5f)});
    const auto info = NumericalMethods::ParameterInfo::make();
    // Model and results are set together because setFitModel would wipe results that were already
    // there.
    source->modify([&](Waveform::Values& v) {
        v.fitModel = WaveformModel(WaveformModel::Case::noShielding);
        v.isFitted = true;
        v.fitParameters = std::vector<double>{1, 2, 3, 4, 5};
        v.fitParameterUncertainties = std::vector<double>(5, 0.1);
        v.fitChi2 = 1.5;
        v.fitParametersInfo = Waveform::ParameterList{info};
    });
    source->setPhysicalMaximumAmplitude(Waveform::Pair{1, 2});
    const auto copy = source->copy();
    EXPECT_NE(copy->uuid(), source->uuid());
    EXPECT_EQ(copy->name(), "QT");
    EXPECT_TRUE(copy->isFitted());
    EXPECT_EQ(copy->fitParameters(), source->fitParameters());
    EXPECT_EQ(copy->fitChi2(), 1.5);
    EXPECT_EQ((*copy->fitParametersInfo())[0], info);
    // This compares pointers: the artefacts are cloned, but each clone keeps its uuid, while the
    // waveform itself gets a new one.
    EXPECT_NE(copy->artifacts()[0], source->artifacts()[0]);
    EXPECT_EQ(copy->artifacts()[0]->uuid(), source->artifacts()[0]->uuid());
    // Changes the copy at three depths, in a shared-pointer element, a plain value and the feature
    // map, to show that none of them reaches the source.
    copy->artifacts()[0]->setStart(9);
    copy->setName("other");
    copy->setPhysicalMaximumAmplitude(std::nullopt);
    EXPECT_EQ(source->artifacts()[0]->start(), 1);
    EXPECT_EQ(source->name(), "QT");
    EXPECT_TRUE(source->physicalMaximumAmplitude());
    const auto artefact = source->artifacts()[0];
    // Copying onto itself must be a no-op; the artefact is still the same object, not a clone of
    // it.
    source->copyFrom(*source);
    EXPECT_EQ(source->artifacts()[0], artefact);
}

// The copy a spectrum's copy holds: the source's stored form, uuid included,
// and publishers of its own that start from the source's published values.
TEST(Waveform, CopyKeepingUuidStoresWhatItsSourceStores) {
    const auto source = equidistant({1, 2, 3, 4}, {0, 2e-9}, {1e-9, 2e-9});
    source->setName("QT");
    source->setRawDataConversionMethod(RawDataConversionMethod::factor);
    source->setConversionFactor(2);
    source->setArtifacts({std::make_shared<ArtefactDefinition>(Support::UUID(), "a", 1, 2, 0.5f)});
    // Counts what the source publishes, beginning with the value sent on subscribing, so that a
    // write to the copy can be shown not to arrive here.
    int sourceSends = 0;
    auto watchSource = source->t0Publisher().sink([&](const std::vector<double>&) { ++sourceSends; });

    const auto copy = source->copyKeepingUuid();
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->uuid(), source->uuid());
    // Comparing the encoded forms covers the stored fields together, the uuid included; the checks
    // that follow look at some of them one by one.
    EXPECT_EQ(Support::PropertyListEncoder().encode(copy), Support::PropertyListEncoder().encode(source));
    EXPECT_EQ(copy->t0(), source->t0());
    EXPECT_EQ(copy->dt(), source->dt());
    EXPECT_EQ(copy->rawDataConversionMethod(), RawDataConversionMethod::factor);
    EXPECT_EQ(copy->samplingPoints(), 4);
    EXPECT_NE(copy->artifacts()[0], source->artifacts()[0]);

    std::vector<std::vector<double>> seen;
    auto watchCopy = copy->t0Publisher().sink([&](const std::vector<double>& t0) { seen.push_back(t0); });
    copy->setT0({5});
    // The copy's publisher starts from the t0 it took over, not from an empty list, and then sends
    // its own change.
    EXPECT_EQ(seen, (std::vector<std::vector<double>>{{0, 2e-9}, {5}}));
    EXPECT_EQ(sourceSends, 1); // the current value when it subscribed, nothing of the copy's
    EXPECT_EQ(source->t0(), (std::vector<double>{0, 2e-9}));
    // Each waveform has its own progress object, and repeated calls on one waveform return the
    // same one.
    EXPECT_NE(copy->progress(), source->progress());
    EXPECT_EQ(copy->progress(), copy->progress());
    EXPECT_NE(source->copy()->uuid(), source->uuid());
}

TEST(Waveform, FeaturesInTheirShapes) {
    const auto w = Waveform::make();
    // A list is accepted as a pair: the first number is the time, the second the amplitude, and
    // the 9.0 is dropped. The entry is stored under "Q", and names are case-sensitive, so "q"
    // finds nothing.
    w->setPhysicalMaximumAmplitude(std::vector<double>{1.5, 2.0, 9.0});
    const auto q = w->featureNamed("Q");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->time, 1.5);
    EXPECT_EQ(q->amplitude, 2.0);
    EXPECT_EQ(q->name, "Q");
    EXPECT_TRUE(q->times.empty() && q->symbol.empty());
    EXPECT_EQ(w->physicalMaximumAmplitude(), (Waveform::Pair{1.5, 2.0}));
    EXPECT_FALSE(w->featureNamed("q"));
    EXPECT_EQ(Waveform::waveformFeature("q"), std::nullopt);

    // A point list goes into the times and amplitudes of the feature, and its single time is NaN
    // because no one point stands for the whole list.
    w->setFeaturePoints(WF::physicalGridsValue, std::vector<Waveform::Pair>{{1, 5}, {2, 6}});
    const auto grids = w->featureNamed("Qgs");
    EXPECT_TRUE(std::isnan(grids->time));
    EXPECT_EQ(grids->times, (std::vector<double>{1, 2}));
    EXPECT_EQ(w->featurePoints(WF::physicalGridsValue), (std::vector<Waveform::Pair>{{1, 5}, {2, 6}}));
    // An empty list is stored and read back as an empty list, which is not the same as having no
    // feature.
    w->setFeaturePoints(WF::physicalGridsValue, std::vector<Waveform::Pair>{});
    EXPECT_EQ(w->featurePoints(WF::physicalGridsValue), std::vector<Waveform::Pair>{});

    // With three times and two amplitudes, points are formed only as far as both lists reach, so
    // two remain.
    w->modify([](Waveform::Values& v) { v.features["Vgs"] = Feature(0, 0, {1, 2, 3}, {4, 5}, "Vgs", ""); });
    EXPECT_EQ(w->featurePoints(WF::rawGridsValue)->size(), 2u);

    // Indices use the time and amplitude fields, so only two fit: 12 and 40 are kept and 7 is
    // dropped. Reading rounds to the nearest whole number, which turns 11.5 into 12 and 39.4 into
    // 39.
    w->setFeatureIndices(WF::qorGainSwitchIndices, std::vector<int64_t>{12, 40, 7});
    EXPECT_EQ(w->featureNamed("qorGainSwitchIndices")->amplitude, 40.0);
    w->modify([](Waveform::Values& v) { v.features["qorGainSwitchIndices"].time = 11.5; });
    w->modify([](Waveform::Values& v) { v.features["qorGainSwitchIndices"].amplitude = 39.4; });
    EXPECT_EQ(w->featureIndices(WF::qorGainSwitchIndices), (std::vector<int64_t>{12, 39}));

    EXPECT_FALSE(w->qorStagnatedSwitch());
    w->setQorStagnatedSwitch(false);
    EXPECT_EQ(w->featureNamed("qorStagnatedSwitch")->time, 0.0);
    // The switch is on when the stored time rounds to 1: 0.6 and 1.4 do, 1.5 rounds to 2 and reads
    // as off. A missing feature reads as off too.
    for (const auto& [time, expected] : std::vector<std::pair<double, bool>>{{0.6, true}, {1.4, true}, {1.5, false}}) {
        w->modify([&](Waveform::Values& v) { v.features["qorStagnatedSwitch"].time = time; });
        EXPECT_EQ(w->qorStagnatedSwitch(), expected) << time;
    }

    w->setPhysical10PercentAmplitude(Waveform::Pair{2.0, 1});
    w->setPhysical90PercentAmplitude(Waveform::Pair{5.5, 1});
    // Without a stored rise time it is the difference between the 90 and 10 percent times, 5.5 -
    // 2.0. A stored value takes precedence, and once both it and the 90 percent point are gone the
    // result is 0.
    EXPECT_EQ(w->riseTime(), 3.5);
    w->addFeature(WF::riseTime, 4.0, 0, "");
    EXPECT_EQ(w->riseTime(), 4.0);
    w->setFeature(WF::riseTime, std::nullopt);
    w->setPhysical90PercentAmplitude(std::nullopt);
    EXPECT_EQ(w->riseTime(), 0.0);
    w->modifyFeaturePair(WF::physical50PercentAmplitude, [](auto& pair) { pair = Waveform::Pair{1, 2}; });
    // The function gets an optional pair; leaving it empty removes the feature from the map.
    w->modifyFeaturePair(WF::physical50PercentAmplitude, [](auto& pair) { pair.reset(); });
    EXPECT_FALSE(w->featureNamed("Qt50"));

    w->modify([](Waveform::Values& v) { v.features["Qd"] = Feature(1.0, 2.0, {1.0}, {}, "Qd", "d"); });
    // Only the time is given. Amplitude and symbol are taken from the stored feature, but its
    // lists are emptied. With nothing stored, as for fresh below, the amplitude starts at 0.
    const auto updated = w->updateFeature(WF::physicalDustValue, std::nullopt, 3.0, std::nullopt);
    EXPECT_EQ(updated.time, 3.0);
    EXPECT_EQ(updated.amplitude, 2.0);
    EXPECT_EQ(updated.symbol, "d");
    EXPECT_TRUE(updated.times.empty());
    const auto fresh = Waveform::make()->updateFeature(WF::physicalDustValue, std::nullopt, 3.0, std::nullopt);
    EXPECT_EQ(fresh.amplitude, 0.0);

    const auto before = w->features();
    // The function may change the feature before it fails. The 100 must be discarded and the
    // exception passed on, so a change is kept only if the function returns.
    EXPECT_THROW(w->modifyFeature(WF::physicalDustValue, [](Feature& f) {
        f.time = 100;
        throw std::runtime_error("no");
    }),
                 std::runtime_error);
    EXPECT_EQ(w->featureNamed("Qd")->time, before.at("Qd").time);

    const auto scaled = Waveform::make();
    scaled->setPhysicalMaximumAmplitude(Waveform::Pair{1.0e-6, 3.0});
    scaled->setFeaturePoints(WF::physicalGridsValue, std::vector<Waveform::Pair>{{1, 1}});
    // Scaling doubles the amplitude 3 to 6 and leaves the time alone. Features stored as point
    // lists are not scaled.
    scaled->scalePhysicalFeatureAmplitudes(2.0);
    EXPECT_EQ(scaled->physicalMaximumAmplitude(), (Waveform::Pair{1.0e-6, 6.0}));
    EXPECT_EQ(scaled->featurePoints(WF::physicalGridsValue), (std::vector<Waveform::Pair>{{1, 1}}));
}
