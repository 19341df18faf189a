/*
 * Runs waveform fits on auxiliary channels and checks what they leave behind: statuses, progress,
 * calibration flags, levels on the waveform and values on the projectile. The pulses are computed
 * from the fit models with known parameters, and the grid-sensor signal comes from a JSON fixture,
 * so results can be compared with numbers known beforehand. Many tests run a blocking form and a
 * task form of the same operation and pin down where the two differ. The results are read straight
 * after either call, so the task form has to be finished when it returns.
 */
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AuxiliaryFixture.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Instruments/definitions/GridFeatureFit.hpp"
#include "SpectrumFields/TestSpectrum.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestLog/LogCapture.hpp"
#include "Waveforms/processing/ConversionTable.hpp"
#include "events/auxiliary/Auxiliary+WaveformModel.hpp"

namespace {

using namespace AuxiliaryFixture;
using DovArerevid::AuxiliaryProcessingStatus;
using Events::CalibrationState;
using Status = DovArerevid::ProcessingStatusCase;
using Waveforms::WaveformModel;

// A noisy pulse on channel wf1: 400 samples of 0.05 µs, impact at 5 µs,
// ready for a noShielding fit.
std::shared_ptr<Waveforms::Waveform> pulse() {
    // Index 3 is the baseline and index 4 the impact time in seconds; later tests rely on these
    // positions. The baseline is zero here because the recorded 0.3 DN is added to the samples
    // instead.
    const std::vector<double> truth{2.0, 1.5e-6, 4.0e-5, 0.0, 5.0e-6};
    std::vector<float> raw(400);
    // The fixed seed gives the same generator sequence in each run, so two pulses made in one
    // program are identical. The standard does not fix how normal_distribution uses that sequence,
    // so expected values need tolerances.
    std::mt19937 generator(11);
    std::normal_distribution<float> noise(0, 0.02f);
    std::vector<double> times(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        times[i] = double(i) * 5e-8;
    const auto curve = WaveformModel(WaveformModel::Case::noShielding).evaluate(times, truth);
    // Sample = curve + noise + 0.3. The baseline of 0.3 and the noise of 0.02 set on the waveform
    // below describe these samples and must change with them.
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = float(curve[i]) + noise(generator) + 0.3f;
    auto w = waveform(0);
    w->setRawAmplitudesUnsafe(raw);
    // Start and step must match the times the curve was evaluated at, since the fixture's default
    // step is 1 µs and would stretch the 20 µs record to 400 µs.
    w->setT0({0});
    w->setDt({5e-8});
    w->setRmsNoise(0.02);
    w->setBaseLine(0.3);
    w->setFitModel(WaveformModel(WaveformModel::Case::noShielding));
    // Comes after samples, baseline and model are in place and leaves the waveform with the
    // parameter set a fit needs; without one the fit is cancelled, as
    // ChannelsWithoutModelOrParameters shows.
    w->prepareFitParameters(false);
    return w;
}

// The statuses an auxiliary sends, by case.
struct Statuses {
    // The callback captures this, so the object has to stay where it was built while the
    // subscription runs. A text is kept just for statuses that carry a name.
    explicit Statuses(DovArerevid::Auxiliary& auxiliary)
        : subscription(auxiliary.processingStatusSubject().sink([this](const AuxiliaryProcessingStatus& s) {
              cases.push_back(s.statusCase());
              if (s.willPerformName()) texts.push_back(*s.willPerformName());
          })) {}
    std::vector<Status> cases;
    std::vector<std::string> texts;
    // Declared last on purpose to be built after the two vectors and destroyed before them, so the
    // callback never meets a vector that is not alive.
    Support::Cancellable subscription;
};

// Carries the auxiliary and the spectrum out of fitPulse, so a test can inspect them after the
// spectrometer and the status recorder there are gone.
struct Run {
    std::shared_ptr<DovArerevid::Auxiliary> auxiliary;
    std::shared_ptr<TestSpectrum::TestSpectrum> spectrum = TestSpectrum::TestSpectrum::make(42);
};

// Processes a new pulse as the given waveform type, in the task form or the blocking one. The
// recorder ends with this function, so a caller who wants the statuses passes a vector to receive
// a copy.
Run fitPulse(WaveformType type, bool task, std::vector<Status>* cases = nullptr) {
    Run run{DovArerevid::Auxiliary::make({pulse()})};
    const auto s = spectrometer({definition(type, AuxiliaryChannel::wf1)});
    // Subscribed before processing begins; otherwise startedProcessing would be missed.
    Statuses statuses(*run.auxiliary);
    if (task)
        Events::processWaveformAsync(*run.auxiliary, AuxiliaryChannel::wf1, run.spectrum.get(), s.get(), std::nullopt,
                                     nullptr, std::nullopt);
    else
        Events::processWaveform(*run.auxiliary, AuxiliaryChannel::wf1, run.spectrum.get(), s.get(), std::nullopt,
                                nullptr, std::nullopt, false);
    if (cases) *cases = statuses.cases;
    return run;
}

// Which types are fitted, which calibration flag each sets and whether an impact time is written,
// for both forms side by side.
TEST(AuxiliaryWaveformFit, RoutesEachTypeInBothForms) {
    struct Case {
        WaveformType type;
        bool fitted;
        // Compared with the whole raw calibration state, so 0 means that no flag at all was set,
        // and a nonzero value that no other flag came with it.
        int64_t blockingFlag, taskFlag;
        bool blockingImpactTime, taskImpactTime;
    };
    const int64_t target = CalibrationState::targetWaveformFitted.rawValue();
    const int64_t ion = CalibrationState::ionGridWaveformFitted.rawValue();
    // The forms part on the low-gain and high-gain target rows: the blocking form treats them like
    // the target and sets flag and impact time, the task form fits them and sets neither. The
    // acceleration grid and other types are fitted without a flag or an impact time. The last
    // three types are not fitted and send no status.
    const Case cases[] = {
        {WaveformType::targetWaveform, true, target, target, true, true},
        {WaveformType::lowGainTargetWaveform, true, target, 0, true, false},
        {WaveformType::highGainTargetWaveform, true, target, 0, true, false},
        {WaveformType::ionGridWaveform, true, ion, ion, false, false},
        {WaveformType::accelerationGridWaveform, true, 0, 0, false, false},
        {WaveformType::other, true, 0, 0, false, false},
        {WaveformType::secondaryTargetWaveform, false, 0, 0, false, false},
        {WaveformType::midGainWaveform, false, 0, 0, false, false},
        {WaveformType::undefined, false, 0, 0, false, false},
    };
    // The first willPerform precedes the fit. The second comes after it, since a run that fails or
    // is cancelled at the fit stops with just one.
    const std::vector<Status> fitted{Status::startedProcessing, Status::willPerform, Status::willPerform,
                                     Status::finishedProcessing};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Support::text(c.type)));
        std::vector<Status> blockingCases, taskCases;
        const auto blocking = fitPulse(c.type, false, &blockingCases);
        const auto task = fitPulse(c.type, true, &taskCases);
        EXPECT_EQ(blockingCases, c.fitted ? fitted : std::vector<Status>{});
        EXPECT_EQ(taskCases, c.fitted ? fitted : std::vector<Status>{});
        EXPECT_EQ(blocking.spectrum->calibrationState().read().rawValue(), c.blockingFlag);
        EXPECT_EQ(task.spectrum->calibrationState().read().rawValue(), c.taskFlag);
        // The spectrum's impact time reads 0 until it is assigned, so nonzero stands for assigned.
        EXPECT_EQ(blocking.spectrum->impactTime().read() != 0, c.blockingImpactTime);
        EXPECT_EQ(task.spectrum->impactTime().read() != 0, c.taskImpactTime);
        const auto w = blocking.auxiliary->waveform(AuxiliaryChannel::wf1);
        EXPECT_EQ(w->isFitted(), c.fitted);
        if (c.fitted) {
            EXPECT_TRUE(w->rawMaximumAmplitude());
            // Ten units mean a finished channel; the tests on errors and cancellation measure
            // against the same number.
            EXPECT_EQ(blocking.auxiliary->progress()->completedUnitCount(), 10);
            EXPECT_EQ(task.auxiliary->progress()->completedUnitCount(), 10);
        }
    }
}

// Both runs fit identical samples, which is why the levels of one can be compared closely with
// those of the other.
TEST(AuxiliaryWaveformFit, ReadBackFeaturesOfBothForms) {
    const auto blocking = fitPulse(WaveformType::targetWaveform, false);
    const auto task = fitPulse(WaveformType::targetWaveform, true);
    const auto b = blocking.auxiliary->waveform(AuxiliaryChannel::wf1);
    const auto t = task.auxiliary->waveform(AuxiliaryChannel::wf1);
    // The task form places the rise-time levels at 10 % and 90 % of the pulse;
    // the blocking form leaves them to the channel's feature determination.
    ASSERT_TRUE(b->raw10PercentAmplitude());
    ASSERT_TRUE(t->raw10PercentAmplitude() && t->rawMaximumAmplitude());
    // Index 0 of a level is its time and index 1 its value, so A is the raw value of the maximum,
    // and both rise levels are checked as fractions of it.
    const double A = (*t->rawMaximumAmplitude())[1];
    EXPECT_NEAR((*t->raw10PercentAmplitude())[1], 0.1 * A, 1e-9);
    EXPECT_NEAR((*t->raw90PercentAmplitude())[1], 0.9 * A, 1e-9);
    // Neither the definition nor the noShielding model provides a dust level here, so none may
    // appear.
    EXPECT_FALSE(t->rawDustValue());
    // Both moved the baseline by the fitted one; the raw maximum of both is the
    // new baseline plus the height.
    EXPECT_NEAR(b->baseLine(), t->baseLine(), 1e-12);
    EXPECT_NEAR((*b->rawMaximumAmplitude())[1], A, 1e-6);
    // The pulse was built with its impact at 5 µs; the tolerance is one sample step.
    EXPECT_NEAR(blocking.spectrum->impactTime().read(), 5e-6, 0.05e-6);
}

// Two reasons to give up before a fit starts. A missing model cancels in silence, while a missing
// parameter set also writes a log line. In both cases startedProcessing is not sent.
TEST(AuxiliaryWaveformFit, ChannelsWithoutModelOrParameters) {
    for (const bool task : {false, true}) {
        SCOPED_TRACE(task);
        // Opened anew for each form, so a line logged by the blocking form cannot satisfy the
        // check on the task form.
        TestLog::LogCapture log("Events");
        auto w = pulse();
        // A default-constructed model stands for a channel without a model.
        w->setFitModel(WaveformModel());
        auto auxiliary = DovArerevid::Auxiliary::make({w});
        const auto s = spectrometer({definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1)});
        TestSpectrum::TestSpectrum spectrum;
        {
            // The block ends this recorder, so the second half counts its statuses from an empty
            // list.
            Statuses statuses(*auxiliary);
            if (task)
                Events::fitWaveformModelAsync(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), std::nullopt);
            else
                Events::fitWaveformModel(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), std::nullopt, false);
            EXPECT_EQ(statuses.cases, std::vector<Status>{Status::canceledProcessing});
            EXPECT_TRUE(log.lines().empty());
        }
        w->setFitModel(WaveformModel(WaveformModel::Case::noShielding));
        // With the model restored, the parameter set is the one thing still lacking.
        w->setFitParametersInfo(std::nullopt);
        Statuses statuses(*auxiliary);
        if (task)
            Events::fitWaveformModelAsync(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), std::nullopt);
        else
            Events::fitWaveformModel(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), std::nullopt, false);
        EXPECT_EQ(statuses.cases, std::vector<Status>{Status::canceledProcessing});
        // The leading space belongs to the message and is compared with it.
        EXPECT_EQ(log.lines(), std::vector<std::string>{" No parameter info objects defined for waveform fit wf1"});
        EXPECT_EQ(spectrum.calibrationState().read().rawValue(), 0);
    }
}

TEST(AuxiliaryWaveformFit, AFitErrorIsReportedAndEndsOnlyTheChannel) {
    for (const bool task : {false, true}) {
        auto auxiliary = DovArerevid::Auxiliary::make({pulse()});
        const auto s = spectrometer({definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1)});
        TestSpectrum::TestSpectrum spectrum(7);
        Statuses statuses(*auxiliary);
        // At a step of 0.05 µs this range holds at most five of the 400 samples, no more than the
        // model has parameters, and all of them lie before the impact at 5 µs.
        const Events::TimeRange tooShort = std::vector<double>{0, 2e-7};
        if (task)
            Events::fitWaveformModelAsync(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), tooShort);
        else
            Events::fitWaveformModel(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), tooShort, false);
        // The error arrives as a status instead of an exception, and finishedProcessing does not
        // follow it.
        EXPECT_EQ(statuses.cases,
                  (std::vector<Status>{Status::startedProcessing, Status::willPerform, Status::caughtError}));
        // The text is put together from the definition's symbol, QT by default in the fixture, and
        // the number given to the spectrum, 7.
        EXPECT_EQ(statuses.texts, std::vector<std::string>{"Fit QT waveform of spectrum #7..."});
        EXPECT_EQ(spectrum.calibrationState().read().rawValue(), 0);
        // A failed channel still counts as done, so progress over several channels can reach its
        // end.
        EXPECT_EQ(auxiliary->progress()->completedUnitCount(), 10);
    }
}

// Both halves ask for cancellation before the call, yet the fit is still announced. The request
// takes effect after the fit, before the second willPerform and before the spectrum is marked.
TEST(AuxiliaryWaveformFit, CancellationAfterTheFit) {
    const auto s = spectrometer({definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1)});
    {
        // Blocking: the auxiliary's progress is cancelled; canceledProcessing, progress left where it was.
        auto auxiliary = DovArerevid::Auxiliary::make({pulse()});
        auxiliary->progress()->cancel();
        TestSpectrum::TestSpectrum spectrum;
        Statuses statuses(*auxiliary);
        Events::fitWaveformModel(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), std::nullopt, false);
        EXPECT_EQ(statuses.cases,
                  (std::vector<Status>{Status::startedProcessing, Status::willPerform, Status::canceledProcessing}));
        // Unlike the failed fit above, a cancelled blocking run does not fill up the progress.
        EXPECT_LT(auxiliary->progress()->completedUnitCount(), 10);
        EXPECT_EQ(spectrum.calibrationState().read().rawValue(), 0);
    }
    {
        // Task: the task is cancelled; no status, progress completed.
        auto auxiliary = DovArerevid::Auxiliary::make({pulse()});
        std::stop_source stop;
        stop.request_stop();
        TestSpectrum::TestSpectrum spectrum;
        Statuses statuses(*auxiliary);
        // The token is the task form's way to be stopped; the auxiliary's own progress is not
        // cancelled here, which is why it can still reach ten.
        Events::fitWaveformModelAsync(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), std::nullopt,
                                      stop.get_token());
        EXPECT_EQ(statuses.cases, (std::vector<Status>{Status::startedProcessing, Status::willPerform}));
        EXPECT_EQ(auxiliary->progress()->completedUnitCount(), 10);
        EXPECT_EQ(spectrum.calibrationState().read().rawValue(), 0);
    }
}

// Unlike the direct calls, this entry point takes shared pointers, so the processing it starts can
// hold on to the objects after the call has returned.
TEST(AuxiliaryWaveformFit, StartedProcessingEndsItsProgressStream) {
    auto auxiliary = DovArerevid::Auxiliary::make({pulse()});
    std::shared_ptr<const Instruments::Spectrometer> s =
        spectrometer({definition(WaveformType::ionGridWaveform, AuxiliaryChannel::wf1)});
    auto spectrum = TestSpectrum::TestSpectrum::make(3);
    auto stream = Events::startWaveformProcessing(auxiliary, AuxiliaryChannel::wf1, spectrum, s, std::nullopt, nullptr,
                                                  std::nullopt);
    double last = 0;
    // The loop leaves when the stream closes, so a stream left open would hang the test here.
    // Since last starts at 0, a stream that closes without a value fails the check below. The
    // spectrum is read once the loop is over.
    for (const double fraction : stream)
        last = fraction; // ends at 1.0
    EXPECT_EQ(last, 1.0);
    EXPECT_EQ(spectrum->calibrationState().read(), CalibrationState::ionGridWaveformFitted);
}

// The same pulse (2.0 over 0.3 DN, a maximum of about 1.70 over the
// baseline) recorded over 0.3 DN and over 50.3 DN: the blocking form's raw
// maximum stands at the peak, so the impact charge the channel's features give
// is the height of the pulse either way.
TEST(AuxiliaryWaveformFit, BlockingFormMaximumDoesNotDependOnTheRecordedBaseline) {
    // The flags work together: the maximum amplitude becomes the impact value, and as the
    // reference channel it passes that value on to the projectile's impact charge.
    auto d = definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1);
    d.hasImpactChargeFeature = true;
    d.impactChargeFeatureIsMaximumAmplitude = true;
    d.isReference = true;
    const auto s = spectrometer({d});
    for (const float offset : {0.0f, 50.0f}) {
        SCOPED_TRACE(offset);
        auto w = pulse();
        // This is a copy, so the shifted samples have to be written back to the waveform.
        auto raw = *w->rawAmplitudes(std::nullopt);
        for (auto& a : raw)
            a += offset;
        w->setRawAmplitudesUnsafe(raw);
        // The baseline moves with the samples, so the signal above it stays the same and the
        // parameter set prepared in pulse() still fits.
        w->setBaseLine(0.3 + offset);
        auto auxiliary = DovArerevid::Auxiliary::make({w});
        TestSpectrum::TestSpectrum spectrum;
        Events::fitWaveformModel(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), std::nullopt, false);
        const auto height = w->fittedMaximum();
        ASSERT_TRUE(height && w->rawMaximumAmplitude());
        // The peak lies below the first true parameter of 2.0, so a test on the height must use
        // the curve's maximum and not that parameter.
        EXPECT_NEAR(height->second, 1.70, 0.01);
        // About 0.3 + 1.70 = 2.0 DN for the first offset and 50.3 + 1.70 = 52.0 DN for the second.
        EXPECT_NEAR((*w->rawMaximumAmplitude())[1], w->baseLine() + height->second, 1e-6);
        // The fixture's conversion factor is 1 by default, so a height in DN and the charge
        // derived from it are the same number.
        EXPECT_NEAR(spectrum.projectileValue->impactCharge().value, height->second, 1e-5);
    }
}

// The task form's levels of a dust channel are heights over the channel's
// baseline: the same pulse (dust level 0.5 DN, 1e-15 C each, maximum 2.2 DN
// over the baseline) recorded over 0.3 DN and over 50.3 DN gives the same
// charges and the same rise levels over its baseline.
TEST(AuxiliaryWaveformFit, TaskFormDustLevelsDoNotDependOnTheRecordedBaseline) {
    // The first five values are those of pulse(); index 5 is the dust level of 0.5 DN that the
    // image-charge model adds.
    const std::vector<double> truth{2.0, 1.5e-6, 4.0e-5, 0.0, 5.0e-6, 0.5, 0.5e-6};
    auto d = definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1);
    d.auxiliaryHasDustChargeFeature = true;
    d.hasImpactChargeFeature = true;
    const auto s = spectrometer({d});
    // The physical values and the charge are in coulombs. The rise levels are in DN with the
    // baseline already taken off, so two recordings can be compared directly.
    struct Levels {
        double physicalDust, physicalMaximum, charge, raw10, raw90;
    };
    // Builds the pulse over the given baseline, runs the task form and returns the levels it
    // measured. The samples carry no noise, which allows the tight tolerances below.
    const auto measured = [&](float recordedBaseline) {
        std::vector<double> times(400);
        for (size_t i = 0; i < times.size(); ++i)
            times[i] = double(i) * 5e-8;
        const auto curve = WaveformModel(WaveformModel::Case::noShieldingImageCharge).evaluate(times, truth);
        std::vector<float> raw(times.size());
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = float(curve[i]) + recordedBaseline;
        // The factor of 1e-15 makes 1 DN worth 1e-15 C, so the dust level of 0.5 DN should come
        // out as 0.5e-15 C.
        auto w = waveform(0, raw, 0, 5e-8, 1e-15f);
        w->setRmsNoise(0.02);
        w->setBaseLine(recordedBaseline);
        w->setFitModel(WaveformModel(WaveformModel::Case::noShieldingImageCharge));
        w->prepareFitParameters(false);
        auto auxiliary = DovArerevid::Auxiliary::make({w});
        TestSpectrum::TestSpectrum spectrum;
        Events::fitWaveformModelAsync(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), std::nullopt);
        EXPECT_TRUE(w->physicalDustValue() && w->physicalMaximumAmplitude() && w->raw10PercentAmplitude() &&
                    w->raw90PercentAmplitude());
        // ASSERT macros return void and cannot be used in a lambda that returns a value. Returning
        // zeros avoids reading an empty optional and still makes the comparisons on the result
        // fail.
        if (!w->physicalDustValue() || !w->raw10PercentAmplitude() || !w->raw90PercentAmplitude())
            return Levels{};
        // The impact value is the maximum here although impactChargeFeatureIsMaximumAmplitude is
        // not set.
        EXPECT_EQ(w->physicalImpactValue(), w->physicalMaximumAmplitude());
        return Levels{(*w->physicalDustValue())[1], (*w->physicalMaximumAmplitude())[1],
                      spectrum.projectileValue->charge().value, (*w->raw10PercentAmplitude())[1] - w->baseLine(),
                      (*w->raw90PercentAmplitude())[1] - w->baseLine()};
    };
    const auto low = measured(0.3f), high = measured(50.3f);
    // Widened from the float the waveform was given, so the expected values carry the same
    // rounding as the factor.
    const double f = double(1e-15f);
    EXPECT_NEAR(low.physicalDust, 0.5 * f, 1e-4 * 0.5 * f);
    // 2.20203508 is the height over the baseline with the dust level included; taking off 0.5
    // leaves 1.70203508 DN, or about 1.702e-15 C.
    EXPECT_NEAR(low.physicalMaximum, (2.20203508 - 0.5) * f, 1e-4 * f); // the pulse over the dust level
    EXPECT_NEAR(low.charge, low.physicalDust, 1e-30);                    // the dust level is the projectile's charge
    // The rise is measured from the dust level up: 0.5 + 0.1 × 1.70203508 = 0.6702 DN, and for 90
    // % 0.5 + 0.9 × 1.70203508 = 2.0318 DN.
    EXPECT_NEAR(low.raw10, 0.5 + 0.1 * (2.20203508 - 0.5), 1e-4);
    EXPECT_NEAR(low.raw90, 0.5 + 0.9 * (2.20203508 - 0.5), 1e-4);
    EXPECT_NEAR(high.physicalDust, low.physicalDust, 1e-4 * low.physicalDust);
    EXPECT_NEAR(high.physicalMaximum, low.physicalMaximum, 1e-4 * low.physicalMaximum);
    EXPECT_NEAR(high.charge, low.charge, 1e-4 * low.charge);
    // Wider than the checks above because samples near 50 DN are stored as floats in steps of
    // about 4e-6.
    EXPECT_NEAR(high.raw10, low.raw10, 1e-3);
    EXPECT_NEAR(high.raw90, low.raw90, 1e-3);
}

// A fitted noShielding pulse (height about 1.70 over a fitted baseline of 0.1)
// on a table-converted channel whose physical baseline is 0.1.
std::shared_ptr<Waveforms::Waveform> tableConverted(const std::string& table) {
    // The fit is not run: the parameters are written by hand and the waveform is marked as fitted,
    // so measureFittedWaveform can be tested alone with exact inputs.
    auto w = pulse();
    w->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::table);
    w->setConversionTable(table);
    w->setPhysicalBaseline(0.1f);
    // Differs from the 20 DN that a successful conversion gives, so a change of the baseline
    // shows.
    w->setBaseLine(100);
    // The 0.1 at index 3 is the fitted baseline. Added to the physical baseline of 0.1, it gives
    // the new one of 0.2 that the table has to convert.
    w->setFitParameters(std::vector<double>{2.0, 1.5e-6, 4.0e-5, 0.1, 5.0e-6});
    w->setFitParameterUncertainties(std::vector<double>{0, 0, 0, 0, 0});
    w->setIsFitted(true);
    return w;
}

// The process's tables directory, a temporary one while it lives.
struct TablesDirectory {
    // The setting holds for the whole process, so a test keeps one such object alive for as long
    // as it saves or reads tables.
    TablesDirectory() { Waveforms::ConversionTable::setTablesDirectory(directory.path()); }
    ~TablesDirectory() { Waveforms::ConversionTable::setTablesDirectory(std::nullopt); }
    // Built before the constructor's body uses its path and destroyed after the destructor's body,
    // so the setting is cleared while the directory object still exists.
    const TelemetryWriter::TemporaryDirectory directory;
};

// Measuring needs two table conversions, the new baseline and then the maximum. If either fails,
// the waveform must keep all its old values, so nothing may be written before both have succeeded.
TEST(AuxiliaryWaveformFit, TableConversionFailureLeavesTheWaveformAsItWas) {
    const TablesDirectory tables;
    // Row 0 of each table: DN i is i × step volts.
    for (const auto& [name, step] : {std::pair<std::string, double>{"tiny", 1e-4}, {"narrow", 1e-3}, {"wide", 1e-2}}) {
        // With DN 0 to 255 the tables reach 0.0255 V for tiny, 0.255 V for narrow and 2.55 V for
        // wide.
        std::vector<float> row(256);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = float(double(i) * step);
        Waveforms::ConversionTable(name, "tests", 1, {row}, {0}).save();
    }
    const auto s = spectrometer({definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1)});
    // The new physical baseline 0.2 lies outside "tiny"; the maximum 1.9 outside "narrow".
    for (const std::string table : {"no such table", "tiny", "narrow"}) {
        SCOPED_TRACE(table);
        const auto w = tableConverted(table);
        const auto parameters = w->fitParameters();
        auto auxiliary = DovArerevid::Auxiliary::make({w});
        TestSpectrum::TestSpectrum spectrum;
        // The narrow table is the telling case: it can convert the baseline of 0.2 V, to DN 200,
        // and fails just at the maximum of about 1.90 V. A baseline written too early would show
        // in the checks below.
        EXPECT_THROW(Events::measureFittedWaveform(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get()),
                     Waveforms::ConversionTableError);
        EXPECT_EQ(w->physicalBaseline(), 0.1f);
        EXPECT_EQ(w->baseLine(), 100);
        EXPECT_EQ(w->fitParameters(), parameters); // the fitted baseline is still there to read again
        EXPECT_FALSE(w->rawMaximumAmplitude());
    }
    const auto w = tableConverted("wide");
    // Read before the call, since a successful call works the fitted baseline into the physical
    // one.
    const auto height = w->fittedMaximum();
    ASSERT_TRUE(height);
    auto auxiliary = DovArerevid::Auxiliary::make({w});
    TestSpectrum::TestSpectrum spectrum;
    Events::measureFittedWaveform(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get());
    EXPECT_FLOAT_EQ(w->physicalBaseline(), 0.2f);
    // 0.2 V at 0.01 V per DN is DN 20; by the same table the maximum of about 1.90 V lands near DN
    // 190.
    EXPECT_NEAR(w->baseLine(), 20, 1e-4);
    // The raw maximum: the DN of the height over the new physical baseline.
    ASSERT_TRUE(w->rawMaximumAmplitude());
    EXPECT_NEAR((*w->rawMaximumAmplitude())[1], (height->second + 0.2) / 1e-2, 1e-3);
}

// The grid-sensor channel: the triangle case of the grid-feature fixture on
// an event time axis 1 ms later, 1 DN = 1e-18 C over a baseline of 10000 DN.
struct GridChannel {
    // Loads the triangle case, turns its amplitudes into raw samples and sets up waveform,
    // definition and spectrum around it, so a test can run the fit at once and compare with the
    // fitted values kept in c.
    GridChannel() {
        std::ifstream in(std::string(CORVALE_TEST_DATA) + "/Instruments/grid-feature-fits.json");
        const auto fixture = nlohmann::json::parse(in);
        // Runs through all the cases without stopping, so with several triangle entries the last
        // one would be used.
        for (const auto& entry : fixture["cases"])
            if (entry["type"] == "triangle") c = entry;
        auto times = c["times"].get<std::vector<double>>();
        // The same 1 ms is set as the spectrum's reference time below. The start values and limits
        // are taken from the fixture unshifted, so the two numbers must agree for the fit to begin
        // in the right place.
        for (auto& t : times)
            t += 1e-3;
        std::vector<float> raw;
        // Amplitudes are in femtocoulombs. At 1e-18 C per DN one of them is 1000 DN, so an
        // amplitude of 1.5 becomes 1500 + 10000 = 11500 DN. Rounding to whole DN limits the
        // resolution to 1e-18 C.
        for (const double a : c["amplitudes"].get<std::vector<double>>())
            raw.push_back(float(std::round(a * 1000 + 10000)));
        w = waveform(0, raw, times.front(), times[1] - times[0], 1e-18f);
        w->setBaseLine(10000);
        w->setPhysicalRmsNoise(float(c["noise"].get<double>() * 1e-15));
        auto infos = *Instruments::defaultParameterInfos(Instruments::GridFeatureType::triangle);
        const auto start = c["start"].get<std::vector<double>>(), lower = c["lower"].get<std::vector<double>>(),
                   upper = c["upper"].get<std::vector<double>>();
        // The start and limit arrays are read by the index of the parameter set without a bounds
        // check, so the fixture must list its values in the same order and in at least the same
        // number.
        for (size_t i = 0; i < infos.size(); ++i) {
            infos[i]->setValue(start[i]);
            infos[i]->setLimits({lower[i], upper[i]});
        }
        w->setFitParametersInfo(infos);
        // A rough value from before the fit: the time at which a projectile of 1000 m/s would be
        // 0.2 m short of the reference, 1e-3 - 2e-4 = 0.8 ms. The test expects the fit's own time
        // and charge in its place.
        w->setPhysicalGridValue(std::vector<double>{1e-3 - 0.2 / 1000, 2e-15});
        auxiliary = DovArerevid::Auxiliary::make({w});
        auto d = definition(WaveformType::velocityGridWaveform, AuxiliaryChannel::wf1, "QV");
        std::vector<Instruments::GridDefinition> grids;
        for (const double p : c["grids"].get<std::vector<double>>())
            grids.emplace_back(std::nullopt, "grid", Instruments::meters(p), Instruments::GridDefinition().orientation,
                               false, 1.0);
        d.gridSensorDefinition =
            Instruments::GridSensorDefinition(std::nullopt, "sensor", Instruments::GridFeatureType::triangle, grids);
        s = spectrometer({d});
        spectrum.referenceTimeValue = 1e-3;
        // A density is needed to get from the projectile's mass to its radius.
        material.setDensity(CustomUnits::density(2000));
    }
    nlohmann::json c;
    std::shared_ptr<Waveforms::Waveform> w;
    std::shared_ptr<DovArerevid::Auxiliary> auxiliary;
    std::shared_ptr<Instruments::Spectrometer> s;
    TestSpectrum::TestSpectrum spectrum;
    Chemistry::Material material = Chemistry::Material::defaultMaterial();
    // The accelerating voltage from which the mass is worked out; without it the mass stays 0.
    const Events::Voltages voltages{CustomUnits::volts(1000)};
};

// Follows the fitted parameters to the projectile: index 0 is the speed in m/s, and indices 1 and
// 2 are charges in femtocoulombs.
TEST(AuxiliaryWaveformFit, GridSensorFitGivesTheProjectile) {
    for (const bool task : {false, true}) {
        SCOPED_TRACE(task);
        GridChannel g;
        Statuses statuses(*g.auxiliary);
        if (task)
            Events::processWaveformAsync(*g.auxiliary, AuxiliaryChannel::wf1, &g.spectrum, g.s.get(), std::nullopt,
                                         &g.material, g.voltages);
        else
            Events::processWaveform(*g.auxiliary, AuxiliaryChannel::wf1, &g.spectrum, g.s.get(), std::nullopt,
                                    &g.material, g.voltages, false);
        // For a grid sensor the task form does not announce the start, and neither form sends
        // willPerform as the model fits do.
        const std::vector<Status> expectedCases =
            task ? std::vector<Status>{Status::finishedProcessing}
                 : std::vector<Status>{Status::startedProcessing, Status::finishedProcessing};
        EXPECT_EQ(statuses.cases, expectedCases);
        const auto expected = g.c["fitted"].get<std::vector<double>>();
        const auto& p = *g.spectrum.projectileValue;
        EXPECT_NEAR(p.charge().converted(CustomUnits::UnitElectricCharge::femtocoulombs()).value, expected[1], 5e-3);
        EXPECT_EQ(p.chargeMethod(), Events::ProjectileDataMethod::instrumentSensor);
        EXPECT_EQ(p.speed().unit->symbol(), "km/s");
        // The fixture holds m/s and the projectile km/s, hence the division by 1000.
        EXPECT_NEAR(p.speed().value, expected[0] / 1000, 1e-3);
        const double v = expected[0];
        // The energy gained over the voltage equals the kinetic energy, QU = ½mv², so m = 2QU/v².
        // For example, 1 fC at 1000 V and 1000 m/s gives 2 × 1000 × 1e-15 / 1e6 = 2e-18 kg. The
        // tolerance is 1 % of the mass.
        EXPECT_NEAR(p.mass().value, 2 * 1000 * expected[1] * 1e-15 / (v * v), 1e-2 * p.mass().value);
        EXPECT_EQ(p.mass().unit->symbol(), "kg");
        EXPECT_GT(p.radius().value, 0);
        EXPECT_EQ(g.spectrum.calibrationState().read(), CalibrationState::gridSensorFitted);
        ASSERT_TRUE(g.w->physicalGridValue() && g.w->rawGridValue());
        // The raw grid value: the total charge ÷ the conversion factor over the baseline.
        EXPECT_NEAR((*g.w->rawGridValue())[1], (*g.w->physicalGridValue())[1] / double(1e-18f) + 10000, 1e-6);
        // The grid value is the sum of both charges, while the projectile's charge checked above
        // is the first one alone.
        EXPECT_NEAR((*g.w->physicalGridValue())[1], (expected[1] + expected[2]) * 1e-15, 2e-17);
        // The time at which a projectile of the fitted speed is 0.2 m short of the reference at 1
        // ms.
        EXPECT_NEAR((*g.w->physicalGridValue())[0], 1e-3 - 0.2 / v, 1e-8);
    }
}

TEST(AuxiliaryWaveformFit, GridSensorFitKeepsAcceleratorValuesAndSkipsClippedMasses) {
    GridChannel clipped;
    // A clipped signal still gives speed and charge; mass and radius stay 0 even though material
    // and voltages are supplied.
    clipped.w->setIsClipped(true);
    Events::fitGridSensorWaveform(*clipped.auxiliary, AuxiliaryChannel::wf1, &clipped.spectrum, clipped.s.get(),
                                  &clipped.material, clipped.voltages);
    EXPECT_GT(clipped.spectrum.projectileValue->speed().value, 0);
    EXPECT_NE(clipped.spectrum.projectileValue->charge().value, 0);
    EXPECT_EQ(clipped.spectrum.projectileValue->mass().value, 0);
    EXPECT_EQ(clipped.spectrum.projectileValue->radius().value, 0);

    GridChannel withAccelerator;
    auto accelerator = DovArerevid::Accelerator::make();
    accelerator->setSpeedQD({CustomUnits::kilometersPerSecond(3), CustomUnits::kilometersPerSecond(0.1)});
    withAccelerator.spectrum.accelerator().write(accelerator);
    // The projectile must already hold the accelerator's speed when the fit runs, because the test
    // is that the fit leaves both the value and its method alone.
    withAccelerator.spectrum.projectileValue->setSpeed(
        {{CustomUnits::kilometersPerSecond(3), CustomUnits::kilometersPerSecond(0.1)}},
        Events::ProjectileDataMethod::acceleratorQD);
    Events::fitGridSensorWaveform(*withAccelerator.auxiliary, AuxiliaryChannel::wf1, &withAccelerator.spectrum,
                                  withAccelerator.s.get(), nullptr, std::nullopt);
    EXPECT_EQ(withAccelerator.spectrum.projectileValue->speed().value, 3);
    EXPECT_EQ(withAccelerator.spectrum.projectileValue->speedMethod(), Events::ProjectileDataMethod::acceleratorQD);
    EXPECT_EQ(withAccelerator.spectrum.projectileValue->mass().value, 0); // no voltages
}

// This entry point fits and stores the result on the waveform, but sends no status, sets no
// calibration flag and leaves the projectile alone, for model fits and grid sensors alike.
TEST(AuxiliaryWaveformFit, FitWithDefinitionFitsWithoutStatuses) {
    auto auxiliary = DovArerevid::Auxiliary::make({pulse()});
    const auto s = spectrometer({definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1),
                                 definition(WaveformType::secondaryTargetWaveform, AuxiliaryChannel::wf2)});
    TestSpectrum::TestSpectrum spectrum;
    Statuses statuses(*auxiliary);
    Events::fitWithDefinition(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), false);
    EXPECT_TRUE(auxiliary->waveform(AuxiliaryChannel::wf1)->isFitted());
    EXPECT_TRUE(statuses.cases.empty());
    EXPECT_EQ(spectrum.calibrationState().read().rawValue(), 0);

    GridChannel g;
    Events::fitWithDefinition(*g.auxiliary, AuxiliaryChannel::wf1, &g.spectrum, g.s.get(), false);
    EXPECT_TRUE(g.w->isFitted());
    EXPECT_FALSE(g.spectrum.projectileValue->charge().value != 0); // the projectile is not touched
}

// A waveform without its own parameter set is fitted with a copy of the
// definition's (t0 held at 4 µs here, the pulse's being 5 µs); one with its own
// set keeps it, also before its first fit.
TEST(AuxiliaryWaveformFit, FitWithDefinitionFitsTheParameterSetItIsGiven) {
    auto infos = *pulse()->fitParametersInfo();
    // Holding t0 at a value the pulse does not have makes the fitted t0 reveal which parameter set
    // was used: 4 µs means the definition's, 4.5 µs the waveform's own.
    infos[4]->setValue(4e-6);
    infos[4]->setFixed(true);
    const double start = infos[0]->value();
    auto d = definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1);
    // The test keeps its own hold on the set, so it can check afterwards whether the fit changed
    // the definition's values.
    d.waveformModelParameterInfo = infos;
    const auto s = spectrometer({d});
    TestSpectrum::TestSpectrum spectrum;

    auto bare = pulse();
    bare->setFitParametersInfo(std::nullopt);
    auto auxiliary = DovArerevid::Auxiliary::make({bare});
    Events::fitWithDefinition(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), false);
    ASSERT_TRUE(bare->isFitted());
    // Exact equality is right here, since a fixed parameter is not varied by the fit.
    EXPECT_EQ((*bare->fitParameters())[4], 4e-6);
    EXPECT_TRUE((*bare->fitParametersInfo())[4]->fixed());
    // Compares the pointers: the waveform must have an object of its own and not share the
    // definition's, or a fit would write into the set used for other spectra.
    EXPECT_NE((*bare->fitParametersInfo())[4], infos[4]);
    EXPECT_EQ(infos[0]->value(), start); // the definition's set is not touched by the fit

    auto own = pulse();
    (*own->fitParametersInfo())[4]->setValue(4.5e-6);
    (*own->fitParametersInfo())[4]->setFixed(true);
    auxiliary = DovArerevid::Auxiliary::make({own});
    Events::fitWithDefinition(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), false);
    ASSERT_TRUE(own->isFitted());
    EXPECT_EQ((*own->fitParameters())[4], 4.5e-6);
}

TEST(AuxiliaryWaveformFit, SettingTheSameModelChangesNothing) {
    auto w = pulse();
    w->setIsFitted(true);
    // Made-up values and not a fit result, so their survival or removal is easy to see.
    w->setFitParameters(std::vector<double>{1, 2, 3, 4, 5});
    auto auxiliary = DovArerevid::Auxiliary::make({w});
    TestSpectrum::TestSpectrum spectrum;
    Events::setFitModel(*auxiliary, WaveformModel(WaveformModel::Case::noShielding), AuxiliaryChannel::wf1, &spectrum,
                        false, false, false, false, false, "QT");
    EXPECT_TRUE(w->isFitted());
    EXPECT_EQ(w->fitParameters(), (std::vector<double>{1, 2, 3, 4, 5}));
    // A different model has its own parameters, so the old fit no longer applies; both the fitted
    // mark and the values must go.
    Events::setFitModel(*auxiliary, WaveformModel(WaveformModel::Case::shielding), AuxiliaryChannel::wf1, &spectrum,
                        false, false, false, false, false, "QT");
    EXPECT_FALSE(w->isFitted());
    EXPECT_FALSE(w->fitParameters());
}

TEST(AuxiliaryWaveformFit, RemovingAGridFitRestoresTheAcceleratorValues) {
    GridChannel g;
    Events::fitGridSensorWaveform(*g.auxiliary, AuxiliaryChannel::wf1, &g.spectrum, g.s.get(), nullptr, std::nullopt);
    ASSERT_TRUE(g.w->isFitted());
    // Added after the fit, so the 3 km/s checked below can reach the projectile just through
    // removeFit.
    auto accelerator = DovArerevid::Accelerator::make();
    accelerator->setSpeedQD({CustomUnits::kilometersPerSecond(3), CustomUnits::kilometersPerSecond(0.1)});
    g.spectrum.accelerator().write(accelerator);
    Events::removeFit(*g.auxiliary, AuxiliaryChannel::wf1, &g.spectrum, WaveformType::velocityGridWaveform, false,
                      false, false, false, true, "QV");
    EXPECT_FALSE(g.w->isFitted());
    EXPECT_EQ(g.spectrum.calibrationState().read().rawValue(), 0);
    EXPECT_EQ(g.spectrum.projectileValue->speed().value, 3);
    EXPECT_EQ(g.spectrum.projectileValue->speedMethod(), Events::ProjectileDataMethod::acceleratorQD);
    // The accelerator was given a speed but no charge, so the charge from the grid fit is cleared
    // with nothing to take its place.
    EXPECT_EQ(g.spectrum.projectileValue->charge().value, 0);
}

} // namespace
