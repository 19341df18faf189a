/*
 * Checks a ReferenceLibrary in memory, as JSON, as an archive file and as a row of
 * ReferenceLibraryTable whose list points into the Reference table. Small helpers build libraries
 * and catch catalog errors; raw SQL run through the fixture then shows what the C++ calls stored.
 * Free functions take the database as an argument, while the static functions of ReferenceLibrary
 * work on the one given to attachReferenceDatabase, so CatalogOperations runs first without and
 * then with an attached database. The last test exchanges SQLite files with Python in both
 * directions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "../CatalogDirectory.hpp"
#include "TestLog/LogCapture.hpp"
#include "../ReferenceTablesFixture.hpp"
#include "Chemistry/tables/MaterialTable.hpp"
#include "Chemistry/database/ReferenceDatabase+ReferenceLibrary.hpp"
#include "Chemistry/samples/ReferenceLibrary.hpp"
#include "Chemistry/tables/ReferenceLibraryTable.hpp"
#include "Chemistry/tables/ReferenceTable.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"

using namespace Chemistry;

namespace {

// Each call makes a new UUID, so two references built with the same title are still different
// rows. A test that needs a true repeat has to list one object twice.
Reference titled(std::string title) {
    Reference r(Support::UUID(), ReferenceType::book);
    r.title = std::move(title);
    return r;
}

std::shared_ptr<ReferenceLibrary> library(std::string name, std::vector<Reference> references = {}) {
    auto l = std::make_shared<ReferenceLibrary>();
    l->setName(std::move(name));
    l->setReferences(std::move(references));
    return l;
}

// A reference without a title shows as "-", so the list keeps its length and an unset title
// differs from an empty one.
std::vector<std::string> titles(const ReferenceLibrary& l) {
    std::vector<std::string> list;
    for (const auto& r : l.references()) list.push_back(r.title.value_or("-"));
    return list;
}

// Hands the caught error back so that a test can look at both its case and its payload. If nothing
// is thrown, the failure is recorded without ending the test, and a placeholder error lets the
// caller's comparisons run on. Exceptions of other types pass through.
template <typename Call>
TypeCatalogError catalogError(Call&& call) {
    try {
        call();
    } catch (const TypeCatalogError& error) {
        return error;
    }
    ADD_FAILURE() << "no TypeCatalogError";
    return TypeCatalogError::archiveError("");
}

} // namespace

TEST(ReferenceLibrary, FreshLibraryFixedPropertiesCodingAndCopies) {
    ReferenceLibrary fresh;
    EXPECT_EQ(fresh.name(), "Untitled");
    EXPECT_EQ(fresh.version(), 1.4f);
    EXPECT_EQ(fresh.revision(), 0);
    EXPECT_EQ(fresh.lastRevisedBy(), "");
    EXPECT_EQ(fresh.createdOn(), ChemistryInfo::id());
    EXPECT_TRUE(fresh.references().empty());
    // These three setters have no effect on a reference library: the getters below still return
    // the fixed values.
    fresh.setIdentifier("X");
    fresh.setNameIDL("idl");
    fresh.setSource(CatalogSource::archive);
    EXPECT_EQ(fresh.identifier(), "");
    EXPECT_FALSE(fresh.nameIDL());
    EXPECT_EQ(fresh.source(), CatalogSource::dataBase);
    EXPECT_NE(ReferenceLibrary::defaultUUID(), ReferenceLibrary::defaultUUID());

    auto original = library("Sources", {titled("A"), titled("B")});
    original->setPrivateAccess(true);
    original->setIsDefault(true);
    // A value that differs from ChemistryInfo::id() shows whether createdOn was carried along or
    // filled in anew.
    original->setCreatedOn("another machine");
    original->setRevision(7);
    const auto j = nlohmann::json::parse(Support::JSONEncoder().encode(original));
    EXPECT_EQ(j.size(), 10u);
    const auto back = Support::JSONDecoder().decode<std::shared_ptr<ReferenceLibrary>>(j.dump());
    EXPECT_EQ(back->uuid(), original->uuid());
    EXPECT_EQ(titles(*back), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(back->createdOn(), "another machine");
    // Three of the ten keys are optional and fall back to false, false and this machine's id. The
    // references key is taken out only afterwards, so the exception can be put down to that key
    // alone.
    auto partial = j;
    for (const char* key : {"privateAccess", "isDefault", "createdOn"}) partial.erase(key);
    const auto defaults = Support::JSONDecoder().decode<std::shared_ptr<ReferenceLibrary>>(partial.dump());
    EXPECT_FALSE(defaults->privateAccess());
    EXPECT_FALSE(defaults->isDefault());
    EXPECT_EQ(defaults->createdOn(), ChemistryInfo::id());
    partial.erase("references");
    EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<ReferenceLibrary>>(partial.dump()),
                 Support::DecodingError);

    // A copy keeps the UUID, the revision and the references, but starts again with default access
    // flags and its own createdOn.
    const auto copy = original->copy();
    EXPECT_EQ(copy->uuid(), original->uuid());
    EXPECT_EQ(copy->revision(), 7);
    EXPECT_EQ(titles(*copy), titles(*original));
    EXPECT_FALSE(copy->privateAccess());
    EXPECT_FALSE(copy->isDefault());
    EXPECT_EQ(copy->createdOn(), ChemistryInfo::id());
    // Copying an object onto itself must change nothing. Resetting createdOn, as copy() does,
    // would lose "another machine" here.
    original->copyFrom(*original);
    EXPECT_EQ(original->createdOn(), "another machine");

    CatalogDirectory<ReferenceLibrary> directory("archive");
    const auto path = directory.path / "file";
    original->archive(path);
    // Unlike copy(), the way through a file keeps privateAccess.
    const auto read = ReferenceLibrary::unarchive(path);
    EXPECT_EQ(read->uuid(), original->uuid());
    EXPECT_EQ(read->revision(), 7);
    EXPECT_TRUE(read->privateAccess());
    EXPECT_EQ(titles(*read), titles(*original));
}

// The base SetUp has to run first because the tables are created on mock. TearDown detaches the
// database, since the attachment lies outside the fixture object and would otherwise reach into
// later tests.
class ReferenceLibraryDatabase : public ReferenceTables {
protected:
    void SetUp() override {
        ReferenceTables::SetUp();
        createReferenceTables(*mock);
    }
    void TearDown() override { attachReferenceDatabase(nullptr); }
};

TEST_F(ReferenceLibraryDatabase, RowsWithTheirReferencesAndRevisions) {
    // SetUp has already created the tables, and creating them again is an error, not a silent
    // success.
    EXPECT_THROW(createReferenceTables(*mock), Support::ReferenceDatabaseError);
    EXPECT_EQ(number("SELECT count(*) FROM pragma_table_info('ReferenceLibraryTable')"), 13);
    // cid counts from zero, so this pins revision as the seventh column.
    EXPECT_EQ(scalar("SELECT name FROM pragma_table_info('ReferenceLibraryTable') WHERE cid = 6"), "revision");

    // The same object is listed twice, so three entries share two ids. The Reference table gets
    // two rows, while the library's own list keeps the repeat and its place.
    const Reference twice = titled("Twice");
    auto l = library("Sources", {titled("A"), twice, twice});
    l->setRevision(5);
    insertOrUpdate(*mock, *l);
    EXPECT_EQ(number("SELECT revision FROM ReferenceLibraryTable"), 5);
    EXPECT_EQ(number("SELECT count(*) FROM Reference"), 2);
    EXPECT_EQ(scalar("SELECT libraryIdentifier FROM ReferenceLibraryTable"), "");
    EXPECT_EQ(scalar("SELECT libraryIDLName FROM ReferenceLibraryTable"), "NULL");

    auto read = referenceLibrary(*mock, l->uuid());
    ASSERT_TRUE(read);
    EXPECT_EQ(titles(*read), (std::vector<std::string>{"A", "Twice", "Twice"}));
    EXPECT_EQ(read->createdOn(), ChemistryInfo::id());
    EXPECT_EQ(read->version(), 1.4f);

    // Plants values that a ReferenceLibrary cannot hold itself, to show that the next update
    // overwrites the columns and does not leave them alone.
    exec("UPDATE ReferenceLibraryTable SET libraryIDLName = 'idl', libraryIdentifier = 'ident'");
    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    // The first insert stored revision 5 as given. Each update then raises the number in the row,
    // 5 to 6 to 7, while the object in memory stays at 5.
    insertOrUpdate(*mock, *l);
    insertOrUpdate(*mock, *l);
    EXPECT_EQ(log.lines().back(), " updated library Sources");
    EXPECT_EQ(number("SELECT revision FROM ReferenceLibraryTable"), 7);
    EXPECT_EQ(scalar("SELECT libraryIDLName FROM ReferenceLibraryTable"), "NULL");
    EXPECT_EQ(l->revision(), 5);

    // The library row still lists the id of A. Reading leaves out an id that has no row in
    // Reference and keeps the order and repeats of the others.
    exec("DELETE FROM Reference WHERE title = 'A'");
    EXPECT_EQ(titles(*referenceLibrary(*mock, l->uuid())), (std::vector<std::string>{"Twice", "Twice"}));
    // Replacing the list also counts as a revision, 7 to 8. The result tells whether a row was
    // found, so the unknown UUID further down gives false.
    EXPECT_TRUE(ReferenceLibraryTable::setReferences({}, l->uuid(), *db));
    EXPECT_EQ(number("SELECT revision FROM ReferenceLibraryTable"), 8);
    EXPECT_TRUE(referenceLibrary(*mock, l->uuid())->references().empty());
    // The column name is an SQL keyword and needs the quotes. A NULL list reads as an empty one,
    // and referenceLists returns nothing for such a row.
    exec("UPDATE ReferenceLibraryTable SET \"references\" = NULL");
    EXPECT_TRUE(referenceLibrary(*mock, l->uuid())->references().empty());
    EXPECT_TRUE(ReferenceLibraryTable::referenceLists(*db).empty());
    EXPECT_FALSE(ReferenceLibraryTable::setReferences({}, Support::UUID(), *db));

    auto other = library("Other");
    insertOrUpdate(*mock, *other);
    EXPECT_FALSE(referenceLibraryExists(*mock, std::string()));
    EXPECT_TRUE(referenceLibraryWithIdentifier(*mock, ""));
    // The name "idl" planted above was set back to NULL by the updates, so nothing matches it now.
    EXPECT_FALSE(referenceLibraryWithIDLName(*mock, "idl"));
    EXPECT_EQ(referenceLibraryNamed(*mock, "Other")->uuid(), other->uuid());
    // An update never inserts: without a stored row it only returns false.
    EXPECT_FALSE(ReferenceLibraryTable::update(*library("Unstored"), *db));
}

TEST_F(ReferenceLibraryDatabase, AFailedReferenceWriteLeavesBothTablesAsTheyWere) {
    auto l = library("Sources", {titled("A"), titled("Broken")});
    // A stands before the reference whose insert fails, so a write without a common transaction
    // could leave a row for A behind. Both dumps have to be empty.
    failWrites("Reference", "INSERT", "title", "Broken");
    EXPECT_THROW(insertOrUpdate(*mock, *l), Support::ReferenceDatabaseError);
    EXPECT_EQ(dump("ReferenceLibraryTable"), "");
    EXPECT_EQ(dump("Reference"), "");

    l->setReferences({titled("A")});
    insertOrUpdate(*mock, *l);
    const std::string libraries = dump("ReferenceLibraryTable"), references = dump("Reference");
    // Now the library row exists, so the failure hits an update. Equal dumps mean that B was not
    // added and that the old list and revision are still in place.
    l->setReferences({titled("B"), titled("Broken")});
    EXPECT_THROW(insertOrUpdate(*mock, *l), Support::ReferenceDatabaseError);
    EXPECT_EQ(dump("ReferenceLibraryTable"), libraries);
    EXPECT_EQ(dump("Reference"), references);
}

TEST_F(ReferenceLibraryDatabase, CatalogOperations) {
    auto l = library("beta", {titled("A")});
    // A value other than the current one, so that save can be seen to put 1.4 back.
    l->setVersion(0.5f);
    l->save(std::nullopt); // no database: stamped, nothing written
    EXPECT_EQ(l->revision(), 1);
    EXPECT_EQ(l->version(), 1.4f);
    EXPECT_EQ(number("SELECT count(*) FROM ReferenceLibraryTable"), 0);
    EXPECT_TRUE(ReferenceLibrary::catalogs(true).empty());
    // A UUID gives an object even when no such library is stored; only a missing UUID gives null.
    EXPECT_NE(ReferenceLibrary::fromDatabase(l->uuid()), nullptr);
    EXPECT_EQ(ReferenceLibrary::fromDatabase(std::nullopt), nullptr);

    attachReferenceDatabase(mock);
    // Unlike insertOrUpdate, save raises the revision of the object itself: 1 from the save above,
    // then 2 and 3. Saving without a producer clears the name left by the save before it.
    l->save("producer", true);
    l->save(std::nullopt);
    EXPECT_EQ(l->revision(), 3);
    EXPECT_EQ(l->lastRevisedBy(), "");
    library("Alpha")->save(std::nullopt);
    library("alpha2")->save(std::nullopt);
    std::vector<std::string> names;
    // The libraries were saved as beta, Alpha, alpha2, so the expected order comes from the names
    // and not from the order of saving.
    for (const auto& [name, uuid] : ReferenceLibrary::catalogs(true)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
    EXPECT_EQ(ReferenceLibrary::catalogs(false).size(), 3u);
    EXPECT_EQ(ReferenceLibrary::referenceNames(), names);

    const auto loaded = ReferenceLibrary::make(l->uuid(), false);
    EXPECT_EQ(loaded->name(), "beta");
    EXPECT_EQ(titles(*loaded), std::vector<std::string>{"A"});
    ReferenceLibrary unchanged;
    // Loading without a UUID leaves the object as it is and throws nothing.
    unchanged.load(std::optional<Support::UUID>());
    EXPECT_EQ(unchanged.name(), "Untitled");
    const Support::UUID missing;
    // For a UUID that is not stored, make throws, whereas fromDatabase below returns a library
    // without references.
    const auto notStored = catalogError([&] { ReferenceLibrary::make(missing, false); });
    EXPECT_EQ(notStored.errorCase(), TypeCatalogError::Case::archiveIsUndefined);
    EXPECT_EQ(notStored.payload(), "Reference " + missing.uuidString() + " is not in data base");
    EXPECT_TRUE(ReferenceLibrary::fromDatabase(missing)->references().empty());

    const auto nil = catalogError([] { ReferenceLibrary::deleteCatalog(nullptr); });
    EXPECT_EQ(nil.payload(), "ReferenceLibrary.delete(catalog:archive:):67 Reference library object to delete is nil!");
    ReferenceLibrary::deleteCatalog(l.get(), true);
    EXPECT_FALSE(ReferenceLibrary::exists(l->uuid()));

    // A failed deletion is logged and reported.
    exec("DROP TABLE ReferenceLibraryTable");
    TestLog::LogCapture log("Chemistry", spdlog::level::err);
    // loaded was read before its row was deleted, so it still supplies the name quoted in the log
    // line.
    const auto failed = catalogError([&] { ReferenceLibrary::deleteCatalog(loaded.get()); });
    EXPECT_EQ(failed.errorCase(), TypeCatalogError::Case::referenceDatabaseError);
    EXPECT_EQ(log.lines().back(), "Failed to delete Reference library beta");
    EXPECT_EQ(catalogError([] { ReferenceLibrary::catalogs(); }).errorCase(),
              TypeCatalogError::Case::referenceDatabaseError);
}

// The first half reads a file written by Python, the second writes one and lets the script check
// it. Both use database files of their own, so the plain ReferenceTables fixture is enough.
TEST_F(ReferenceTables, MaterialReferenceAndLibraryRowsCrossReadWithPython) {
    // make_material_reference_fixture.py (sqlite3 and plistlib).
    SQLite::Database file(fixturePath("material-reference-fixture.sqlite").string(), SQLite::OPEN_READONLY);
    const auto material = MaterialTable::query(*Support::UUID::parse("9C5B94B1-35AD-49BB-B118-8E8FC24ABF80"), file);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->name, "Water ice");
    EXPECT_EQ(material->density()->value, 950.0);
    EXPECT_FALSE(material->coatingThickness());
    EXPECT_FALSE(material->isCoated);
    // The fraction .125 is exact in binary, so a loss of the milliseconds could not pass as
    // rounding.
    EXPECT_DOUBLE_EQ(material->produced->timeIntervalSince1970(), 1709251198.125);
    const auto stored = ReferenceLibraryTable::queryAll(file);
    ASSERT_EQ(stored.size(), 1u);
    const auto& library = *stored.front().library;
    EXPECT_EQ(library.name(), "Fixture");
    EXPECT_EQ(library.version(), 1.4f);
    EXPECT_TRUE(library.privateAccess());
    const auto references = library.references();
    ASSERT_EQ(references.size(), 3u); // the missing row is left out, the repeated one kept
    EXPECT_EQ(references[0].title, "Dust");
    EXPECT_EQ(references[0].url, "https://example.org/dust");
    EXPECT_EQ(references[1].type, ReferenceType::unpublished);
    EXPECT_EQ(references[1].title, "");
    EXPECT_EQ(references[2].id(), references[0].id());

    // Skipping returns from the test here; the checks on the stored file above have already run.
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    // The UUID in the name keeps runs at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("references-" + Support::UUID().uuidString() + ".sqlite");
    Material m = Material::defaultMaterial();
    // Written in other units than those stored: 0.95 g/cm³ must arrive as 950 kg/m³, and 20 nm as
    // 2e-8 m.
    m.setDensity(DensityMeasurement(0.95, CustomUnits::UnitDensity::gramsPerCubicCentimeter()));
    m.setCoatingThickness(CustomUnits::nanometers(20));
    Reference r(Support::UUID(), ReferenceType::phdthesis);
    r.title = "Grains";
    ReferenceLibrary written;
    written.setReferences({r, r});
    {
        // The inner scope closes the connection before Python opens the file.
        SQLite::Database out(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        MaterialTable::create(out);
        MaterialTable::addMissingColumns(out);
        MaterialTable::insert(m, out);
        ReferenceTable::create(out);
        ReferenceLibraryTable::create(out);
        ReferenceLibraryTable::insert(written, out);
    }
    // Error output is joined to the normal output, so a Python traceback spoils the JSON and is
    // then printed by the assertion below.
    const std::string command = "/usr/bin/python3 " + fixturePath("make_material_reference_fixture.py").string() +
                                " check " + path.string() + " 2>&1";
    std::string output;
    // If the pipe cannot be opened, output stays empty, which does not parse as JSON and so fails
    // the test.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    // Removed before the assertions, because a failing ASSERT returns at once and would leave the
    // file behind.
    std::filesystem::remove(path);
    // The last argument turns exceptions off; text that is not JSON gives a discarded value
    // instead.
    const auto json = nlohmann::json::parse(output, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << output;
    EXPECT_EQ(json["materials"][0]["density"], 950.0);
    EXPECT_DOUBLE_EQ(json["materials"][0]["coatingThickness"].get<double>(), 2e-8);
    EXPECT_EQ(json["references"].size(), 1u);
    EXPECT_EQ(json["references"][0]["type"], 8);
    EXPECT_EQ(json["references"][0]["title"], "Grains");
    // Two plain strings in braces make a JSON array, not a key with its value. The id appears
    // twice although Reference holds a single row.
    EXPECT_EQ(json["libraries"][0]["references"], (nlohmann::json{r.id().uuidString(), r.id().uuidString()}));
}
