/*
 * Checks how a spectrum converts between times and masses with a stretch and a shift, and how
 * these follow its lines and its time axis. The relation is time = shift + stretch × sqrt(mass),
 * and the tests start from one fixed pair of values so that expected numbers can be worked out by
 * hand. A reference line fixes the shift through its peak time and mass, and it is recorded twice,
 * as a flag on the line and as an identifier on the spectrum. Within a test the steps build on
 * each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SpectrumOperationsSupport.hpp"

using Events::Spectrum;
using Events::Testing::lineAt;
using Events::Testing::registeredLineType;

namespace {

// Stretch 2e-6, shift 1e-7.
std::shared_ptr<Spectrum> calibrated() {
    auto spectrum = Spectrum::make();
    spectrum->setStretchParameter(2e-6);
    spectrum->setShiftParameter(1e-7);
    return spectrum;
}

} // namespace

TEST(SpectrumTimeBase, Conversions) {
    const auto spectrum = calibrated();
    EXPECT_EQ(spectrum->convertToMassAt(1e-7), 0.0);
    // A time before the shift gives mass 0. Plain squaring would instead give ((0 - 1e-7) / 2e-6)²
    // = 0.0025.
    EXPECT_EQ(spectrum->convertToMassAt(0.0), 0.0);
    EXPECT_NEAR(spectrum->convertToMassAt(1e-7 + 2e-6 * 3), 9.0, 1e-12);
    EXPECT_EQ(spectrum->convertToTimeOfFlight(0.0), 0.0);
    // The time of flight leaves out the shift: 2e-6 × sqrt(16) = 8e-6, with no 1e-7 added.
    EXPECT_DOUBLE_EQ(spectrum->convertToTimeOfFlight(16.0), 8e-6);
    EXPECT_EQ(spectrum->convertToTimeOfFlight(std::vector<double>{0, 4, 9}),
              (std::vector<double>{0, 2e-6 * 2, 2e-6 * 3}));
}

TEST(SpectrumTimeBase, MovingTheTimeAxisKeepsEveryMass) {
    const auto spectrum = calibrated();
    spectrum->waveform()->setT0({0.0, 5e-6});
    spectrum->waveform()->setDt({1e-8, 2e-8});
    spectrum->setShiftParameterFit({1e-7, 2e-9});
    spectrum->setLines({lineAt(3e-6), lineAt(7e-6)});
    std::vector<double> masses;
    // The masses must be read before the move. The first is ((3e-6 - 1e-7) / 2e-6)² = 1.45² =
    // 2.1025; afterwards (2e-6 + 9e-7) / 2e-6 is 1.45 again, because peak and shift drop by the
    // same amount.
    for (const auto& line : spectrum->lineList())
        masses.push_back(line->mass(spectrum.get()));
    std::vector<double> sent;
    auto token = spectrum->shiftParameterPublisher().sink([&](double shift) { sent.push_back(shift); });
    spectrum->shiftTimeReference(1e-6);
    EXPECT_DOUBLE_EQ(spectrum->shiftParameter(), 1e-7 - 1e-6);
    // Subscribers must have received the new shift, not just the getter.
    EXPECT_EQ(sent.back(), spectrum->shiftParameter());
    EXPECT_DOUBLE_EQ(spectrum->shiftParameterFit()[0], 1e-7 - 1e-6);
    EXPECT_DOUBLE_EQ(spectrum->shiftParameterFit()[1], 2e-9 - 1e-6);
    EXPECT_DOUBLE_EQ(spectrum->waveform()->t0()[0], -1e-6);
    EXPECT_DOUBLE_EQ(spectrum->waveform()->t0()[1], 4e-6);
    EXPECT_DOUBLE_EQ(spectrum->lineList()[0]->timeAtPeak(), 2e-6);
    EXPECT_DOUBLE_EQ(spectrum->lineList()[1]->timeAtPeak(), 6e-6);
    for (size_t i = 0; i < masses.size(); ++i)
        EXPECT_NEAR(spectrum->lineList()[i]->mass(spectrum.get()), masses[i], 1e-9);
    EXPECT_EQ(spectrum->stretchParameter(), 2e-6);
}

TEST(SpectrumTimeBase, StretchMatchesItsFit) {
    struct Case {
        std::vector<double> fit;
        std::vector<bool> identified;
        bool matches;
    };
    const double a = 2e-6;
    // The fit counts as matching when it is empty, when its first value is 0, or when fewer than
    // two lines are identified. Otherwise the distance decides: 2e-10 passes on either side and
    // 3e-10 fails.
    const Case cases[] = {
        {{}, {true, true}, true},           {{0.0, 1.0}, {true, true}, true},  {{a + 1e-6}, {true, false}, true},
        {{a + 3e-10}, {true, true}, false}, {{a + 2e-10}, {true, true}, true}, {{a - 2e-10}, {true, false, true}, true},
    };
    for (const auto& c : cases) {
        const auto spectrum = calibrated();
        spectrum->setHasLineType(c.identified);
        EXPECT_EQ(spectrum->isMatchingStretchParameter(c.fit), c.matches) << (c.fit.empty() ? 0.0 : c.fit[0] - a);
    }
}

TEST(SpectrumTimeBase, ReferenceLineKeepsFlagAndIdentifierTogetherAndAnchorsTheShift) {
    const auto carbon = registeredLineType(12.0, "C");
    const auto sodium = registeredLineType(23.0, "Na");
    const auto spectrum = calibrated();
    const auto c = lineAt(7.1e-6, &carbon), na = lineAt(9.7e-6, &sodium);
    spectrum->setLines({c, na});
    // Locked lines keep their identification through the shift changes.
    c->isLocked = true;
    na->isLocked = true;

    spectrum->assignReferenceLine(c);
    EXPECT_TRUE(c->isReference);
    EXPECT_EQ(spectrum->referenceLineUUID(), c->id());
    // The shift is solved from the line's own peak: 7.1e-6 - 2e-6 × 3.4641 ≈ 1.718e-7.
    EXPECT_DOUBLE_EQ(spectrum->shiftParameter(), 7.1e-6 - 2e-6 * std::sqrt(12.0));
    EXPECT_TRUE(spectrum->isReferenceLine(*c));
    EXPECT_TRUE(spectrum->isReferenceLine(0));
    // Indices outside the two-line list, past the end or negative, answer false.
    EXPECT_FALSE(spectrum->isReferenceLine(2));
    EXPECT_FALSE(spectrum->isReferenceLine(-1));

    // The current reference again: no shift change.
    spectrum->storeShiftParameter(5e-7);
    spectrum->assignReferenceLine(c);
    // Anchoring again would bring back about 1.718e-7, so the surviving 5e-7 proves that nothing
    // was recomputed.
    EXPECT_EQ(spectrum->shiftParameter(), 5e-7);

    spectrum->assignReferenceLineWith(std::optional<std::string>("Na"));
    EXPECT_FALSE(c->isReference);
    EXPECT_TRUE(na->isReference);
    EXPECT_EQ(spectrum->referenceLineUUID(), na->id());
    EXPECT_DOUBLE_EQ(spectrum->shiftParameter(), 9.7e-6 - 2e-6 * std::sqrt(23.0));

    // No line carries this name, so the old reference is dropped, both flag and identifier, rather
    // than kept.
    spectrum->assignReferenceLineWith(std::optional<std::string>("K"));
    EXPECT_FALSE(na->isReference);
    EXPECT_FALSE(spectrum->referenceLineUUID());

    spectrum->assignReferenceLineWith(carbon);
    EXPECT_EQ(spectrum->referenceLineUUID(), c->id());
    spectrum->assignReferenceLine(nullptr);
    EXPECT_FALSE(c->isReference);
    EXPECT_FALSE(spectrum->referenceLineUUID());
}

TEST(SpectrumTimeBase, ReferenceFlagAloneTriggerLineAndValidity) {
    const auto carbon = registeredLineType(12.0, "C");
    const auto spectrum = calibrated();
    const auto early = lineAt(5e-8, &carbon), unknown = lineAt(3e-6), typed = lineAt(7.1e-6, &carbon);
    spectrum->setLines({early, unknown, typed});
    early->isReference = true;
    // With no line type given, the flag moves to the line that has no type, and the spectrum
    // stores no identifier for it.
    spectrum->assignToLines(std::nullopt);
    EXPECT_FALSE(early->isReference);
    EXPECT_TRUE(unknown->isReference);
    EXPECT_FALSE(spectrum->referenceLineUUID());

    spectrum->assignTriggerLine("C");
    // Two lines carry this type; the first in the list becomes the trigger line.
    EXPECT_EQ(spectrum->triggerLineUUID(), early->id());
    spectrum->assignTriggerLine("Fe");
    // An unknown name leaves the trigger line as it was, unlike the reference line, which is
    // cleared.
    EXPECT_EQ(spectrum->triggerLineUUID(), early->id());

    // A known type peaking before the shift loses its identification.
    early->isLocked = true;
    early->isIgnored = true;
    early->isReference = true;
    spectrum->setReferenceLineUUID(early->id());
    // The peak at 5e-8 lies before the shift of 1e-7. Locking does not protect the identification
    // here, and the reference identifier goes while the flag on the line stays.
    spectrum->enforceValidity();
    EXPECT_FALSE(early->lineTypeUUID);
    EXPECT_FALSE(early->isLocked);
    EXPECT_FALSE(early->isIgnored);
    EXPECT_TRUE(early->isReference);
    EXPECT_FALSE(spectrum->referenceLineUUID());
    EXPECT_EQ(typed->lineTypeUUID, carbon.uuid);
}

TEST(SpectrumTimeBase, AssignmentsStoreOnlyChanges) {
    const auto spectrum = calibrated();
    int sent = 0;
    auto token = spectrum->polaritySubject().sink([&](Support::Polarity) { ++sent; });
    spectrum->assignPolarity(Support::Polarity::positive);
    // This count covers the subscription and the first assignment together, so the two may deliver
    // only one value between them.
    EXPECT_EQ(sent, 1);
    spectrum->assignPolarity(Support::Polarity::negative);
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(spectrum->polarity(), Support::Polarity::negative);
    spectrum->assignEventType(DovArerevid::EventType::gridImpact);
    EXPECT_EQ(spectrum->eventType(), DovArerevid::EventType::gridImpact);
    spectrum->assignCompositionTypeID(31);

    Chemistry::CompositionType silicate;
    silicate.uuid = Support::UUID();
    silicate.typeId = 3;
    // dbID and typeId differ on purpose: the stored number 31 has to be matched against dbID, and
    // a lookup by typeId would find nothing.
    silicate.dbID = 31;
    Chemistry::CompositionType::addToCache(silicate);
    Chemistry::CompositionTypeLibrary library;
    library.setCatalogItems({Chemistry::CompositionType(), silicate});
    spectrum->convertCompositionTypeID(library);
    EXPECT_EQ(spectrum->compositionTypeUUID(), silicate.uuid);
    spectrum->assignCompositionTypeID(99);
    spectrum->convertCompositionTypeID(library);
    // The number 99 is not in the library, and a failed lookup keeps the identifier found earlier.
    EXPECT_EQ(spectrum->compositionTypeUUID(), silicate.uuid);
}
