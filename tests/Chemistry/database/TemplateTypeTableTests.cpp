/*
 * Checks the storage of template types and of the spectrum templates that list them. A
 * TemplateType row keeps its line type as a uuid, its thresholds and color as blobs and its
 * enumerations as numbers, so reading one means resolving, decoding and mapping these. The tests
 * cover a round trip, a table that lacks two columns and holds blobs that do not decode, and a
 * file filled by Python. A blob that does not decode fails the read, while an unknown number is
 * replaced by a fall-back.
 */
#include <gtest/gtest.h>

#include "Chemistry/catalogs/DoubleArray.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/tables/SpectrumTemplateTable.hpp"
#include "Chemistry/tables/TemplateTypeTable.hpp"
#include "../ReferenceTablesFixture.hpp"

using namespace Chemistry;
using Support::UUID;

namespace {

// The values of tests/data/Chemistry/make_template_fixture.py.
const UUID templateUUID = *UUID::parse("0D5C1D3C-5A7B-4F4E-9E51-3B2D9C1E7A10");
const UUID emptyTemplateUUID = *UUID::parse("6F1B7E44-2C9A-4D3B-8F0E-1A2B3C4D5E6F");
const UUID sodiumType = *UUID::parse("9A1E4D2B-7C3F-4B8A-A1D2-E3F4A5B6C7D8");
const UUID rhodiumType = *UUID::parse("2B3C4D5E-6F70-4819-8A2B-3C4D5E6F7081");
const UUID fixtureLineType = *UUID::parse("E02B40F0-46CE-44FC-A601-EF72698ECCFF");

// A template type row stores only the uuid of its line type. The line type is saved here first so
// that reading the row can resolve it.
LineType cached(std::string_view formula) {
    LineType t = LineType::fromMolecule(Molecule::ofDescriptiveString(formula, 0), Support::IonType::cation,
                                        std::nullopt, std::nullopt, std::nullopt, 0.5);
    t.save();
    return t;
}

// Returns the message of a ReferenceDatabaseError, or an empty text if nothing was thrown. An
// exception of another type passes through and fails the test.
std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const Support::ReferenceDatabaseError& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST_F(ReferenceTables, TemplateTypeRowsResolveTheirLineType) {
    TemplateTypeTable::create(*db);
    TemplateType known(cached("Mg"));
    known.controlParameter = ControlParameter::energy;
    known.thresholdModel = ThresholdModel::upperThreshold;
    // These are edge values of a double: negative zero, the smallest positive value and the
    // largest finite one. Since -0.0 == 0.0 holds, comparing the records cannot show a lost sign,
    // so signbit is checked separately below.
    known.controlParameterThresholds = {-0.0, 5e-324, 1.7976931348623157e308};
    known.canTrigger = true;
    known.color = Color(Color::SystemColor::systemOrange);
    known.lineShapeModel = *LineShapeModel::fromIndex(4);
    TemplateTypeTable::insert(known, *db);
    TemplateType lost;
    TemplateTypeTable::insert(lost, *db);

    EXPECT_EQ(number("SELECT id FROM TemplateType WHERE uuid = '" + known.uuid.uuidString() + "'"), -1);
    // lost has only default values, and its line type is the hydrogen cation. The uuid is spelled
    // out because it must stay the same between runs for stored rows to resolve.
    EXPECT_EQ(scalar("SELECT lineTypeUUID FROM TemplateType WHERE uuid = '" + lost.uuid.uuidString() + "'"),
              "C88B62E2-D0EC-4714-83E4-FDE4D05B6611");
    const auto back = TemplateTypeTable::query(known.uuid, *db);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, known);
    EXPECT_EQ(back->color, known.color);
    EXPECT_EQ(std::signbit(back->controlParameterThresholds[0]), true);
    EXPECT_EQ(TemplateTypeTable::query(lost.uuid, *db)->lineTypeUUID, LineType::hydrogenCation().uuid);

    // Lists keep order and repeats and leave out what is not stored.
    const auto listed = TemplateTypeTable::query(std::vector{known.uuid, UUID(), known.uuid, lost.uuid}, *db);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1].uuid, known.uuid);
    EXPECT_TRUE(TemplateTypeTable::query(std::vector<UUID>{}, *db).empty());
    // The result follows the order of the line types asked for: known was inserted first, but lost
    // comes first because its line type is listed first.
    EXPECT_EQ(TemplateTypeTable::templateTypes(std::vector{LineType::hydrogenCation().uuid, known.lineTypeUUID}, *db)
                  .front()
                  .uuid,
              lost.uuid);

    // A second insert fails on the key; an update of no row is false; the line type can be replaced.
    const std::string before = dump("TemplateType");
    EXPECT_FALSE(errorText([&] { TemplateTypeTable::insert(known, *db); }).empty());
    EXPECT_FALSE(TemplateTypeTable::update(TemplateType(), *db));
    EXPECT_EQ(dump("TemplateType"), before);
    // The first uuid is the new line type and the second the row to change. Both rows then share
    // known's line type, hence the count of two below; an unknown row gives false.
    EXPECT_TRUE(TemplateTypeTable::replaceLineType(known.lineTypeUUID, lost.uuid, *db));
    EXPECT_FALSE(TemplateTypeTable::replaceLineType(known.lineTypeUUID, UUID(), *db));
    EXPECT_EQ(TemplateTypeTable::templateTypes(known.lineTypeUUID, *db).size(), 2u);

    // Look-ups compare the upper-case text: a row stored in lower case is not found.
    exec("UPDATE TemplateType SET uuid = lower(uuid) WHERE uuid = '" + lost.uuid.uuidString() + "'");
    EXPECT_FALSE(TemplateTypeTable::exists(lost.uuid, *db));
    EXPECT_FALSE(TemplateTypeTable::query(lost.uuid, *db));
    TemplateTypeTable::deleteItems({known.uuid, UUID()}, *db);
    EXPECT_EQ(number("SELECT count(*) FROM TemplateType"), 1);
}

TEST_F(ReferenceTables, TemplateTypeLayoutsAndUnreadableRows) {
    exec("CREATE TABLE \"TemplateType\" (\"uuid\" TEXT PRIMARY KEY NOT NULL, \"id\" INTEGER NOT NULL, "
         "\"lineTypeUUID\" TEXT NOT NULL, \"createdOn\" TEXT NOT NULL, \"detectionProbability\" REAL NOT NULL, "
         "\"controlParameter\" INTEGER NOT NULL, \"thresholdModel\" INTEGER NOT NULL, "
         "\"controlParameterThresholds\" BLOB NOT NULL, \"canTrigger\" INTEGER NOT NULL, \"massMargin\" REAL NOT "
         "NULL, \"color\" BLOB NOT NULL, \"lineShapeModel\" INTEGER NOT NULL, \"build\" INTEGER NOT NULL, "
         "\"updatedAt\" TEXT NOT NULL)");
    const TemplateType t;
    // VALUES goes by position, so it has to match the 14 columns above and run before two more are
    // added. Both blobs are left empty for the first read error.
    exec("INSERT INTO TemplateType VALUES ('" + t.uuid.uuidString() + "', -1, 'x', 'old', 1, 0, 3, x'', 0, 0.5, x'', "
         "0, 1, '2020-01-01T00:00:00.000')");
    EXPECT_FALSE(TemplateTypeTable::columnExists("isDefault", *db));
    EXPECT_EQ(TemplateTypeTable::addMissingColumns(*db), (std::vector<std::string>{"privateAccess", "isDefault"}));
    EXPECT_TRUE(TemplateTypeTable::addMissingColumns(*db).empty());
    EXPECT_TRUE(TemplateTypeTable::columnExists("isDefault", *db));
    // columnExists compares names exactly, although SQLite itself ignores case in column names.
    EXPECT_FALSE(TemplateTypeTable::columnExists("IsDefault", *db));
    // An empty blob is no archive: the row error names the table and the column.
    EXPECT_EQ(errorText([&] { TemplateTypeTable::queryAll(*db); }),
              "Cannot read column \"controlParameterThresholds\" of table \"TemplateType\": the blob does not decode");
    // Both blobs were unreadable, but the error named only the thresholds. A valid blob there lets
    // the read get as far as color, whose single byte does not decode.
    exec("UPDATE TemplateType SET controlParameterThresholds = x'" +
         [] {
             std::string hex;
             // Two digits per byte keep the hex literal aligned: a byte of 10 is written 0A, where
             // a lone A would shift what follows.
             for (uint8_t b : DoubleArray{{1.5}}.blobValue()) hex += fmt::format("{:02X}", b);
             return hex;
         }() +
         "', color = x'00'");
    EXPECT_EQ(errorText([&] { TemplateTypeTable::queryAll(*db); }),
              "Cannot read column \"color\" of table \"TemplateType\": the blob does not decode");
}

TEST_F(ReferenceTables, TemplateRowsWrittenByPythonReadBack) {
    SQLite::Database file(fixturePath("template-fixture.sqlite").string(), SQLite::OPEN_READONLY);
    const auto sodium = TemplateTypeTable::query(sodiumType, file);
    ASSERT_TRUE(sodium);
    EXPECT_EQ(sodium->controlParameterThresholds, (std::vector<double>{3.0, 12.5}));
    EXPECT_EQ(sodium->controlParameter, ControlParameter::speed);
    EXPECT_EQ(sodium->lineTypeUUID, fixtureLineType);
    EXPECT_TRUE(sodium->canTrigger);
    EXPECT_EQ(sodium->color, Color(Color::SystemColor::systemBlue));
    // Numbers of no case read as the fall-backs.
    const auto rhodium = TemplateTypeTable::query(rhodiumType, file);
    ASSERT_TRUE(rhodium);
    EXPECT_EQ(rhodium->thresholdModel, ThresholdModel::lowerThreshold);
    EXPECT_EQ(rhodium->controlParameter, ControlParameter::none);
    EXPECT_EQ(rhodium->lineShapeModel, LineShapeModel());
    // A uuid text that is no UUID reads with a new identifier each time.
    const auto all = TemplateTypeTable::queryAll(file);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].controlParameterThresholds[2], 1e300);
    // An identifier made up on reading is not in the table, so it cannot be used to look such a
    // row up again.
    EXPECT_NE(all[2].uuid, TemplateTypeTable::queryAll(file)[2].uuid);

    const auto ice = SpectrumTemplateTable::query(templateUUID, file);
    ASSERT_TRUE(ice);
    const auto items = ice->library->catalogItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].uuid, rhodiumType);
    EXPECT_EQ(items[1].uuid, sodiumType);
    EXPECT_EQ(items[2].uuid, rhodiumType);
    EXPECT_EQ(ice->library->version(), 3.2f);
    EXPECT_EQ(ice->library->revision(), 7);
    EXPECT_EQ(ice->library->notes(), "two lines");
    EXPECT_EQ(ice->library->createdOn(), "fixture");
    EXPECT_EQ(ice->library->lastSaved(), *ChemistryTable::dateFromText("2024-01-02T03:04:05.678"));
    const auto empty = SpectrumTemplateTable::queryIdentifier("empty-1", file);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->library->catalogItems().empty());
    EXPECT_EQ(empty->library->nameIDL(), "EMPTY");
    EXPECT_EQ(SpectrumTemplateTable::queryIDLName("EMPTY", file)->library->uuid(), emptyTemplateUUID);
    EXPECT_FALSE(SpectrumTemplateTable::queryIdentifier("nothing", file));
    EXPECT_EQ(SpectrumTemplateTable::nameList(file),
              (std::vector<std::pair<std::string, UUID>>{{"empty", emptyTemplateUUID}, {"Ice", templateUUID}}));
    EXPECT_EQ(SpectrumTemplateTable::identifierList(file).front().first, "ice-1");
    EXPECT_EQ(SpectrumTemplateTable::getNameDictionary(file).at("Ice"), templateUUID);
    const auto lists = SpectrumTemplateTable::templateTypesByTemplate(file);
    // The template without types has no entry. The other one counts four types where catalogItems
    // gave three, so the two lists are not interchangeable.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].second.size(), 4u);
}
