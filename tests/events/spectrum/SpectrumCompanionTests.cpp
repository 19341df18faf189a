/*
 * Checks what a Spectrum offers around its stored data: views of its line list, notification
 * names, the info row for display, the background switches and the lookup by UUID in a list of
 * spectra. The tests build small spectra in memory and do not save them. Several results are
 * derived on demand from the lines, so the tests set the lines first and then query, and ties and
 * lookups are settled by list order. The isotopologue tests also save line types, because a line
 * refers to its type only by UUID.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "events/spectrum/Spectrum.hpp"
#include "events/spectrum/SpectrumInfo.hpp"

using Events::CalibrationState;
using Events::Spectrum;
using Model = NumericalMethods::Background::BackgroundModel;

namespace {

std::shared_ptr<DovArerevid::Line> lineOfHeight(float height) {
    auto line = DovArerevid::Line::make();
    line->setHeight(height);
    return line;
}

} // namespace

TEST(SpectrumLines, ViewsOfTheLineList) {
    const auto spectrum = Spectrum::make();
    EXPECT_EQ(spectrum->numberOfLines(), 0);
    EXPECT_EQ(spectrum->strongestLine(), nullptr);
    EXPECT_TRUE(spectrum->isotopologues().empty());
    EXPECT_FALSE(spectrum->hasClusterIons());
    EXPECT_TRUE(spectrum->shapeClusters().empty());
    EXPECT_EQ(spectrum->triggerLine(), nullptr);

    // Two lines tie at 1.0 and one lies just below. The strongest line has to be the first of the
    // tied ones, so the comparison must be strict, and 0.9999 must not count as equal.
    const auto almost = lineOfHeight(0.9999f), first = lineOfHeight(1.0f), second = lineOfHeight(1.0f);
    const auto cluster = DovArerevid::LineShapeCluster::make();
    for (const auto& line : {almost, first, second})
        line->setShapeCluster(cluster);
    // Three of the four lines share one cluster and the last was given none. The view lists the
    // cluster once, without duplicates and without an empty entry for the fourth line.
    spectrum->setLines({almost, first, second, lineOfHeight(0.5f)});
    EXPECT_EQ(spectrum->numberOfLines(), 4);
    EXPECT_EQ(spectrum->strongestLine(), first);
    EXPECT_EQ(spectrum->shapeClusters(), (std::vector{cluster}));

    spectrum->setHasLineType({false, true, true, false});
    EXPECT_TRUE(spectrum->hasIdentifiedLines());
    EXPECT_EQ(spectrum->numberOfIdentifiedLines(), 2);

    spectrum->setTriggerLine(second);
    EXPECT_EQ(spectrum->triggerLine(), second);
    // A trigger line that is not in the list is still stored by its UUID, but looking it up gives
    // nullptr. Callers therefore cannot conclude from a set UUID that there is a line to
    // dereference.
    const auto stranger = DovArerevid::Line::make();
    spectrum->setTriggerLine(stranger);
    EXPECT_EQ(spectrum->triggerLineUUID(), stranger->id());
    EXPECT_EQ(spectrum->triggerLine(), nullptr);
    spectrum->setTriggerLine(nullptr);
    EXPECT_FALSE(spectrum->triggerLineUUID());
}

TEST(SpectrumNotifications, NamesAndLogChannel) {
    EXPECT_EQ(Spectrum::frameworkID(), "com.tarvik.Events.Event");
    EXPECT_EQ(Spectrum::integralWillChange(), "com.tarvik.Events.Event.integralWillChange");
    EXPECT_EQ(Spectrum::integralDidChange(), "com.tarvik.Events.Event.integralDidChange");
    EXPECT_EQ(Spectrum::dynodeDataWillChange(), "com.tarvik.Events.Event.dynodeDataWillChange");
    EXPECT_EQ(Spectrum::dynodeDataDidChange(), "com.tarvik.Events.Event.dynodeDataDidChange");
    // Compares addresses and not texts: the name must be one lasting string, so that a reference
    // to it stays valid and repeated calls do not build new ones.
    EXPECT_EQ(&Spectrum::integralDidChange(), &Spectrum::integralDidChange());
    EXPECT_EQ(Spectrum::log()->name(), "Event.Spectrum");
    // Each thread writes only its own slot, and the slots are read after both joins, so the test
    // itself has no data race. Both threads must get the same string even if they are the first to
    // ask for it.
    const std::string* seen[2] = {};
    std::thread a([&] { seen[0] = &Spectrum::integralWillChange(); });
    std::thread b([&] { seen[1] = &Spectrum::integralWillChange(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(SpectrumInfo, RowOfTheSpectrum) {
    auto spectrum = Spectrum::make();
    // A new row is empty. It takes over values only when invalidate is called, so changes to the
    // spectrum do not show up by themselves.
    const auto row = spectrum->info();
    EXPECT_FALSE(row->id || row->eventTime || row->stretchParameter || row->stretchStatusColor ||
                 row->projectileSpeed || row->projectileRadius || row->impactCharge);
    EXPECT_FALSE(row->needsUpdateInfo);

    spectrum->projectile()->setSpeed(CustomUnits::metersPerSecond(99.0));
    spectrum->projectile()->setCharge(CustomUnits::coulombs(5e-12));
    spectrum->projectile()->setImpactCharge(CustomUnits::coulombs(2e-14));
    spectrum->projectile()->setRadius(CustomUnits::meters(2e-6));
    spectrum->storeStretchParameter(1.5e-6);
    row->invalidate();
    EXPECT_EQ(row->id, -1);
    EXPECT_TRUE(row->eventTime);
    EXPECT_EQ(row->stretchParameter, 1.5e-6);
    // Red marks a stretch parameter that does not match the fit. Once setStretchMatchesFit(true)
    // is followed by another invalidate, the normal label colour returns.
    EXPECT_EQ(row->stretchStatusColor, Colours::Color(Colours::ColorCase::macOsSystemRed));
    const auto speed99 = *row->projectileSpeed;
    EXPECT_NE(speed99.find("m/s"), std::string::npos);
    // Both checks are needed because "km/s" contains "m/s". The unit changes between 99 and 100
    // metres per second: 99 is still shown in m/s, 100 already in km/s.
    EXPECT_EQ(speed99.find("km/s"), std::string::npos);
    // The units suit the size of the values: 2e-14 C is 20 fC, and the radius of 2e-6 m is 2 µm.
    EXPECT_NE(row->impactCharge->find("fC"), std::string::npos) << *row->impactCharge;
    EXPECT_NE(row->projectileRadius->find("µm"), std::string::npos) << *row->projectileRadius;

    spectrum->projectile()->setSpeed(CustomUnits::metersPerSecond(100.0));
    spectrum->setStretchMatchesFit(true);
    spectrum->setNr(7);
    row->needsUpdateInfo = true;
    row->invalidate();
    EXPECT_NE(row->projectileSpeed->find("km/s"), std::string::npos) << *row->projectileSpeed;
    EXPECT_EQ(row->stretchStatusColor, Colours::Color(Colours::ColorCase::macOsLabelColor));
    EXPECT_EQ(row->id, 7);
    // invalidate refreshes the values but leaves this flag alone, so whoever sets it also has to
    // clear it.
    EXPECT_TRUE(row->needsUpdateInfo);

    const auto kept = row->projectileSpeed;
    // Once the spectrum is released here, a further invalidate must neither fail nor empty the
    // row: the last values stay.
    spectrum.reset();
    row->invalidate();
    EXPECT_EQ(row->projectileSpeed, kept);
    EXPECT_EQ(row->id, 7);
}

TEST(SpectrumBackground, SwitchesSelectTheModelAndTheUserOption) {
    const auto spectrum = Spectrum::make();
    // Three flags unrelated to the background are set first, to show that switching the model adds
    // or removes userBackground alone and leaves the rest as it was.
    const CalibrationState bound{CalibrationState::referenceLineSet, CalibrationState::stretchFitted,
                                 CalibrationState::shiftFitted};
    spectrum->setCalibrationState(bound);
    spectrum->setBackgroundModel(Model::userAssigned);
    EXPECT_EQ(spectrum->calibrationState(), bound.unionWith(CalibrationState::userBackground));
    EXPECT_TRUE(spectrum->baseLineModelExist());
    EXPECT_TRUE(spectrum->backgroundModelIsUser());
    spectrum->setBackgroundModel(Model::flat);
    EXPECT_EQ(spectrum->calibrationState(), bound);

    // Switching off does not choose another model, so flat stays flat. Only a switch to true
    // selects a model, and it thereby turns the others off.
    spectrum->setBackgroundModelIsFlat(false);
    EXPECT_EQ(spectrum->backgroundModel(), Model::flat);
    spectrum->setBackgroundModelIsUser(true);
    spectrum->setBackgroundModelIsSplines(true);
    EXPECT_TRUE(spectrum->backgroundModelIsSplines());
    EXPECT_FALSE(spectrum->backgroundModelIsNone() || spectrum->backgroundModelIsFlat() ||
                 spectrum->backgroundModelIsUser());
    EXPECT_FALSE(spectrum->calibrationState().contains(CalibrationState::userBackground));
    // Changing the model in place through a function must update the user flag just as the setter
    // does; otherwise model and calibration state would disagree.
    spectrum->modifyBackgroundModel([](Model& model) { model = Model::userAssigned; });
    EXPECT_TRUE(spectrum->calibrationState().contains(CalibrationState::userBackground));
    spectrum->setBackgroundModelIsNone(true);
    EXPECT_TRUE(spectrum->backgroundModelIsNone());
    EXPECT_FALSE(spectrum->baseLineModelExist());
}

TEST(SpectrumLookup, FindsAndReplacesTheFirstWithTheUUID) {
    const auto a = Spectrum::make(), b = Spectrum::make(), twin = Spectrum::make(), other = Spectrum::make();
    // The twin shares the UUID of b and comes later in the list, so finding and replacing must
    // stop at the first match. After the replacement the twin is still in place.
    twin->setUuid(b->uuid());
    std::vector<std::shared_ptr<Spectrum>> list = {a, b, twin};
    EXPECT_EQ(Events::spectrum(list, b->uuid()), b);
    EXPECT_EQ(Events::spectrum(list, std::nullopt), nullptr);
    EXPECT_EQ(Events::spectrum(list, other->uuid()), nullptr);

    Events::replaceSpectrum(list, b->uuid(), other);
    EXPECT_EQ(list, (std::vector<std::shared_ptr<Spectrum>>{a, other, twin}));
    // Three calls that must leave the list unchanged: no replacement given, no UUID given, and a
    // UUID that no element has.
    Events::replaceSpectrum(list, a->uuid(), nullptr);
    Events::replaceSpectrum(list, std::nullopt, b);
    Events::replaceSpectrum(list, Support::UUID(), b);
    EXPECT_EQ(list, (std::vector<std::shared_ptr<Spectrum>>{a, other, twin}));
}

TEST(SpectrumLines, IsotopologuesGroupedByFormulaMostAbundantFirst) {
    // Each call works on its own copy of the type and gives it a new UUID, so lines made from one
    // type can differ in abundance. The type is saved so that the line can find it by UUID.
    const auto lineOf = [](Chemistry::LineType type, double abundance, bool isotopologue) {
        type.uuid = Support::UUID();
        type.abundance = abundance;
        type.isotopologue = isotopologue;
        type.save();
        auto line = DovArerevid::Line::make();
        line->lineTypeUUID = type.uuid;
        return line;
    };
    const auto chlorine = Chemistry::LineType::fromDescriptiveString(
                              "!U35!NCl!L2!N", std::nullopt, Support::IonType::anion, std::nullopt, std::nullopt, 0.5)
                              .isotopologues(0)
                              .value()
                              .front();
    ASSERT_GE(chlorine.isotopologueCount(), 2);
    const auto sodium = Chemistry::LineType::fromDescriptiveString("Na", std::nullopt, Support::IonType::cation,
                                                                   std::nullopt, std::nullopt, 0.5);
    ASSERT_EQ(sodium.isotopologueCount(), 1);

    const auto rare = lineOf(chlorine, 0.08, true), common = lineOf(chlorine, 0.92, true),
               middle = lineOf(chlorine, 0.5, true), single = lineOf(sodium, 1.0, true);
    const auto unmarked = lineOf(chlorine, 0.5, false);
    const auto spectrum = Spectrum::make();
    // Of six lines only three are grouped. The sodium line is marked, but its type has a single
    // isotopologue; one chlorine line is not marked; the last has no type. The rest are ordered by
    // abundance, 0.92, 0.5, 0.08, and not by their place in the list.
    spectrum->setLines({rare, single, unmarked, common, middle, DovArerevid::Line::make()});
    const auto groups = spectrum->isotopologues();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.begin()->first, chlorine.atomicFormula());
    EXPECT_EQ(groups.begin()->second, (DovArerevid::LineList{common, middle, rare}));
}

TEST(SpectrumLines, IsotopologuesOfOneMoleculeShareOneGroup) {
    // ³⁵Cl₂⁻, ³⁵Cl³⁷Cl⁻ and ³⁷Cl₂⁻ are three line types of one molecule: one
    // group, keyed by the formula without isotopes, the most abundant first.
    auto types = Chemistry::LineType::fromDescriptiveString("Cl!L2!N", std::nullopt, Support::IonType::anion,
                                                            std::nullopt, std::nullopt, 0.5)
                     .isotopologues(0)
                     .value();
    ASSERT_EQ(types.size(), 3u);
    DovArerevid::LineList lines;
    for (auto& type : types) {
        type.isotopologue = true;
        type.save();
        auto line = DovArerevid::Line::make();
        line->lineTypeUUID = type.uuid;
        lines.push_back(line);
    }
    // Line order: the rarest first, the most abundant last.
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return *a->isotopologueAbundance() < *b->isotopologueAbundance(); });
    const auto spectrum = Spectrum::make();
    spectrum->setLines(lines);
    const auto groups = spectrum->isotopologues();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.begin()->first, "Cl₂⁻");
    // The lines were sorted in ascending order, so the expected group is the exact reverse. A
    // grouping that merely kept the list order would fail.
    EXPECT_EQ(groups.begin()->second, (DovArerevid::LineList{lines[2], lines[1], lines[0]}));
    // Abundances of the three isotopologues from the isotopes' shares (IUPAC 0.7576 and 0.2424).
    const double p35 = 0.7576, p37 = 0.2424;
    // The shares are 0.7576² ≈ 0.574, 2 · 0.7576 · 0.2424 ≈ 0.367 and 0.2424² ≈ 0.059, which add
    // up to 1. The mixed molecule counts twice because either atom can be the heavier one.
    EXPECT_NEAR(*lines[2]->isotopologueAbundance(), p35 * p35, 2e-3);
    EXPECT_NEAR(*lines[1]->isotopologueAbundance(), 2 * p35 * p37, 2e-3);
    EXPECT_NEAR(*lines[0]->isotopologueAbundance(), p37 * p37, 2e-3);
}
