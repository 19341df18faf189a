/*
 * Checks spectrum templates from the table level up to the catalog methods. A template row keeps
 * an ordered blob of template type uuids, and the template types are rows of their own that are
 * written with the template but survive its deletion. Tests at the table level use db, the
 * ReferenceDatabase functions use mock, and the catalog methods find their database only while an
 * Attached object exists. One test writes a separate file and lets a Python script read it, to
 * confirm that the stored layout is understood outside this code.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/database/ReferenceDatabase+SpectrumTemplates.hpp"
#include "Chemistry/tables/SpectrumTemplateTable.hpp"
#include "Chemistry/tables/TemplateTypeTable.hpp"
#include "TestLog/LogCapture.hpp"
#include "../ReferenceTablesFixture.hpp"

using namespace Chemistry;
using Support::UUID;

namespace {

// Gives the template its name, the identifier name + "-id", and the requested number of members.
// The version is left at its default, which the tests expect to be stored as 3.4.
std::shared_ptr<SpectrumTemplate> templateOf(const std::string& name, size_t items) {
    auto t = std::make_shared<SpectrumTemplate>();
    t->setName(name);
    t->setIdentifier(name + "-id");
    // Sizing the vector constructs each element separately, so the members get different uuids;
    // filling it with copies of one TemplateType would repeat a single uuid.
    std::vector<TemplateType> list(items);
    for (size_t i = 0; i < items; ++i) {
        // Members differ in probability, 0.1, 0.2 and so on, so a comparison notices swapped or
        // mixed-up entries.
        list[i].detectionProbability = 0.1 * double(i + 1);
        list[i].lineTypeUUID = LineType::hydrogenCation().uuid; // what an unknown line type is stored as
    }
    t->setCatalogItems(list);
    return t;
}

// Looks for an exact line; the catalog messages checked below begin with a space.
bool logged(const TestLog::LogCapture& log, const std::string& line) {
    const auto lines = log.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Attaches the test's database to the chemistry records for one test.
struct Attached {
    explicit Attached(std::shared_ptr<Support::ReferenceDatabase> database) {
        attachReferenceDatabase(std::move(database));
    }
    // Detaching in the destructor also covers a test that leaves early through a failed ASSERT, so
    // later tests do not find this test's database still attached.
    ~Attached() { attachReferenceDatabase(nullptr); }
};

} // namespace

class SpectrumTemplateTables : public ReferenceTables {
protected:
    void SetUp() override {
        ReferenceTables::SetUp();
        createSpectrumTemplateTables(*mock);
    }
    // The value comes back as text, with the word NULL for a missing value, which is why numbers
    // are compared as strings here.
    std::string row(const std::string& column, const SpectrumTemplate& t) {
        return scalar("SELECT \"" + column + "\" FROM SpectrumTemplateTable WHERE uuid = '" + t.uuid().uuidString() +
                      "'");
    }
    // No row, a NULL column and an empty list all come back as an empty vector, so a test that
    // cares about the difference has to look at the column itself.
    std::vector<UUID> storedTypes(const SpectrumTemplate& t) {
        SQLite::Statement s(*db, "SELECT templateTypes FROM SpectrumTemplateTable WHERE uuid = ?");
        s.bind(1, t.uuid().uuidString());
        if (!s.executeStep() || s.getColumn(0).isNull()) return {};
        const auto blob = static_cast<const uint8_t*>(s.getColumn(0).getBlob());
        return UUIDArray::fromBlob(std::span(blob, size_t(s.getColumn(0).getBytes())))->uuids;
    }
};

TEST_F(SpectrumTemplateTables, RowsKeepTheirMembersAndTheStoredRevision) {
    EXPECT_TRUE(spectrumTemplateTableHasColumn(*mock, "notes"));
    const auto empty = templateOf("empty", 0);
    empty->setRevision(7);
    SpectrumTemplateTable::insert(*empty, *db);
    EXPECT_EQ(row("revision", *empty), "7");
    // The comparison is done in SQL on the stored number, the float 3.4f widened to a double; read
    // as text it would be rounded to 15 digits.
    EXPECT_EQ(number("SELECT version = 3.4000000953674316 FROM SpectrumTemplateTable"), 1);
    EXPECT_EQ(row("templateIDLName", *empty), "NULL");
    EXPECT_EQ(row("notes", *empty), "NULL");
    // A template without members still stores a blob, not NULL; the next check alone could not
    // tell the two apart.
    EXPECT_NE(row("templateTypes", *empty), "NULL");
    EXPECT_TRUE(storedTypes(*empty).empty());
    // The insert wrote the object's 7, and the updates count on from the stored value to 8 and 9.
    // The object keeps its 7 throughout.
    for (const char* expected : {"8", "9"}) {
        EXPECT_TRUE(SpectrumTemplateTable::update(*empty, *db));
        EXPECT_EQ(row("revision", *empty), expected);
    }
    EXPECT_EQ(empty->revision(), 7);
    // One more than this value does not fit in 64 bits, so the update has to succeed without
    // raising the revision.
    exec("UPDATE SpectrumTemplateTable SET revision = 9223372036854775807");
    EXPECT_TRUE(SpectrumTemplateTable::update(*empty, *db));
    EXPECT_EQ(row("revision", *empty), "9223372036854775807");

    // Members: written once, updated when listed again, kept when the template goes.
    const auto two = templateOf("two", 2);
    SpectrumTemplateTable::insert(*two, *db);
    const auto items = two->catalogItems();
    EXPECT_EQ(storedTypes(*two), (std::vector{items[0].uuid, items[1].uuid}));
    auto changed = items;
    changed[1].massMargin = 2;
    // Passes the same two members in reverse order, one of them edited, so a single update must
    // both rewrite the blob and change an existing TemplateType row.
    two->setCatalogItems({changed[1], changed[0]});
    EXPECT_TRUE(SpectrumTemplateTable::update(*two, *db));
    EXPECT_EQ(storedTypes(*two), (std::vector{items[1].uuid, items[0].uuid}));
    EXPECT_EQ(TemplateTypeTable::query(items[1].uuid, *db)->massMargin, 2);
    EXPECT_EQ(SpectrumTemplateTable::query(two->uuid(), *db)->library->catalogItems(), two->catalogItems());
    // The second uuid has no row and is simply passed over.
    SpectrumTemplateTable::deleteItems({two->uuid(), UUID()}, *db);
    EXPECT_FALSE(SpectrumTemplateTable::exists(two->uuid(), *db));
    // Both members of the deleted template are still there; "empty" never had any.
    EXPECT_EQ(number("SELECT count(*) FROM TemplateType"), 2);

    // No row: nothing written, members included.
    const std::string types = dump("TemplateType");
    // The ghost has a member that is not stored, so an unchanged TemplateType table shows that
    // members are not written ahead of the check for the row.
    EXPECT_FALSE(SpectrumTemplateTable::update(*templateOf("ghost", 1), *db));
    EXPECT_EQ(dump("TemplateType"), types);

    // An identifier counts only when one row has it.
    auto twin = templateOf("twin", 0);
    // templateOf gave the first template "empty-id" as well, so two rows now share it.
    twin->setIdentifier("empty-id");
    SpectrumTemplateTable::insert(*twin, *db);
    EXPECT_FALSE(containsSpectrumTemplateIdentifier(*mock, "empty-id"));
}

TEST_F(SpectrumTemplateTables, AFailedMemberWriteLeavesBothTablesAsTheyWere) {
    const auto t = templateOf("Ice", 3);
    // Of three new members the last one fails, so the two before it and the template row must not
    // remain.
    failWrites("TemplateType", "INSERT", "uuid", t->catalogItems()[2].uuid.uuidString());
    const std::string templates = dump("SpectrumTemplateTable"), types = dump("TemplateType");
    EXPECT_THROW(insertOrUpdate(*mock, *t), Support::ReferenceDatabaseError);
    EXPECT_EQ(dump("SpectrumTemplateTable"), templates);
    EXPECT_EQ(dump("TemplateType"), types);

    exec("DROP TRIGGER inject_INSERT");
    // The first half covered a template that was not stored yet. Here it is stored with one
    // member, so the next failure hits an update of an existing row.
    t->setCatalogItems({t->catalogItems()[0]});
    insertOrUpdate(*mock, *t);
    auto more = t->catalogItems();
    more.emplace_back();
    t->setCatalogItems(more);
    failWrites("TemplateType", "INSERT", "uuid", more[1].uuid.uuidString());
    const std::string storedTemplates = dump("SpectrumTemplateTable"), storedTypes = dump("TemplateType");
    EXPECT_THROW(insertOrUpdate(*mock, *t), Support::ReferenceDatabaseError);
    EXPECT_EQ(dump("SpectrumTemplateTable"), storedTemplates);
    EXPECT_EQ(dump("TemplateType"), storedTypes);
}

TEST_F(SpectrumTemplateTables, RowsWrittenHereReadByPython) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    // The uuid in the file name keeps runs at the same time from using the same file.
    const auto path = std::filesystem::temp_directory_path() / ("templates-" + UUID().uuidString() + ".sqlite");
    const auto t = templateOf("Ice", 2);
    auto items = t->catalogItems();
    // catalogItems was copied into items, so the edit takes effect only when the list is set
    // again.
    items[0].controlParameterThresholds = {3, 12.5};
    t->setCatalogItems(items);
    t->setNotes("written here");
    {
        // The block ends the life of this database, and with it the connection, before the script
        // opens the file.
        Support::MockAppDataBase file;
        file.databaseValue = std::make_shared<SQLite::Database>(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        createSpectrumTemplateTables(file);
        insertOrUpdate(file, *t);
    }
    // Error output is merged into the captured text, so if the script fails its message appears in
    // the assertion below.
    const std::string command = "/usr/bin/python3 " + fixturePath("make_template_fixture.py").string() + " check " +
                                path.string() + " 2>&1";
    std::string output;
    // If the pipe cannot be opened, output stays empty and the parse below fails the test.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    // Removed before the first ASSERT, which could otherwise leave the test with the file still on
    // disk.
    std::filesystem::remove(path);
    // With exceptions switched off, invalid text gives a discarded value that can be reported
    // together with the output.
    const auto json = nlohmann::json::parse(output, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << output;
    const auto& stored = json["templates"][0];
    EXPECT_EQ(stored["uuid"], t->uuid().uuidString());
    EXPECT_EQ(stored["version"], 3.4000000953674316);
    EXPECT_EQ(stored["notes"], "written here");
    EXPECT_EQ(stored["templateTypes"], (nlohmann::json{items[0].uuid.uuidString(), items[1].uuid.uuidString()}));
    EXPECT_EQ(json["templateTypes"][0]["thresholds"], (nlohmann::json{3.0, 12.5}));
    EXPECT_EQ(json["templateTypes"][0]["id"], -1);
    // The second member still has the line type that templateOf gave it, the hydrogen cation.
    EXPECT_EQ(json["templateTypes"][1]["lineTypeUUID"], "C88B62E2-D0EC-4714-83E4-FDE4D05B6611");
}

TEST_F(SpectrumTemplateTables, TheCatalogThroughTheReferenceDatabase) {
    // save, load and the static catalog methods take no database argument, so they depend on this
    // attachment until the test ends.
    const Attached attached(mock);
    const auto t = templateOf("Silicate", 2);
    {
        TestLog::LogCapture log("Chemistry", spdlog::level::info);
        // The same call inserts the first time and updates the second time; the log lines tell the
        // two apart.
        t->save("tester", false);
        t->save("tester", false);
        EXPECT_TRUE(logged(log, " inserted new template Silicate"));
        EXPECT_TRUE(logged(log, " updated template Silicate"));
    }
    EXPECT_EQ(row("revision", *t), "2");
    const auto other = templateOf("Ice", 0);
    other->save(std::nullopt, false);

    // The three objects start as new templates; each load replaces their identity and contents
    // with those of the stored row.
    SpectrumTemplate byUUID, byName, byIdentifier;
    byUUID.load(std::optional(t->uuid()), false);
    byName.load("Silicate", std::nullopt, false);
    byIdentifier.loadIdentifier(t->identifier(), false);
    for (const auto* loaded : {&byUUID, &byName, &byIdentifier}) {
        EXPECT_EQ(loaded->uuid(), t->uuid());
        EXPECT_EQ(loaded->catalogItems(), t->catalogItems());
        EXPECT_EQ(loaded->lastRevisedBy(), "tester");
    }
    // Sorted by name: "Ice" was saved after "Silicate" but is listed first.
    EXPECT_EQ(SpectrumTemplate::catalogNames(false), (std::vector<std::string>{"Ice", "Silicate"}));
    EXPECT_EQ(SpectrumTemplate::catalogs(false).size(), 2u);
    EXPECT_EQ(SpectrumTemplate::identifiers(false).size(), 2u);
    EXPECT_TRUE(SpectrumTemplate::exists(t->uuid(), false));
    EXPECT_EQ(TemplateType::templateType(t->catalogItems()[1].uuid), t->catalogItems()[1]);

    SpectrumTemplate::deleteCatalog(t.get(), false);
    EXPECT_FALSE(SpectrumTemplate::exists(t->uuid(), false));
    // The members outlast their template at this level too.
    EXPECT_TRUE(TemplateType::templateType(t->catalogItems()[1].uuid));
    EXPECT_FALSE(spectrumTemplate(*mock, t->uuid()));
    EXPECT_EQ(spectrumTemplateNamed(*mock, "Ice")->uuid(), other->uuid());
    // The shared mock has no database to use, as the next line shows by throwing; a missing name
    // is answered before one is needed.
    EXPECT_FALSE(spectrumTemplateNamed(*Support::MockAppDataBase::shared(), std::nullopt));
    EXPECT_THROW(spectrumTemplateNamed(*Support::MockAppDataBase::shared(), "Ice"), Support::ReferenceDatabaseError);

    // A failing database read is the catalog's database error.
    exec("DROP TABLE SpectrumTemplateTable");
    try {
        byUUID.reload(false);
        // Reached only if reload succeeds. A try block is used instead of EXPECT_THROW because the
        // case inside the error has to be checked too.
        ADD_FAILURE() << "no error";
    } catch (const TypeCatalogError& error) {
        EXPECT_EQ(error.errorCase(), TypeCatalogError::Case::referenceDatabaseError);
    }
}

TEST_F(SpectrumTemplateTables, StoringATemplateTypeLinksItToAStoredLineType) {
    // SetUp creates only the template tables, but store looks up and adds line types, so their
    // table has to exist here.
    LineTypeTable::create(*db);
    LineTypeTable::addMissingColumns(*db);
    TemplateType stored;
    ASSERT_TRUE(insertOrUpdate(*mock, stored));
    stored.massMargin = 3;
    EXPECT_TRUE(insertOrUpdate(*mock, stored));
    {
        TestLog::LogCapture log("Chemistry", spdlog::level::info);
        // The uuid is already stored, so the template type comes back as it is, without a message
        // about matching or adding.
        EXPECT_EQ(store(*mock, stored)->massMargin, 3);
        EXPECT_TRUE(log.lines().empty());
    }
    // A template type of an unknown line type is linked to the hydrogen cation, now stored.
    TemplateType fresh;
    // The colour serves as a marker: further down it tells the stored record from the one passed
    // in.
    fresh.color = Color(Color::SystemColor::red);
    const auto linked = store(*mock, fresh);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->uuid, fresh.uuid);
    // fresh named no stored line type. Finding a row for the new link shows that store added the
    // hydrogen cation and did not merely refer to it.
    const auto hydrogen = LineTypeTable::query(linked->lineTypeUUID, *db);
    ASSERT_TRUE(hydrogen);
    EXPECT_EQ(hydrogen->formula(), LineType::hydrogenCation().formula());
    // A row stored with its uuid in lower case is missed by the existence test and
    // matched by equality: the stored one comes back, nothing is written.
    exec("UPDATE TemplateType SET uuid = lower(uuid) WHERE uuid = '" + linked->uuid.uuidString() + "'");
    const std::string types = dump("TemplateType");
    TemplateType again = *linked;
    // Only the colour differs from the stored record. Red comes back below, so a different colour
    // does not prevent the match, and the stored value wins over the one passed in.
    again.color = Color(Color::SystemColor::cyan);
    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    const auto matched = store(*mock, again);
    ASSERT_TRUE(matched);
    EXPECT_EQ(matched->color, Color(Color::SystemColor::red));
    EXPECT_TRUE(logged(log, "matched existing template type " + matched->description() + " in reference database"));
    EXPECT_EQ(dump("TemplateType"), types);
}
