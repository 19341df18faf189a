/*
 * Checks how a spectrum handles its gain stages, the waveforms that hold a signal at several
 * gains. A stage and the amplitudes stored in the lines are tied together by the stage's
 * identifier, so a new baseline for a stage also moves the matching entries of the lines. Further
 * tests put a combined waveform or a single stage in place of the spectrum's own waveform, and
 * fill in physical levels for waveforms converted by table.
 */
#include <gtest/gtest.h>

#include "SpectrumOperationsSupport.hpp"
#include "Waveforms/DataProcessingError.hpp"

using Events::Spectrum;
using Events::Testing::lineAt;

namespace {

// A gain stage of ten samples of 8 whose stored baseline is still 10.
Spectrum::WaveformPtr stage(std::optional<std::string> identifier, float level = 8.0f) {
    auto waveform = Waveforms::Waveform::make();
    waveform->setRawAmplitudes(std::vector<float>(10, level));
    waveform->setT0({0.0});
    waveform->setDt({1e-7});
    waveform->setBaseLine(10.0);
    waveform->setIdentifier(std::move(identifier));
    return waveform;
}

// The line gets one entry, stored under the given identifier. Its amplitude can follow a stage
// only if that stage has the same identifier.
std::shared_ptr<DovArerevid::Line> lineWithGain(const std::string& identifier, float amplitude) {
    auto line = lineAt(1e-6);
    DovArerevid::LineAtGain entry;
    entry.amplitudeAtPeak = amplitude;
    line->lineAtMultipleGain[identifier] = entry;
    return line;
}

} // namespace

TEST(SpectrumGainStages, BaselineChangesMoveTheLinesAmplitudes) {
    struct Case {
        const char* name;
        std::pair<int64_t, int64_t> range;
        double baseline;
        float amplitude;
    };
    // The stage's samples are 8 and its stored baseline is 10. Estimating gives 8, and since the
    // amplitude counts from the baseline it grows by the difference: 1 + (10 - 8) = 3. The range
    // from -5 to 1000 is cut to samples 0 to 9 and gives the same. The range from 20 to 30 holds
    // no sample, so baseline and amplitude stay.
    const Case cases[] = {
        {"inside", {0, 9}, 8.0, 3.0f},
        {"clamped to the stage", {-5, 1000}, 8.0, 3.0f},
        {"outside the stage", {20, 30}, 10.0, 1.0f},
    };
    for (const auto& c : cases) {
        const auto spectrum = Spectrum::make();
        // The second stage has no identifier and no stage is called "high", so the line with that
        // entry must keep its amplitude of 1.
        spectrum->setGainStageWaveforms({stage("low"), stage(std::nullopt)});
        const auto low = lineWithGain("low", 1.0f), high = lineWithGain("high", 1.0f);
        spectrum->setLines({low, high});
        spectrum->estimateBaseLineForGainStageWaveforms(c.range);
        EXPECT_EQ(spectrum->gainStageWaveforms()[0]->baseLine(), c.baseline) << c.name;
        EXPECT_EQ(low->lineAtMultipleGain["low"].amplitudeAtPeak, c.amplitude) << c.name;
        EXPECT_EQ(high->lineAtMultipleGain["high"].amplitudeAtPeak, 1.0f) << c.name;
    }
    // A table stage gets physical levels; its baseline and the lines stay.
    const auto spectrum = Spectrum::make();
    auto table = stage("low");
    table->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::table);
    // The raw samples stay at 8 and the physical ones are 4, so the result shows which of them was
    // used: the physical baseline becomes 4 and the raw one stays 10.
    table->setAmplitudes(std::vector<float>(10, 4.0f));
    spectrum->setGainStageWaveforms({table});
    const auto line = lineWithGain("low", 1.0f);
    spectrum->setLines({line});
    spectrum->estimateBaseLineForGainStageWaveforms(std::pair<int64_t, int64_t>{0, 9});
    EXPECT_EQ(table->baseLine(), 10.0);
    EXPECT_EQ(table->physicalBaseline(), 4.0f);
    EXPECT_EQ(line->lineAtMultipleGain["low"].amplitudeAtPeak, 1.0f);
    // Without stages a missing range is no error, unlike in the next test.
    Spectrum::make()->estimateBaseLineForGainStageWaveforms(std::nullopt);
}

// Without an explicit range the baseline needs a noise window, which cannot be found while the
// spectrum has no stretch. The exception must come before anything is stored: the first stage
// keeps its baseline of 10 and the line its amplitude of 1.
TEST(SpectrumGainStages, NoiseWindowWithoutAStretchFailsAtTheFirstStage) {
    const auto spectrum = Spectrum::make();
    spectrum->setGainStageWaveforms({stage("low"), stage("high")});
    const auto line = lineWithGain("low", 1.0f);
    spectrum->setLines({line});
    EXPECT_THROW(spectrum->estimateBaseLineForGainStageWaveforms(std::nullopt), Waveforms::DataProcessingError);
    EXPECT_EQ(spectrum->gainStageWaveforms()[0]->baseLine(), 10.0);
    EXPECT_EQ(line->lineAtMultipleGain["low"].amplitudeAtPeak, 1.0f);
}

TEST(SpectrumGainStages, HdrWaveformKeepsItsVolts) {
    const auto spectrum = Spectrum::make();
    // The channel starts with another source and a factor of 0.5, so that the checks below can
    // show both being replaced.
    spectrum->waveform()->setRawDataSource(Waveforms::RawDataSource::dnSignal);
    spectrum->waveform()->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::factor);
    spectrum->waveform()->setConversionFactor(0.5f);
    // A null waveform leaves the channel as it was and does not mark the spectrum as HDR.
    spectrum->assignHdrWaveform(nullptr);
    EXPECT_FALSE(spectrum->isHdrWaveform());
    EXPECT_EQ(spectrum->waveform()->rawDataSource(), Waveforms::RawDataSource::dnSignal);

    auto hdr = Waveforms::Waveform::make();
    hdr->setRawAmplitudes({0.125f, -0.25f, 1.5f});
    hdr->setT0({2e-6});
    hdr->setDt({5e-9});
    spectrum->assignHdrWaveform(hdr);
    const auto channel = spectrum->waveform();
    EXPECT_EQ(channel->rawDataSource(), Waveforms::RawDataSource::waveform);
    // The assigned samples are final values. A conversion or a factor of 0.5 left over from the
    // channel would scale them again, so both are reset.
    EXPECT_EQ(channel->rawDataConversionMethod(), Waveforms::RawDataConversionMethod::none);
    EXPECT_EQ(channel->conversionFactor(), 1.0f);
    EXPECT_EQ(channel->rawAmplitudes(), (std::vector<float>{0.125f, -0.25f, 1.5f}));
    EXPECT_EQ(channel->t0(), std::vector<double>{2e-6});
    EXPECT_EQ(channel->dt(), std::vector<double>{5e-9});
    EXPECT_TRUE(spectrum->isHdrWaveform());
}

TEST(SpectrumGainStages, OneStageAsTheSpectrumsWaveform) {
    const auto spectrum = Spectrum::make();
    spectrum->waveform()->setT0({1e-6});
    // Two stages share the identifier "mid" and differ in level, which shows which of them is
    // taken.
    spectrum->setGainStageWaveforms({stage("low", 3.0f), stage("mid", 4.0f), stage("mid", 5.0f)});
    // No identifier and an unknown one both return false and leave the spectrum's waveform empty.
    EXPECT_FALSE(spectrum->selectAsHDRWaveform(std::nullopt, NumericalMethods::NoiseFilter::none, 0));
    EXPECT_FALSE(spectrum->selectAsHDRWaveform(std::string("top"), NumericalMethods::NoiseFilter::none, 0));
    EXPECT_TRUE(spectrum->waveform()->rawAmplitudes().empty());
    EXPECT_TRUE(spectrum->selectAsHDRWaveform(std::string("mid"), NumericalMethods::NoiseFilter::none, 0));
    // The first of the two matches wins, with level 4 and not 5.
    EXPECT_EQ(spectrum->waveform()->rawAmplitudes(), std::vector<float>(10, 4.0f));
    // The samples come from the stage, but the start time stays the channel's own 1e-6 and not the
    // stage's 0.
    EXPECT_EQ(spectrum->waveform()->t0(), std::vector<double>{1e-6});
    // A single stage does not count as an HDR waveform, whatever the method's name suggests.
    EXPECT_FALSE(spectrum->isHdrWaveform());
}

TEST(SpectrumGainStages, TableWaveformsGetTheirMissingPhysicalLevels) {
    struct Case {
        float physicalBaseline;
        float expectedBaseline, expectedNoise;
    };
    // A physical baseline of 0 counts as missing and takes the raw value 2. The stored 7 is kept.
    // The physical noise is not set in either case, so it takes the raw 0.5.
    const Case cases[] = {
        {0.0f, 2.0f, 0.5f},
        {7.0f, 7.0f, 0.5f},
    };
    for (const auto& c : cases) {
        const auto spectrum = Spectrum::make();
        const auto channel = spectrum->waveform();
        channel->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::table);
        channel->setBaseLine(2.0);
        channel->setRmsNoise(0.5);
        channel->setPhysicalBaseline(c.physicalBaseline);
        spectrum->migrateTableBasedWaveforms();
        EXPECT_EQ(channel->physicalBaseline(), c.expectedBaseline);
        EXPECT_EQ(channel->physicalRmsNoise(), c.expectedNoise);
    }
    // Any other conversion: nothing changes.
    const auto factor = Spectrum::make();
    const auto channel = factor->waveform();
    channel->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::factor);
    channel->setBaseLine(2.0);
    factor->migrateTableBasedWaveforms();
    // Back to table only after the migration, so that the level is read under the same conversion
    // as in the cases above.
    channel->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::table);
    EXPECT_EQ(channel->physicalBaseline(), 0.0f);
}
