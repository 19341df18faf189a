// The observation editor's model without a window: write-back, the unit and
// name that follow the observable, and the body lists that follow the
// primary body.

#include <gtest/gtest.h>

#include <functional>

#include "InstrumentsUI/observations/ObservationDefinitionEditorModel.hpp"

using namespace InstrumentsUI;
using Spice::SpiceFrame;
using Spice::SpiceItem;
using Spice::SpiceObject;
using O = SpiceItem::Observable;

namespace {

// Passed to update() as the spacecraft. It is then expected second in the observers list, after
// "None", and as the observer chosen when that list is rebuilt.
const SpiceObject spacecraft = SpiceObject::galileo;

// Builds an item with recognisable leftovers: the factor 2.5 and the unit "u" match none of the
// units the model is expected to set, so a check can tell a kept unit from a newly set one.
SpiceItem item(O observable, SpiceObject primary, std::string name = "", SpiceObject target = SpiceObject::unknown,
               SpiceObject observer = SpiceObject::unknown) {
    return SpiceItem(std::nullopt, 42, std::move(name), "d", observable, target, observer, SpiceObject::sun, primary,
                     SpiceFrame::j2000, 2.5, "u", "%.2f", true, true);
}

// The head is taken by value because it is extended and returned; the caller's list stays as it
// was.
std::vector<SpiceObject> concat(std::vector<SpiceObject> head, const std::vector<SpiceObject>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The order counts, since the vectors are compared element by element: "None" first, then the
// directions, then the bodies of the primary's system.
std::vector<SpiceObject> expectedTargets(SpiceObject primary) {
    return concat(concat({SpiceObject::unknown}, SpiceObject::pseudoDirections()), SpiceObject::system(primary));
}

} // namespace

// Each case loads an item, sets the observable and reads the written copy. An empty name becomes
// the display name of the observable, while a name already given, such as "Phase", stays.
TEST(ObservationDefinitionEditorModel, ChoosingAnObservableSetsItsUnitAndName) {
    struct Case {
        O from, chosen;
        SpiceObject primary;
        std::string name;
        double unit;
        std::string unitName;
        std::string nameAfter;
    };
    // Lengths use the unit of the primary body: 60330 km as "RS" for Saturn, 71398 km as "RJ" for
    // Jupiter, also when the primary is their barycenter, and "AU" for the Sun. Earth, Mars and no
    // body at all give plain km with factor 1. The last three cases start from a distance and
    // choose observables that set no unit, so 2.5 and "u" remain.
    const Case cases[] = {
        {O::none, O::distance, SpiceObject::saturn, "", 60330.0, "RS", "Distance"},
        {O::none, O::distance, SpiceObject::jupiterBarycenter, "", 71398.0, "RJ", "Distance"},
        {O::none, O::distance, SpiceObject::sun, "", 149597870.7, "AU", "Distance"},
        {O::none, O::distance, SpiceObject::earth, "", 1.0, "km", "Distance"},
        {O::none, O::distance, SpiceObject::unknown, "", 1.0, "km", "Distance"},
        {O::none, O::semiMajorAxis, SpiceObject::saturnBarycenter, "", 60330.0, "RS", "Semi-Major Axis"},
        {O::none, O::altitude, SpiceObject::jupiter, "", 71398.0, "RJ", "Altitude"},
        {O::none, O::heightAboveSymmetryPlane, SpiceObject::mars, "", 1.0, "km", "Height above Symmetry Plane"},
        {O::none, O::scSpeed, SpiceObject::saturn, "", 1.0, "km/s", "SC Speed"},
        {O::none, O::impactSpeed, SpiceObject::saturn, "", 1.0, "km/s", "Impact Speed"},
        {O::none, O::inclination, SpiceObject::saturn, "", 1.0, "°", "Inclination"},
        {O::none, O::angle, SpiceObject::saturn, "", 1.0, "°", "Angle"},
        {O::none, O::angle, SpiceObject::saturn, "Phase", 1.0, "°", "Phase"},
        {O::none, O::sensitiveArea, SpiceObject::saturn, "", 1.0, "%", "Sensitive Area"},
        {O::distance, O::excentricity, SpiceObject::saturn, "", 2.5, "u", "Excentricity"},
        {O::distance, O::incidenceAngle, SpiceObject::saturn, "", 2.5, "u", "Incidence Angle"},
        {O::distance, O::none, SpiceObject::saturn, "", 2.5, "u", "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SpiceItem::displayName(c.chosen) + " around " + c.primary.name());
        ObservationDefinitionEditorModel model;
        model.update(item(c.from, c.primary, c.name), spacecraft, SpiceObject::saturn);
        model.observable.set(c.chosen);
        const auto& copy = model.definition();
        EXPECT_EQ(copy.observable, c.chosen);
        EXPECT_DOUBLE_EQ(copy.unit, c.unit);
        EXPECT_EQ(copy.unitName, c.unitName);
        EXPECT_EQ(copy.name, c.nameAfter);
        // The value the editor's field shows has to follow along with the written copy.
        EXPECT_EQ(model.unit(), c.unit);
        EXPECT_TRUE(model.definitionDidChange());
    }
}

// Changing the primary rebuilds just those body lists the observable depends on. A rebuilt list
// resets its choice, the target to "None" and the observer to the spacecraft; a list that is not
// rebuilt keeps both its bodies and its choice.
TEST(ObservationDefinitionEditorModel, ChangingThePrimaryRebuildsTheListsItsObservableUses) {
    struct Case {
        O observable;
        bool targetsRebuilt, observersRebuilt;
    };
    const Case cases[] = {
        {O::positionLatitude, true, true}, {O::distance, false, true}, {O::sensitiveArea, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(SpiceItem::displayName(c.observable));
        ObservationDefinitionEditorModel model;
        // Titan belongs to Saturn's system, so as target and observer it shows whether the old
        // choice survived the move to Jupiter.
        auto loaded = item(c.observable, SpiceObject::saturn, "x", SpiceObject::titan, SpiceObject::titan);
        // Differs from the helper's 2.5, so the factor checked below is the loaded one.
        loaded.unit = 3.0;
        model.update(loaded, spacecraft, SpiceObject::saturn);
        model.primary.set(SpiceObject::jupiter);
        const auto& copy = model.definition();
        EXPECT_EQ(copy.primary, SpiceObject::jupiter);
        // For a distance the target list still holds Saturn's system and Titan stays chosen,
        // although the primary is now Jupiter.
        EXPECT_EQ(model.targets, expectedTargets(c.targetsRebuilt ? SpiceObject::jupiter : SpiceObject::saturn));
        EXPECT_EQ(copy.target, c.targetsRebuilt ? SpiceObject::unknown : SpiceObject::titan);
        EXPECT_EQ(model.observers,
                  concat({SpiceObject::unknown, spacecraft},
                         SpiceObject::system(c.observersRebuilt ? SpiceObject::jupiter : SpiceObject::saturn)));
        EXPECT_EQ(copy.observer, c.observersRebuilt ? spacecraft : SpiceObject::titan);
        if (c.observable == O::distance) {
            // A distance follows its new primary body's radius.
            EXPECT_DOUBLE_EQ(copy.unit, 71398.0);
            EXPECT_EQ(copy.unitName, "RJ");
        } else {
            EXPECT_DOUBLE_EQ(copy.unit, 3.0) << "the factor stays";
            EXPECT_EQ(copy.unitName, "u");
        }
    }
}

TEST(ObservationDefinitionEditorModel, ADistanceUnitFollowsEachNewPrimary) {
    ObservationDefinitionEditorModel model;
    // Loaded without an observable, so that setting the distance is a real change and brings in
    // Saturn's unit.
    model.update(item(O::none, SpiceObject::saturn), spacecraft, SpiceObject::saturn);
    model.observable.set(O::distance);
    ASSERT_EQ(model.definition().unitName, "RS");
    // Neighbouring steps have different units, RS to RJ to AU to km and back to RS, so a unit left
    // over from the step before is noticed.
    const std::pair<SpiceObject, std::string> steps[] = {{SpiceObject::jupiter, "RJ"},
                                                         {SpiceObject::sun, "AU"},
                                                         {SpiceObject::earth, "km"},
                                                         {SpiceObject::saturn, "RS"}};
    for (const auto& [body, unitName] : steps) {
        model.primary.set(body);
        EXPECT_EQ(model.definition().unitName, unitName) << body.name();
        EXPECT_EQ(model.unitName(), unitName);
    }
}

// update() fills the model without counting as an edit. After that a write counts by having
// happened, not by its value.
TEST(ObservationDefinitionEditorModel, LoadingWritesNothingAndTheFirstWriteCountsEvenUnchanged) {
    ObservationDefinitionEditorModel model;
    const auto loaded = item(O::angle, SpiceObject::saturn, "Phase", SpiceObject::titan, spacecraft);
    // The frame origin, Jupiter, differs from the item's primary, Saturn, so a mix-up of the two
    // would show in the checks below.
    model.update(loaded, spacecraft, SpiceObject::jupiter);
    EXPECT_FALSE(model.definitionDidChange());
    EXPECT_EQ(model.definition(), loaded);
    EXPECT_EQ(model.frameOrigin, SpiceObject::jupiter);
    EXPECT_EQ(model.targets, expectedTargets(SpiceObject::saturn));
    EXPECT_EQ(model.primaries.front(), SpiceObject::unknown);
    EXPECT_EQ(model.primaries.size(), 17u);
    EXPECT_EQ(model.frames.size(), 7u);

    // The same name as loaded: the change flag rises although the definition still equals the
    // loaded item.
    model.name.set("Phase");
    EXPECT_TRUE(model.definitionDidChange());
    EXPECT_EQ(model.definition(), loaded) << "identity and untouched fields pass through";
}

// The list itself is not extended. choices() returns it with the current body appended when that
// body is absent, and unchanged when it is present.
TEST(ObservationDefinitionEditorModel, ALoadedBodyOutsideItsListIsOfferedToo) {
    ObservationDefinitionEditorModel model;
    // Titan is no body around Jupiter, yet the item names it.
    model.update(item(O::angle, SpiceObject::jupiter, "", SpiceObject::titan, SpiceObject::titan), spacecraft,
                 SpiceObject::saturn);
    EXPECT_EQ(model.target(), SpiceObject::titan);
    const auto offered = ObservationDefinitionEditorModel::choices(model.targets, model.target());
    // Titan is missing from Jupiter's targets, so it is added once, at the end.
    EXPECT_EQ(offered.size(), model.targets.size() + 1);
    EXPECT_EQ(offered.back(), SpiceObject::titan);
    // Jupiter is already among its own system's bodies, so nothing is appended.
    EXPECT_EQ(ObservationDefinitionEditorModel::choices(model.targets, SpiceObject(SpiceObject::jupiter)),
              model.targets);
}

TEST(ObservationDefinitionEditorModel, OffersThePrimariesAndFramesInTheirOrder) {
    using S = SpiceObject;
    ObservationDefinitionEditorModel model;
    // Checked before update(), so these lists must be there from construction on. A planet's
    // barycenter comes just before the planet; Pluto is offered by its barycenter alone.
    EXPECT_EQ(model.primaries,
              (std::vector<S>{S::unknown, S::solarSystemBarycenter, S::mercury, S::venus, S::earthBarycenter, S::earth,
                              S::marsBarycenter, S::mars, S::jupiterBarycenter, S::jupiter, S::saturnBarycenter,
                              S::saturn, S::uranusBarycenter, S::uranus, S::neptuneBarycenter, S::neptune,
                              S::plutoBarycenter}));
    EXPECT_EQ(model.frames, (std::vector<SpiceFrame>{SpiceFrame::undefined, SpiceFrame::j2000, SpiceFrame::eclipj2000,
                                                     SpiceFrame::b1950, SpiceFrame::eclipb1950,
                                                     SpiceFrame::iau_jupiter, SpiceFrame::iau_saturn}));
    // With no primary body only "None" and the five directions are targets.
    model.update(item(O::angle, S::unknown), spacecraft, S::saturn);
    // An unknown primary contributes no bodies of its own, which leaves the targets with "None"
    // and the directions, and the observers with "None" and the spacecraft.
    EXPECT_EQ(model.targets, (std::vector<S>{S::unknown, S::apex, S::antiapex, S::dustRam, S::retrogradeDustRam,
                                             S::plasmaRam}));
    EXPECT_EQ(model.observers, (std::vector<S>{S::unknown, spacecraft}));
}
