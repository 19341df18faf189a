/*
 * These tests cover how a spectrum line gets its line type: from a name with a mass number, from a
 * formula string, from a type the line already holds, or from a uuid the database does not know. A
 * line ends up either linked, with the uuid of a type, or unlinked with a type held in its
 * container for a later attempt. Sources are tried in a fixed order, and catalog, database and
 * held types are given equal formulas but different uuids so that the result shows which source
 * won. Captured log lines are part of the expected behaviour. Cases that build on earlier steps of
 * the same test depend on what those steps stored.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../../Chemistry/AttachedDatabaseFixture.hpp"
#include "../../Chemistry/ReferenceTablesFixture.hpp"
#include "DovArerevid/assignment/Line+LineType.hpp"
#include "DovArerevid/assignment/Line+ReferenceDatabase.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"
#include "TestLog/LogCapture.hpp"

using namespace DovArerevid;
using Chemistry::LineType;
using TestLog::LogCapture;

namespace {

// These have to equal the names the assignment code logs under, letter for letter. With a
// different spelling the captures would stay empty, and the checks for an empty log would pass
// without testing anything.
constexpr const char* lineTypeLog = "com.tarvik.DovArerevidInfo.Line+LineType";
constexpr const char* databaseLog = "com.tarvik.DovArerevidInfo.Line+ReferenceDatabasse";

// A line type of the formula with a window of ± 0.5 u around `mass`.
LineType typeAt(const char* formula, double mass, Support::IonType ionType = Support::IonType::cation,
                double weight = 0) {
    // Several tests compare uuids of types built from the same formula, so they rely on each call
    // giving a type with its own uuid.
    LineType type = lineTypeOf(formula);
    type.mass = mass;
    type.massRange = {mass - 0.5, mass, mass + 0.5};
    type.ionType = ionType;
    type.weight = weight;
    return type;
}

// The isotope's line type, as a line list's symbol and mass number build it.
LineType isotopeAt(const char* symbol, int64_t a, double mass) {
    // Without a catalog nothing can be linked, so the type that gets built stays in the line's
    // container. Reading it with value() throws if no type was built, which stops the test at
    // once.
    const auto line = Line::make();
    assignLineType(*line, symbol, 0, a, mass, nullptr);
    LineType type = line->lineTypeContainer().value();
    // A uuid of its own lets two types of the same isotope stand side by side in a catalog and be
    // told apart in the result.
    type.uuid = Support::UUID();
    type.mass = mass;
    type.massRange = {mass - 0.5, mass, mass + 0.5};
    return type;
}

// The order of the given types is kept meaningful by the callers: when two are equally near in
// mass, the earlier one is expected to win.
std::shared_ptr<Chemistry::LineTypeLibrary> catalogOf(std::vector<LineType> types) {
    auto library = std::make_shared<Chemistry::LineTypeLibrary>();
    library->setCatalogItems(std::move(types));
    return library;
}

} // namespace

// Lines identified against a catalog and the small reference database of the
// chemistry tests (in memory, attached for each test).
class LineAssignment : public AttachedReferenceDatabase {};

TEST_F(LineAssignment, NameWithMassNumberPicksTheNearestCatalogTypeOfThatNucleonNumber) {
    // Both iron types have 56 nucleons. A mass of 56.0 is 0.5 away from each, so order decides;
    // 56.25 is 0.75 from the first and 0.25 from the second, so the second wins.
    const LineType first = isotopeAt("Fe", 56, 55.5), second = isotopeAt("Fe", 56, 56.5), other = typeAt("Na", 23);
    for (const auto& type : {first, second, other})
        type.save();
    // The sodium type comes first, so taking the first catalog entry without checking the mass
    // number would give a wrong uuid.
    const auto library = catalogOf({other, first, second});
    struct Case {
        const char* name;
        int64_t z, a;
        double mass;
        bool withLibrary;
        std::optional<Support::UUID> expected;
        const char* log;
    };
    const Case cases[] = {
        {"X", 0, 56, 56.0, true, first.uuid, " X -> ⁵⁶Fe"},   // equally near: the first in catalog order
        {"X", 0, 56, 56.25, true, second.uuid, " X -> ⁵⁶Fe"}, // strictly nearer
        {"X", 0, 57, 57.0, true, std::nullopt, " X -> ?"},    // no type of that mass number
        {"X", 0, 56, 56.0, false, std::nullopt, " X -> ?"},   // no catalog
        {"X", 0, 0, 56.0, true, std::nullopt, " X -> ?"},
    };
    for (const auto& c : cases) {
        const auto line = Line::make();
        // Starting from another type's uuid makes the cases without a match meaningful: they
        // expect the old link to be removed, not merely left unset.
        line->lineTypeUUID = other.uuid;
        LogCapture log(lineTypeLog);
        assignLineType(*line, c.name, c.z, c.a, c.mass, c.withLibrary ? library.get() : nullptr);
        EXPECT_EQ(line->lineTypeUUID, c.expected) << c.a << " " << c.mass;
        // Exactly one message is expected for each call, with a question mark in place of the
        // isotope when nothing matched.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.log});
    }
    const auto line = Line::make();
    line->lineTypeUUID = other.uuid;
    LogCapture log(lineTypeLog);
    // The name "?" overrides the valid atomic and mass numbers passed with it. The old link is
    // removed, and unlike the failed searches above nothing is logged.
    assignLineType(*line, "?", 26, 56, 56, library.get());
    EXPECT_FALSE(line->lineTypeUUID);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LineAssignment, BuiltTypeIsLinkedByFormulaOrHeldForLater) {
    // The element symbol with its mass number builds ⁵⁶Fe; the catalog's type
    // of that formula is linked.
    const auto line = Line::make();
    assignLineType(*line, "Fe", 0, 56, 56, nullptr);
    EXPECT_FALSE(line->lineTypeUUID); // nothing knows it yet
    ASSERT_TRUE(line->lineTypeContainer());
    // The built type is copied out so that a catalog entry with the same formula can be made from
    // it.
    const LineType built = *line->lineTypeContainer();
    EXPECT_EQ(built.nominalMass(), 56);

    LineType known = built;
    // With a new uuid the catalog entry shares only its properties with the built type, so the
    // link checked below can come only from the formula.
    known.uuid = Support::UUID();
    known.save();
    const auto library = catalogOf({known});
    const auto linked = Line::make();
    // This call passes atomic number 26 where the first one passed 0. Both have to lead to the
    // same formula for the catalog entry to be found.
    assignLineType(*linked, "Fe", 26, 56, 56, library.get());
    EXPECT_EQ(linked->lineTypeUUID, known.uuid);
}

TEST_F(LineAssignment, HeldTypeIsLinkedByFormulaOrRegistered) {
    const LineType sodium = typeAt("Na", 23);
    const auto library = catalogOf({sodium});
    auto line = Line::make();
    {
        LogCapture log(lineTypeLog);
        // No held type means there is nothing to do: no link and no message.
        assignLineType(*line, std::nullopt, *library);
        EXPECT_FALSE(line->lineTypeUUID);
        EXPECT_TRUE(log.lines().empty());
    }
    {
        // In the catalog, unknown to the database: linked all the same.
        LogCapture log(lineTypeLog, spdlog::level::err);
        // This type is neither saved nor in the catalog itself; it shares only its formula with
        // the catalog's sodium. The link therefore goes to the catalog's uuid, and the message
        // uses the short name set here.
        LineType held = typeAt("Na", 23);
        held.shortName = "sodium";
        assignLineType(*line, held, *library);
        EXPECT_EQ(line->lineTypeUUID, sodium.uuid);
        EXPECT_EQ(log.lines(), std::vector<std::string>{" sodium is not in the data base!"});
    }
    {
        // A new line is needed because the previous one is already linked to sodium, and the check
        // below expects no link.
        line = Line::make();
        LogCapture log(lineTypeLog, spdlog::level::err);
        const LineType potassium = typeAt("K", 39);
        assignLineType(*line, potassium, *library);
        EXPECT_FALSE(line->lineTypeUUID);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{" Did not find type " + potassium.formula() + " in current library!"});
        // The line stays unlinked, but the type has been registered under its own uuid, so a later
        // lookup by that uuid finds it.
        EXPECT_TRUE(LineType::libraryLineTypeNamed(potassium.uuid));
    }
}

TEST_F(LineAssignment, PendingTypeFromTheHeldTypeOrTheProvisionalIndex) {
    // The hydrogen type at 0.2 has a window from -0.3 to 0.7 and is the only one that contains
    // mass 0. Sodium starts at 22.5 and potassium at 38.5.
    const LineType sodium = typeAt("Na", 23), zero = typeAt("H", 0.2), potassium = typeAt("K", 39);
    const auto library = catalogOf({sodium, zero, potassium});
    struct Case {
        std::optional<Support::UUID> assigned;
        std::optional<LineType> held;
        int64_t lineTypeID;
        std::optional<Support::UUID> expected;
    };
    // The rows follow the order of precedence: an assigned uuid stays, then a held type is linked
    // by formula, and only then does an index that is not negative lead to a search by mass.
    const Case cases[] = {
        {potassium.uuid, sodium, 3, potassium.uuid}, // assigned: untouched
        {std::nullopt, std::nullopt, -1, std::nullopt},
        {std::nullopt, std::nullopt, 3, zero.uuid},         // no spectrum: mass 0
        {std::nullopt, typeAt("K", 39), 3, potassium.uuid}, // the held type wins over the index
    };
    for (const auto& c : cases) {
        const auto line = Line::make();
        line->lineTypeUUID = c.assigned;
        line->setLineTypeContainer(c.held);
        line->lineTypeID = c.lineTypeID;
        // Without a spectrum there is no calibration to turn a time into a mass, so the search by
        // mass runs with 0.
        resolvePendingLineType(*line, nullptr, *library);
        EXPECT_EQ(line->lineTypeUUID, c.expected);
    }
}

TEST_F(LineAssignment, DescriptiveStringSearchesCatalogPreloadedThenDatabase) {
    const LineType catalogSodium = typeAt("Na", 23);
    const auto library = catalogOf({catalogSodium});
    // Two stored sodium types would make a database search ambiguous, so a clean link to the
    // catalog's type shows that the search ended there.
    typeAt("Na", 23).storeInReferenceDatabase();
    typeAt("Na", 23).storeInReferenceDatabase();
    const LineType potassium = typeAt("K", 39);
    potassium.storeInReferenceDatabase();
    // The two irons share a formula and mass but are separate rows, and neither is in the catalog.
    // That forces the ambiguous outcome tested below.
    const LineType iron1 = typeAt("Fe", 56), iron2 = typeAt("Fe", 56);
    iron1.storeInReferenceDatabase();
    iron2.storeInReferenceDatabase();

    auto line = Line::make();
    // Both the question mark and the missing string leave the line as it was, with neither a link
    // nor a held type.
    assignLineType(*line, std::optional<std::string>("?"), library.get());
    assignLineType(*line, std::optional<std::string>(), library.get());
    EXPECT_FALSE(line->lineTypeUUID);
    EXPECT_FALSE(line->lineTypeContainer());

    assignLineType(*line, std::optional<std::string>("Na"), library.get());
    EXPECT_EQ(line->lineTypeUUID, catalogSodium.uuid); // the catalog wins over two database rows

    line = Line::make();
    {
        LogCapture log(databaseLog);
        // One matching row is enough to link the line directly, and a unique match is not logged.
        assignLineType(*line, std::optional<std::string>("K"), library.get());
        EXPECT_EQ(line->lineTypeUUID, potassium.uuid);
        EXPECT_TRUE(log.lines().empty());
    }
    line = Line::make();
    {
        LogCapture log(databaseLog);
        assignLineType(*line, std::optional<std::string>("Fe"), library.get());
        // With two equal candidates no uuid is chosen. The line holds a type of the right formula
        // instead, so the choice can be made later.
        EXPECT_FALSE(line->lineTypeUUID);
        ASSERT_TRUE(line->lineTypeContainer());
        EXPECT_EQ(line->lineTypeContainer()->formula(), iron1.formula());
        EXPECT_TRUE(line->lineTypeContainer()->info); // the copy registered with the catalog
        // The log holds one heading and one line for each of the two candidates. Checking the size
        // first keeps the indexing below within bounds.
        ASSERT_EQ(log.lines().size(), 3u);
        EXPECT_EQ(log.lines()[0], "Ambigious line type: " + iron1.formula());
        // The last parentheses list the alternatives of the candidate and are empty here, since
        // these types have none.
        EXPECT_EQ(log.lines()[1],
                  " -> possible match: " + iron1.formula() + " (" + iron1.uuid.uuidString() + ")  == () ");
        EXPECT_EQ(log.lines()[2],
                  " -> possible match: " + iron2.formula() + " (" + iron2.uuid.uuidString() + ")  == () ");
    }
    line = Line::make();
    {
        LogCapture log(databaseLog);
        // Neither a catalog nor a stored row exists for rubidium, so the search fails completely.
        // The line still keeps the candidate made from the string, for a later attempt.
        assignLineType(*line, std::optional<std::string>("Rb"), nullptr);
        EXPECT_FALSE(line->lineTypeUUID);
        const std::string rubidium = line->lineTypeContainer()->formula();
        EXPECT_EQ(rubidium, typeAt("Rb", 85).formula());
        EXPECT_FALSE(line->lineTypeContainer()->info); // without a catalog: the candidate itself
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Did not find type " + rubidium + " in reference library!"});
    }
}

TEST_F(LineAssignment, AmbiguousMatchesListTheirAlternativeMoleculesWithoutCharge) {
    // Doubly charged types: the type's formula carries the charge, the
    // alternatives are molecules and do not.
    std::vector<LineType> irons;
    for (int i = 0; i < 2; ++i) {
        LineType iron = typeAt("Fe", 56);
        iron.degreeOfIonisation = 2;
        iron.alternatives = std::vector<Chemistry::Molecule>{Chemistry::Molecule::ofDescriptiveString("Ni", 0)};
        iron.storeInReferenceDatabase();
        irons.push_back(iron);
    }
    // This guards the premise of the test: if the formula came out as plain "Fe", the messages
    // below could not show that the charge is printed for the type but not for its alternatives.
    ASSERT_NE(irons[0].formula(), "Fe");
    const auto line = Line::make();
    LogCapture log(databaseLog);
    // The two plus signs ask for the doubly charged type, matching the degree of ionisation of 2
    // set above.
    assignLineType(*line, std::optional<std::string>("Fe++"), nullptr);
    EXPECT_FALSE(line->lineTypeUUID);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "Ambigious line type: " + irons[0].formula());
    // The first message is the heading, so candidate i is found at i + 1. Each alternative is
    // followed by a comma and a space, which turns a single nickel into "(Ni, )".
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(log.lines()[i + 1],
                  " -> possible match: " + irons[i].formula() + " (" + irons[i].uuid.uuidString() + ")  == (Ni, ) ");
}

TEST_F(LineAssignment, LineOfANegativeSpectrumLinksToAnAnion) {
    // The two types differ only in ion type. The catalog holds just the cation, so matching by
    // formula alone would end there with the wrong type.
    const LineType cation = typeAt("O", 16), anion = typeAt("O", 16, Support::IonType::anion);
    anion.storeInReferenceDatabase();
    cation.storeInReferenceDatabase();
    const auto library = catalogOf({cation});
    const auto line = Line::make();
    line->setIonType(Support::IonType::anion);
    assignLineType(*line, std::optional<std::string>("O"), library.get());
    EXPECT_EQ(line->lineTypeUUID, anion.uuid);
}

TEST_F(LineAssignment, UnknownUUIDRepairedThroughListCompatibilityOrMass) {
    const LineType known = typeAt("Na", 23);
    known.save();
    const auto light = typeAt("Mg", 24, Support::IonType::cation, 0.5);
    const auto heavy = typeAt("Mg", 24, Support::IonType::cation, 0.9);
    const auto library = catalogOf({light, heavy});

    // Known: nothing changes, nothing is written.
    auto line = Line::make();
    line->lineTypeUUID = known.uuid;
    // The uuid is already in the database, so the line is left alone before list, table or mass
    // are considered. The calibration passed here has no influence.
    resolveUnknownLineType(*line, std::nullopt, *library, 0, 1);
    EXPECT_EQ(line->lineTypeUUID, known.uuid);
    EXPECT_EQ(number("SELECT count(*) FROM Compatability"), 0);

    // By mass: the heavier weight wins and the match is recorded.
    const Support::UUID unknown;
    // The peak time is the stretch times the root of the mass, so with an offset of 0 it converts
    // back to (t / 1e-6)² = 24, inside the window from 23.5 to 24.5 of both magnesium types.
    const double stretch = 1e-6, timeAt24 = stretch * std::sqrt(24.0);
    line = Line::make();
    line->lineTypeUUID = unknown;
    line->setTimeAtPeakValue(timeAt24);
    resolveUnknownLineType(*line, std::nullopt, *library, 0, stretch);
    EXPECT_EQ(line->lineTypeUUID, heavy.uuid);
    // The row ties the unknown uuid to the type that was chosen, which lets the next line be
    // resolved without a mass.
    EXPECT_EQ(rows("Compatability", unknown), 1);
    // A second line with the same unknown uuid takes it from the table, mass or not.
    line = Line::make();
    line->lineTypeUUID = unknown;
    // No peak time is set and no calibration is given, so a search by mass could not succeed. Only
    // the row recorded by the previous step can give this answer, so the order of the steps
    // matters.
    resolveUnknownLineType(*line, std::nullopt, *library, std::nullopt, std::nullopt);
    EXPECT_EQ(line->lineTypeUUID, heavy.uuid);

    // Uncalibrated, no window holds mass 0: the line keeps its uuid.
    const Support::UUID other;
    line = Line::make();
    line->lineTypeUUID = other;
    // One missing calibration value is enough to count as uncalibrated, although the stretch is
    // passed.
    resolveUnknownLineType(*line, std::nullopt, *library, std::nullopt, stretch);
    EXPECT_EQ(line->lineTypeUUID, other);

    // From the given list: added when the database has no such type, replaced when it has.
    LineType listed = typeAt("Ca", 40);
    line = Line::make();
    line->lineTypeUUID = listed.uuid;
    // The line's uuid matches an entry of the given list. The database has no type of this kind
    // yet, so the entry is stored under its own uuid and the line keeps its link.
    resolveUnknownLineType(*line, std::vector<LineType>{listed}, *library, 0, stretch);
    EXPECT_EQ(line->lineTypeUUID, listed.uuid);
    EXPECT_EQ(rows("LineType", listed.uuid), 1);
    // This type describes the same calcium under another uuid. Since the step above stored the
    // first one, the line is moved to that uuid and does not keep its own.
    LineType duplicate = typeAt("Ca", 40);
    line = Line::make();
    line->lineTypeUUID = duplicate.uuid;
    resolveUnknownLineType(*line, std::vector<LineType>{duplicate}, *library, 0, stretch);
    EXPECT_EQ(line->lineTypeUUID, listed.uuid);
}

TEST_F(LineAssignment, FailingCompatibilityWriteLeavesTheLineAsItWas) {
    const auto library = catalogOf({typeAt("Mg", 24)});
    const Support::UUID unknown;
    // The failure is limited to inserts of this one uuid into the table, so the search by mass
    // still succeeds and only recording its result fails.
    failWrites("Compatability", "INSERT", "uuid", unknown.uuidString());
    const auto line = Line::make();
    line->lineTypeUUID = unknown;
    line->setTimeAtPeakValue(1e-6 * std::sqrt(24.0));
    EXPECT_THROW(resolveUnknownLineType(*line, std::nullopt, *library, 0, 1e-6), Support::ReferenceDatabaseError);
    // The line must not be linked to a type whose match could not be recorded, so it still has its
    // old uuid after the exception and the table stays empty.
    EXPECT_EQ(line->lineTypeUUID, unknown);
    EXPECT_EQ(number("SELECT count(*) FROM Compatability"), 0);
}
