/*
 * Checks both directions of the conversion between a local `DataSet` and the record exchanged with
 * a remote database: `dto` on the way out, `fromDTO` on the way in. Two tables of rows start from
 * a complete value, change a little of it, convert it and look at the result. Tests that send a
 * material or target id use `RemoteForm`, because `dto` looks both up in the reference database to
 * build the nested records. The remaining tests cover what one row cannot show: fresh values made
 * for absent ones, the pairing of enumeration cases, a full round trip, and the order and logging
 * of failed look-ups.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DataSetFixtures.hpp"
#include "ReferenceDatabaseFixture.hpp"
#include "datasets/RemoteEnumerations.hpp"
#include "remote-model/HaldenDataSetDTO.hpp"

using namespace DataSetFixtures;
using HaldenModels::HaldenDataSetDTO;
namespace Remote = HaldenModels;

namespace {

// Makes successful look-ups the starting state, so that a row has to break one on purpose.
// `material` and `target` are inherited from the database fixture.
class RemoteForm : public ReferenceDatabaseFixture {
protected:
    // The full fixture whose material and target are those of the database.
    DataSet::Properties local() {
        // Both ids have to name stored rows. With an id such as uuid(99) the material look-up
        // finds nothing and `projectileMaterial` comes out absent, which would spoil the rows that
        // expect "Olivine".
        auto p = fullProperties();
        p.projectileMaterialID = material.id();
        p.impactTargetID = target->uuid();
        return p;
    }
};

// A remote record with every field present.
HaldenDataSetDTO fullRemote() {
    // Fields of the same type get different values, so that two swapped assignments in `fromDTO`
    // cannot cancel out. The ids 21 to 27 also stay apart from the low ids that the outgoing table
    // expects.
    HaldenDataSetDTO r;
    r.id = uuid(21);
    r.instrumentID = uuid(22);
    r.name = "Remote run";
    r.campaign = "Kiel";
    r.datasetIdentifier = 7;
    r.recorded = std::vector{Support::Date(1000), Support::Date(2000)};
    r.experimenter = "Dee";
    r.labOperator = "Eve";
    r.processor = "Fay";
    r.calibrationRating = Remote::Quality::good;
    r.dustSource = Remote::ImpactType::laser;
    r.polarity = Remote::IonType::anion;
    r.description = "From the database";
    // The nested record carries more than an id, yet the local side keeps just the id: `fromDTO`
    // turns this into `projectileMaterialID` uuid(23).
    r.projectileMaterial = Remote::HaldenMaterialDTO{.id = uuid(23), .name = "Iron", .material = "metal"};
    // Measurements are bare numbers here, and the unit is fixed by the field: volts for
    // potentials, metres for lengths, degrees for angles and °C for the temperature. The incoming
    // table checks that `fromDTO` attaches exactly these units.
    r.acceleratorPotential = 30000;
    r.impactDistance = 0.125;
    // Unequal values with one negative among them show up a changed order or a lost sign.
    r.impactLoaction = std::vector{0.5, -1.5, 2.0};
    r.impactAngle = std::vector{10.0, 20.0};
    r.impactTargetMaterial = "Gold";
    r.impactTarget = Remote::HaldenTargetDTO{.id = uuid(24), .name = "Gold target"};
    r.instrumentAccelerationVoltage = 1000;
    r.instrumentReflectronVoltage = 2000;
    r.instrumentDetectorVoltage = -3000;
    r.instrumentFocusingVoltage1 = 10;
    r.instrumentFocusingVoltage2 = 20;
    r.instrumentFocusingVoltage3 = 30;
    r.instrumentTemperature = 21.5;
    r.lineTypeLibraryID = uuid(25);
    r.compositionTypeLibraryID = uuid(26);
    r.spectrumTemplateID = uuid(27);
    // Set although `dto` leaves both time stamps absent, because `fromDTO` does take them in and
    // the incoming table has to see that.
    r.createdAt = Support::Date(3000);
    r.updatedAt = Support::Date(4000);
    return r;
}

// Checks presence, amount and unit together. The amount is compared exactly, without tolerance,
// which suits incoming values because they are taken over unscaled.
template <typename Kind>
void expectMeasurement(const std::optional<CustomUnits::Measurement<Kind>>& m, double value, const char* symbol) {
    // Stops this helper before the optional is dereferenced. A fatal assertion returns from the
    // enclosing function only, so the calling check carries on after the failure.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value, value);
    EXPECT_EQ(m->unit->symbol(), symbol);
}

// One row of the outgoing table: `change` edits the local properties before conversion, and
// `expect` inspects the record made from them. `std::function` gives the differently typed lambdas
// one common type, and its signature settles what their `auto` parameters stand for.
struct OutCase {
    const char* field;
    std::function<void(DataSet::Properties&)> change;
    std::function<void(const HaldenDataSetDTO&)> expect;
};

// Each remote field as `dto` fills it, from the full fixture changed by the row.
TEST_F(RemoteForm, FieldsGoingOut) {
    // For rows that check the unchanged fixture.
    const auto none = [](DataSet::Properties&) {};
    // Copied into locals so that the lambdas can capture plain values instead of the fixture
    // object.
    const auto m = material.id();
    const auto t = target->uuid();
    // Rows for absent and empty input sit beside the normal ones because fields treat them
    // differently: an empty `name` or `impactTarget` text is sent as "", while an empty campaign,
    // description or person is left out. Measurements are converted to the field's fixed unit, so
    // 300 K goes out as 300 - 273.15 = 26.85 °C, compared with a small tolerance because the
    // subtraction rounds.
    const OutCase cases[] = {
        {"id", none, [](const auto& r) { EXPECT_EQ(r.id, uuid(1)); }},
        {"instrumentID", none, [](const auto& r) { EXPECT_EQ(r.instrumentID, uuid(2)); }},
        {"name", none, [](const auto& r) { EXPECT_EQ(r.name, "Run 7 \"\u03b1\""); }},
        {"empty name", [](auto& p) { p.name = ""; }, [](const auto& r) { EXPECT_EQ(r.name, ""); }},
        {"campaign", none, [](const auto& r) { EXPECT_EQ(r.campaign, "Heidelberg 2024"); }},
        {"empty campaign", [](auto& p) { p.campaign = ""; }, [](const auto& r) { EXPECT_FALSE(r.campaign); }},
        {"datasetIdentifier", none, [](const auto& r) { EXPECT_EQ(r.datasetIdentifier, 42); }},
        {"no datasetIdentifier", [](auto& p) { p.datasetIdentifier.reset(); },
         [](const auto& r) { EXPECT_FALSE(r.datasetIdentifier); }},
        {"recorded", none,
         [](const auto& r) {
             // The fractions .5 and .25 are exact in binary, so the dates can be compared for
             // equality, and dropping the fractions of a second would be noticed.
             EXPECT_EQ(r.recorded, (std::vector{Support::Date(700000000.5), Support::Date(700003600.25)}));
         }},
        {"no recording dates", [](auto& p) { p.recorded = {}; },
         [](const auto& r) { EXPECT_EQ(r.recorded, std::vector<Support::Date>{}); }},
        {"people", none,
         [](const auto& r) {
             // Three different names tell the three person fields apart.
             EXPECT_EQ(r.experimenter, "Ann");
             EXPECT_EQ(r.labOperator, "Ben");
             EXPECT_EQ(r.processor, "Cy");
         }},
        {"no people", [](auto& p) { p.experimenter = p.labOperator = p.processor = ""; },
         [](const auto& r) {
             // An empty person is sent as absent, not as "". `fromDTO` reverses this by turning an
             // absent text into "", so the round trip still matches.
             EXPECT_FALSE(r.experimenter);
             EXPECT_FALSE(r.labOperator);
             EXPECT_FALSE(r.processor);
         }},
        {"enumerations", none,
         [](const auto& r) {
             // The right-hand cases belong to the remote enumerations, which are types of their
             // own. `EnumerationsMapByCase` goes through the remaining cases.
             EXPECT_EQ(r.calibrationRating, Remote::Quality::veryGood);
             EXPECT_EQ(r.dustSource, Remote::ImpactType::waterBeam);
             EXPECT_EQ(r.polarity, Remote::IonType::cation);
         }},
        {"description", none, [](const auto& r) { EXPECT_EQ(r.description, "Iron grains"); }},
        {"empty description", [](auto& p) { p.description = ""; }, [](const auto& r) { EXPECT_FALSE(r.description); }},
        {"projectileMaterial", none,
         [m](const auto& r) {
             // Guards the dereferences below. A failure leaves only this lambda, so later rows are
             // still run.
             ASSERT_TRUE(r.projectileMaterial);
             EXPECT_EQ(r.projectileMaterial->id, m);
             // The name is not part of the local properties, which hold just the id; it shows that
             // the material was really read from the database.
             EXPECT_EQ(r.projectileMaterial->name, "Olivine");
         }},
        {"no projectileMaterialID", [](auto& p) { p.projectileMaterialID.reset(); },
         [](const auto& r) { EXPECT_FALSE(r.projectileMaterial); }},
        {"unknown projectileMaterialID", [](auto& p) { p.projectileMaterialID = uuid(99); },
         [](const auto& r) { EXPECT_FALSE(r.projectileMaterial); }},
        {"acceleratorPotential 2 MV", none, [](const auto& r) { EXPECT_EQ(r.acceleratorPotential, 2e6); }},
        {"acceleratorPotential 30 kV",
         [](auto& p) {
             // The number has to be scaled and not merely copied: 30 kV must arrive as 30 * 1000 =
             // 30000.
             p.acceleratorPotential = PotentialMeasurement(30, UnitElectricPotentialDifference::kilovolts());
         },
         [](const auto& r) { EXPECT_EQ(r.acceleratorPotential, 30000); }},
        {"no acceleratorPotential", [](auto& p) { p.acceleratorPotential.reset(); },
         [](const auto& r) { EXPECT_FALSE(r.acceleratorPotential); }},
        {"impactDistance", none, [](const auto& r) { EXPECT_EQ(r.impactDistance, 0.25); }},
        {"impactDistance in mm", [](auto& p) { p.impactDistance = CustomUnits::millimeters(12.5); },
         [](const auto& r) { EXPECT_DOUBLE_EQ(*r.impactDistance, 0.0125); }},
        {"impactLoaction", none,
         [](const auto& r) {
             ASSERT_TRUE(r.impactLoaction);
             // Indexing past the end would be undefined, so the size is settled before the
             // elements are read.
             ASSERT_EQ(r.impactLoaction->size(), 3u);
             // Lengths in metres, element by element and in order. `EXPECT_DOUBLE_EQ` allows for
             // the last-digit rounding that scaling to 0.001 can bring.
             EXPECT_DOUBLE_EQ((*r.impactLoaction)[0], 0.001);
             EXPECT_DOUBLE_EQ((*r.impactLoaction)[1], -0.002);
             EXPECT_DOUBLE_EQ((*r.impactLoaction)[2], 0.5);
         }},
        {"empty impactLoaction", [](auto& p) { p.impactLoaction = std::vector<LengthMeasurement>{}; },
         [](const auto& r) { EXPECT_EQ(r.impactLoaction, std::vector<double>{}); }},
        {"no impactLoaction", [](auto& p) { p.impactLoaction.reset(); },
         [](const auto& r) { EXPECT_FALSE(r.impactLoaction); }},
        {"impactAngle in degrees", none,
         [](const auto& r) {
             ASSERT_TRUE(r.impactAngle);
             ASSERT_EQ(r.impactAngle->size(), 2u);
             // The second angle shows the conversion from radians: 0.5 * 180 / π is about 28.65
             // degrees. The first is a whole number of degrees and can be compared exactly.
             EXPECT_EQ((*r.impactAngle)[0], 30);
             EXPECT_DOUBLE_EQ((*r.impactAngle)[1], 0.5 * 180 / M_PI);
         }},
        {"no impactAngle", [](auto& p) { p.impactAngle.reset(); }, [](const auto& r) { EXPECT_FALSE(r.impactAngle); }},
        {"impactTargetMaterial", none, [](const auto& r) { EXPECT_EQ(r.impactTargetMaterial, "Silver"); }},
        {"empty impactTarget text", [](auto& p) { p.impactTarget = ""; },
         [](const auto& r) { EXPECT_EQ(r.impactTargetMaterial, ""); }},
        {"no impactTarget text", [](auto& p) { p.impactTarget.reset(); },
         [](const auto& r) { EXPECT_FALSE(r.impactTargetMaterial); }},
        {"impactTarget", none,
         [t](const auto& r) {
             // Filled from the look-up by `impactTargetID`. It is independent of
             // `impactTargetMaterial`, which carries the free text of `impactTarget`, even though
             // both read "Silver" here.
             ASSERT_TRUE(r.impactTarget);
             EXPECT_EQ(r.impactTarget->id, t);
             EXPECT_EQ(r.impactTarget->name, "Silver");
         }},
        {"no impactTargetID", [](auto& p) { p.impactTargetID.reset(); },
         [](const auto& r) { EXPECT_FALSE(r.impactTarget); }},
        {"instrument voltages in volts", none,
         [](const auto& r) {
             // Six voltages with six different values, so that a mix-up between them fails. Whole
             // volts are compared exactly; the fraction 0.3 gets the rounding allowance of
             // `EXPECT_DOUBLE_EQ`.
             EXPECT_EQ(r.instrumentAccelerationVoltage, 3000);
             EXPECT_EQ(r.instrumentReflectronVoltage, 1500);
             EXPECT_EQ(r.instrumentDetectorVoltage, -2500);
             EXPECT_EQ(r.instrumentFocusingVoltage1, 100);
             EXPECT_EQ(r.instrumentFocusingVoltage2, 200);
             EXPECT_DOUBLE_EQ(*r.instrumentFocusingVoltage3, 0.3);
         }},
        {"no instrument voltages",
         [](auto& p) {
             // Assignment runs from right to left, so the last optional is cleared first and its
             // empty state is passed along the chain.
             p.instrumentAccelerationVoltage = p.instrumentReflectronVoltage = p.instrumentDetectorVoltage =
                 p.instrumentFocusingVoltage1 = p.instrumentFocusingVoltage2 = p.instrumentFocusingVoltage3 =
                     std::nullopt;
         },
         [](const auto& r) {
             // Each optional counts as true when present, even if it holds 0, so the check passes
             // only when all six are absent.
             EXPECT_FALSE(r.instrumentAccelerationVoltage || r.instrumentReflectronVoltage ||
                          r.instrumentDetectorVoltage || r.instrumentFocusingVoltage1 || r.instrumentFocusingVoltage2 ||
                          r.instrumentFocusingVoltage3);
         }},
        {"instrumentTemperature", none, [](const auto& r) { EXPECT_EQ(r.instrumentTemperature, 21.5); }},
        {"instrumentTemperature in kelvin",
         [](auto& p) { p.instrumentTemperature = TemperatureMeasurement(300, UnitTemperature::kelvin()); },
         [](const auto& r) { EXPECT_NEAR(*r.instrumentTemperature, 26.85, 1e-12); }},
        {"no instrumentTemperature", [](auto& p) { p.instrumentTemperature.reset(); },
         [](const auto& r) { EXPECT_FALSE(r.instrumentTemperature); }},
        {"catalogs", none,
         [](const auto& r) {
             // These ids are passed on as they are, without a look-up; compare the material and
             // target, which become nested records.
             EXPECT_EQ(r.lineTypeLibraryID, uuid(5));
             EXPECT_EQ(r.compositionTypeLibraryID, uuid(6));
             EXPECT_EQ(r.spectrumTemplateID, uuid(7));
         }},
        {"no catalogs",
         [](auto& p) { p.lineTypeLibraryID = p.compositionTypeLibraryID = p.spectrumTemplateID = std::nullopt; },
         [](const auto& r) {
             // Passes only when none of the three ids is present.
             EXPECT_FALSE(r.lineTypeLibraryID || r.compositionTypeLibraryID || r.spectrumTemplateID);
         }},
        {"time stamps never sent", none,
         [](const auto& r) {
             // Time stamps travel one way: `dto` leaves them out and `fromDTO` reads them. The
             // round-trip test relies on this when it clears them in its expected value.
             EXPECT_FALSE(r.createdAt);
             EXPECT_FALSE(r.updatedAt);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // A new copy for each row keeps one row's change from leaking into the next.
        auto p = local();
        c.change(p);
        // The record returned by `dto` is a temporary that lives until this statement ends, which
        // is long enough for the check.
        c.expect(DataSet(p).dto());
    }
    // Looked at after all the rows, among them the one with the unknown material uuid(99): an id
    // that is simply not found is not logged, in contrast to the broken look-up tested at the end.
    EXPECT_TRUE(logLines().empty());
}

// The mirror image of `OutCase`: `change` edits the remote record, and `expect` inspects the local
// properties made from it.
struct InCase {
    const char* field;
    std::function<void(HaldenDataSetDTO&)> change;
    std::function<void(const DataSet::Properties&)> expect;
};

// Each property as `fromDTO` sets it, from the full remote record changed by the row.
TEST(DataSetRemote, FieldsComingIn) {
    const auto none = [](HaldenDataSetDTO&) {};
    // Incoming numbers keep their amount and gain the field's fixed unit. A nested record without
    // an id counts the same as no nested record: the local id stays absent in both rows.
    const InCase cases[] = {
        {"id", none, [](const auto& p) { EXPECT_EQ(p.id, uuid(21)); }},
        {"instrumentID", none, [](const auto& p) { EXPECT_EQ(p.instrumentID, uuid(22)); }},
        {"name", none, [](const auto& p) { EXPECT_EQ(p.name, "Remote run"); }},
        {"empty name", [](auto& r) { r.name = ""; }, [](const auto& p) { EXPECT_EQ(p.name, ""); }},
        {"texts", none,
         [](const auto& p) {
             // Present texts are taken over unchanged.
             EXPECT_EQ(p.campaign, "Kiel");
             EXPECT_EQ(p.experimenter, "Dee");
             EXPECT_EQ(p.labOperator, "Eve");
             EXPECT_EQ(p.processor, "Fay");
             EXPECT_EQ(p.description, "From the database");
         }},
        {"absent texts",
         [](auto& r) { r.campaign = r.experimenter = r.labOperator = r.processor = r.description = std::nullopt; },
         [](const auto& p) {
             // These local texts are not optional, so an absent remote text has to become "".
             EXPECT_EQ(p.campaign, "");
             EXPECT_EQ(p.experimenter, "");
             EXPECT_EQ(p.labOperator, "");
             EXPECT_EQ(p.processor, "");
             EXPECT_EQ(p.description, ""); // not the default description of a new record
         }},
        {"datasetIdentifier", none, [](const auto& p) { EXPECT_EQ(p.datasetIdentifier, 7); }},
        {"recorded", none,
         [](const auto& p) {
             EXPECT_EQ(p.recorded, (std::vector{Support::Date(1000), Support::Date(2000)}));
         }},
        {"empty recorded", [](auto& r) { r.recorded = std::vector<Support::Date>{}; },
         [](const auto& p) { EXPECT_TRUE(p.recorded.empty()); }},
        {"enumerations", none,
         [](const auto& p) {
             // The left-hand names are the local enumerations, the remote ones being written with
             // `Remote::`.
             EXPECT_EQ(p.calibrationRating, Quality::good);
             EXPECT_EQ(p.dustSource, ImpactType::laser);
             EXPECT_EQ(p.polarity, IonType::anion);
         }},
        {"projectileMaterial", none, [](const auto& p) { EXPECT_EQ(p.projectileMaterialID, uuid(23)); }},
        {"material record without id", [](auto& r) { r.projectileMaterial->id.reset(); },
         [](const auto& p) { EXPECT_FALSE(p.projectileMaterialID); }},
        {"no material record", [](auto& r) { r.projectileMaterial.reset(); },
         [](const auto& p) { EXPECT_FALSE(p.projectileMaterialID); }},
        {"acceleratorPotential 30000", none,
         [](const auto& p) { expectMeasurement(p.acceleratorPotential, 30000, "V"); }},
        {"no acceleratorPotential", [](auto& r) { r.acceleratorPotential.reset(); },
         [](const auto& p) { EXPECT_FALSE(p.acceleratorPotential); }},
        {"impactDistance", none, [](const auto& p) { expectMeasurement(p.impactDistance, 0.125, "m"); }},
        {"impactLoaction in order", none,
         [](const auto& p) {
             ASSERT_TRUE(p.impactLoaction);
             ASSERT_EQ(p.impactLoaction->size(), 3u);
             // Has to match the list in `fullRemote`, in the same order.
             const double values[] = {0.5, -1.5, 2.0};
             // The elements are plain measurements, so each is wrapped in an optional for the
             // helper. The wrapping must be explicit, since the template cannot deduce `Kind`
             // through an implicit conversion.
             for (size_t i = 0; i < 3; ++i)
                 expectMeasurement(std::optional((*p.impactLoaction)[i]), values[i], "m");
         }},
        {"empty impactLoaction", [](auto& r) { r.impactLoaction = std::vector<double>{}; },
         [](const auto& p) { EXPECT_EQ(p.impactLoaction, std::vector<LengthMeasurement>{}); }},
        {"no impactLoaction", [](auto& r) { r.impactLoaction.reset(); },
         [](const auto& p) { EXPECT_FALSE(p.impactLoaction); }},
        {"impactAngle in degrees", none,
         [](const auto& p) {
             ASSERT_TRUE(p.impactAngle);
             ASSERT_EQ(p.impactAngle->size(), 2u);
             // Angles stay in degrees and are not turned into radians, so 10 comes in as 10 with
             // the symbol "°".
             expectMeasurement(std::optional((*p.impactAngle)[0]), 10, "°");
             expectMeasurement(std::optional((*p.impactAngle)[1]), 20, "°");
         }},
        {"no impactAngle", [](auto& r) { r.impactAngle.reset(); }, [](const auto& p) { EXPECT_FALSE(p.impactAngle); }},
        {"impactTargetMaterial", none, [](const auto& p) { EXPECT_EQ(p.impactTarget, "Gold"); }},
        {"impactTarget", none, [](const auto& p) { EXPECT_EQ(p.impactTargetID, uuid(24)); }},
        {"target record without id", [](auto& r) { r.impactTarget->id.reset(); },
         [](const auto& p) { EXPECT_FALSE(p.impactTargetID); }},
        {"instrument voltages", none,
         [](const auto& p) {
             // The detector voltage also shows that a negative sign survives.
             expectMeasurement(p.instrumentAccelerationVoltage, 1000, "V");
             expectMeasurement(p.instrumentReflectronVoltage, 2000, "V");
             expectMeasurement(p.instrumentDetectorVoltage, -3000, "V");
             expectMeasurement(p.instrumentFocusingVoltage1, 10, "V");
             expectMeasurement(p.instrumentFocusingVoltage2, 20, "V");
             expectMeasurement(p.instrumentFocusingVoltage3, 30, "V");
         }},
        {"no focusing voltage", [](auto& r) { r.instrumentFocusingVoltage2.reset(); },
         [](const auto& p) { EXPECT_FALSE(p.instrumentFocusingVoltage2); }},
        {"instrumentTemperature 21.5", none,
         [](const auto& p) { expectMeasurement(p.instrumentTemperature, 21.5, "°C"); }},
        {"catalogs", none,
         [](const auto& p) {
             // The three catalog ids map one to one, and different numbers reveal a swap.
             EXPECT_EQ(p.lineTypeLibraryID, uuid(25));
             EXPECT_EQ(p.compositionTypeLibraryID, uuid(26));
             EXPECT_EQ(p.spectrumTemplateID, uuid(27));
         }},
        {"time stamps taken in", none,
         [](const auto& p) {
             // Taken over from the record and not replaced by the time of import.
             EXPECT_EQ(p.createdAt, Support::Date(3000));
             EXPECT_EQ(p.updatedAt, Support::Date(4000));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Built anew for each row, because some rows remove nested records or ids that later rows
        // need.
        auto remote = fullRemote();
        c.change(remote);
        // Taken after the row's change, so that the row with the empty name compares with its own
        // value.
        const auto before = remote.name;
        // The data set returned by `fromDTO` is held by a temporary that lasts until the statement
        // ends, so its properties can be handed straight to the check.
        c.expect(DataSet::fromDTO(remote)->properties());
        // The conversion must read the record without consuming it; a name moved out of it would
        // normally show up here.
        EXPECT_EQ(remote.name, before);
    }
}

// A record without id or dates is still accepted, and the gaps are filled with new values on each
// call.
TEST(DataSetRemote, AbsentIdAndDatesAreMadeFresh) {
    auto remote = fullRemote();
    remote.id.reset();
    remote.recorded.reset();
    // The two clock readings enclose both conversions, so dates made by `fromDTO` have to lie
    // between them, with the ends included.
    const auto before = Support::Date::now();
    const auto first = DataSet::fromDTO(remote);
    const auto second = DataSet::fromDTO(remote);
    const auto after = Support::Date::now();
    // Data sets compare by id alone, so this shows that two conversions of the same record yielded
    // two different ids.
    EXPECT_FALSE(*first == *second);
    const auto recorded = first->recorded.read();
    // Absent dates are replaced by two new ones, whereas a present but empty list stays empty, as
    // the incoming table shows.
    ASSERT_EQ(recorded.size(), 2u);
    for (const auto date : recorded) {
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
    }
    // Nothing in gives nothing out, in both directions: no data set is made from an absent record,
    // and no record from a null pointer.
    EXPECT_FALSE(DataSet::fromDTO(std::optional<HaldenDataSetDTO>()));
    EXPECT_FALSE(DataSet::dto(std::shared_ptr<const DataSet>()));
}

// Every case of the three enumerations goes out and comes back as the case of
// its own name: unknown stays unknown, cation (raw 0) is not the first
// declared remote case.
TEST(DataSetRemote, EnumerationsMapByCase) {
    // The pairs are written out by name, so a conversion that went by position or number would be
    // caught wherever the two declarations differ.
    const std::pair<ImpactType, Remote::ImpactType> dustSources[] = {
        {ImpactType::unknown, Remote::ImpactType::unknown},
        {ImpactType::space, Remote::ImpactType::space},
        {ImpactType::accelerator, Remote::ImpactType::accelerator},
        {ImpactType::laser, Remote::ImpactType::laser},
        {ImpactType::waterBeam, Remote::ImpactType::waterBeam},
        {ImpactType::iceAccelerator, Remote::ImpactType::iceAccelerator},
    };
    const std::pair<Quality, Remote::Quality> ratings[] = {
        {Quality::excellent, Remote::Quality::excellent}, {Quality::veryGood, Remote::Quality::veryGood},
        {Quality::good, Remote::Quality::good},           {Quality::fair, Remote::Quality::fair},
        {Quality::fail, Remote::Quality::fail},           {Quality::notApplicable, Remote::Quality::notApplicable},
    };
    const std::pair<IonType, Remote::IonType> polarities[] = {
        {IonType::anion, Remote::IonType::anion},
        {IonType::cation, Remote::IonType::cation},
        {IonType::undefined, Remote::IonType::undefined},
    };
    for (const auto& [local, remote] : dustSources) {
        // A new set per case keeps the rows independent; only the enumeration under test is
        // written.
        DataSet set;
        set.dustSource.write(local);
        const auto out = set.dto();
        EXPECT_EQ(out.dustSource, remote) << Support::text(local);
        // Converting the result back tests the reverse mapping too, which could be wrong even when
        // the outgoing one is right.
        EXPECT_EQ(DataSet::fromDTO(out)->dustSource.read(), local) << Support::text(local);
    }
    for (const auto& [local, remote] : ratings) {
        DataSet set;
        set.calibrationRating.write(local);
        // Same pattern as for the dust sources: out, compare, back in, compare.
        const auto out = set.dto();
        EXPECT_EQ(out.calibrationRating, remote) << Support::text(local);
        EXPECT_EQ(DataSet::fromDTO(out)->calibrationRating.read(), local) << Support::text(local);
    }
    for (const auto& [local, remote] : polarities) {
        DataSet set;
        set.polarity.write(local);
        const auto out = set.dto();
        EXPECT_EQ(out.polarity, remote) << Support::text(local);
        // Polarity alone is also held to equal raw values on both sides, so neither enumeration
        // can be renumbered by itself.
        EXPECT_EQ(Support::rawValue(local), Remote::rawValue(remote));
        EXPECT_EQ(DataSet::fromDTO(out)->polarity.read(), local) << Support::text(local);
    }
}

// Separates the two kinds of text: `label` gives the form with capitals and spaces, such as "Water
// Beam", and `name` gives the spelling of the case, "waterBeam".
TEST(DataSetRemote, TextsOfTheRemoteEnumerations) {
    const std::tuple<Remote::ImpactType, const char*, const char*> impactTypes[] = {
        {Remote::ImpactType::unknown, "Unknown", "unknown"},
        {Remote::ImpactType::space, "Space", "space"},
        {Remote::ImpactType::accelerator, "Accelerator", "accelerator"},
        {Remote::ImpactType::laser, "Laser", "laser"},
        {Remote::ImpactType::waterBeam, "Water Beam", "waterBeam"},
        {Remote::ImpactType::iceAccelerator, "Ice Accelerator", "iceAccelerator"},
    };
    for (const auto& [type, text, caseName] : impactTypes) {
        EXPECT_EQ(label(type), text);
        EXPECT_EQ(name(type), caseName);
    }
    // The order counts as well: the list must follow the order of the table above.
    EXPECT_EQ(impactTypeLabels(), (std::vector<std::string_view>{"Unknown", "Space", "Accelerator", "Laser",
                                                                 "Water Beam", "Ice Accelerator"}));
    const std::pair<Remote::Quality, const char*> qualities[] = {
        {Remote::Quality::excellent, "excellent"}, {Remote::Quality::veryGood, "veryGood"},
        {Remote::Quality::good, "good"},           {Remote::Quality::fair, "fair"},
        {Remote::Quality::fail, "fail"},           {Remote::Quality::notApplicable, "notApplicable"},
    };
    // Ratings are checked for their case names only.
    for (const auto& [quality, text] : qualities)
        EXPECT_EQ(name(quality), text);
    EXPECT_EQ(DataSet::contentName(), "Data Set DTO");
}

// Out and back in, a data set loses only what the remote record does not
// carry: its time stamps and the units of its measurements.
TEST_F(RemoteForm, RoundTripLosesOnlyTheListedValues) {
    // Covers the two extremes, everything set and the empty fixture. The elements of the braced
    // list are const, so `p` is a copy that may be changed below.
    for (auto p : {local(), emptyProperties()}) {
        // Built before the time stamps are cleared in `p`, so that any the fixture holds really
        // enter the conversion and are lost there.
        const DataSet set(p);
        const auto back = DataSet::fromDTO(set.dto())->properties();
        p.createdAt = p.updatedAt = std::nullopt;
        EXPECT_EQ(back, p);
        // Checks the units separately from the values. A "kV" or "mm" in the result would fail,
        // since `fromDTO` only hands out the fixed unit of each field.
        for (const auto& symbol : unitSymbols(back))
            EXPECT_TRUE(symbol == "V" || symbol == "m" || symbol == "°C" || symbol == "°" || symbol == "-") << symbol;
    }
}

// The material is looked up before the target; a failed look-up leaves its
// field absent and the record is still made.
TEST_F(RemoteForm, FailedLookupsLeaveTheirFieldsAbsentInOrder) {
    auto p = local();
    // Replaces the id of the stored target with one whose look-up fails, so that both look-ups go
    // wrong in a single conversion.
    p.impactTargetID = uuid(98);
    // With its table gone, the material query itself fails. That is a different case from an
    // unknown id, which finds no row and logs nothing.
    exec("DROP TABLE MaterialTable");
    // Without this, a material cached earlier could be returned without touching the dropped
    // table, and the look-up would succeed.
    Chemistry::Material::resetCache();
    const auto remote = DataSet(p).dto();
    EXPECT_FALSE(remote.projectileMaterial);
    EXPECT_FALSE(remote.impactTarget);
    // The free text needs no look-up and is sent even when the target record is missing.
    EXPECT_EQ(remote.impactTargetMaterial, "Silver");
    const auto lines = logLines();
    // Exactly one line per failed look-up; the count is asserted first because both lines are
    // indexed below.
    ASSERT_EQ(lines.size(), 2u);
    // `rfind` with position 0 can match only at the start, so this tests for a prefix and leaves
    // the rest of the message open. The first line belongs to the material and the second to the
    // target, which fixes the order of the look-ups.
    EXPECT_EQ(lines[0].rfind("Failed to loacte material (" + material.id().uuidString() + ")", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Failed to loacte target (" + uuid(98).uuidString() + ")", 0), 0u) << lines[1];
}

} // namespace
