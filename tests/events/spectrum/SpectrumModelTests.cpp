/*
 * Checks that a freshly made spectrum is consistent and that its calibration options follow the
 * values they depend on. Fits and the reference line are changed through setters or sent straight
 * on their subjects, and the resulting option is then read back from the calibration state. Two
 * further tests look at lifetime: helper objects obtained from a spectrum must not keep it alive.
 * The last two change one spectrum from several threads and inspect it only after all of them have
 * joined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "events/spectrum/Spectrum.hpp"
#include "events/spectrum/SpectrumInfo.hpp"

using Events::CalibrationState;
using Events::Spectrum;

namespace {

// Fetches the state afresh on each call, so a check after a setter sees the current options and
// not an earlier copy.
bool hasOption(const Spectrum& spectrum, CalibrationState option) {
    return spectrum.calibrationState().contains(option);
}

} // namespace

TEST(SpectrumModel, NewSpectrumHoldsItsInitialValues) {
    const auto spectrum = Spectrum::make();
    EXPECT_EQ(spectrum->nr(), -1);
    EXPECT_EQ(spectrum->eventCount(), -1);
    EXPECT_TRUE(spectrum->isComplete());
    EXPECT_EQ(spectrum->instrumentTime(), -1.0);
    EXPECT_TRUE(spectrum->isSelected());
    EXPECT_TRUE(spectrum->isDownSelected());
    EXPECT_EQ(spectrum->polarity(), Support::Polarity::positive);
    EXPECT_EQ(spectrum->calibrationRating(), DovArerevid::Quality::notApplicable);
    // Both fits start with a first coefficient of 0.0, which agrees with the empty calibration
    // state expected below.
    EXPECT_EQ(spectrum->stretchParameterFit(), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(spectrum->shiftParameterFit(), (std::vector<double>{0.0, 0.0}));
    EXPECT_TRUE(spectrum->calibrationState().isEmpty());
    EXPECT_EQ(spectrum->waveform()->name(), "spectrum");
    EXPECT_EQ(spectrum->referenceTime(), Instruments::ReferenceTime::spectrum);
    EXPECT_EQ(spectrum->eventTime().reference, Spice::EventTime::Reference::date);
    EXPECT_TRUE(spectrum->eventTime().dateStored.has_value());
    EXPECT_EQ(spectrum->progress()->totalUnitCount(), -1);
    EXPECT_EQ(spectrum->background()->model(), NumericalMethods::Background::BackgroundModel::flat);

    const auto other = Spectrum::make();
    EXPECT_NE(spectrum->uuid(), other->uuid());
    EXPECT_EQ(spectrum->id(), spectrum->uuid());
}

TEST(SpectrumModel, KeepsTheWaveformItWasMadeWith) {
    const auto waveform = Waveforms::Waveform::make();
    const auto spectrum = Spectrum::make(waveform);
    // Renaming after construction shows that the spectrum shares the waveform; a copy would still
    // carry the old name.
    waveform->setName("late");
    EXPECT_EQ(spectrum->waveform(), waveform);
    EXPECT_EQ(spectrum->waveform()->name(), "late");
}

struct FitCase {
    std::vector<double> fit;
    bool optionSet;
};

TEST(SpectrumModel, FitsDriveTheirCalibrationOptions) {
    // The option is on exactly when a first coefficient exists and is above zero. {0.0, 1.0} is
    // off although its second value is positive, {3.2} is on without a second value, and an empty
    // fit counts as no fit.
    const FitCase cases[] = {
        {{5.0, 0.1}, true}, {{0.0, 1.0}, false}, {{-1.0, 2.0}, false}, {{3.2}, true}, {{}, false},
    };
    for (const auto& c : cases) {
        // Each fit is applied from both starting states, so an expected false also proves that an
        // option already on gets cleared.
        for (const bool fromOn : {false, true}) {
            const auto spectrum = Spectrum::make();
            // An option nobody binds stays as it was.
            spectrum->setCalibrationState(CalibrationState{CalibrationState::userBackground});
            if (fromOn) {
                spectrum->setStretchParameterFit({9.0, 0.0});
                spectrum->setShiftParameterFit({9.0, 0.0});
            }
            spectrum->setStretchParameterFit(c.fit);
            EXPECT_EQ(hasOption(*spectrum, CalibrationState::stretchFitted), c.optionSet) << c.fit.size();
            // Only the stretch has changed so far, so the shift option must still be what the
            // starting state left.
            EXPECT_EQ(hasOption(*spectrum, CalibrationState::shiftFitted), fromOn);
            spectrum->setShiftParameterFit(c.fit);
            EXPECT_EQ(hasOption(*spectrum, CalibrationState::shiftFitted), c.optionSet);
            EXPECT_TRUE(hasOption(*spectrum, CalibrationState::userBackground));
            EXPECT_FALSE(hasOption(*spectrum, CalibrationState::referenceLineSet));
        }
    }
}

TEST(SpectrumModel, ReferenceLineDrivesItsCalibrationOption) {
    const auto spectrum = Spectrum::make();
    // The UUID alone turns the option on; no line with that UUID is in the list.
    spectrum->setReferenceLineUUID(Support::UUID());
    EXPECT_TRUE(hasOption(*spectrum, CalibrationState::referenceLineSet));
    spectrum->setReferenceLineUUID(std::nullopt);
    EXPECT_FALSE(hasOption(*spectrum, CalibrationState::referenceLineSet));

    const auto line = DovArerevid::Line::make();
    spectrum->setLines({line});
    spectrum->setReferenceLine(line);
    EXPECT_EQ(spectrum->referenceLine(), line);
    EXPECT_TRUE(hasOption(*spectrum, CalibrationState::referenceLineSet));
    // Clearing by pointer must clear the stored UUID as well, since both setters describe the same
    // reference.
    spectrum->setReferenceLine(nullptr);
    EXPECT_FALSE(spectrum->referenceLineUUID().has_value());
}

TEST(SpectrumModel, ValuesSentOnTheSubjectsThemselvesDriveTheOptionsToo) {
    const auto spectrum = Spectrum::make();
    // Sending on the subject bypasses the setter, so the options have to be driven by a
    // subscription and not by code inside the setters.
    spectrum->stretchParameterFitPublisher().send({4.0, 0.0});
    spectrum->shiftParameterFitPublisher().send({2.0, 0.0});
    spectrum->referenceLineUUIDPublisher().send(Support::UUID());
    EXPECT_TRUE(hasOption(*spectrum, CalibrationState::stretchFitted));
    EXPECT_TRUE(hasOption(*spectrum, CalibrationState::shiftFitted));
    EXPECT_TRUE(hasOption(*spectrum, CalibrationState::referenceLineSet));
    spectrum->shiftParameterFitPublisher().send({});
    spectrum->referenceLineUUIDPublisher().send(std::nullopt);
    EXPECT_TRUE(hasOption(*spectrum, CalibrationState::stretchFitted));
    EXPECT_FALSE(hasOption(*spectrum, CalibrationState::shiftFitted));
    EXPECT_FALSE(hasOption(*spectrum, CalibrationState::referenceLineSet));
}

TEST(SpectrumModel, IsReleasedWithItsLastReference) {
    auto spectrum = Spectrum::make();
    // Both calls create objects tied to the spectrum. If either held it strongly, the cycle would
    // keep the weak pointer below from expiring.
    spectrum->info();
    (void)spectrum->referenceLinePublished();
    const std::weak_ptr<Spectrum> weak = spectrum;
    spectrum.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(SpectrumModel, InfoIsMadeOnceAndHoldsTheSpectrumWeakly) {
    auto spectrum = Spectrum::make();
    const auto info = spectrum->info();
    EXPECT_EQ(spectrum->info(), info);
    EXPECT_FALSE(info->id.has_value());
    // The test still owns the info object, so invalidating it now runs with its spectrum gone and
    // must leave the id empty.
    spectrum.reset();
    info->invalidate();
    EXPECT_FALSE(info->id.has_value());
}

TEST(SpectrumModel, ConcurrentAppendsToAGuardedListAreKept) {
    const auto spectrum = Spectrum::make();
    constexpr int threads = 8, perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i)
                spectrum->modifyPacketIDs([](std::vector<Support::UUID>& ids) { ids.push_back(Support::UUID()); });
        });
    for (auto& worker : workers)
        worker.join();
    const auto ids = spectrum->packetIDs();
    // 8 × 500 = 4000 entries. Reading the list and setting it back in two steps could lose appends
    // made in between; the modify call changes it in place.
    EXPECT_EQ(ids.size(), size_t(threads * perThread));
    EXPECT_EQ(std::set<Support::UUID>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(SpectrumModel, ConcurrentOptionChangesKeepEachOther) {
    // The fit bindings and the background switch change different bits of
    // one calibration state from different threads.
    const auto spectrum = Spectrum::make();
    // Even i gives the fit [0, 0] and odd i gives [1, 0], so this thread keeps switching its own
    // option off and on.
    std::thread stretch([&] {
        for (int i = 0; i < 300; ++i)
            spectrum->setStretchParameterFit({double(i % 2), 0.0});
    });
    std::thread background([&] {
        for (int i = 0; i < 300; ++i)
            spectrum->setBackgroundModel(i % 2 ? NumericalMethods::Background::BackgroundModel::userAssigned
                                               : NumericalMethods::Background::BackgroundModel::flat);
    });
    stretch.join();
    background.join();
    // Last values: fit [1, 0] (i = 299) and the user model (i = 299).
    EXPECT_TRUE(hasOption(*spectrum, CalibrationState::stretchFitted));
    EXPECT_TRUE(hasOption(*spectrum, CalibrationState::userBackground));
}
