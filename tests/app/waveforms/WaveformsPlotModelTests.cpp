/*
 * Checks the graphs that WaveformsPlotModel computes from a spectrum, a spectrometer and an
 * optional processed event, without any drawing. Each test starts from the sample's first event
 * with its time-of-flight channels overwritten by known numbers, so that axis limits can be worked
 * out by hand. Graphs come as the three gain stages followed by the auxiliary channels, and the
 * tests address them by that position. The spectrometer is shared with each model made, so a
 * definition written to it shows in the next call to model().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../SampleImport.hpp"
#include "ProcessedEvents.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"
#include "app/waveforms/WaveformsPlotModel.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;
using DataPlot::PlotTheme;
using Events::ProcessedEvent;
using Events::ProcessedEventParameter;
using Events::ProcessedEventValue;
using Waveforms::WaveformType;

namespace {

using ProcessedEvents::integer;
using ProcessedEvents::P;

class WaveformsPlotModelTest : public ::testing::Test {
  protected:
    // The sample is made once and shared by every test in the suite, so tests work on copies of
    // its events and leave the sample itself unchanged.
    static void SetUpTestSuite() { sample = new SampleImport::Run(); }
    static void TearDownTestSuite() {
        delete sample;
        sample = nullptr;
    }
    static SampleImport::Run* sample;

    void SetUp() override {
        auto stages = std::vector<Instruments::GainStageDefinition>(spectrometer->dynodesDefinition.read());
        const WaveformType types[] = {WaveformType::lowGainWaveform, WaveformType::midGainWaveform,
                                      WaveformType::highGainWaveform};
        // Gives the stages the types low, mid and high by position. The table has three entries,
        // so the spectrometer must not have more stages than that.
        for (size_t i = 0; i < stages.size(); ++i)
            stages[i].waveformType = types[i];
        spectrometer->dynodesDefinition.write(stages);
    }

    // The sample's first event, its time-of-flight channels 4000 samples of
    // 10 DN with a plateau of `peak` DN at 1000 to 1019 on the mid gain.
    std::shared_ptr<Events::Spectrum> spectrum(uint16_t peak = 80) const {
        // Copies the event before changing it, since the sample is shared. The cast is to a
        // reference, so it throws if the first event is of another type.
        auto content = std::make_shared<Shardmill::TavoEventContent>(
            dynamic_cast<const Shardmill::TavoEventContent&>(*sample->result.events.front()));
        for (auto* channel : {&content->lowGainTof, &content->midGainTof, &content->highGainTof})
            channel->amplitudes.assign(4000, 10);
        for (size_t i = 1000; i < 1020; ++i)
            content->midGainTof.amplitudes[i] = peak;
        auto s = makeSpectrum(*content, *spectrometer, Support::Date());
        // Baseline and noise are fixed after the spectrum is made, so a peak of 80 DN stands 70
        // above the baseline with a noise of 1.
        for (const auto& w : s->gainStageWaveforms()) {
            w->setBaseLine(10);
            w->setRmsNoise(1);
        }
        return s;
    }

    WaveformsPlotModel model(std::shared_ptr<Events::Spectrum> s, std::optional<ProcessedEvent> processed = {},
                             PlotTheme theme = PlotTheme::black, std::vector<double> range = {0.15, 0.85}) const {
        WaveformsPlotModel::Settings settings;
        settings.relativeAmplitudeRange = std::move(range);
        return WaveformsPlotModel(std::move(s), spectrometer, std::move(processed), theme, settings);
    }

    // Ids are not unique across a plot: stages and auxiliary channels both count from 1, so a
    // graph is identified by its position.
    static std::vector<int> ids(const WaveformsPlotData& data) {
        std::vector<int> result;
        for (const auto& p : data.plotData)
            result.push_back(p.id);
        return result;
    }

    std::shared_ptr<Instruments::Spectrometer> spectrometer = SampleImport::tavoSpectrometer();
};

SampleImport::Run* WaveformsPlotModelTest::sample = nullptr;

} // namespace

TEST_F(WaveformsPlotModelTest, NoSpectrumOrNoStagesGivesNoGraphs) {
    auto withoutStages = spectrum();
    withoutStages->setGainStageWaveforms({});
    for (const auto& s : {std::shared_ptr<Events::Spectrum>(), withoutStages}) {
        const auto data = model(s, std::nullopt, PlotTheme::print).plotData();
        EXPECT_TRUE(data.plotData.empty());
        // With nothing to draw the time range collapses to zero, while the scale to microseconds
        // and the theme are still filled in.
        EXPECT_EQ(data.xRange, (std::array<double, 2>{0, 0}));
        EXPECT_EQ(data.xScale, 1e6);
        EXPECT_EQ(data.theme, PlotTheme::print);
    }
}

TEST_F(WaveformsPlotModelTest, GainStagesThenAuxiliaryChannelsInIdOrder) {
    const auto data = model(spectrum()).plotData();
    EXPECT_EQ(ids(data), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    // The range is in seconds, whereas the graphs' x values are already in microseconds.
    EXPECT_EQ(data.xRange, (std::array<double, 2>{-80 * 1.0e-6, 80 * 1.0e-6}));
    for (const auto& p : data.plotData) {
        EXPECT_EQ(p.yTitle, "(DN)");
        EXPECT_EQ(p.x.size(), p.y.size());
        EXPECT_FALSE(p.x.empty()) << p.title;
        ASSERT_EQ(p.annotations.size(), 1u) << "the title alone without a processed event";
        EXPECT_TRUE(p.markers.empty());
    }
    EXPECT_EQ(data.plotData[1].title, "Mid Gain TOF");

    // Two auxiliary channels, wf2 and undefined, after three stages.
    auto auxiliaries = std::vector<Instruments::WaveformDefinition>(spectrometer->auxiliaryDefinitions.read());
    auxiliaries.resize(2);
    // Written in the opposite order to the ids, so the expected 2 and then 999 shows that channels
    // are sorted by id and not kept in the order of their definitions.
    auxiliaries[0].channel = Instruments::AuxiliaryChannel::undefined;
    auxiliaries[1].channel = Instruments::AuxiliaryChannel::wf2;
    spectrometer->auxiliaryDefinitions.write(auxiliaries);
    EXPECT_EQ(ids(model(spectrum()).plotData()), (std::vector<int>{1, 2, 3, 2, 999}));
}

TEST_F(WaveformsPlotModelTest, MissingDataGivesEmptyGraphsInTheirPlaces) {
    auto s = spectrum();
    s->setAuxiliary(nullptr);
    auto stages = std::vector<Instruments::GainStageDefinition>(spectrometer->dynodesDefinition.read());
    // The name matches no waveform of the spectrum, yet the graph keeps its place and its title,
    // so that later positions do not shift. Its axis falls back to 0 to 1.
    stages[1] = Instruments::GainStageDefinition(Support::UUID(), std::string("nomatch"), 1, 10,
                                                 WaveformType::midGainWaveform, 1, 0, 0.0, 0.9f, true, false, false,
                                                 true);
    spectrometer->dynodesDefinition.write(stages);
    const auto data = model(s).plotData();
    ASSERT_EQ(ids(data), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    const auto& unmatched = data.plotData[1];
    EXPECT_TRUE(unmatched.x.empty());
    EXPECT_EQ(unmatched.title, "Mid Gain TOF");
    EXPECT_EQ(unmatched.yRange, (std::array<double, 2>{0, 1}));
    ASSERT_EQ(unmatched.annotations.size(), 1u);
    EXPECT_EQ(unmatched.annotations[0].label, "Mid Gain TOF");
    EXPECT_FALSE(data.plotData[0].x.empty());
    const auto definitions = Instruments::auxiliaryDefinitionMap(spectrometer);
    for (size_t i = 3; i < 6; ++i) {
        const auto& p = data.plotData[i];
        EXPECT_TRUE(p.x.empty());
        EXPECT_EQ(p.yRange, (std::array<double, 2>{0, 1}));
        EXPECT_EQ(p.title, definitions.at(*Instruments::auxiliaryChannel(p.id)).name);
    }
}

TEST_F(WaveformsPlotModelTest, GainStageAxisPutsBaselineAndTopAtTheRelativeRange) {
    struct Case {
        std::vector<double> range;
        double noise;
        double bottom, top;
    };
    // The stage's top is 70 DN above its baseline (80 − 10); a noise whose
    // triple exceeds it takes its place; a range of no width is the default.
    const Case cases[] = {
        {{0.15, 0.85}, 1, -15, 85},
        {{0.15, 0.85}, 30, -0.15 / 0.7 * 90, 0.85 / 0.7 * 90},
        {{0.5, 0.5}, 1, -15, 85},
        {{0.2}, 1, -15, 85},
        {{0.0, 0.5}, 1, 0, 140},
    };
    for (const auto& c : cases) {
        auto s = spectrum();
        s->gainStageWaveforms()[1]->setRmsNoise(c.noise);
        const auto data = model(s, std::nullopt, PlotTheme::black, c.range).plotData();
        const auto& mid = data.plotData[1];
        EXPECT_NEAR(mid.yRange[0], c.bottom, 1e-9) << c.range.size() << " " << c.noise;
        EXPECT_NEAR(mid.yRange[1], c.top, 1e-9);
        EXPECT_TRUE(std::isfinite(mid.yRange[0]) && std::isfinite(mid.yRange[1]));
        // The plateau is only 20 samples wide, and its full height has to survive into the plotted
        // points.
        EXPECT_FLOAT_EQ(*std::max_element(mid.y.begin(), mid.y.end()), 70.0f) << "DN above the baseline";
    }
}

TEST_F(WaveformsPlotModelTest, StageOffsetShiftsEveryTimeAndAShortStageIsCutToTheCommonLength) {
    auto s = spectrum();
    const auto plain = model(s).plotData();
    auto stages = std::vector<Instruments::GainStageDefinition>(spectrometer->dynodesDefinition.read());
    // The offset is in seconds and x in microseconds, so each time of this stage moves by 2.0
    // while the mid gain stage stays where it was.
    stages[0].offset = 2.0e-6;
    spectrometer->dynodesDefinition.write(stages);
    const auto shifted = model(s).plotData();
    ASSERT_EQ(plain.plotData[0].x.size(), shifted.plotData[0].x.size());
    for (size_t i = 0; i < plain.plotData[0].x.size(); ++i)
        ASSERT_NEAR(shifted.plotData[0].x[i] - plain.plotData[0].x[i], 2.0, 1e-6);
    EXPECT_EQ(plain.plotData[1].x, shifted.plotData[1].x);

    // A stage with fewer samples than the time axis (and the axis's own times).
    const auto times = s->time();
    ASSERT_GT(times.size(), 1500u);
    // Only 1500 samples remain against a longer time axis, so the graph may not run past
    // times[1499]. Values of 20 over a baseline of 10 plot as 10.
    s->gainStageWaveforms()[2]->setAmplitudeDN(std::vector<uint16_t>(1500, 20));
    const auto cut = model(s).plotData();
    const auto& high = cut.plotData[2];
    ASSERT_FALSE(high.x.empty());
    EXPECT_EQ(high.x.size(), high.y.size());
    EXPECT_LE(high.x.back(), times[1499] * 1e6 + 1e-6);
    EXPECT_DOUBLE_EQ(high.x.front(), times[0] * 1e6);
    EXPECT_FLOAT_EQ(high.y.front(), 10.0f);
}

TEST_F(WaveformsPlotModelTest, TitlesFollowTheThemeAndOverlaysKeepTheirColour) {
    const std::pair<PlotTheme, Colours::ColorCase> cases[] = {
        {PlotTheme::white, Colours::ColorCase::macOsBlack},
        {PlotTheme::print, Colours::ColorCase::macOsBlack},
        {PlotTheme::black, Colours::ColorCase::macOsWhite},
        {PlotTheme::none, Colours::ColorCase::macOsWhite},
    };
    // The overlay is looked for on the mid gain graph, whose id is the 2 given here.
    const auto processed = ProcessedEvents::make({{P::processedTofWaveform, integer(2)},
                                           {P::category, integer(4)},
                                           {P::tofMean, integer(12)}});
    for (const auto& [theme, colour] : cases) {
        const auto data = model(spectrum(), processed, theme).plotData();
        EXPECT_EQ(data.theme, theme);
        for (const auto& p : data.plotData) {
            ASSERT_FALSE(p.annotations.empty());
            // The title is the last annotation and takes its colour from the theme; those before
            // it belong to the overlay and keep one colour in every theme.
            const auto& title = p.annotations.back();
            EXPECT_EQ(title.label, p.title);
            EXPECT_EQ(title.color, Colours::Color(colour, 1.0));
            EXPECT_EQ(title.fontSize, 14);
            EXPECT_EQ(title.location, (std::array<double, 2>{0.02, 0.7}));
            for (size_t i = 0; i + 1 < p.annotations.size(); ++i)
                EXPECT_EQ(p.annotations[i].color, WaveformsPlotModel::fswProcessedColor);
        }
        const auto& mid = data.plotData[1];
        EXPECT_EQ(mid.annotations.front().label, "Category 4");
        ASSERT_EQ(mid.markers.size(), 1u);
        EXPECT_EQ(mid.markers[0].type, WaveformsPlotMarker::Type::horizontalLine);
        EXPECT_EQ(mid.markers[0].color, WaveformsPlotModel::fswProcessedColor);
    }
}

// A charge channel's axis is padded by a twentieth below and three above, or
// runs 0.9 to 1.4 times a flat trace; a noise of no number leaves the stage's
// top at its maximum; long traces reach the plot decimated.
TEST_F(WaveformsPlotModelTest, AuxiliaryAxisPaddingNoNoiseAndDecimation) {
    auto s = spectrum();
    const auto channels = Instruments::sortedAuxiliaryChannels(spectrometer);
    ASSERT_FALSE(channels.empty());
    auto w = s->auxiliary()->waveform(channels[0]);
    ASSERT_TRUE(w);
    const size_t n = 5000;
    std::vector<float> times(n);
    for (size_t i = 0; i < n; ++i) times[i] = float(-10e-6 + 20e-6 * double(i) / double(n - 1));
    // Keeps the channel's id, name and conversion and copies the new samples into the existing
    // waveform, so the spectrum goes on using the same object.
    const auto replace = [&](std::vector<float> amplitudes) {
        auto made = Waveforms::Waveform::make(std::move(amplitudes), times, Support::UUID(), w->id(), w->name(),
                                              w->rawDataConversionMethod(), w->conversionFactor(), w->conversionTable());
        w->copyFrom(*made);
    };
    replace(std::vector<float>(n, 50.0f));
    auto data = model(s).plotData();
    // This refers into `data`, which is assigned anew below, so the later checks index `data`
    // again. Position 3 is the first auxiliary channel, after three stages.
    auto& aux = data.plotData[3];
    // A flat trace has no height to pad, so its value is scaled: 0.9 * 50 = 45 and 1.4 * 50 = 70.
    EXPECT_NEAR(aux.yRange[0], 45, 1e-9);
    EXPECT_NEAR(aux.yRange[1], 70, 1e-9);
    std::vector<float> alternating(n);
    for (size_t i = 0; i < n; ++i) alternating[i] = float(i % 2 == 0 ? 0 : 100);
    replace(alternating);
    data = model(s).plotData();
    // The trace runs from 0 to 100, so the padding is 5 below and 15 above.
    EXPECT_NEAR(data.plotData[3].yRange[0], -5, 1e-9);
    EXPECT_NEAR(data.plotData[3].yRange[1], 115, 1e-9);
    EXPECT_LT(data.plotData[3].x.size(), n);
    EXPECT_EQ(data.plotData[3].x.size(), data.plotData[3].y.size());
    EXPECT_NEAR(data.plotData[3].x.front(), double(times.front()) * 1e6, 1e-6);

    s->gainStageWaveforms()[1]->setRmsNoise(std::nan(""));
    data = model(s).plotData();
    // Three times a noise that is not a number cannot exceed the stage's 70 DN, so the axis is the
    // same as with a small noise.
    EXPECT_NEAR(data.plotData[1].yRange[1], 85, 1e-9);
    // Compared without tolerance: 80 * 1.0e-6 rounds to this value, which is not the double
    // nearest to 8e-5.
    EXPECT_EQ(data.xRange[1], 7.999999999999999e-05);
    EXPECT_LT(data.plotData[1].x.size(), 4000u);
}
