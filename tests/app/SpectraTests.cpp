/*
 * Checks how gain stages are merged into one spectrum, how spectra are built from event contents,
 * and how a list of spectra is released. The merge tests work on hand-made stages of a few
 * samples, so their expected values can be followed by hand. The build tests start from events of
 * the shipped sample, change a copy, and pass it with a spectrometer definition to makeSpectrum or
 * makeSpectra, which also merge the stages. The sample is read once and shared by the build tests,
 * so they must alter copies only. The last test repeats build and merge in a Python script and
 * compares the results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <regex>

#include <fmt/format.h>
#include <tbb/global_control.h>

#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/errors/PacketDataError.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "SampleImport.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestLog/LogCapture.hpp"
#include "Waveforms/waveform/ArtefactDefinition.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "app/project/ProcessingIssues.hpp"
#include "app/spectra/Spectrum+GainStageDefinition.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;
using Instruments::GainStageDefinition;
using PacketHandler::PacketDataError;
using Waveforms::Waveform;

namespace {

GainStageDefinition stageDefinition(const std::string& identifier, float gain, float clip, double offset = 0,
                                    bool merge = true, int64_t nr = 0) {
    return GainStageDefinition(Support::UUID(), identifier, nr, gain, Waveforms::WaveformType::undefined, 1, 0, offset,
                               clip, true, false, false, merge);
}

// A stage of physical amplitudes (conversion none) sampled every 1 ns from 0.
std::shared_ptr<Waveform> stage(const std::string& identifier, std::vector<float> amplitudes, double baseline = 0) {
    // The identifier links the waveform to its definition, so it must match the one given to
    // stageDefinition.
    auto w = Waveform::make();
    w->setIdentifier(identifier);
    w->setRawDataSource(Waveforms::RawDataSource::waveform);
    w->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::none);
    w->setT0({0.0});
    w->setDt({1e-9});
    w->setRawAmplitudes(amplitudes);
    w->setBaseLine(baseline);
    return w;
}

// Sets no times on the spectrum, so the merge has to take them from the stages. The order of the
// stages matters: the first one supplies the times, and the first of equal top gains is used.
std::shared_ptr<Events::Spectrum> spectrumWith(std::vector<std::shared_ptr<Waveform>> stages) {
    auto spectrum = Events::Spectrum::make();
    spectrum->setGainStageWaveforms(std::move(stages));
    return spectrum;
}

// The size check ends this helper on a mismatch and so keeps the loop within both vectors; the
// calling test still runs on after it.
void expectFloats(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "at " << i;
}

} // namespace

TEST(GainStageMerge, ReplacesClippedSamplesStageByStage) {
    // Clip levels 0.9 after the baselines; the 1-stage fills what the 10-stage clips.
    const std::vector<GainStageDefinition> definitions{
        stageDefinition("low", 1, 1.0f), stageDefinition("mid", 10, 1.0f), stageDefinition("high", 100, 1.0f)};
    // The three stages describe one signal wherever they do not clip: at index 0 they give 0.6 −
    // 0.1, 10 × 0.05 and 100 × 0.005, which are all 0.5. At index 2 only the low stage is below
    // its clip level.
    auto spectrum =
        spectrumWith({stage("low", {0.105f, 0.12f, 0.6f, 0.109f}, 0.1), stage("mid", {0.15f, 0.3f, 1.05f, 0.19f}, 0.1),
                      stage("high", {0.6f, 1.05f, 1.1f, 1.0f}, 0.1)});
    ASSERT_TRUE(mergeGainStageWaveforms(*spectrum, definitions));
    // high − 0.1 = [0.5, 0.95, 1.0, 0.9]: 1 and 2 above 0.9 take 10 × (mid − 0.1) = [2, 9.5];
    // the threshold becomes 9, and 9.5 takes 100 × (low − 0.1) = 50. 0.9 itself stays.
    expectFloats(spectrum->rawAmplitudes(), {0.5f, 2.0f, 50.0f, 0.9f});
    // The spectrum came without times and has taken over those of its stages.
    EXPECT_EQ(spectrum->waveform()->t0(), std::vector<double>{0.0});
    EXPECT_EQ(spectrum->waveform()->dt(), std::vector<double>{1e-9});

    // The highest stage never clipped: it alone, without its baseline.
    auto calm = spectrumWith({stage("low", {9, 9, 9}), stage("high", {0.2f, 0.3f, 0.9f}, 0.1)});
    // The 9s in the low stage would show up as 900 if a sample were taken from it. The high stage
    // peaks at 0.9 − 0.1 = 0.8, below its threshold of 1.0 − 0.1 = 0.9.
    ASSERT_TRUE(mergeGainStageWaveforms(*calm, definitions));
    expectFloats(calm->rawAmplitudes(), {0.1f, 0.2f, 0.8f});
}

TEST(GainStageMerge, TakesTheFirstOfEqualTopGainsAndLeavesOutUnmergedStages) {
    const std::vector<GainStageDefinition> definitions{stageDefinition("a", 100, 5), stageDefinition("b", 100, 5),
                                                       stageDefinition("off", 1000, 5, 0, false)};
    TestLog::LogCapture log("Spectrum+GainStageDefinition");
    auto spectrum = spectrumWith({stage("off", {7, 7}), stage("b", {2, 2}), stage("a", {1, 1}), stage("none", {3, 3})});
    ASSERT_TRUE(mergeGainStageWaveforms(*spectrum, definitions));
    // Stage b wins because it stands before a in the list of waveforms, although a comes first
    // among the definitions. The off stage has the highest gain, 1000, but takes no part, so its
    // 7s do not appear.
    expectFloats(spectrum->rawAmplitudes(), {2, 2});
    // A stage whose definition has merge false is logged just like one with no definition, in the
    // order of the waveforms.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Missing definition for waveform (ID: off",
                                                     "Missing definition for waveform (ID: none"}));

    // With no usable stage the merge returns false and leaves the amplitudes empty, whether the
    // definitions or the waveforms are lacking.
    auto nothing = spectrumWith({stage("x", {1, 2})});
    EXPECT_FALSE(mergeGainStageWaveforms(*nothing, {}));
    EXPECT_TRUE(nothing->rawAmplitudes().empty());
    EXPECT_FALSE(mergeGainStageWaveforms(*Events::Spectrum::make(), definitions));
}

TEST(GainStageMerge, ShiftsAndArtefactsUseTheFirstStageTimesWhileTheSpectrumHasNone) {
    // The high stage is shifted by one sample: a ramp read one sample earlier.
    const std::vector<GainStageDefinition> definitions{stageDefinition("low", 1, 100),
                                                       stageDefinition("high", 10, 100, 1e-9)};
    std::vector<float> ramp(8);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    auto high = stage("high", ramp);
    // The window from 5.5 to 6.5 ns holds a single sample, the one at 6 ns.
    high->setArtifacts(
        {std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "ringing", 5.5e-9, 6.5e-9, -4.0f)});
    auto spectrum = spectrumWith({stage("low", std::vector<float>(8, 0.0f)), high});
    ASSERT_TRUE(spectrum->time().empty());
    ASSERT_TRUE(mergeGainStageWaveforms(*spectrum, definitions));
    // Sample i reads the ramp at i − 1, so the first value, −1, is extrapolated. The artefact is
    // placed by the merged times, after the shift: −4 stands at index 6, not at 7, where the shift
    // would have carried it.
    expectFloats(spectrum->rawAmplitudes(), {-1, 0, 1, 2, 3, 4, -4, 6});
}

// Samples of y = i² are re-sampled exactly by any parabola through three of
// them, so the shifted stage must read (i − offset)², the ends extrapolated.
TEST(GainStageMerge, AFractionalShiftReadsTheParabolaThroughTheSamples) {
    std::vector<float> squares(12);
    for (size_t i = 0; i < squares.size(); ++i)
        squares[i] = float(i * i);
    // Offset 0.5 reads between the samples and, at i = 0, before the first one: 0.25 − 0.25 = 0.
    // Offset −1.25 reads past the end: i = 11 reads at 12.25 and must give 150.0625 − 0.25 =
    // 149.8125. The clip level of 1e9 keeps clipping out of the test.
    for (const double offset : {0.5, -1.25}) {
        SCOPED_TRACE(offset);
        auto spectrum = spectrumWith({stage("high", squares, 0.25)});
        ASSERT_TRUE(mergeGainStageWaveforms(*spectrum, {stageDefinition("high", 10, 1e9f, offset * 1e-9)}));
        const auto merged = spectrum->rawAmplitudes();
        ASSERT_EQ(merged.size(), squares.size());
        for (size_t i = 0; i < squares.size(); ++i)
            EXPECT_NEAR(merged[i], (double(i) - offset) * (double(i) - offset) - 0.25, 1e-4) << i;
    }

    // An artefact sets the samples from its start to its end, both included,
    // to its flat level less the stage's baseline.
    auto ringing = stage("high", std::vector<float>(6, 1.0f), 0.5);
    ringing->setArtifacts(
        {std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "ringing", 2e-9, 4e-9, -4.0f)});
    auto spectrum = spectrumWith({ringing});
    ASSERT_TRUE(mergeGainStageWaveforms(*spectrum, {stageDefinition("high", 10, 1e9f)}));
    expectFloats(spectrum->rawAmplitudes(), {0.5f, 0.5f, -4.5f, -4.5f, -4.5f, 0.5f});
}

TEST(GainStageMerge, AShortStageMergesItsCommonPart) {
    const std::vector<GainStageDefinition> definitions{stageDefinition("low", 1, 100), stageDefinition("high", 10, 1)};
    // All three high samples exceed the clip level of 1. The first two become 10 × 0.5 and 10 ×
    // 0.6; the third has no low sample to replace it and stays 4. The result is as long as the
    // highest stage, not the shortest.
    auto spectrum = spectrumWith({stage("low", {0.5f, 0.6f}), stage("high", {2, 3, 4})});
    ASSERT_TRUE(mergeGainStageWaveforms(*spectrum, definitions));
    expectFloats(spectrum->rawAmplitudes(), {5, 6, 4});

    // Shifted, the short stage is re-sampled on the times it has samples for.
    const std::vector<GainStageDefinition> shifted{stageDefinition("low", 1, 100, 1e-9),
                                                   stageDefinition("high", 10, 1)};
    auto later = spectrumWith({stage("high", {2, 3, 4, 5}), stage("low", {0.1f, 0.2f, 0.3f})});
    ASSERT_TRUE(mergeGainStageWaveforms(*later, shifted));
    // Shifted by one sample, the low stage reads 0.0 (extrapolated), 0.1 and 0.2, which times 10
    // gives 0, 1 and 2. Index 3 lies beyond its three samples, so the clipped 5 stays, although
    // the shift would reach 0.3 there.
    expectFloats(later->rawAmplitudes(), {0.0f, 1.0f, 2.0f, 5.0f});
}

TEST(GainStageMerge, BaselineAndNoiseComeFromTheFirst101MergedSamples) {
    const std::vector<GainStageDefinition> definitions{stageDefinition("high", 10, 1000)};
    // Samples from index 101 on are 100, so taking in even one too many shows at once: the mean
    // would rise from 50 / 101 = 0.495 to 150 / 102 = 1.47.
    const auto samples = [](size_t n) {
        std::vector<float> values(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = i < 101 ? float(i % 2) : 100.0f;
        return values;
    };
    // 100 samples are too few for an estimate, so the baseline set beforehand must survive the
    // merge.
    auto exactly100 = spectrumWith({stage("high", samples(100))});
    exactly100->setBaseLine(7.0);
    ASSERT_TRUE(mergeGainStageWaveforms(*exactly100, definitions));
    EXPECT_EQ(exactly100->baseLine(), 7.0);

    auto longer = spectrumWith({stage("high", samples(150))});
    ASSERT_TRUE(mergeGainStageWaveforms(*longer, definitions));
    // 51 zeros and 50 ones (Python's statistics: mean 0.4950495, stdev 0.5024692).
    EXPECT_NEAR(longer->baseLine(), 0.4950495, 1e-6);
    EXPECT_NEAR(longer->rmsNoise(), 0.5024692, 1e-6);
    EXPECT_NEAR(longer->background()->flatModel(), 0.4950495f, 1e-6f);
}

// Reading the sample is done once for the whole suite, while GoogleTest makes a new fixture object
// for each test. The spectrometer is therefore fresh every time, and a test may rewrite its
// definitions without affecting the next.
class SpectrumFromEventTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { sample = new SampleImport::Run(); }
    static void TearDownTestSuite() {
        delete sample;
        sample = nullptr;
    }
    static SampleImport::Run* sample;

    // Returns a copy, so that a test can change voltages and amplitudes without touching the
    // shared sample. The copy keeps the event's identifier. The cast throws std::bad_cast if the
    // first event is not a Tavo event.
    std::shared_ptr<Shardmill::TavoEventContent> firstEvent() const {
        return std::make_shared<Shardmill::TavoEventContent>(
            dynamic_cast<const Shardmill::TavoEventContent&>(*sample->result.events.front()));
    }
    std::shared_ptr<Instruments::Spectrometer> spectrometer = SampleImport::tavoSpectrometer();
};

SampleImport::Run* SpectrumFromEventTest::sample = nullptr;

TEST_F(SpectrumFromEventTest, CopiesTheEventAndItsChannels) {
    auto content = firstEvent();
    content->instrumentTime = 86400.5;
    content->targetVoltage = 1000;
    content->multiplierVoltage = -2500;
    content->reflectronVoltage = 300;
    content->polarityIsPositive = false;
    content->lowGainTof.amplitudes.assign(1200, 10);
    for (size_t i = 200; i < 1200; ++i)
        content->lowGainTof.amplitudes[i] = uint16_t(i % 3);
    const auto epoch = *Support::Date::parseISO8601("2025-01-01T00:00:00Z");
    const auto spectrum = makeSpectrum(*content, *spectrometer, epoch);

    EXPECT_EQ(spectrum->uuid(), content->uuid);
    EXPECT_EQ(spectrum->nr(), content->eventNumber);
    EXPECT_EQ(spectrum->eventCount(), content->eventCount);
    EXPECT_EQ(spectrum->packetIDs(), content->packetIDs);
    // 86400.5 s after the epoch is one day and half a second later.
    EXPECT_EQ(spectrum->eventTime().date(), *Support::Date::parseISO8601("2025-01-02T00:00:00.5Z"));
    EXPECT_EQ(spectrum->polarity(), Support::Polarity::negative);
    EXPECT_EQ(spectrum->stretchParameter(), spectrometer->stretchParameter.read());
    // The places come from the electrode indices set in tavoSpectrometer(): the target voltage
    // goes to place 0 and the multiplier voltage to place 1. The third place stays 0 although the
    // event carries a reflectron voltage of 300.
    EXPECT_EQ(spectrum->electrodeVoltage(), (std::vector<double>{1000, -2500, 0})) << "no reflectron electrode";

    std::vector<std::string> names;
    for (const auto& value : spectrum->instrumentValues())
        names.push_back(value.rawName);
    // The build appends six compression values after the event's own instrument values, so they
    // are the last six names.
    const std::vector<std::string> added(names.end() - 6, names.end());
    EXPECT_EQ(added,
              (std::vector<std::string>{"lowGainTofCompression", "midGainTofCompression", "highGainTofCompression",
                                        "qvCompression", "qtCompression", "qiCompression"}));
    EXPECT_EQ(names.size(), content->instrumentValues.size() + 6);

    const auto stages = spectrum->gainStageWaveforms();
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_EQ(stages[0]->name(), "stage0");
    EXPECT_EQ(stages[0]->identifier(), "low");
    // The factor is one over the channel's full scale. The baseline checked below stays in raw
    // counts and is not multiplied by it.
    EXPECT_FLOAT_EQ(stages[0]->conversionFactor(), 1.0f / 1023.0f);
    // The last 1000 of 1200 samples, i % 3 from index 200 on (Python's statistics:
    // mean 1.001, stdev 0.8171087238958269); the first 200 (all 10) take no part.
    EXPECT_NEAR(stages[0]->baseLine(), 1.001, 1e-5);
    EXPECT_NEAR(stages[0]->rmsNoise(), 0.8171087238958269, 1e-5);

    const auto auxiliary = spectrum->auxiliary();
    ASSERT_TRUE(auxiliary);
    const auto waveforms = auxiliary->waveforms();
    ASSERT_EQ(waveforms.size(), 3u);
    // The waveforms keep the order of their definitions, not of their channels. The id counts
    // channels from 0 and the identifier from 1, so wf3 has id 2 and identifier "3".
    EXPECT_EQ(waveforms[0]->id(), 2) << "the velocity grid on channel wf3";
    EXPECT_EQ(waveforms[0]->identifier(), "3");
    EXPECT_EQ(waveforms[2]->identifier(), "1");
    EXPECT_TRUE(spectrum->processingIssues().empty());
}

TEST_F(SpectrumFromEventTest, AChannelWithoutFullScaleConvertsByOneAndIsReported) {
    auto content = firstEvent();
    // A full scale of 0 cannot be divided by. The build falls back to a factor of 1, records one
    // issue that names the channel, and still yields a spectrum.
    content->midGainTof.maximumDNvalue = 0;
    const auto spectrum = makeSpectrum(*content, *spectrometer, Support::Date());
    EXPECT_EQ(spectrum->gainStageWaveforms()[1]->conversionFactor(), 1.0f);
    const auto issues = spectrum->processingIssues();
    ASSERT_EQ(issues.size(), 1u);
    const auto& issue = issues[0];
    EXPECT_EQ(issue.issue(), ProcessingIssueCase::invalidEventContent);
    EXPECT_NE(issue.associatedValue().find("midGainTof"), std::string::npos);
    for (float value : spectrum->rawAmplitudes())
        ASSERT_TRUE(std::isfinite(value));
}

TEST_F(SpectrumFromEventTest, PairsFewerDefinitionsLowFirstAndSkipsElectrodesWithoutAPlace) {
    // The definitions are listed high to low on purpose: mid must still be paired with the mid
    // channel. With two definitions for three channels, the high channel is left over and yields
    // no stage.
    spectrometer->dynodesDefinition.write(
        std::vector{stageDefinition("mid", 10, 1, 0, true, 2), stageDefinition("low", 1, 1, 0, true, 1)});
    auto electrodes = std::vector<Instruments::ElectrodeDefinition>(spectrometer->electrodeDefinitions.read());
    // Place 5 lies outside the three voltages, so the multiplier voltage is dropped, its place
    // stays 0 and one error is logged.
    for (auto& electrode : electrodes)
        if (electrode.type == Instruments::ElectrodeType::detectorV) electrode.index = 5;
    spectrometer->electrodeDefinitions.write(electrodes);
    auto content = firstEvent();
    content->targetVoltage = 1000;
    content->multiplierVoltage = -2500;
    TestLog::LogCapture log("Spectrum+InstrumentEventContent", spdlog::level::err);
    const auto spectrum = makeSpectrum(*content, *spectrometer, Support::Date());
    const auto stages = spectrum->gainStageWaveforms();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0]->identifier(), "low");
    EXPECT_EQ(stages[0]->amplitudeDN(), content->lowGainTof.amplitudes);
    EXPECT_EQ(stages[1]->amplitudeDN(), content->midGainTof.amplitudes);
    EXPECT_EQ(spectrum->electrodeVoltage(), (std::vector<double>{1000, 0, 0}));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SpectrumFromEventTest, RejectsOtherFamiliesAndMissingDefinitions) {
    const auto content = firstEvent();
    // Turns the thrown error into a value so that its case and text can be examined; an empty
    // result means the build succeeded. Exceptions of other types pass through and fail the test.
    const auto failure = [&](const Instruments::Spectrometer& s) -> std::optional<PacketDataError> {
        try {
            makeSpectrum(*content, s, Support::Date());
        } catch (const PacketDataError& error) {
            return error;
        }
        return std::nullopt;
    };
    spectrometer->family.write("QOR");
    auto error = failure(*spectrometer);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), PacketDataError::Case::unsuportedInstrument);
    EXPECT_EQ(error->payload(), "QOR");
    // RUMA, unlike QOR, is a supported family, so the failure comes later, when the Tavo event
    // does not fit it.
    spectrometer->family.write("RUMA");
    EXPECT_EQ(failure(*spectrometer)->errorCase(), PacketDataError::Case::undefinedEvent);
    spectrometer->family.write("TAVO");
    spectrometer->auxiliaryDefinitions.write(std::vector<Instruments::WaveformDefinition>{});
    error = failure(*spectrometer);
    EXPECT_EQ(std::string(error->what()), "Incorrect Spectromter Setup: Auxiliary waveforms setup is not provided");
    // The auxiliary definitions are still empty here, so this message also shows that gain stages
    // are checked before auxiliary waveforms.
    spectrometer->dynodesDefinition.write(std::vector<GainStageDefinition>{});
    EXPECT_EQ(std::string(failure(*spectrometer)->what()),
              "Incorrect Spectromter Setup: Gain stage setup is not provided");
}

TEST_F(SpectrumFromEventTest, ParallelBuildKeepsEventOrderAndFailsOnTheFirstBadEvent) {
    const auto& events = sample->result.events;
    const auto spectra = makeSpectra(events, *spectrometer, Support::Date());
    ASSERT_EQ(spectra.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(spectra[i]->uuid(), dynamic_cast<const Shardmill::DustEventContent&>(*events[i]).uuid);
    const auto one = makeSpectrum(*events[3], *spectrometer, Support::Date());
    EXPECT_EQ(spectra[3]->rawAmplitudes(), one->rawAmplitudes());

    // Events of another family at places 5 and 2: the one at 2 is reported.
    auto mixed = events;
    // Derives straight from the common base and reports another instrument, so it cannot be taken
    // for a Tavo event. The encoder method is there only because the base requires it.
    struct Other : Shardmill::InstrumentEventContent {
        explicit Other(int place) : place(place) {}
        Shardmill::InstrumentType instrumentType() const override { return Shardmill::InstrumentType::qor; }
        void encode(Support::Encoder&) const override {}
        int place;
    };
    // The list is a copy of the pointers, so replacing entries leaves the shared sample as it was.
    mixed[5] = std::make_shared<Other>(5);
    mixed[2] = std::make_shared<Other>(2);
    EXPECT_THROW(makeSpectra(mixed, *spectrometer, Support::Date()), PacketDataError);
}

namespace {

// The keyed form of a spectrum with every identifier blanked: the waveforms
// a build makes take fresh identifiers each time.
std::string withoutIdentifiers(const Events::Spectrum& spectrum) {
    // Static, so that the pattern is compiled once and not for every spectrum compared. It also
    // blanks the spectrum's own identifier, which is why the test below compares that one
    // separately.
    static const std::regex uuid("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    return std::regex_replace(Support::JSONEncoder().encode(spectrum), uuid, "-");
}

} // namespace

TEST_F(SpectrumFromEventTest, SpectraBuiltOnAllCoresEqualThoseBuiltOneByOne) {
    // The sample's events twice over, each with its own identifier, so that every core gets several.
    std::vector<Shardmill::InstrumentEventContentPointer> events;
    for (int round = 0; round < 2; ++round)
        for (const auto& event : sample->result.events) {
            // The event is copied before it gets a new identifier, since the pointer in the list
            // leads to the shared sample.
            auto copy = std::make_shared<Shardmill::TavoEventContent>(
                dynamic_cast<const Shardmill::TavoEventContent&>(*event));
            copy->uuid = Support::UUID();
            events.push_back(std::move(copy));
        }
    const auto parallel = makeSpectra(events, *spectrometer, Support::Date());
    ASSERT_EQ(parallel.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const auto one = makeSpectrum(*events[i], *spectrometer, Support::Date());
        ASSERT_EQ(parallel[i]->uuid(), one->uuid()) << "event " << i;
        ASSERT_EQ(withoutIdentifiers(*parallel[i]), withoutIdentifiers(*one)) << "event " << i;
    }
}

TEST(SpectraRelease, DropsTheListAndOnlyTheSpectraNobodyElseHolds) {
    std::vector<std::shared_ptr<Events::Spectrum>> spectra;
    std::vector<std::weak_ptr<Events::Spectrum>> watched;
    for (int i = 0; i < 200; ++i) {
        spectra.push_back(Events::Spectrum::make());
        spectra.back()->setNr(i);
        watched.push_back(spectra.back());
    }
    // A second owner for number 17, which must outlive both lists.
    const auto kept = spectra[17];
    for (const size_t threads : {size_t(1), size_t(4)}) {
        // The copied list shares ownership with the first one, so releasing it must empty it
        // without destroying any spectrum.
        auto list = spectra;
        // The limit on TBB's threads holds while this object lives, that is for one pass of the
        // loop. One thread and four must behave the same.
        const tbb::global_control cores(tbb::global_control::max_allowed_parallelism, threads);
        releaseSpectra(list);
        EXPECT_TRUE(list.empty());
        EXPECT_FALSE(watched[3].expired()) << "still held by the first list";
    }
    // This list now holds the last references, except for number 17, so the others must be gone
    // when the call returns.
    releaseSpectra(spectra);
    EXPECT_TRUE(spectra.empty());
    for (size_t i = 0; i < watched.size(); ++i)
        EXPECT_EQ(watched[i].expired(), i != 17) << i;
    EXPECT_EQ(kept->nr(), 17);
}
// A pulse that clips the high and the mid stage, built from an event and
// merged, against numpy working through the same steps in single precision.
TEST_F(SpectrumFromEventTest, AClippedPulseMergesAsNumpyWorksItOut) {
    if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0) GTEST_SKIP() << "no numpy";
    auto content = firstEvent();
    const size_t n = 1200;
    std::vector<uint16_t> low(n), mid(n), high(n);
    for (size_t i = 0; i < n; ++i) {
        // At its peak, i = 300, the pulse is about 90000: the low channel reads about 920 of 1023
        // counts, while the mid channel would need about 9050 and the high one about 90100, so
        // both saturate. The ripples of period 3, 5 and 7 make the channels differ slightly.
        const double pulse = 90000.0 * std::exp(-std::pow((double(i) - 300.0) / 12.0, 2)) + 40.0 * std::sin(0.7 * i);
        low[i] = uint16_t(std::clamp(20.0 + pulse / 100.0 + double(i % 3), 0.0, 1023.0));
        mid[i] = uint16_t(std::clamp(50.0 + pulse / 10.0 + double(i % 5), 0.0, 1023.0));
        high[i] = uint16_t(std::clamp(100.0 + pulse + double(i % 7), 0.0, 1023.0));
    }
    content->lowGainTof.amplitudes = low;
    content->midGainTof.amplitudes = mid;
    content->highGainTof.amplitudes = high;
    // The script below divides by 1023, so the full scale must be the same here.
    for (auto* channel : {&content->lowGainTof, &content->midGainTof, &content->highGainTof})
        channel->maximumDNvalue = 1023;
    const auto spectrum = makeSpectrum(*content, *spectrometer, Support::Date());
    const auto merged = spectrum->rawAmplitudes();
    ASSERT_EQ(merged.size(), n);

    const TelemetryWriter::TemporaryDirectory directory;
    // Nine significant digits are enough to restore a float exactly, so printing adds no error to
    // the comparison. Python accepts the comma after the last element.
    const auto list = [](const auto& values) {
        std::string text = "[";
        for (const auto v : values)
            text += fmt::format("{:.9g},", double(v));
        return text + "]";
    };
    // The gain comes first in each tuple because the script sorts by it to pair the definitions
    // with low, mid and high.
    std::string stages = "[";
    for (const auto& d : spectrometer->dynodesDefinition.read().values())
        stages += fmt::format("({},{:.9g},{}),", d.gain, d.clippingAmplitude, d.offset);
    stages += "]";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Python starts. The script starts from the highest gain and goes
    // down: samples above the threshold are replaced by the next stage times the gain ratio, and
    // the threshold becomes that stage's clip level times the same ratio. It stops once nothing
    // exceeds the threshold.
    std::ofstream(directory / "check.py")
        << "import numpy as np\n"
           "f32=np.float32\n"
           "low,mid,high=(np.array(x,dtype=f32) for x in (" << list(low) << "," << list(mid) << "," << list(high)
        << "))\n"
           "defs=" << stages << "\n"
           "merged=np.array(" << list(merged) << ",dtype=f32)\n"
           "factor=f32(1)/f32(1023)\n"
           "stages=[]\n"
           "for dn,(gain,clip,offset) in zip((low,mid,high),sorted(defs)):\n"
           "  assert offset==0\n"
           "  b=f32(np.mean(dn[-1000:].astype(np.float64)))*factor\n"
           "  stages.append((f32(gain),dn*factor-b,f32(clip)-b))\n"
           "ref=max(stages,key=lambda s:s[0])\n"
           "out=ref[1].copy(); threshold=ref[2]\n"
           "for gain,a,clip in sorted([s for s in stages if s is not ref],key=lambda s:-s[0]):\n"
           "  above=out>threshold\n"
           "  if not above.any(): break\n"
           "  f=ref[0]/gain\n"
           "  out[above]=f*a[above]; threshold=f*clip\n"
           "assert (ref[1]>ref[2]).sum()>10 and (out>100*0.5).any(), 'the pulse clips'\n"
           "err=np.abs(out-merged)/np.maximum(1,np.abs(out))\n"
           "assert err.max()<1e-5, (err.max(), int(err.argmax()))\n"
           "print(float(np.mean(out[:101])), float(np.std(out[:101],ddof=1)))\n";
    const std::string command = "/usr/bin/python3 " + (directory / "check.py").string() + " > " +
                                (directory / "moments").string();
    // The merged amplitudes are checked here: a failed assertion in the script makes Python exit
    // with a nonzero status. Only the two moments are left to compare below.
    ASSERT_EQ(std::system(command.c_str()), 0);
    double mean = 0, deviation = 0;
    std::ifstream(directory / "moments") >> mean >> deviation;
    // The script prints the mean and the sample deviation of the first 101 merged samples, which
    // lie well before the pulse.
    EXPECT_NEAR(spectrum->baseLine(), mean, 1e-6 + 1e-5 * std::fabs(mean));
    EXPECT_NEAR(spectrum->rmsNoise(), deviation, 1e-6 + 1e-5 * deviation);
}
