/*
 * Checks the values a spectrum derives from its waveform, lines, projectile and accelerator
 * instead of storing them itself. Most tests use small whole-number samples so that windows,
 * masses and filtered voltages can be worked out exactly. Reads pass through the time window, the
 * calibration or the conversion method set beforehand, while writes go to the owned object and may
 * also be published. Some tests call through a MassSpectrum reference, which checks the answers
 * given through that interface. Missing data gives an empty optional, 0 or NaN depending on the
 * call, and the tests fix which one applies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>
#include <vector>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "TestLog/LogCapture.hpp"
#include "Waveforms/ConversionTable.hpp"
#include "events/spectrum/Spectrum.hpp"

using Events::Spectrum;
using Waveforms::RawDataConversionMethod;

namespace {

// A spectrum of ten stored amplitudes 10, 11, … at the times 0, 1, …, 9.
std::shared_ptr<Spectrum> tenSamples() {
    auto spectrum = Spectrum::make();
    std::vector<float> amplitudes;
    for (int i = 0; i < 10; ++i)
        amplitudes.push_back(float(10 + i));
    // Amplitude 10 + t at time t makes a wrong pairing of time and sample visible in the values.
    spectrum->waveform()->setRawAmplitudes(amplitudes);
    spectrum->waveform()->setT0({0.0});
    spectrum->waveform()->setDt({1.0});
    return spectrum;
}

} // namespace

// Checks how the window limits the views of time and amplitude, including windows that select
// nothing.
TEST(SpectrumViews, TimeWindow) {
    struct Case {
        std::vector<double> window;
        std::vector<double> times;
        std::vector<float> amplitudes;
        double length;
    };
    // Both ends belong to the window, so {2, 4} gives three samples, yet equal bounds select none.
    // The length is simply end minus start, so a reversed window gives 2 - 7 = -5; a single value
    // gives 0.
    const Case cases[] = {
        {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 9.0},
        {{2, 4}, {2, 3, 4}, {12, 13, 14}, 2.0},
        {{5, 5}, {}, {}, 0.0},
        {{7, 2}, {}, {}, -5.0},
        {{5}, {}, {}, 0.0},
        {{1, NAN}, {}, {}, NAN},
    };
    for (const auto& c : cases) {
        const auto spectrum = tenSamples();
        spectrum->setInstrumentTimeRange(c.window);
        EXPECT_EQ(spectrum->time(), c.times) << c.window.size();
        EXPECT_EQ(spectrum->amplitude(), c.amplitudes) << c.window.size();
        // NaN is not equal to itself, so it needs its own check.
        if (std::isnan(c.length))
            EXPECT_TRUE(std::isnan(spectrum->timeLength()));
        else
            EXPECT_EQ(spectrum->timeLength(), c.length);
        // Any stored window counts as set, even one that selects no samples.
        EXPECT_EQ(spectrum->hasInstrumentTimeRange(), !c.window.empty());
    }
    const auto empty = Spectrum::make();
    EXPECT_EQ(empty->timeLength(), 0.0);
    EXPECT_FALSE(empty->massRange());
    EXPECT_EQ(empty->massLength(), 0.0);
    const auto reversed = tenSamples();
    reversed->setInstrumentTimeRange({3, 1, 2});
    // The range is handed back as stored, neither sorted nor shortened. Without a window, it spans
    // the first to the last sample time.
    EXPECT_EQ(reversed->timeRange(), (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(tenSamples()->timeRange(), (std::vector<double>{0, 9}));
}

TEST(SpectrumViews, MassesAndTimesOfFlight) {
    const auto spectrum = tenSamples();
    spectrum->setStretchParameter(2.0);
    spectrum->setShiftParameter(1.0);
    // With stretch 2 and shift 1, time 5 gives ((5 - 1) / 2)² = 4. Time 0 lies before the shift
    // and gives 0, not 0.25.
    EXPECT_EQ(spectrum->convertToMass({0.0, 1.0, 5.0, 9.0}), (std::vector<double>{0.0, 0.0, 4.0, 16.0}));
    // Unlike the pure time of flight, this adds the shift: 1 + 2 × sqrt(4) = 5.
    EXPECT_EQ(spectrum->convertToTime(4.0), 5.0);
    EXPECT_EQ(spectrum->convertToTime(std::vector<double>{0, 1, 4}), (std::vector<double>{1, 3, 5}));
    // A negative mass has no real square root and comes back as NaN, so callers have to check for
    // it.
    EXPECT_TRUE(std::isnan(spectrum->convertToTime(-1.0)));
    spectrum->setInstrumentTimeRange({3, 5});
    EXPECT_EQ(spectrum->mass(), (std::vector<double>{1.0, 2.25, 4.0}));
    EXPECT_EQ(spectrum->massRange(), (std::vector<double>{1.0, 4.0}));
    EXPECT_EQ(spectrum->massLength(), 3.0);
    // These masses cover every stored sample and ignore the window, which is still set to {3, 5}
    // here.
    EXPECT_EQ(spectrum->sampledMasses().size(), 10u);
    spectrum->setInstrumentTimeRange({0, 5});
    // Starting before the shift, the range begins at mass 0, the value given to times without a
    // mass.
    EXPECT_EQ(spectrum->massRange(), (std::vector<double>{0.0, 4.0}));
    // Stretch 0 follows the floating-point rules.
    spectrum->setStretchParameter(0.0);
    // (5 - 1) / 0 is infinite and stays so when squared; no exception is raised.
    EXPECT_TRUE(std::isinf(spectrum->convertToMass({5.0})[0]));
}

TEST(SpectrumViews, SamplingAndSize) {
    const auto spectrum = tenSamples();
    // There may be several intervals and starts; the single-value getter returns the first.
    spectrum->waveform()->setDt({1.0, 2.0});
    spectrum->waveform()->setT0({0.0, 20.0});
    EXPECT_EQ(spectrum->samplingTime(), 1.0);
    std::vector<std::vector<double>> intervals;
    auto subscription =
        spectrum->samplingTimesPublished().sink([&](const std::vector<double>& dt) { intervals.push_back(dt); });
    spectrum->setSamplingTime(0.5);
    // The list {1, 2} arrives on subscribing. Setting one interval then replaces the whole list
    // rather than changing its first entry.
    EXPECT_EQ(intervals, (std::vector<std::vector<double>>{{1.0, 2.0}, {0.5}}));
    EXPECT_EQ(spectrum->samplingTimes(), (std::vector<double>{0.5}));
    spectrum->setStartTime(3.0);
    EXPECT_EQ(spectrum->startTimes(), (std::vector<double>{3.0}));
    EXPECT_EQ(Spectrum::make()->samplingTime(), 0.0);
    EXPECT_EQ(Spectrum::make()->startTime(), 0.0);

    const auto stored = Spectrum::make();
    stored->setRawAmplitudes(std::vector<float>(1000, 1.0f));
    // The size is in bytes: 1000 floats of 4 bytes. Digital numbers take 2 bytes each, so the same
    // count gives 2000 below.
    EXPECT_EQ(stored->size(), 4000);
    const auto digital = Spectrum::make();
    digital->setRawDataSource(Waveforms::RawDataSource::dnSignal);
    digital->setAmplitudeDN(std::vector<uint16_t>(1000, 7));
    EXPECT_EQ(digital->size(), 2000);
    // Passing no value does not clear the stored numbers; all 1000 remain.
    digital->setAmplitudeDN(std::nullopt);
    EXPECT_EQ(digital->amplitudeDN()->size(), 1000u);
    EXPECT_EQ(digital->preProcessingShrinking(), 1);
    digital->setPreProcessingShrinking(4);
    EXPECT_EQ(digital->preProcessingShrinking(), 4);
}

// Checks that the conversion method decides where amplitudes, baseline and noise are stored and
// how they are read back.
TEST(SpectrumViews, AmplitudesAndLevelsFollowTheConversionMethod) {
    const auto factor = tenSamples();
    factor->setRawDataConversionMethod(RawDataConversionMethod::factor);
    factor->waveform()->setConversionFactor(2.0f);
    // With a factor, the values given are stored as raw data and multiplied only on reading: 1 × 2
    // = 2. Writing back what was read would therefore scale it twice.
    factor->setAmplitude({1.0f, 2.0f});
    EXPECT_EQ(factor->rawAmplitudes(), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(factor->amplitude(), (std::vector<float>{2.0f, 4.0f}));

    const auto table = tenSamples();
    table->setRawDataConversionMethod(RawDataConversionMethod::table);
    // With a table, the values are taken as physical amplitudes and stored without conversion.
    table->setAmplitude({5.0f, 6.0f});
    EXPECT_EQ(table->waveform()->physicalAmplitudesUnsafe(), (std::vector<float>{5.0f, 6.0f}));

    std::vector<double> baselines;
    auto subscription = table->baselinePublisher().sink([&](const double& v) { baselines.push_back(v); });
    table->setBaseLine(0.1);
    EXPECT_EQ(table->waveform()->physicalBaseline(), 0.1f);
    EXPECT_EQ(table->background()->flatModel(), 0.1f);
    // The baseline is stored as a float, so 0.1 comes back as double(0.1f), which is not equal to
    // the double 0.1. The background's flat model receives the same value.
    EXPECT_EQ(baselines.back(), double(0.1f));
    EXPECT_EQ(table->baseLine(), double(0.1f));

    std::vector<double> noises;
    auto noise = table->rmsNoisePublisher().sink([&](const Spectrum::Voltage& v) { noises.push_back(v.value); });
    table->setRmsNoise(CustomUnits::volts(0.002));
    EXPECT_EQ(table->waveform()->physicalRmsNoise(), 0.002f);
    EXPECT_EQ(noises.back(), double(0.002f));
    factor->setRmsNoise(0.002);
    // With a factor, the noise stays a double and is not scaled by the factor 2, so the exact
    // comparison holds.
    EXPECT_EQ(factor->waveform()->rmsNoise(), 0.002);
    EXPECT_EQ(factor->rmsNoise(), 0.002);
}

TEST(SpectrumViews, TimeOffsets) {
    using R = Instruments::ReferenceTime;
    struct Case {
        R reference;
        std::vector<double> t0;
        double offset, referenceOffset;
    };
    // Only with the spectrum as reference and a known start do the offsets depend on t0: 5 - 2 = 3
    // and 5 + 2 = 7. Otherwise they are the bare shift and 0.
    const Case cases[] = {{R::spectrum, {2.0}, 3.0, 7.0},
                          {R::spectrum, {}, 5.0, 0.0},
                          {R::triggerTime, {2.0}, 5.0, 0.0},
                          {R::spectrometer, {2.0}, 5.0, 0.0}};
    for (const auto& c : cases) {
        const auto spectrum = Spectrum::make();
        spectrum->setReferenceTime(c.reference);
        spectrum->waveform()->setT0(c.t0);
        spectrum->setShiftParameter(5.0);
        EXPECT_EQ(spectrum->timeOffset(), c.offset);
        EXPECT_EQ(spectrum->referenceTimeOffset(), c.referenceOffset);
    }
    const auto spectrum = Spectrum::make();
    EXPECT_FALSE(spectrum->hasMultipleGainData());
    spectrum->setGainStageWaveforms({Waveforms::Waveform::make()});
    EXPECT_TRUE(spectrum->hasMultipleGainData());
    EXPECT_FALSE(spectrum->hasGainStageWaveform("x"));
    // Set after the waveform was handed over, so the lookup has to read the current identifier.
    // The match is exact, including upper and lower case.
    spectrum->gainStageWaveforms()[0]->setIdentifier(std::string("x"));
    EXPECT_TRUE(spectrum->hasGainStageWaveform("x"));
    EXPECT_FALSE(spectrum->hasGainStageWaveform("X"));
}

TEST(SpectrumAsMassSpectrum, IonTypeOfThePolarity) {
    using P = Support::Polarity;
    using I = Support::IonType;
    for (const auto [polarity, ion, logged] :
         {std::tuple{P::positive, I::cation, 0u}, {P::negative, I::anion, 0u}, {P::dual, I::anion, 1u}}) {
        const auto spectrum = Spectrum::make();
        spectrum->setPolarity(polarity);
        // Opened after the polarity is set, so that only what the query itself logs is counted.
        TestLog::LogCapture log("Event.Spectrum", spdlog::level::err);
        const DovArerevid::MassSpectrum& asMassSpectrum = *spectrum;
        EXPECT_EQ(asMassSpectrum.ionType(), ion);
        EXPECT_EQ(log.lines().size(), logged);
    }
}

TEST(SpectrumAsMassSpectrum, AnswersFromTheWaveformAndProjectile) {
    const auto empty = Spectrum::make();
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(empty->hasSpectrum());
    const auto spectrum = tenSamples();
    // The same object seen through its base class, so these calls check what users of that
    // interface receive.
    const DovArerevid::MassSpectrum& m = *spectrum;
    EXPECT_FALSE(m.waveformIsEmpty());
    EXPECT_EQ(m.numberOfSamples(), 10);
    EXPECT_EQ(m.t0(), 0.0);
    EXPECT_EQ(m.dt(), 1.0);
    EXPECT_EQ(m.samplingInterval(4.0), 1.0);
    const auto data = m.waveformData(std::vector<double>{5, 7});
    ASSERT_TRUE(data);
    EXPECT_EQ(data->times, (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(data->amplitudes, (std::vector<float>{15, 16, 17}));
    // Exactly what to read must be given: no range, or a range with only one bound, yields no data
    // instead of the whole waveform.
    EXPECT_FALSE(m.waveformData(std::nullopt));
    EXPECT_FALSE(m.waveformData(std::vector<double>{5}));
    // Without ADC noise the filtered form answers as the plain one; with
    // stored amplitudes there are no digital numbers to filter.
    const auto filtered = spectrum->getData({5, 7}, true, {1.0f}, nullptr);
    ASSERT_TRUE(filtered);
    EXPECT_EQ(filtered->amplitudes, data->amplitudes);
    spectrum->setHasAdcNoise(true);
    // The same call as above now fails, because the noise flag makes filtering necessary.
    EXPECT_FALSE(spectrum->getData({5, 7}, true, {1.0f}, nullptr));

    spectrum->projectile()->setSpeed(CustomUnits::kilometersPerSecond(20.0));
    spectrum->projectile()->setDeltaSpeed(CustomUnits::kilometersPerSecond(2.0));
    using C = Chemistry::ControlParameter;
    EXPECT_EQ(m.controlValue(C::speed), 20.0);
    EXPECT_EQ(m.controlValueUncertainty(C::speed), 2.0);
    EXPECT_FALSE(m.controlValue(C::none));
    EXPECT_FALSE(m.controlValueUncertainty(C::none));
    EXPECT_FALSE(m.formattedControlValue(C::none));
    // A speed alone is not enough for an energy, so the answer is empty rather than 0.
    EXPECT_FALSE(m.controlValue(C::energy)); // no mass
    EXPECT_TRUE(m.formattedControlValue(C::speed));
}

// Checks that noise removal uses each sample's position in the full recording and not its position
// in the selected range.
TEST(SpectrumAsMassSpectrum, AdcFilteredDataPairsEachTimeWithItsSample) {
    // DN 10 … 19 at the times 0 … 9, pattern [1, 2], 0.5 V per DN: the
    // sample at time i reads (10 + i − pattern[i mod 2]) / 2 volts.
    std::vector<float> row;
    // The row is indexed by digital number: entry 11 holds 5.5 volts.
    for (int dn = 0; dn < 256; ++dn)
        row.push_back(0.5f * float(dn));
    const auto table = std::make_shared<Waveforms::ConversionTable>(
        "linear", "test", 1.0f, std::vector<Waveforms::ConversionTable::Row>{row}, std::vector<int64_t>{0});
    const std::vector<float> pattern = {1.0f, 2.0f};
    const auto volts = [](int i) { return 0.5f * float(10 + i - (i % 2 ? 2 : 1)); };
    struct Case {
        std::vector<double> window, range, times;
    };
    // Range {3, 4} starts on an odd sample. Sample 3 reads (13 - 2) / 2 = 5.5; a pattern restarted
    // at the range would use 1 and give 6. The last case shows that a range beyond both ends
    // returns all ten samples despite the window.
    const Case cases[] = {
        {{}, {-1, 100}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{}, {2, 4}, {2, 3, 4}},
        {{2, 6}, {3, 4}, {3, 4}},
        {{2, 6}, {-1, 100}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        const auto spectrum = Spectrum::make();
        spectrum->setRawDataSource(Waveforms::RawDataSource::dnSignal);
        std::vector<uint16_t> dn;
        for (int i = 0; i < 10; ++i)
            dn.push_back(uint16_t(10 + i));
        spectrum->setAmplitudeDN(dn);
        spectrum->waveform()->setT0({0.0});
        spectrum->waveform()->setDt({1.0});
        spectrum->setPreProcessingShrinking(1);
        spectrum->setHasAdcNoise(true);
        spectrum->setInstrumentTimeRange(c.window);
        const auto data = spectrum->getData(c.range, true, pattern, table);
        // Checked before the values are used, since the lines below read through the optional.
        ASSERT_TRUE(data) << c.window.size();
        EXPECT_EQ(data->times, c.times) << c.window.size();
        ASSERT_EQ(data->amplitudes.size(), c.times.size());
        for (size_t k = 0; k < c.times.size(); ++k)
            EXPECT_FLOAT_EQ(data->amplitudes[k], volts(int(c.times[k]))) << c.window.size() << " t=" << c.times[k];
        // The unfiltered form picks the same samples.
        if (c.range[0] >= 0) EXPECT_EQ(spectrum->getData(c.range, false, {}, nullptr)->times, c.times);
        // Filtering needs both the table and a pattern; without either one there is no result, not
        // unfiltered data.
        EXPECT_FALSE(spectrum->getData(c.range, true, pattern, nullptr));
        EXPECT_FALSE(spectrum->getData(c.range, true, {}, table));
    }
}

TEST(SpectrumAsMassSpectrum, LinesAndComposition) {
    const auto spectrum = Spectrum::make();
    const auto line = DovArerevid::Line::make();
    spectrum->setReferenceLineUUID(line->id());
    // The identifier is stored, but the line is looked up in the current list, so it is null until
    // the line has been added.
    EXPECT_EQ(spectrum->referenceLine(), nullptr);
    spectrum->setLines({line});
    EXPECT_EQ(spectrum->referenceLine(), line);
    EXPECT_FALSE(spectrum->isClipped());
    line->setSaturated(true);
    // Clipping is worked out from the lines when asked: setting one line saturated after it was
    // added is enough.
    EXPECT_TRUE(spectrum->isClipped());

    spectrum->setCompositionTypeID(3);
    spectrum->setCompositionType(Chemistry::CompositionType::type4());
    EXPECT_EQ(spectrum->compositionTypeUUID(), Chemistry::CompositionType::type4().uuid);
    // The numeric ID and the type's UUID are kept separately, so setting the type leaves the ID at
    // 3.
    EXPECT_EQ(spectrum->compositionTypeID(), 3);
    spectrum->setCompositionType(std::nullopt);
    EXPECT_FALSE(spectrum->compositionTypeUUID());
}

TEST(SpectrumAsMassSpectrum, EqualityAndHashByUUID) {
    const auto a = Spectrum::make(), b = Spectrum::make();
    EXPECT_EQ(*a, *a);
    EXPECT_FALSE(*a == *b);
    // Equality looks at the UUID alone. Equal spectra must also have equal hashes, or unordered
    // containers would miss them.
    b->setUuid(a->uuid());
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(std::hash<Spectrum>{}(*a), std::hash<Spectrum>{}(*b));
    EXPECT_EQ(a->eventNumber(), -1);
}

TEST(SpectrumProjectileViews, ForwardToTheProjectile) {
    const auto spectrum = Spectrum::make();
    std::vector<double> speeds;
    auto subscription =
        spectrum->projectile()->speedPublisher()->sink([&](const Spectrum::Speed& s) { speeds.push_back(s.value); });
    spectrum->setProjectileSpeed(CustomUnits::kilometersPerSecond(5.0));
    spectrum->setProjectileDeltaSpeed(CustomUnits::kilometersPerSecond(1.0));
    // Only the speed change arrives here. Setting the uncertainty does not publish a speed, and
    // subscribing did not deliver an initial value.
    EXPECT_EQ(speeds, (std::vector<double>{5.0}));
    EXPECT_EQ(spectrum->projectile()->deltaSpeed().value, 1.0);
    // The function changes the speed in place, turning 5 into 6.
    spectrum->modifyProjectileSpeed([](Spectrum::Speed& s) { s.value += 1.0; });
    EXPECT_EQ(spectrum->projectileSpeed().value, 6.0);

    spectrum->setProjectileBulkRadius(CustomUnits::meters(1e-6));
    // Unlike digital amplitudes, an empty value here does clear what was stored.
    spectrum->setProjectileBulkRadius(std::nullopt);
    EXPECT_FALSE(spectrum->projectile()->bulkRadius());
    spectrum->setProjectileOrigin(DovArerevid::DustOrigin::unknown);
    EXPECT_EQ(spectrum->projectile()->origin(), DovArerevid::DustOrigin::unknown);
    spectrum->setImpactCharge(CustomUnits::coulombs(1e-12));
    EXPECT_EQ(spectrum->projectile()->impactCharge().value, 1e-12);
    EXPECT_FALSE(spectrum->projectileEnergy());
}

// Checks the defaults: with no accelerator or with empty lists, the speed is absent while the
// charge is 0, so callers can tell a missing speed but not a missing charge.
TEST(SpectrumProjectileViews, AcceleratorValues) {
    const auto spectrum = Spectrum::make();
    EXPECT_FALSE(spectrum->projectileSpeedQD());
    EXPECT_EQ(spectrum->projectileChargeQD().value, 0.0);
    EXPECT_EQ(spectrum->projectileDeltaChargeQD().value, 0.0);
    const auto lab = DovArerevid::Accelerator::make();
    spectrum->setAccelerator(lab);
    lab->setSpeedQD({});
    lab->setChargeQD({});
    EXPECT_FALSE(spectrum->projectileSpeedQD());
    EXPECT_FALSE(spectrum->projectileDeltaSpeedQD());
    EXPECT_EQ(spectrum->projectileChargeQD().value, 0.0);
    // The first entry is the value and the second its uncertainty.
    lab->setSpeedQD({CustomUnits::kilometersPerSecond(20.0), CustomUnits::kilometersPerSecond(2.0)});
    lab->setChargeQD({CustomUnits::coulombs(3e-15)});
    EXPECT_EQ(spectrum->projectileSpeedQD()->value, 20.0);
    EXPECT_EQ(spectrum->projectileDeltaSpeedQD()->value, 2.0);
    EXPECT_EQ(spectrum->projectileChargeQD().value, 3e-15);
    EXPECT_EQ(spectrum->projectileDeltaChargeQD().value, 3e-15);
}
