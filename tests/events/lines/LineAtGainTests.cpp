/*
 * Checks the records a line keeps per gain stage in lineAtMultipleGain, keyed by waveform
 * identifier. The fixture supplies one line and a spectrum of four gain stage waveforms; the tests
 * change the records through functions in Events and read them back with lineAtGain. The spectrum
 * decides which identifiers are accepted, so it goes along with the changing calls, and a null one
 * accepts none.
 */
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "SpectrumFields/TestSpectrum.hpp"
#include "TestLog/LogCapture.hpp"
#include "events/lines/Line+LineAtGain.hpp"

namespace {

using DovArerevid::Line;

std::shared_ptr<Waveforms::Waveform> stage(std::optional<std::string> identifier, float conversion = 1) {
    auto waveform = Waveforms::Waveform::make();
    waveform->setIdentifier(std::move(identifier));
    waveform->setConversionFactor(conversion);
    return waveform;
}

struct LineAtGainTest : ::testing::Test {
    LineAtGainTest() {
        // "hg" occurs twice and one stage has no identifier, so these four waveforms yield two
        // keys, "hg" and "lg".
        spectrum.gainStageWaveforms().write({stage("hg", 2), stage(std::nullopt), stage("lg", 4), stage("hg", 8)});
        line->setTimeAtPeakValue(1.5e-6);
        line->setAmplitudeValue(0.25f);
    }
    TestSpectrum::TestSpectrum spectrum;
    std::shared_ptr<Line> line = Line::make();
};

TEST_F(LineAtGainTest, ResetMakesOneDefaultRecordPerStage) {
    // This stale key must disappear: were it kept, the size checked below would be 3.
    line->lineAtMultipleGain["old"] = DovArerevid::LineAtGain();
    Events::resetLineAtMultipleGain(*line, &spectrum);
    ASSERT_EQ(line->lineAtMultipleGain.size(), 2u);
    const auto hg = Events::lineAtGain(*line, std::string("hg"));
    ASSERT_TRUE(hg);
    // The peak time is copied from the line, but the amplitude starts at 0 although the line has
    // 0.25.
    EXPECT_EQ(hg->timeAtPeak, 1.5e-6);
    EXPECT_EQ(hg->amplitudeAtPeak, 0);
    EXPECT_FALSE(hg->gain);
    EXPECT_FALSE(hg->definition);
    EXPECT_FALSE(hg->rawAmplitudeAtPeak);
    EXPECT_NE(hg->id, Events::lineAtGain(*line, std::string("lg"))->id);
    EXPECT_FALSE(Events::lineAtGain(*line, std::nullopt));

    // A null spectrum has no stages, so the reset just clears.
    Events::resetLineAtMultipleGain(*line, nullptr);
    EXPECT_TRUE(line->lineAtMultipleGain.empty());
}

TEST_F(LineAtGainTest, SettersChangeKnownStagesOnly) {
    TestLog::LogCapture log("Events");
    // No reset has run here, so the setter itself adds the "lg" record.
    Events::setAmplitudeAtPeak(*line, 0.5f, std::string("lg"), &spectrum);
    EXPECT_EQ(Events::lineAtGain(*line, std::string("lg"))->amplitudeAtPeak, 0.5f);
    EXPECT_FALSE(Events::isClipped(*line, std::string("lg")));

    Events::setClipped(*line, true, std::string("hg"), &spectrum); // new record: the line's amplitude
    EXPECT_TRUE(Events::isClipped(*line, std::string("hg")));
    EXPECT_EQ(Events::lineAtGain(*line, std::string("hg"))->amplitudeAtPeak, 0.25f);
    Events::setClipped(*line, true, std::string("lg"), &spectrum); // existing record: the flag only
    EXPECT_EQ(Events::lineAtGain(*line, std::string("lg"))->amplitudeAtPeak, 0.5f);
    EXPECT_TRUE(log.lines().empty());

    Events::setAmplitudeAtPeak(*line, 9.0f, std::string("mg"), &spectrum);
    Events::setClipped(*line, true, std::nullopt, &spectrum);
    Events::setClipped(*line, true, std::string("lg"), nullptr);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Undefined waveform identifier mg", "Undefined waveform identifier ??",
                                        "Undefined waveform identifier lg"}));
    EXPECT_EQ(line->lineAtMultipleGain.size(), 2u);
    EXPECT_FALSE(Events::isClipped(*line, std::nullopt));
    EXPECT_FALSE(Events::isClipped(*line, std::string("mg")));
}

TEST_F(LineAtGainTest, UpdateLinksDefinitionsAndConvertsToRaw) {
    // Just "hg" gets a record, so the update can be seen to leave "lg" out.
    Events::setAmplitudeAtPeak(*line, 0.5f, std::string("hg"), &spectrum);
    const Instruments::GainStageDefinition lowGain(Support::UUID(), std::string("lg"), 1, 1,
                                                   Waveforms::WaveformType::lowGainWaveform, 1, 0, 0, 0, false, false,
                                                   false, false);
    const Instruments::GainStageDefinition highGain(Support::UUID(), std::string("hg"), 2, 10,
                                                    Waveforms::WaveformType::highGainWaveform, 1, 0, 0, 0, false, false,
                                                    false, false);
    // Definitions are matched by identifier, not position: "hg" comes second here. Its raw
    // amplitude ends as 0.5 / 8 = 0.0625; the first waveform's factor 2 would give 0.25.
    Events::updateLineAtMultipleGain(*line, &spectrum, {lowGain, highGain});
    const auto hg = Events::lineAtGain(*line, std::string("hg"));
    EXPECT_EQ(hg->definition, highGain.uuid());
    // Both "hg" waveforms convert in turn; the later one's factor stays.
    EXPECT_EQ(hg->rawAmplitudeAtPeak, 0.5f / 8.0f);
    EXPECT_FALSE(Events::lineAtGain(*line, std::string("lg"))); // no record is added
}

} // namespace
