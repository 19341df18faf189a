/*
 * Checks what makeCopy and copy do to a spectrum: which parts become new objects, which entries
 * compare equal to the source's, and which settings are left behind. The tests take their data
 * from richSpectrum. Separateness is shown by unequal pointers and by changing the copy and
 * reading the source again. Equality is shown part by part and, for the whole spectrum, through
 * keyedForm. The last test copies a spectrum into itself and counts what its publishers send.
 */
#include <gtest/gtest.h>

#include "SpectrumOperationsSupport.hpp"

using Events::CalibrationState;
using Events::Spectrum;
using Events::Testing::keyedForm;
using Events::Testing::lineAt;
using Events::Testing::richSpectrum;

TEST(SpectrumCopy, LinesAreNewObjectsWithTheSameIdentifiersInOrder) {
    const auto source = richSpectrum();
    const auto copy = source->makeCopy();
    const auto& from = source->lineList();
    const auto& to = copy->lineList();
    // Fatal on purpose, because the loop and the index accesses below rely on three lines.
    ASSERT_EQ(to.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(to[i], from[i]);
        EXPECT_EQ(to[i]->id(), from[i]->id());
        EXPECT_EQ(to[i]->timeAtPeak(), from[i]->timeAtPeak());
    }
    // Unequal pointers alone would not rule out shared state inside the lines. Moving the copy's
    // line to 9e-7 while the source's still reads 2e-7 does.
    to[0]->setTimeAtPeakValue(9e-7);
    EXPECT_EQ(from[0]->timeAtPeak(), 2e-7);
    // The trigger line is compared by id, since the copy holds its own line objects: it must be
    // the counterpart of the source's second line.
    EXPECT_EQ(copy->triggerLine()->id(), from[1]->id());
}

TEST(SpectrumCopy, OwnedObjectsAreNewWithEqualContentsAndRecordsAreShared) {
    const auto source = richSpectrum();
    const auto copy = source->makeCopy();
    EXPECT_NE(copy->waveform(), source->waveform());
    EXPECT_EQ(copy->waveform()->uuid(), source->waveform()->uuid());
    EXPECT_EQ(copy->waveform()->rawAmplitudes(), source->waveform()->rawAmplitudes());
    ASSERT_EQ(copy->gainStageWaveforms().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(copy->gainStageWaveforms()[i], source->gainStageWaveforms()[i]);
        EXPECT_EQ(copy->gainStageWaveforms()[i]->identifier(), source->gainStageWaveforms()[i]->identifier());
    }
    EXPECT_NE(copy->background(), source->background());
    EXPECT_EQ(copy->background()->userModelTime(), source->background()->userModelTime());
    EXPECT_NE(copy->bulge(), source->bulge());
    EXPECT_NE(copy->accelerator(), source->accelerator());
    // A literal instead of the source's value, so the check cannot pass with both sides at zero.
    EXPECT_EQ(copy->accelerator()->speedPSU().value, 3.0);
    EXPECT_NE(copy->auxiliary(), source->auxiliary());
    EXPECT_NE(copy->auxiliary()->waveforms()[0], source->auxiliary()->waveforms()[0]);
    EXPECT_NE(copy->projectile(), source->projectile());
    EXPECT_EQ(copy->projectile()->speed().value, 4.5);
    // Unlike the owned parts above, the entries of these two lists must compare equal between
    // source and copy.
    EXPECT_EQ(copy->mpCorrect()[0], source->mpCorrect()[0]);
    EXPECT_EQ((*copy->regionsOfInterest())[0], (*source->regionsOfInterest())[0]);
    // Nothing the source owns changes with the copy.
    copy->waveform()->setRawAmplitudes({7});
    copy->background()->setFlatModel(3);
    EXPECT_EQ(source->waveform()->rawAmplitudes().size(), 100u);
    EXPECT_NE(source->background()->flatModel(), 3.0f);
    // The copy reads as the source does.
    EXPECT_EQ(keyedForm(*source->makeCopy()), keyedForm(*source));

    // Parts that the source does not have must stay absent; the copy may not create empty ones.
    const auto bare = Spectrum::make();
    const auto bareCopy = bare->makeCopy();
    EXPECT_FALSE(bareCopy->accelerator());
    EXPECT_FALSE(bareCopy->auxiliary());
    EXPECT_FALSE(bareCopy->bulge());
    EXPECT_FALSE(bareCopy->regionsOfInterest());
}

TEST(SpectrumCopy, IdentityCalibrationAndWhatStaysBehind) {
    const auto source = richSpectrum();
    // Both values are set so that the empty id and the index 0 at the end show that they were left
    // behind, not that they were never there.
    source->setProjectileMaterialID(Support::UUID());
    source->setCompositionTypeIndex(4);
    const auto copy = source->makeCopy();
    EXPECT_EQ(copy->uuid(), source->uuid());
    // Equality holds although the material id and the composition index differ, so it does not
    // depend on these two.
    EXPECT_TRUE(*copy == *source);
    EXPECT_EQ(copy->nr(), 12);
    EXPECT_EQ(copy->stretchParameter(), 1e-6);
    EXPECT_EQ(copy->shiftParameter(), 1e-7);
    EXPECT_EQ(copy->stretchParameterFit(), source->stretchParameterFit());
    EXPECT_EQ(copy->shiftParameterFit(), source->shiftParameterFit());
    EXPECT_EQ(copy->stretchParameterPublisher().value(), 1e-6);
    EXPECT_FALSE(copy->projectileMaterialID());
    EXPECT_EQ(copy->compositionTypeIndex(), 0);
}

TEST(SpectrumCopy, CalibrationOptionsFollowTheCopysOwnFitsAndReferenceLine) {
    // A stored fit whose uncertainty is 0 still sets 2048.
    const auto fitted = Spectrum::make();
    fitted->setStretchParameterFit({3.2, 0.0});
    EXPECT_TRUE(fitted->makeCopy()->calibrationState().contains(CalibrationState::stretchFitted));

    // The copy has no reference line, so it does not claim one.
    const auto source = richSpectrum();
    source->setReferenceLineUUID(source->lineList()[2]->id());
    // Without this precondition the missing option in the copy would prove nothing.
    ASSERT_TRUE(source->calibrationState().contains(CalibrationState::referenceLineSet));
    const auto copy = source->makeCopy();
    EXPECT_FALSE(copy->referenceLineUUID());
    EXPECT_FALSE(copy->calibrationState().contains(CalibrationState::referenceLineSet));

    // Restoring a spectrum that keeps its reference line keeps the option.
    const auto backup = source->makeCopy();
    source->cancelProcessing(*backup);
    EXPECT_EQ(source->referenceLineUUID(), source->lineList()[2]->id());
    EXPECT_TRUE(source->calibrationState().contains(CalibrationState::referenceLineSet));
}

TEST(SpectrumCopy, CopyIntoItselfChangesAndSendsNothing) {
    const auto spectrum = richSpectrum();
    const auto before = keyedForm(*spectrum);
    int sends = -4; // each subscription receives the current value first
    // The four sinks each add one on subscribing, so the counter goes from -4 to 0 before the copy
    // and must still be 0 after it.
    auto a = spectrum->stretchParameterPublisher().sink([&](double) { ++sends; });
    auto b = spectrum->polaritySubject().sink([&](Support::Polarity) { ++sends; });
    auto c = spectrum->linesStateChange().sink([&](Spectrum::Signal) { ++sends; });
    auto d = spectrum->shiftParameterFitPublisher().sink([&](const std::vector<double>&) { ++sends; });
    // A copy of the list of pointers, so the later comparison demands the very same line objects,
    // not equal replacements.
    const auto lines = spectrum->lineList();
    spectrum->copy(*spectrum);
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(spectrum->lineList(), lines);
    EXPECT_EQ(keyedForm(*spectrum), before);
}
