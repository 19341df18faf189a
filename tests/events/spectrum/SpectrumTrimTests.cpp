/*
 * Checks cutting a spectrum to a time window, and two neighbouring operations, resetting it and
 * taking metadata from another spectrum. The window is given relative to the shift, so the cut
 * runs from shift + window[0] to shift + window[1], and a start after 0 becomes the new zero of
 * the time axis. Samples and lines outside are dropped, and whatever refers to time moves back by
 * the returned start. If the cut is cancelled or fails, the earlier state must come back, which
 * the tests check by comparing a keyed form taken before the call with one taken after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DovArerevid/accelerator/AuxiliaryProcessingError.hpp"
#include "SpectrumOperationsSupport.hpp"

using Events::Spectrum;
using Events::Testing::fillWaveform;
using Events::Testing::keyedForm;
using Events::Testing::lineAt;
using Events::Testing::richSpectrum;

namespace {

// 100 samples from 0 s, 10 ns apart; stretch 1e-6.
std::shared_ptr<Spectrum> plainSpectrum(double shift, const std::vector<double>& lineTimes) {
    // The samples end at 9.9e-7, so the windows used with this helper end inside the data and the
    // end cut has something to remove.
    auto spectrum = Spectrum::make();
    spectrum->setStretchParameter(1e-6);
    spectrum->setShiftParameter(shift);
    spectrum->setImpactTime(3e-7);
    fillWaveform(spectrum->waveform(), 100, 0.0, 1e-8);
    DovArerevid::LineList lines;
    for (double t : lineTimes)
        lines.push_back(lineAt(t));
    spectrum->setLines(lines);
    return spectrum;
}

// Returns the peak times in list order, which lets the tests check both which lines were kept and
// that their order did not change.
std::vector<double> peakTimes(const Spectrum& spectrum) {
    std::vector<double> times;
    for (const auto& line : spectrum.lineList())
        times.push_back(line->timeAtPeak());
    return times;
}

} // namespace

TEST(SpectrumTrim, EdgeCases) {
    // One run of the cut: shift, window and lines go in; the remaining fields are the state
    // expected afterwards.
    struct Case {
        const char* name;
        double shift;
        std::vector<double> window;
        std::vector<double> lines;
        bool cancelFirst;
        double result;
        std::vector<double> keptLines;
        size_t samples;
        double shiftAfter;
        double impactAfter;
        int signals;
    };
    // With this shift, the window {1e-7, 5e-7} means 2e-7 to 6e-7 on the time axis. Both ends are
    // included, which gives 40 steps of 1e-8 and so 41 samples.
    const double s = 1e-7;
    const Case cases[] = {
        // Start at or before 0: only samples and lines at negative times go; nothing moves.
        {"start before 0", s, {-2e-7, 5e-7}, {-5e-8, 3e-7, 7e-7}, false, 0.0, {3e-7}, 61, s, 3e-7, 2},
        // Lines exactly at start and end stay; the start one moves to 0.
        {"lines at the limits",
         s,
         {1e-7, 5e-7},
         {s + 1e-7, s + 5e-7, 1.5e-7, 6.5e-7},
         false,
         s + 1e-7,
         {0.0, (s + 5e-7) - (s + 1e-7)},
         41,
         s - (s + 1e-7),
         3e-7 - (s + 1e-7),
         2},
        // Two lines at one peak time past the end: both go, one signal each.
        {"two lines at one time",
         s,
         {1e-7, 5e-7},
         {3e-7, 8e-7, 8e-7},
         false,
         s + 1e-7,
         {3e-7 - (s + 1e-7)},
         41,
         s - (s + 1e-7),
         3e-7 - (s + 1e-7),
         2},
        // A cancelled progress is seen at the first checkpoint: everything is restored.
        {"cancelled", s, {1e-7, 5e-7}, {3e-7, 8e-7}, true, 0.0, {3e-7, 8e-7}, 100, s, 3e-7, 2},
        // A negative shift cuts only the end.
        {"negative shift", -s, {1e-7, 5e-7}, {3e-7, 4.5e-7}, false, 0.0, {3e-7}, 41, -s, 3e-7, 1},
    };
    for (const auto& c : cases) {
        const auto spectrum = plainSpectrum(c.shift, c.lines);
        // This has to be taken before the cut, since the cancelled case compares against it.
        const auto before = keyedForm(*spectrum);
        // Starts at -1 to absorb the value delivered on subscribing, so that afterwards the
        // counter holds only the signals caused by the cut.
        int signals = -1;
        auto token = spectrum->linesStateChange().sink([&](Spectrum::Signal) { ++signals; });
        // The cancellation is set before the call, so the outcome does not depend on timing.
        if (c.cancelFirst) spectrum->progress()->cancel();
        EXPECT_DOUBLE_EQ(spectrum->trim(c.window), c.result) << c.name;
        const auto kept = peakTimes(*spectrum);
        ASSERT_EQ(kept.size(), c.keptLines.size()) << c.name;
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_NEAR(kept[i], c.keptLines[i], 1e-15) << c.name;
        EXPECT_EQ(spectrum->waveform()->samplingPoints(), int64_t(c.samples)) << c.name;
        // In each case the axis starts at 0: either the start was moved there, or the first sample
        // was at 0 and stayed.
        EXPECT_EQ(spectrum->startTime(), 0.0) << c.name;
        EXPECT_NEAR(spectrum->shiftParameter(), c.shiftAfter, 1e-15) << c.name;
        EXPECT_NEAR(spectrum->impactTime(), c.impactAfter, 1e-15) << c.name;
        // The total is set even for a cancelled cut, so 100 here only shows that the work was
        // begun.
        EXPECT_EQ(spectrum->progress()->totalUnitCount(), 100) << c.name;
        if (c.cancelFirst) {
            EXPECT_EQ(keyedForm(*spectrum), before) << c.name;
            EXPECT_EQ(spectrum->progress()->completedUnitCount(), 0) << c.name;
            // Only a lower bound is checked, because undoing the removal may signal as well.
            EXPECT_GE(signals, 1) << c.name;
        } else {
            EXPECT_EQ(signals, c.signals) << c.name;
            EXPECT_EQ(spectrum->progress()->completedUnitCount(), 100) << c.name;
        }
    }
    // Without a time range, or without two finite increasing bounds of the window, nothing happens at all.
    const auto empty = Spectrum::make();
    EXPECT_EQ(empty->trim({1e-7, 5e-7}), 0.0);
    // A total of -1 means the progress was never set up: the call returned before starting any
    // work.
    EXPECT_EQ(empty->progress()->totalUnitCount(), -1);
    // A missing bound, NaN in either place, an infinite end, reversed bounds and equal bounds are
    // each refused. NaN needs its own cases because comparisons with it are false.
    const std::vector<double> badWindows[] = {{1e-7},           {NAN, 5e-7},  {1e-7, NAN},
                                              {1e-7, INFINITY}, {5e-7, 1e-7}, {3e-7, 3e-7}};
    for (const auto& window : badWindows) {
        const auto spectrum = plainSpectrum(1e-7, {3e-7});
        const auto before = keyedForm(*spectrum);
        EXPECT_EQ(spectrum->trim(window), 0.0) << window.size() << " " << window[0];
        EXPECT_EQ(keyedForm(*spectrum), before) << window.size() << " " << window[0];
        EXPECT_EQ(spectrum->progress()->totalUnitCount(), -1) << window.size() << " " << window[0];
    }
}

TEST(SpectrumTrim, ALineBeforeTheStartGoesEvenWhenAMovedLineSharesItsTime) {
    // The kept line moves to exactly the peak time of a line before the start.
    const double s = 1e-7, start = s + 1e-7;
    // The lines are added afterwards so that the test keeps their pointers and can tell which
    // object survived.
    const auto spectrum = plainSpectrum(s, {});
    // With start = 2e-7, the kept line moves from 3e-7 to 1e-7, exactly where the early line
    // already sits. Choosing lines by time after the move would confuse the two.
    const auto kept = lineAt(3e-7), early = lineAt(3e-7 - start);
    ASSERT_LT(early->timeAtPeak(), start);
    spectrum->setLines({kept, early});
    EXPECT_DOUBLE_EQ(spectrum->trim({1e-7, 5e-7}), start);
    ASSERT_EQ(spectrum->lineList().size(), 1u);
    // Compares the pointer, not the time, since both lines would show the same time here.
    EXPECT_EQ(spectrum->lineList()[0], kept);
    EXPECT_EQ(kept->timeAtPeak(), 3e-7 - start);
}

TEST(SpectrumTrim, EveryTimeReferenceMovesWithTheStart) {
    const auto spectrum = richSpectrum();
    // The window selects the same samples before and after.
    spectrum->setInstrumentTimeRange({2.5e-7, 5.5e-7});
    const auto selected = spectrum->amplitude();
    ASSERT_EQ(selected.size(), 31u);
    const double start = spectrum->trim({1e-7, 8e-7});
    EXPECT_DOUBLE_EQ(start, 2e-7);
    EXPECT_EQ(spectrum->amplitude(), selected);
    EXPECT_NEAR(spectrum->instrumentTimeRange()[0], 0.5e-7, 1e-15);
    // Gain stages are cut along with the main waveform: they start at 0 again and keep the same
    // number of samples as it has.
    for (const auto& stage : spectrum->gainStageWaveforms()) {
        EXPECT_EQ(stage->t0(), std::vector<double>{0.0});
        EXPECT_EQ(stage->samplingPoints(), spectrum->waveform()->samplingPoints());
    }
    // The background's own time points are moved but not cut, so one may become negative: 1e-7 -
    // 2e-7 = -1e-7.
    const auto userTimes = *spectrum->background()->userModelTime();
    EXPECT_NEAR(userTimes[0], -1e-7, 1e-12);
    EXPECT_NEAR(userTimes[1], 3e-7, 1e-12);
    // The accelerator and auxiliary waveforms only have their axes moved, so their start becomes
    // negative instead of returning to 0.
    EXPECT_NEAR(spectrum->accelerator()->waveform()->t0()[0], -2e-7, 1e-15);
    EXPECT_NEAR(spectrum->auxiliary()->waveforms()[0]->t0()[0], -2e-7, 1e-15);
    EXPECT_NEAR(spectrum->lineList()[0]->timeAtPeak(), 0.0, 1e-15);
    // The half-maximum times move with the peak and may fall below 0, even though the peak itself
    // lies exactly on the new start.
    const auto halfMaximum = spectrum->lineList()[0]->timesAtFWHM();
    EXPECT_NEAR(halfMaximum[0], -1e-9, 1e-15);
    EXPECT_NEAR(halfMaximum[1], 1e-9, 1e-15);
}

TEST(SpectrumTrim, AnAuxiliaryFailureRestoresTheSpectrumBeforeItIsThrown) {
    const auto spectrum = richSpectrum();
    // An auxiliary fit whose time point cannot move: the change is undone and refused.
    const auto channel = spectrum->auxiliary()->waveforms()[0];
    channel->setFitModel(Waveforms::WaveformModel(Waveforms::WaveformModel::Case::noShielding));
    Waveforms::Waveform::ParameterList infos;
    for (int i = 0; i < 5; ++i)
        infos.push_back(NumericalMethods::ParameterInfo::make());
    // Setting the value inside the observer notifies the observer again; this flag ends that
    // recursion.
    bool undoing = false;
    // The fifth parameter is the time point of this model, the one a shift of the time axis has to
    // change.
    const auto timePoint = infos[4];
    auto token = timePoint->observe([&](std::string_view key) {
        if (undoing || key != "value") return;
        undoing = true;
        timePoint->setValue(0.0);
        undoing = false;
        // Thrown only after the old value 0 is back, so the parameter itself is unchanged when the
        // failure reaches the cut.
        throw std::runtime_error("time point fixed");
    });
    channel->setFitParametersInfo(infos);
    channel->setFitParameters(std::vector<double>{1, 2, 3, 4, 5});
    channel->setIsFitted(true);
    spectrum->setInstrumentTimeRange({2.5e-7, 5.5e-7});
    // Taken after the channel is fully prepared; otherwise the setup itself would show up as a
    // difference.
    const auto before = keyedForm(*spectrum);
    try {
        spectrum->trim({1e-7, 8e-7});
        // Reached only when no exception was thrown.
        FAIL() << "the auxiliary channel cannot move";
    } catch (const DovArerevid::AuxiliaryProcessingError& error) {
        // The observer throws a plain runtime_error, but the caller receives the auxiliary error
        // with this case. Any other exception type would escape the handler and fail the test.
        EXPECT_EQ(error.errorCase(), DovArerevid::AuxiliaryProcessingError::Case::failedToShiftTimeFrame);
    }
    EXPECT_EQ(keyedForm(*spectrum), before);
    EXPECT_EQ(spectrum->waveform()->samplingPoints(), 100);
    EXPECT_EQ(spectrum->lineList().size(), 3u);
    EXPECT_EQ(spectrum->shiftParameter(), 1e-7);
    // A failed cut must not look finished, so the completed count may not equal the total.
    EXPECT_NE(spectrum->progress()->completedUnitCount(), spectrum->progress()->totalUnitCount());
}

TEST(SpectrumTrim, CleanResetsLinesAndCalibration) {
    const auto spectrum = richSpectrum();
    spectrum->setReferenceLineUUID(spectrum->lineList()[0]->id());
    spectrum->setCalibrationRating(DovArerevid::Quality::good);
    int signals = -1;
    auto token = spectrum->linesStateChange().sink([&](Spectrum::Signal) { ++signals; });
    spectrum->clean();
    EXPECT_TRUE(spectrum->lineList().empty());
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(spectrum->shiftParameter(), 0.0);
    // The stretch ends at 1e-6 while the shift ends at 0: the mass conversion divides by the
    // stretch, so a 0 there would give infinite masses.
    EXPECT_EQ(spectrum->stretchParameter(), 1e-6);
    EXPECT_EQ(spectrum->stretchParameterFit(), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(spectrum->shiftParameterFit(), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(spectrum->calibrationRating(), DovArerevid::Quality::notApplicable);
    EXPECT_FALSE(spectrum->referenceLineUUID());
    EXPECT_EQ(spectrum->calibrationState(), Events::CalibrationState());
    // Without lines it still signals.
    spectrum->clean();
    EXPECT_EQ(signals, 2);
}

TEST(SpectrumTrim, LinkTakesTheSourcesMetadata) {
    using Method = Events::ProjectileDataMethod;
    struct Case {
        const char* name;
        bool massScale;
        Method method;
        bool receiverHasAccelerator;
    };
    const Case cases[] = {
        {"with mass scale, QD values", true, Method::acceleratorQD, false},
        {"without mass scale, other methods", false, Method::instrumentSensor, true},
    };
    for (const auto& c : cases) {
        const auto source = richSpectrum();
        // Set on the source so that the copied flag can be told apart from a receiver that never
        // received it.
        source->setIsDoubleSpectrum(true);
        auto& from = *source->projectile();
        from.setSpeed(CustomUnits::kilometersPerSecond(5));
        from.setSpeedMethod(c.method);
        from.setRadiusMethod(c.method);
        from.setDeltaBulkRadius(CustomUnits::zeroMeters());
        // The source has no bulk radius. Linking must not erase the 7 that the receiver holds,
        // which is checked below.
        from.setBulkRadius(std::nullopt);
        from.setMassMethod(c.method);
        from.setChargeMethod(c.method);
        from.setDensity(CustomUnits::Measurement<CustomUnits::UnitDensity>(2500, CustomUnits::UnitDensity::baseUnit()));
        source->accelerator()->setSpeedQD({CustomUnits::kilometersPerSecond(5), CustomUnits::kilometersPerSecond(1)});
        source->accelerator()->setIdentifierPSU("psu");

        const auto receiver = Spectrum::make();
        receiver->setStretchParameter(2e-6);
        auto& to = *receiver->projectile();
        to.setBulkRadius(CustomUnits::Measurement<CustomUnits::UnitLength>(7, CustomUnits::UnitLength::baseUnit()));
        // Covers both paths: one receiver needs an accelerator created by the link, the other
        // already has one.
        if (c.receiverHasAccelerator) receiver->setAccelerator(DovArerevid::Accelerator::make());
        receiver->link(*source, c.massScale);

        EXPECT_EQ(receiver->metaDataSource(), source->uuid()) << c.name;
        EXPECT_EQ(receiver->eventType(), DovArerevid::EventType::gridImpact) << c.name;
        EXPECT_EQ(receiver->stretchParameter(), c.massScale ? 1e-6 : 2e-6) << c.name;
        EXPECT_EQ(receiver->isDoubleSpectrum(), c.massScale) << c.name;
        // The shift is not taken over even with the mass scale; only the stretch follows that
        // switch.
        EXPECT_NE(receiver->shiftParameter(), source->shiftParameter()) << c.name;
        // Speed, its method and the radius uncertainty come over only when the source's method is
        // acceleratorQD. With another method the receiver keeps speed 0 and method none, while the
        // density is copied in both cases.
        const bool qd = c.method == Method::acceleratorQD;
        EXPECT_EQ(to.speed().value, qd ? 5.0 : 0.0) << c.name;
        EXPECT_EQ(to.speedMethod(), qd ? Method::acceleratorQD : Method::none) << c.name;
        EXPECT_EQ(to.bulkRadius()->value, 7.0) << c.name;
        EXPECT_EQ(to.deltaBulkRadius().has_value(), qd) << c.name;
        EXPECT_EQ(to.density().value, 2500.0) << c.name;
        ASSERT_TRUE(receiver->accelerator()) << c.name;
        // The accelerator's values are copied but its waveform is left behind.
        EXPECT_FALSE(receiver->accelerator()->waveform()) << c.name;
        EXPECT_EQ(receiver->accelerator()->speedQD().size(), 2u) << c.name;
        EXPECT_EQ(receiver->accelerator()->speedPSU().value, 3.0) << c.name;
        EXPECT_EQ(receiver->accelerator()->identifierPSU(), "psu") << c.name;
    }
}

TEST(SpectrumTrim, ShortTimeListsAndAxesWithoutStart) {
    // A one-value time range limits the end cut by the end alone; a line with
    // one half-maximum time moves it; a gain stage without t0 keeps its axis.
    const auto spectrum = plainSpectrum(1e-7, {3e-7, 5.5e-7, 6.5e-7});
    spectrum->setInstrumentTimeRange({5e-7});
    spectrum->lineList()[0]->setTimesAtFWHM({3e-7});
    auto bare = Waveforms::Waveform::make();
    bare->setRawAmplitudes(std::vector<float>(10, 1.0f));
    spectrum->setGainStageWaveforms({bare});
    EXPECT_DOUBLE_EQ(spectrum->trim({1e-7, 5e-7}), 2e-7);
    const auto kept = peakTimes(*spectrum);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NEAR(kept[0], 1e-7, 1e-15);
    EXPECT_NEAR(kept[1], 3.5e-7, 1e-15);
    ASSERT_EQ(spectrum->lineList()[0]->timesAtFWHM().size(), 1u);
    EXPECT_NEAR(spectrum->lineList()[0]->timesAtFWHM()[0], 1e-7, 1e-15);
    // With no start time there is nothing to move or to measure the cut against, so all 10 samples
    // remain.
    EXPECT_TRUE(bare->t0().empty());
    EXPECT_EQ(bare->samplingPoints(), 10);
}
