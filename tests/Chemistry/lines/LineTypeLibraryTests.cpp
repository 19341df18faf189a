/*
 * Exercises a library of line types from construction through JSON, property list and archive
 * storage to lookups by formula, mass and identity. The helpers in the unnamed namespace build
 * small named libraries from formula tokens, pass them through JSON in both directions and hand
 * back the TypeCatalogError that a call throws. Line types put into a library are copies that keep
 * their uuid, so the query tests hold the originals in local variables and compare uuids with what
 * a lookup returns. The archive test walks one library through save, load, listing and deletion,
 * and its steps depend on that order. The deletion and upgrade tests also read the captured log,
 * so the capture has to exist before the call that writes to it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <fstream>

#include <nlohmann/json.hpp>

#include "../CatalogDirectory.hpp"
#include "TestLog/LogCapture.hpp"
#include "../TemporaryPath.hpp"
#include "Chemistry/catalogs/ChemistryError.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/KeyedArchiver.hpp"

using namespace Chemistry;
namespace fs = std::filesystem;
using Directory = CatalogDirectory<LineTypeLibrary>;

namespace {

// CORVALE_TEST_DATA has to be defined by the build. The archive test takes from this directory a
// file that load must refuse.
const fs::path testData = fs::path(CORVALE_TEST_DATA) / "Chemistry";

// Builds a line type from formula markup, where !U raises, !L lowers and !N returns to the base
// line: "!U23!NNa" reads as ²³Na. The 0.5 is the half width of the mass window, so massRange
// becomes mass - 0.5, mass, mass + 0.5, which the lookups at the window ends rely on. The weight
// is set afterwards and ranks candidates whose windows overlap.
LineType ion(std::string_view formula, double weight = 0, Support::IonType type = Support::IonType::cation) {
    LineType t = LineType::fromMolecule(Molecule::ofDescriptiveString(formula, 0), type, std::nullopt, std::nullopt,
                                        std::nullopt, 0.5);
    t.weight = weight;
    return t;
}

// Returns a shared pointer because the list functions catalogWithUUID and replaceCatalog work on
// vectors of shared libraries. The items are taken by value, so a caller's own line types stay
// usable for comparison.
std::shared_ptr<LineTypeLibrary> library(const std::string& name, std::vector<LineType> items) {
    auto made = std::make_shared<LineTypeLibrary>();
    made->setName(name);
    made->setCatalogItems(std::move(items));
    return made;
}

// Parsing the encoder's output gives a value whose keys can be erased one by one, and whose
// comparison does not depend on key order or layout.
nlohmann::json json(const LineTypeLibrary& l) { return nlohmann::json::parse(Support::JSONEncoder().encode(l)); }

// Goes back through text, so the decoder gets the kind of input the encoder produces. A
// DecodingError passes to the caller, which the checks for required keys need.
std::shared_ptr<LineTypeLibrary> read(const nlohmann::json& j) {
    return Support::JSONDecoder().decode<std::shared_ptr<LineTypeLibrary>>(j.dump());
}

// Returns the error itself, where EXPECT_THROW would show its type alone, so that callers can
// check both case and payload. An exception of another type is not caught here and fails the test.
template <typename F>
TypeCatalogError caught(F&& body) {
    try {
        body();
    } catch (const TypeCatalogError& error) {
        return error;
    }
    // ADD_FAILURE records the failure and goes on, which a function with a return value needs:
    // FAIL would try to return nothing. The error returned next is a filler for the caller's
    // comparisons.
    ADD_FAILURE() << "no TypeCatalogError";
    return TypeCatalogError::archiveError("");
}

} // namespace

TEST(LineTypeLibrary, FreshValuesKeyedFormAndCopies) {
    LineTypeLibrary fresh;
    EXPECT_EQ(fresh.name(), "Untitled");
    // The f suffix matters: the float nearest to 3.2 differs from the double 3.2, so an exact
    // comparison with the double would fail.
    EXPECT_EQ(fresh.version(), 3.2f);
    EXPECT_TRUE(fresh.catalogIsotopes());
    EXPECT_EQ(fresh.clusterCatalogName(), "Default");
    EXPECT_FALSE(fresh.clusterCatalogUUID());
    EXPECT_EQ(fresh.createdOn(), ChemistryInfo::id());
    EXPECT_NE(fresh.uuid(), LineTypeLibrary().uuid());

    auto written = library("Ices", {ion("H!L2!NO"), ion("!U12!NC")});
    // Set to something other than the decoder's default, so that the round trip proves the source
    // is not stored: the key is absent and the library read back reports dataBase.
    written->setSource(CatalogSource::archive);
    const auto j = json(*written);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    // The count catches a key that is added or dropped without a check of its own. The three
    // optionals below are written as null and not left out, so they count towards the 18.
    EXPECT_EQ(keys.size(), 18u);
    for (const char* nullKey : {"nameIDL", "clusterCatalogUUID", "clusterCatalogNameIDL"})
        EXPECT_TRUE(j.at(nullKey).is_null()) << nullKey;
    EXPECT_FALSE(j.contains("source"));
    const auto back = read(j);
    // Comparing the JSON of both libraries covers the written keys at once. The source is not
    // among them and is therefore checked apart.
    EXPECT_EQ(json(*back), j);
    EXPECT_EQ(back->source(), CatalogSource::dataBase);
    EXPECT_EQ(back->catalogItems().size(), 2u);
    EXPECT_FALSE(back->clusterCatalogUUID());

    // Missing optional keys take their defaults; a required key missing fails.
    auto partial = j;
    for (const char* key : {"uuid", "createdOn", "privateAccess", "isDefault"}) partial.erase(key);
    // Two reads of the same text, because a missing uuid is replaced by a new one at each read,
    // never by a fixed default.
    const auto a = read(partial), b = read(partial);
    EXPECT_NE(a->uuid(), b->uuid());
    EXPECT_EQ(a->createdOn(), ChemistryInfo::id());
    EXPECT_FALSE(a->privateAccess());
    for (const char* required : {"catalogIsotopes", "version", "catalogItems", "clusterCatalogRevision"}) {
        // Starts again from the full JSON in each round, so exactly one key is missing and the
        // exception can be put down to it.
        auto missing = j;
        missing.erase(required);
        EXPECT_THROW(read(missing), Support::DecodingError) << required;
    }

    // Copies: in place (self changes nothing), with the UUID or with a new one.
    written->copyFrom(*written);
    // A copy that cleared its target before reading the source would leave no items here.
    EXPECT_EQ(written->catalogItems().size(), 2u);
    LineTypeLibrary receiver;
    receiver.copyFrom(*written);
    EXPECT_EQ(receiver.uuid(), written->uuid());
    EXPECT_EQ(receiver.source(), CatalogSource::archive);
    // The flag says whether the uuid is kept. With false the library gets a new one, but its items
    // do not: their JSON, uuids included, equals that of the original.
    const auto renewed = LineTypeLibrary::copying(*written, false);
    EXPECT_NE(renewed->uuid(), written->uuid());
    EXPECT_EQ(json(*renewed).at("catalogItems"), j.at("catalogItems"));
    EXPECT_EQ(LineTypeLibrary::copying(*written, true)->uuid(), written->uuid());
}

TEST(LineTypeLibrary, DefaultLibraryAndItsResourceErrors) {
    // The constructor flag loads the shipped default library and also gives it an identifier.
    // Calling loadDefaultLibrary on a fresh object fills in the items but leaves the identifier
    // empty.
    const LineTypeLibrary shipped(true);
    EXPECT_EQ(shipped.name(), "Default");
    EXPECT_FALSE(shipped.identifier().empty());
    EXPECT_NE(shipped.uuid(), LineTypeLibrary::defaultUUID());
    const auto items = shipped.catalogItems();
    // An assertion and not an expectation, because front() on an empty vector below would be
    // undefined behaviour.
    ASSERT_GT(items.size(), 100u);
    LineTypeLibrary again;
    again.loadDefaultLibrary();
    EXPECT_TRUE(again.identifier().empty());
    // The items get new uuids at each load, so two loads can be matched by formula but not by
    // uuid.
    EXPECT_EQ(again.catalogItems().front().formula(), items.front().formula());
    EXPECT_NE(again.catalogItems().front().uuid, items.front().uuid);

    // Unusable entries (no molecule, not a dictionary) are skipped; a file
    // that is no list, or none at all, is an error the caller sees.
    const TemporaryPath temporary("default-library", ".plist");
    const fs::path& file = temporary.path;
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // file is complete when it is read. Of its four entries the second has no molecule and the
    // third is a plain string, so read[1] below is the fourth entry, the potassium anion.
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>molecule</key><string>!U23!NNa</string><key>weight</key><real>1</real></dict>
<dict><key>weight</key><real>1</real></dict>
<string>H</string>
<dict><key>molecule</key><string>!U39!NK</string><key>polarity</key><string>anion</string></dict>
</array></plist>)";
    const auto read = LineTypeLibrary::defaultLibraryItems(file);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].formula(), "²³Na");
    EXPECT_EQ(read[1].ionType, Support::IonType::anion);
    // Opening the file for output truncates it, so the dictionary replaces the earlier list and is
    // not appended to it.
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict/></plist>)";
    try {
        LineTypeLibrary::defaultLibraryItems(file);
        FAIL();
    } catch (const ChemistryError& error) {
        EXPECT_EQ(error.errorCase(), ChemistryError::Case::unreadableResource);
        // what() returns a C string, so the characters have to be compared; EXPECT_EQ would
        // compare two addresses.
        EXPECT_STREQ(error.what(), "Failed to cast plist to array!");
    }
    fs::remove(file);
    EXPECT_THROW(LineTypeLibrary::defaultLibraryItems(file), ChemistryError);
}

TEST(LineTypeLibrary, ArchivesLoadsAndDeletion) {
    // Has to exist before the save and live to the end of the test: files() shows what the save
    // puts into it and what the deletion takes away.
    Directory directory("operations");
    auto ices = library("Ices", {ion("H!L2!NO", 0, Support::IonType::anion), ion("!U12!NC"), ion("!U1!NH")});
    // The true selects the archives and not the database, as it does in the calls below. The loads
    // by UUID, name and identifier that follow all find this one file.
    ices->save("tester", true);
    EXPECT_EQ(directory.files(), std::vector<std::string>{ices->identifier()});
    EXPECT_EQ(ices->revision(), 1);

    // By UUID, name and identifier from the archives; the database is not attached.
    LineTypeLibrary byUUID;
    byUUID.load(ices->uuid(), true);
    EXPECT_EQ(byUUID.catalogItems().size(), 3u);
    LineTypeLibrary byName;
    byName.load("Ices", std::nullopt, true);
    EXPECT_EQ(byName.uuid(), ices->uuid());
    LineTypeLibrary byIdentifier;
    byIdentifier.loadIdentifier(ices->identifier(), true);
    EXPECT_EQ(byIdentifier.identifier(), ices->identifier());
    LineTypeLibrary defaults;
    // Without a UUID, load falls back on the default library, even when archives are asked for,
    // and sets an identifier.
    defaults.load(std::nullopt, true);
    EXPECT_EQ(defaults.name(), "Default");
    EXPECT_FALSE(defaults.identifier().empty());

    // A default-constructed UUID is a new one, so it cannot belong to the library saved above.
    const Support::UUID unknown;
    // One row holds a call, its error case and its full message. std::function lets lambdas of
    // different types share the array. The numbers inside some messages, such as 537 and 542, are
    // plain text to the comparison, so changing them in the library breaks this table. In the last
    // row the temporary library lives until the full expression ends, so the raw pointer stays
    // valid during the call.
    const struct {
        std::function<void()> body;
        TypeCatalogError::Case errorCase;
        std::string payload;
    } failures[] = {
        {[&] { LineTypeLibrary().load(unknown, true); }, TypeCatalogError::Case::archiveIsUndefined,
         "Library " + unknown.uuidString() + " is not archived"},
        {[&] { LineTypeLibrary().load(unknown, false); }, TypeCatalogError::Case::archiveIsUndefined,
         "Library " + unknown.uuidString() + " is not in data base"},
        {[&] { LineTypeLibrary().load("Ices", std::nullopt, false); }, TypeCatalogError::Case::archiveIsUndefined,
         "Library Ices is not in data base"},
        {[&] { LineTypeLibrary().loadIdentifier("x", false); }, TypeCatalogError::Case::archiveIsUndefined,
         "Library ID x is not in data base"},
        {[&] { LineTypeLibrary::catalogIdentifiers(true); }, TypeCatalogError::Case::uuidAccessNotSupported,
         "Library cannot be identified by its UUID when in archiveLineTypes mode"},
        {[&] { LineTypeLibrary().load(testData / "test-catalog.archive"); }, TypeCatalogError::Case::unarchiveError,
         "Failed to unarchive data from " + (testData / "test-catalog.archive").string()},
        {[&] { LineTypeLibrary::deleteCatalog(nullptr, false); }, TypeCatalogError::Case::archiveIsUndefined,
         "LineTypeLibrary.delete(catalog:archive:):537 Line type library object to delete is nil!"},
        {[&] { LineTypeLibrary::deleteCatalog(library("Nowhere", {}).get(), true); },
         TypeCatalogError::Case::fileDoesNotExist,
         "LineTypeLibrary.delete(catalog:archive:):542 Line type library Nowhere does not exist!"},
    };
    for (const auto& failure : failures) {
        const auto error = caught(failure.body);
        EXPECT_EQ(error.errorCase(), failure.errorCase);
        EXPECT_EQ(error.payload(), failure.payload);
    }
    // An archive without a root object holds no line catalog.
    const TemporaryPath noRoot("no-root");
    const fs::path& empty = noRoot.path;
    // An empty value as root gives a file that can be unarchived but yields no library. It
    // therefore gets past the step at which the file from the test data fails, and ends in a
    // different message.
    const auto bytes = Support::KeyedArchiver::archivedData(Support::CodingValue());
    // Binary mode keeps the bytes unchanged on platforms that translate line ends. As above, the
    // temporary stream is closed before the file is loaded.
    std::ofstream(empty, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_EQ(caught([&] { LineTypeLibrary().load(empty); }).payload(),
              "LineTypeLibrary.load(url:withClusters:):260 Failed to unarchive LineTypeLibrary catalog @ " +
                  empty.string() + "!");
    fs::remove(empty);

    // Lists and the stored library's line types by mass.
    EXPECT_EQ(LineTypeLibrary::catalogNames(true), std::vector<std::string>{"Ices"});
    // With no database attached, listing gives an empty result and exists gives false, whereas
    // load throws for the same situation.
    EXPECT_TRUE(LineTypeLibrary::catalogList(false).empty());
    EXPECT_TRUE(LineTypeLibrary::exists(ices->uuid(), true));
    // No UUID means no library here, unlike in load, where it means the default one.
    EXPECT_FALSE(LineTypeLibrary::exists(std::nullopt, true));
    EXPECT_FALSE(LineTypeLibrary::exists(ices->uuid(), false));
    std::vector<std::string> formulas;
    // The stored order is the H₂O anion, ¹²C, ¹H. With the first flag false the anion is dropped,
    // and ¹H comes before ¹²C because the result is sorted by mass. With that flag true the
    // polarity is ignored and three remain.
    for (const auto& t : LineTypeLibrary::lineTypes(ices->uuid(), Support::IonType::cation, false, true))
        formulas.push_back(t.formula());
    EXPECT_EQ(formulas, (std::vector<std::string>{"¹H", "¹²C"}));
    EXPECT_EQ(LineTypeLibrary::lineTypes(ices->uuid(), Support::IonType::cation, true, true).size(), 3u);

    // Deletion: the file goes, and a file already gone counts as deleted.
    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    // Deletion has to update the shared state as well as the directory, otherwise the name would
    // still be found in archivesByName after its file has gone.
    LineTypeLibrary::deleteCatalog(ices.get(), true);
    EXPECT_TRUE(directory.files().empty());
    EXPECT_FALSE(LineTypeLibrary::state().archivesByName.read().contains("Ices"));
    EXPECT_EQ(log.lines().back(), "Deleted line type library Ices");
    // Nothing is checked afterwards: the call passes by returning, since an escaping exception
    // would fail the test.
    LineTypeLibrary::deleteCatalog(ices.get(), false); // no database attached
}

TEST(LineTypeLibrary, UpgradeLogsOlderVersionsAndRepairsAtoms) {
    auto old = library("Old", {ion("!U23!NNa")});
    // Below the current 3.2, which is what makes upgrade write its log line.
    old->setVersion(3.0f);
    // An isotope token whose mass number names no isotope is repaired.
    auto items = old->catalogItems();
    items[0].molecule.atoms[0]->setMassNumberValue(99);
    // auto made items a separate vector, so the changed list is put back explicitly.
    old->setCatalogItems(items);
    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    old->upgrade();
    // The upgrade repairs the atoms and logs the target version, but leaves the library's own
    // version number at 3.0.
    EXPECT_EQ(old->version(), 3.0f);
    EXPECT_TRUE(old->catalogItems()[0].molecule.atoms[0]->checkMassNumber(false));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(), "Upgrade line type library Old from version 3.000000 to 3.200000");
    // A fresh library already has version 3.2 and no items to repair, so its upgrade must add no
    // line to the log.
    const size_t before = log.lines().size();
    library("Current", {})->upgrade();
    EXPECT_EQ(log.lines().size(), before);
}

TEST(LineTypeLibrary, QueriesByFormulaMassAndIdentity) {
    // The degree of ionisation is part of the formula text: with 2 this entry is found as "Fe⁺⁺"
    // and no longer as "Fe".
    LineType iron = ion("Fe", 1);
    iron.degreeOfIonisation = 2;
    // Lists CH₄ as an alternative and stands before methane in the library. A search that looked
    // at alternatives too early would return this entry for "CH₄".
    LineType withAlternative = ion("!U16!NO", 1);
    withAlternative.alternatives = std::vector<Molecule>{Molecule::ofDescriptiveString("CH!L4!N", 0)};
    LineType methane = ion("CH!L4!N", 1);
    LineType unknown = ion("");
    unknown.descriptiveString = "Dust";
    unknown.unknownStructure = true;
    unknown.massRange = {};
    LineType heavy = ion("!U13!NC", 5);
    // Two entries with the same formula and weight but shifted masses. With m as the mass of
    // heavy, its window runs from m - 0.5 to m + 0.5 and that of light from m - 0.7 to m + 0.3, so
    // they overlap without being equal.
    LineType light = ion("!U13!NC", 5);
    light.mass -= 0.2;
    for (double& edge : light.massRange) edge -= 0.2;
    // Shares formula and mass with withAlternative but has the higher weight, 9 against 1.
    // Polarity separates the two in a formula search, weight in a mass search that ignores
    // polarity.
    LineType anion = ion("!U16!NO", 9, Support::IonType::anion);
    const auto lib = library("Queries", {iron, withAlternative, methane, unknown, heavy, light, anion});
    using Support::IonType;

    struct FormulaCase {
        std::string formula;
        std::optional<Support::UUID> found;
    };
    const FormulaCase formulas[] = {
        {"Fe⁺⁺", iron.uuid}, {"Fe", std::nullopt}, {"CH₄", methane.uuid},
        {"Dust", unknown.uuid}, {"¹⁶O", withAlternative.uuid},
    };
    for (const auto& c : formulas) {
        const auto found = lib->lineType(c.formula, IonType::cation, false);
        // Turns the result into an optional uuid, so that a failed lookup can be compared with
        // nullopt without dereferencing it.
        EXPECT_EQ(found ? std::optional(found->uuid) : std::nullopt, c.found) << c.formula;
    }
    // Through an alternative molecule only when no formula matches; never in the exact search.
    const auto onlyAlternative = library("Alt", {withAlternative});
    EXPECT_EQ(onlyAlternative->lineType("CH₄", IonType::cation, false)->uuid, withAlternative.uuid);
    EXPECT_FALSE(onlyAlternative->exactLineType("CH₄", IonType::cation, false));
    // At a degree of 1 the formula carries no sign, so the cation and the anion both read "¹⁶O"
    // and the polarity argument decides.
    EXPECT_EQ(lib->exactLineType("¹⁶O", IonType::anion, false)->uuid, anion.uuid);

    // By mass: window ends included, the better weight, the earlier on equal weights, the nearer mass.
    EXPECT_EQ(lib->lineType(heavy.massRange[2], IonType::cation, false)->uuid, heavy.uuid);
    EXPECT_EQ(lib->lineType(light.massRange[0], IonType::cation, false)->uuid, light.uuid);
    EXPECT_EQ(lib->lineType(heavy.mass - 0.1, IonType::cation, false)->uuid, heavy.uuid);
    EXPECT_EQ(lib->closestLineType(light.mass + 0.01, IonType::cation, true)->uuid, light.uuid);
    EXPECT_EQ(lib->lineType(withAlternative.mass, IonType::anion, true)->uuid, anion.uuid);
    // An entry whose window is empty can still be found, here by the mass 0.
    EXPECT_EQ(lib->lineType(0.0, IonType::cation, false)->uuid, unknown.uuid);
    // NaN compares false with any number, so no window can hold it, even with polarity ignored.
    EXPECT_FALSE(lib->lineType(std::nan(""), IonType::cation, true));

    EXPECT_EQ(lib->lineTypes(IonType::anion, false).size(), 1u);
    EXPECT_EQ(lib->lineTypes(IonType::anion, true).size(), 7u);
    EXPECT_EQ(lib->lineTypeNames(IonType::cation, false)[0], "Fe⁺⁺");
    // ionNames writes the charge sign even at a degree of 1, where formula() leaves it out.
    EXPECT_EQ(lib->ionNames(IonType::anion, false), std::vector<std::string>{"¹⁶O⁻"});
    // The pointer leads to the local original and not to the library's copy, so the match cannot
    // depend on the address. A null pointer is accepted and simply not contained.
    EXPECT_TRUE(lib->contains(&methane));
    EXPECT_FALSE(lib->contains(nullptr));
    EXPECT_EQ(lib->index(&heavy), 4u);
    EXPECT_FALSE(lib->containsClusterIons());

    const auto empty = library("Empty", {});
    EXPECT_TRUE(empty->lineTypes(IonType::cation, true).empty());
    EXPECT_FALSE(empty->lineType(1.0, IonType::cation, true));
    EXPECT_FALSE(empty->naturalElementLineTypes());

    std::vector<std::shared_ptr<LineTypeLibrary>> list{lib, empty};
    EXPECT_EQ(catalogWithUUID(list, empty->uuid()), empty);
    const auto replacement = library("Replacement", {});
    // An id that is not in the list leaves the list unchanged: nothing is appended. A known id has
    // its slot replaced in place.
    replaceCatalog(list, Support::UUID(), replacement);
    EXPECT_EQ(list[1], empty);
    replaceCatalog(list, empty->uuid(), replacement);
    EXPECT_EQ(list[1], replacement);
}

// Formula texts are compared by Unicode canonical equivalence: how a letter is composed and in
// which order its marks come make no difference, while letter case, spaces and compatibility forms
// do. The plain and the exact search have to agree on this.
TEST(LineTypeLibrary, FormulaQueriesMatchCanonicallyEquivalentTexts) {
    // For an unknown structure the formula is the descriptive text as it stands, so the searches
    // below compare these strings and no parsed molecule.
    const auto described = [](std::string text) {
        LineType t = ion("");
        t.descriptiveString = std::move(text);
        t.unknownStructure = true;
        return t;
    };
    const LineType creme = described("Cr\u00E8me");       // è as one code point
    // U+212B and the letter U+00C5 have the same canonical decomposition, A followed by U+030A, so
    // three spellings have to find this entry.
    const LineType angstrom = described("\u212B-dust");   // the Ångström sign, stored as it came
    // Canonical ordering puts the dot below before the dot above, so both orders normalise to one
    // sequence, which is also the decomposition of U+1E69. The ligature U+FB01 in the table equals
    // "fi" under compatibility rules alone and must not find "fine".
    const LineType dotted = described("s\u0323\u0307"); // dot below, then dot above
    const LineType fine = described("fine");
    const auto lib = library("Canonical", {creme, angstrom, dotted, fine});
    using Support::IonType;

    struct Case {
        const char* what;
        std::string formula;
        std::optional<Support::UUID> found;
    };
    const Case cases[] = {
        {"the same code points", "Cr\u00E8me", creme.uuid},
        {"e with a combining grave", "Cre\u0300me", creme.uuid},
        {"A with a ring for the sign", "\u00C5-dust", angstrom.uuid},
        {"A and a combining ring", "A\u030A-dust", angstrom.uuid},
        {"marks in the other order", "s\u0307\u0323", dotted.uuid},
        {"the precomposed letter", "\u1E69", dotted.uuid},
        {"letter case counts", "cr\u00E8me", std::nullopt},
        {"no trimming", "Cre\u0300me ", std::nullopt},
        {"a compatibility form is another text", "\uFB01ne", std::nullopt},
    };
    for (const auto& c : cases) {
        // Adds the row's description to a failure message, since different spellings can look the
        // same in print.
        SCOPED_TRACE(c.what);
        const auto found = lib->lineType(c.formula, IonType::cation, false);
        EXPECT_EQ(found ? std::optional(found->uuid) : std::nullopt, c.found);
        const auto exact = lib->exactLineType(c.formula, IonType::cation, false);
        EXPECT_EQ(exact ? std::optional(exact->uuid) : std::nullopt, c.found);
    }
}

TEST(LineTypeLibrary, NaturalElementsFromIsotopeLineTypes) {
    const auto oxygen16 = ion("!U16!NO"), oxygen18 = ion("!U18!NO");
    // A single isotope of an element gives no natural element, whether the library holds one item
    // or two items of different elements.
    EXPECT_FALSE(library("One", {oxygen16})->naturalElementLineTypes());
    EXPECT_FALSE(library("Single-isotope", {ion("!U23!NNa"), ion("!U27!NAl")})->naturalElementLineTypes());
    // The second list repeats both isotopes: duplicates must neither add a second entry for oxygen
    // nor shift its mass.
    for (const auto& items : {std::vector<LineType>{oxygen16, oxygen18}, std::vector<LineType>{oxygen16, oxygen18, oxygen16, oxygen18}}) {
        const auto natural = library("Oxygen", items)->naturalElementLineTypes();
        ASSERT_TRUE(natural);
        ASSERT_EQ(natural->size(), 1u);
        EXPECT_EQ(natural->front().formula(), "O");
        // The mass is the natural average of the element, about 15.999, and not the plain mean of
        // the two isotopes, which would be near 17.
        EXPECT_NEAR(natural->front().mass, 15.999, 0.01);
    }
}

// Older line descriptions resolved against a library.
TEST(LineTypeLibrary, OlderLineDescriptions) {
    // Water and ammonium both have the nominal mass 18 (2 + 16 and 14 + 4), so a lookup for 18 has
    // two candidates and the exact mass must decide. Sodium, at 23, is the one that must stay out.
    const LineType water = ion("!U1!NH!L2!N!U16!NO", 1), ammonium = ion("!U14!NN!U1!NH!L4!N", 1),
                   sodium = ion("!U23!NNa", 1);
    const auto lib = library("Lines", {water, ammonium, sodium});
    // Without a library there is no result, even for a symbol that resolves when one is given.
    EXPECT_FALSE(LineType::lineType("Fe", 26, 56, nullptr, 55.9));
    EXPECT_FALSE(LineType::lineType("?", 26, 56, lib.get(), 55.9));
    // The library holds no iron, so this line type is built from the symbol and the mass number
    // 56.
    const auto iron = LineType::lineType("Fe", 26, 56, lib.get(), 55.9);
    ASSERT_TRUE(iron);
    EXPECT_EQ(iron->massNumber(), 56);
    EXPECT_EQ(iron->descriptiveString, "Fe");
    EXPECT_EQ(LineType::lineType("Na", 0, 23, lib.get(), 23)->massNumber(), 23); // a symbol, Z from the table
    // A formula of nominal mass 18: the library's line type nearest in mass, as a copy with the text.
    const auto nearest = LineType::lineType("X18", 0, 18, lib.get(), ammonium.mass + 0.001);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->uuid, ammonium.uuid);
    EXPECT_EQ(nearest->descriptiveString, "X18");
    EXPECT_EQ(LineType::lineType("X18", 0, 18, lib.get(), water.mass)->uuid, water.uuid);
    // No entry has the nominal mass 77, so a new line type is made that keeps the text.
    const auto parsed = LineType::lineType("Dust", 0, 77, lib.get(), 77.0);
    ASSERT_TRUE(parsed);
    EXPECT_NE(parsed->uuid, water.uuid);
    EXPECT_EQ(parsed->descriptiveString, "Dust");
    EXPECT_EQ(lib->catalogItems()[0].descriptiveString, water.descriptiveString); // the library is unchanged
}
