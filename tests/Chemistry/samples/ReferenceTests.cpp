/*
 * Checks ReferenceType by its numbers, texts and groups, and Reference as JSON drag data and as
 * rows of the Reference table. Two references are equal when their ids are, so the tests compare
 * single fields wherever the content matters. The table tests write through db and the saving
 * functions through mock, and both reach the same database. Unknown type numbers are treated
 * differently on the two ways: JSON refuses them, the table reads them as unpublished.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestLog/LogCapture.hpp"
#include "../ReferenceTablesFixture.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/samples/Reference.hpp"
#include "Chemistry/database/ReferenceDatabase+Reference.hpp"
#include "Chemistry/tables/ReferenceTable.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"

using namespace Chemistry;

namespace {

// The umlaut and the query characters in the URL would show a fault in encoding or escaping. The
// title is left to the caller, as an empty one is a case of its own.
Reference article(std::string title) {
    Reference r(Support::UUID(), ReferenceType::article);
    r.title = std::move(title);
    r.author = "Grün, E.";
    r.year = "2004";
    r.url = "https://example.org/a?b=c";
    return r;
}

} // namespace

TEST(ReferenceType, RawValuesTextsGroupsAndStoredNumbers) {
    struct Case { int64_t raw; std::optional<ReferenceType> type; };
    // The valid numbers run from 0 to 16, so 17 and -1 lie just outside and give no type.
    for (const auto& c : {Case{0, ReferenceType::article}, Case{16, ReferenceType::misc},
                          Case{10, ReferenceType::techreport}, Case{17, std::nullopt}, Case{-1, std::nullopt}})
        EXPECT_EQ(Support::fromRaw<ReferenceType>(c.raw), c.type) << c.raw;
    EXPECT_EQ(displayText(ReferenceType::inbook), "in Book");
    EXPECT_EQ(displayText(ReferenceType::misc), "Miscellenous");
    EXPECT_EQ(displayText(ReferenceType::unpublished), "unpublished");

    using DB = Support::DatabaseValue<ReferenceType>;
    // Unlike fromRaw, reading from the database never fails on an unknown number but falls back to
    // unpublished.
    EXPECT_EQ(DB::fromDatabase(99), ReferenceType::unpublished);
    EXPECT_EQ(DB::fromDatabase(16), ReferenceType::misc);
    EXPECT_EQ(DB::toDatabase(ReferenceType::webpage), 15);

    // Membership of every group, one row per kind.
    using P = bool (*)(ReferenceType);
    // The order here fixes the meaning of the digits below: digit n of a row is the answer of
    // function n. For article, "10011100000" has ones at 0, 3, 4 and 5, which are isArticle and
    // the three combined groups that begin with an article. A new group needs a new digit in every
    // row.
    const P groups[] = {isArticle, isCollectionOrProceedings, isUnpublished, isArticleBookCollectionOrProceedings,
                        isArticleBookCollectionOrReport, isArticleCollectionOrProceedings, isBookOrCollection,
                        isThesis, isTechReport, isManual, isWebResource};
    // Membership cannot be guessed from the names: proceedings is in no group, and conference has
    // the same row as incollection.
    const std::pair<ReferenceType, std::string_view> expected[] = {
        {ReferenceType::article, "10011100000"},      {ReferenceType::book, "00011010000"},
        {ReferenceType::booklet, "00000000000"},      {ReferenceType::inbook, "00000000000"},
        {ReferenceType::incollection, "01011110000"}, {ReferenceType::inproceedings, "01010100000"},
        {ReferenceType::manual, "00000000010"},       {ReferenceType::masterthesis, "00000001000"},
        {ReferenceType::phdthesis, "00000001000"},    {ReferenceType::proceedings, "00000000000"},
        {ReferenceType::techreport, "00001000100"},   {ReferenceType::conference, "01011110000"},
        {ReferenceType::unpublished, "00100000000"},  {ReferenceType::url, "00000000001"},
        {ReferenceType::electronic, "00000000000"},   {ReferenceType::webpage, "00000000001"},
        {ReferenceType::misc, "00000000000"},
    };
    for (const auto& [type, row] : expected) {
        std::string got;
        for (const auto group : groups) got += group(type) ? '1' : '0';
        EXPECT_EQ(got, row) << displayText(type);
    }
}

TEST(Reference, KeyedFormAndDragData) {
    // Only id and type are set. The other 15 of the 17 keys are still written, as null, and null
    // reads back as an unset field.
    Reference bare(Support::UUID(), ReferenceType::techreport);
    const auto j = nlohmann::json::parse(bare.transferData());
    EXPECT_EQ(j.size(), 17u);
    EXPECT_EQ(j.at("type"), 10);
    EXPECT_EQ(j.at("id"), bare.id().uuidString());
    int nulls = 0;
    for (const auto& [key, value] : j.items()) nulls += value.is_null();
    EXPECT_EQ(nulls, 15);
    const auto back = Reference::fromTransferData(j.dump());
    EXPECT_EQ(back.id(), bare.id());
    EXPECT_EQ(back.type, ReferenceType::techreport);
    EXPECT_FALSE(back.title);
    EXPECT_EQ(Reference::transferType, "com.tarvik.Chemistry.sourceType");

    const Reference full = article("");
    const auto again = Reference::fromTransferData(full.transferData());
    EXPECT_EQ(again.title, "");  // empty stays empty
    EXPECT_EQ(again.url, full.url);
    EXPECT_EQ(again.author, "Grün, E.");

    // These two keys cannot be left out, since a reference has no default for either.
    for (const char* required : {"id", "type"}) {
        auto missing = j;
        missing.erase(required);
        EXPECT_THROW(Reference::fromTransferData(missing.dump()), Support::DecodingError) << required;
    }
    auto badKind = j;
    // 17 is the first number after misc. Here it is an error, where the database reading would
    // give unpublished.
    badKind["type"] = 17;
    EXPECT_THROW(Reference::fromTransferData(badKind.dump()), Support::DecodingError);

    // Equality and hash go by the id alone: a changed title does not matter, while a second
    // article with the same fields is a different reference.
    Reference sameId = full;
    sameId.title = "Other";
    EXPECT_EQ(sameId, full);
    EXPECT_EQ(std::hash<Reference>()(sameId), std::hash<Reference>()(full));
    EXPECT_NE(article(""), full);
    // The index counts from zero over the 17 keys, so 17 is one past the end and gives no text.
    EXPECT_EQ(Reference::codingKeys.text(15), "url");
    EXPECT_FALSE(Reference::codingKeys.text(17));
}

// Creates only the Reference table; a test that needs CompatibilityTable adds it itself. The base
// SetUp must come first, because it provides db.
class ReferenceTableTest : public ReferenceTables {
protected:
    void SetUp() override {
        ReferenceTables::SetUp();
        ReferenceTable::create(*db);
    }
};

TEST_F(ReferenceTableTest, RowsKeepEveryFieldAndKind) {
    EXPECT_THROW(ReferenceTable::create(*db), Support::ReferenceDatabaseError);
    EXPECT_TRUE(ReferenceTable::columnExists("updatedAt", *db));
    EXPECT_FALSE(ReferenceTable::columnExists("uuid", *db));

    const Reference full = article("");
    ReferenceTable::insert(full, *db);
    // An id can be stored once only; changing a stored reference takes update.
    EXPECT_THROW(ReferenceTable::insert(full, *db), Support::ReferenceDatabaseError);
    const Reference bare(Support::UUID(), ReferenceType::misc);
    ReferenceTable::insert(bare, *db);
    // An empty title is stored as an empty text, whereas fields that are not set become NULL, so
    // the two can be told apart after reading.
    EXPECT_EQ(scalar("SELECT title FROM Reference WHERE id = '" + full.id().uuidString() + "'"), "");
    EXPECT_EQ(number("SELECT count(*) FROM Reference WHERE id = '" + bare.id().uuidString() +
                     "' AND key IS NULL AND doi IS NULL AND url IS NULL"), 1);
    EXPECT_EQ(scalar("SELECT length(updatedAt) FROM Reference LIMIT 1"), "23");

    const auto read = ReferenceTable::query(full.id(), *db);
    ASSERT_TRUE(read);
    // Compared field by field, because == would look at the id alone and pass whatever the columns
    // held.
    for (const auto field : {&Reference::title, &Reference::author, &Reference::year, &Reference::url})
        EXPECT_EQ((*read).*field, full.*field);
    EXPECT_FALSE(ReferenceTable::query(bare.id(), *db)->author);

    // Every kind stored as its number; numbers of no kind read as unpublished.
    for (const auto type : Support::allCases<ReferenceType>()) {
        Reference r(Support::UUID(), type);
        ReferenceTable::insert(r, *db);
        EXPECT_EQ(ReferenceTable::query(r.id(), *db)->type, type);
    }
    exec("UPDATE Reference SET type = -1 WHERE id = '" + bare.id().uuidString() + "'");
    EXPECT_EQ(ReferenceTable::query(bare.id(), *db)->type, ReferenceType::unpublished);

    Reference changed = full;
    changed.title = "Changed";
    EXPECT_TRUE(ReferenceTable::update(changed, *db));
    EXPECT_EQ(ReferenceTable::query(full.id(), *db)->title, "Changed");
    // This article was never inserted: update returns false and adds no row, which the count
    // further down relies on.
    EXPECT_FALSE(ReferenceTable::update(article("new"), *db));

    const Support::UUID missing;
    // Asks for three ids and gets two references: the unknown id is left out, the repeated one is
    // returned twice.
    const auto listed = ReferenceTable::query({full.id(), missing, full.id()}, *db);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].id(), full.id());

    // Written by SQL, since a Reference cannot carry such an id. The row is still read, but with a
    // made-up id, so it cannot be found again by the id it was given.
    exec("INSERT INTO Reference (id, type, build, updatedAt) VALUES ('not a uuid', 0, 0, '')");
    const auto all = ReferenceTable::queryAll(*db);
    // Two references inserted first, one for each of the 17 types and the row with the bad id make
    // 20.
    ASSERT_EQ(all.size(), 20u);
    EXPECT_NE(all.back().id(), ReferenceTable::queryAll(*db).back().id()); // a fresh id on every read
    ReferenceTable::deleteItem(full, *db);
    // Deleting a row that is already gone is not an error.
    ReferenceTable::deleteItem(full, *db);
    EXPECT_FALSE(ReferenceTable::query(full.id(), *db));
}

TEST_F(ReferenceTableTest, SavingSkipsReferencesListedAsCompatible) {
    CompatibilityTable::create(*db);
    const Reference known = article("A"), listed = article("B");
    // Marks listed as covered by known. Saving listed then returns true although nothing is
    // written; only the log tells the difference.
    CompatibilityTable::insert(listed.id(), known.id(), *db);
    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    EXPECT_TRUE(insertOrUpdate(*mock, listed));
    EXPECT_FALSE(referenceExists(*mock, listed.id()));
    EXPECT_EQ(log.lines().back(), "Compatible type exist for " + listed.id().uuidString());
    EXPECT_TRUE(insertOrUpdate(*mock, known));
    EXPECT_TRUE(referenceExists(*mock, known.id()));
    Reference changed = known;
    changed.note = "n";
    // known has a row by now, so this save updates it, and the table still holds one reference at
    // the end.
    EXPECT_TRUE(insertOrUpdate(*mock, changed));
    EXPECT_EQ(reference(*mock, known.id())->note, "n");
    EXPECT_EQ(allReferences(*mock).size(), 1u);

    // A database object without a connection throws instead of returning false.
    Support::MockAppDataBase unconnected;
    EXPECT_THROW(insertOrUpdate(unconnected, known), Support::ReferenceDatabaseError);
}
