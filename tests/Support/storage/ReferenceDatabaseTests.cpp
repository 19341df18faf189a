/*
 * Runs the typed operations of MockAppDataBase and the SQL helpers under them against a real
 * SQLite file. Sample and SampleTable supply a record and its table; a call such as
 * save<SampleTable> passes through the mock to SampleTable's static methods, which build their
 * statements with the SQL helpers. The fixture gives a test its own directory, connection and
 * empty table. Failures are expected as ReferenceDatabaseError, except that a savepoint passes on
 * the exception thrown inside it. The savepoint tests also cover two threads sharing one
 * connection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <latch>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "Support/storage/MockAppDataBase.hpp"
#include "Support/storage/ReferenceDatabase.hpp"
#include "Support/storage/ReferenceDatabaseSQL.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using Support::MockAppDataBase;
using Support::ReferenceDatabaseError;
using Support::UUID;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

// A small record and table in the form the instrument and chemistry tables take.
struct Sample : Support::ReferenceDatabaseItemBase<Sample> {
    UUID uuid;
    std::string name;
    double mass = 0;
};

// The static methods are the interface that the ReferenceDatabaseTable concept asks for, checked
// by the static_assert below. They take the connection as a parameter and keep no state.
struct SampleTable {
    using Item = Sample;
    static constexpr const char* table = "Sample Table"; // a name that needs quoting

    // Columns are read by position, counted from 0, so the order here has to match the column list
    // in select(). The statement must already stand on a row.
    static Sample read(SQLite::Statement& s) {
        Sample item;
        // The column holds what uuidString() wrote in insert, so parse has a value to dereference.
        item.uuid = *UUID::parse(s.getColumn(0).getString());
        item.name = s.getColumn(1).getString();
        item.mass = s.getColumn(2).getDouble();
        return item;
    }
    static std::vector<Sample> readAll(SQLite::Statement& s) {
        std::vector<Sample> items;
        while (s.executeStep()) items.push_back(read(s));
        return items;
    }
    static std::string select() { return "SELECT uuid, name, mass FROM " + SQL::quoteIdentifier(table); }

    static void drop(SQLite::Database& db) { SQL::dropTable(db, table); }
    static void create(SQLite::Database& db) {
        // Only name is UNIQUE. The tests need uuid without that constraint to store two rows under
        // one identifier, and need it on name to provoke a constraint error.
        SQL::executeSQL(db, "CREATE TABLE IF NOT EXISTS " + SQL::quoteIdentifier(table) +
                                " (uuid TEXT NOT NULL, name TEXT NOT NULL UNIQUE, mass REAL)");
    }
    static bool tableExists(SQLite::Database& db) { return SQL::tableExists(db, table); }
    static bool columnExists(const std::string& column, SQLite::Database& db) {
        return SQL::columnExists(db, table, column);
    }
    static bool exists(const UUID& uuid, SQLite::Database& db) {
        // Exactly one row counts as existing; none and two or more both give false.
        return SQL::countRows(db, table, "uuid", uuid.uuidString()) == 1;
    }
    static bool exists(const Sample& item, SQLite::Database& db) { return exists(item.uuid, db); }
    static void insert(const Sample& item, SQLite::Database& db) {
        SQL::withStatement(db, "INSERT INTO " + SQL::quoteIdentifier(table) + " (uuid, name, mass) VALUES (?, ?, ?)",
                           [&](SQLite::Statement& s) {
                               // Parameters are counted from 1, unlike the columns in read().
                               s.bind(1, item.uuid.uuidString());
                               s.bind(2, item.name);
                               s.bind(3, item.mass);
                               s.exec();
                           });
    }
    static bool update(const Sample& item, SQLite::Database& db) {
        return SQL::withStatement(db, "UPDATE " + SQL::quoteIdentifier(table) + " SET name = ?, mass = ? WHERE uuid = ?",
                                  [&](SQLite::Statement& s) {
                                      s.bind(1, item.name);
                                      s.bind(2, item.mass);
                                      s.bind(3, item.uuid.uuidString());
                                      // exec() returns the number of changed rows, so an unknown
                                      // uuid gives false, and so does one shared by two rows,
                                      // although both are then changed.
                                      return s.exec() == 1;
                                  });
    }
    static void deleteItem(const Sample& item, SQLite::Database& db) {
        SQL::deleteRows(db, table, "uuid", item.uuid.uuidString());
    }
    static std::vector<Sample> queryAll(SQLite::Database& db) {
        return SQL::withStatement(db, select(), readAll);
    }
    static std::optional<Sample> query(const UUID& uuid, SQLite::Database& db) {
        return SQL::withStatement(db, select() + " WHERE uuid = ?", [&](SQLite::Statement& s) -> std::optional<Sample> {
            s.bind(1, uuid.uuidString());
            // Without a row there is nothing for read() to take its columns from, so the step has
            // to come first.
            if (!s.executeStep()) return std::nullopt;
            return read(s);
        });
    }
    static std::vector<Sample> query(const std::vector<UUID>& uuids, SQLite::Database& db) {
        std::vector<Sample> items;
        // One statement per identifier keeps the result in the order asked for. Unknown
        // identifiers are left out, and a repeated one yields its item again.
        for (const auto& uuid : uuids)
            if (auto item = query(uuid, db)) items.push_back(*item);
        return items;
    }
    static std::vector<Sample> query(const std::string& name, SQLite::Database& db) {
        return SQL::withStatement(db, select() + " WHERE name = ?", [&](SQLite::Statement& s) {
            s.bind(1, name);
            return readAll(s);
        });
    }
    static std::map<std::string, UUID> getNameDictionary(SQLite::Database& db) {
        std::map<std::string, UUID> names;
        // emplace keeps the first entry for a name; the UNIQUE column means no second one turns
        // up.
        for (const auto& item : queryAll(db)) names.emplace(item.name, item.uuid);
        return names;
    }
};
static_assert(Support::ReferenceDatabaseTable<SampleTable>);

// The uuid is left as the default construction makes it. The tests count on two samples getting
// different ones, and assign the uuid themselves where they want it shared.
Sample sample(std::string name, double mass = 1) {
    Sample item;
    item.name = std::move(name);
    item.mass = mass;
    return item;
}

// Members are destroyed in reverse order, so database_ goes before the directory that holds its
// file.
class ReferenceDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mock's URL and connection are set directly, so its own methods then work on this
        // file.
        database_.databaseURLValue = dir_ / "reference.sqlite";
        database_.databaseValue = std::make_shared<SQLite::Database>(
            database_.databaseURLValue->string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SampleTable::create(*database_.databaseValue);
    }
    // Lets go of the connection while the directory still exists.
    void TearDown() override { database_.databaseValue.reset(); }
    // Counts with its own SQL instead of going through SampleTable, so a mistake in the table's
    // methods cannot hide a wrong number of rows.
    int64_t rowCount() {
        return SQL::withStatement(*database_.databaseValue, "SELECT count(*) FROM \"Sample Table\"",
                                  [](SQLite::Statement& s) { s.executeStep(); return s.getColumn(0).getInt64(); });
    }

    TelemetryWriter::TemporaryDirectory dir_;
    MockAppDataBase database_;
};

} // namespace

TEST(ReferenceDatabaseError, Texts) {
    EXPECT_STREQ(ReferenceDatabaseError::noDataBaseConnection().what(), "No connection to reference data base");
    EXPECT_STREQ(ReferenceDatabaseError::noDefaultReferenceDatabase().what(), "No reference data base bundled.");
    EXPECT_STREQ(ReferenceDatabaseError::notFound("no such spectrometer").what(), "no such spectrometer");
    EXPECT_EQ(ReferenceDatabaseError::deleteFaild("x").caseName(), "deleteFaild");
    // The statement is optional and its text shows that: a missing one is written as nil, a
    // present one is wrapped in Optional(...).
    EXPECT_STREQ(ReferenceDatabaseError::sqliteError("disk I/O error", 10, std::nullopt).what(),
                 "SQLite error 10: disk I/O error, in nil");
    EXPECT_STREQ(ReferenceDatabaseError::sqliteError("m", 1, "SELECT 1").what(), "SQLite error 1: m, in Optional(SELECT 1)");

    // A foreign exception is wrapped in the execute case with a fixed text. Its own message is not
    // in what(); it is reached by rethrowing underlyingError().
    auto converted = ReferenceDatabaseError::from(std::make_exception_ptr(std::runtime_error("inner text")));
    EXPECT_EQ(converted.errorCase(), ReferenceDatabaseError::Case::execute);
    EXPECT_STREQ(converted.what(), "Error in execution block");
    EXPECT_THROW(std::rethrow_exception(converted.underlyingError()), std::runtime_error);
}

TEST_F(ReferenceDatabaseTest, WithoutConnectionOnlyTheShortcutsAnswer) {
    MockAppDataBase none;
    try {
        (void)none.tableExists<SampleTable>();
        FAIL() << "no error";
    } catch (const ReferenceDatabaseError& error) {
        EXPECT_EQ(error.errorCase(), ReferenceDatabaseError::Case::noDataBaseConnection);
        EXPECT_STREQ(error.what(), "No connection to reference data base");
    }
    // An empty optional is answered before the connection is looked at, so these three calls give
    // false or nothing where a real argument would throw.
    EXPECT_FALSE(none.exists<SampleTable>(std::nullopt));
    EXPECT_FALSE(none.query<SampleTable>(std::optional<UUID>()));
    EXPECT_TRUE(none.query<SampleTable>(std::optional<std::string>()).empty());
    EXPECT_THROW(none.save<SampleTable>(sample("a")), ReferenceDatabaseError);
    // Shows that the block is not entered at all, not merely that an error follows it.
    bool ran = false;
    EXPECT_THROW(none.perform([&](SQLite::Database&) { ran = true; }), ReferenceDatabaseError);
    EXPECT_FALSE(ran);
}

TEST_F(ReferenceDatabaseTest, TableAndColumnChecks) {
    EXPECT_TRUE(database_.tableExists<SampleTable>());
    EXPECT_TRUE(database_.columnExists<SampleTable>("mass"));
    EXPECT_FALSE(database_.columnExists<SampleTable>("density"));
    // A hostile column name is only ever a bound value.
    EXPECT_FALSE(database_.columnExists<SampleTable>("x'); DROP TABLE \"Sample Table\"; --"));
    EXPECT_TRUE(database_.tableExists<SampleTable>());
    database_.perform([](SQLite::Database& db) { SampleTable::drop(db); });
    EXPECT_FALSE(database_.tableExists<SampleTable>());
}

TEST_F(ReferenceDatabaseTest, SaveUpdatesAnExistingRowAndInsertsANewOne) {
    auto first = sample("olivine", 1);
    database_.save<SampleTable>(first);
    EXPECT_EQ(rowCount(), 1);
    first.mass = 2;
    // first still has its uuid, so this save finds the stored row and changes its mass; the count
    // stays at 1.
    database_.save<SampleTable>(first);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(database_.query<SampleTable>(std::optional(first.uuid))->mass, 2);
    EXPECT_TRUE(database_.exists<SampleTable>(first.uuid));

    auto second = sample("pyroxene");
    database_.save<SampleTable>(second);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(database_.queryAll<SampleTable>().size(), 2u);
    EXPECT_EQ(database_.query<SampleTable>(std::vector<UUID>{second.uuid, first.uuid}).size(), 2u);
    EXPECT_EQ(database_.getNameDictionary<SampleTable>().at("pyroxene"), second.uuid);
    EXPECT_EQ(database_.first<SampleTable>(std::optional<std::string>("olivine"))->uuid, first.uuid);
    // A name that no row has gives an empty optional, not an error.
    EXPECT_FALSE(database_.first<SampleTable>(std::optional<std::string>("quartz")));

    database_.deleteItem<SampleTable>(second);
    EXPECT_EQ(rowCount(), 1);
}

// save relies on exists, which is true for exactly one row. With two rows under one uuid it
// inserts a third instead of changing both.
TEST_F(ReferenceDatabaseTest, AnIdentifierWithTwoRowsCountsAsNotExisting) {
    auto a = sample("a");
    auto b = sample("b");
    b.uuid = a.uuid;
    // Inserts directly, because save would take b for an update of a once a is stored.
    database_.perform([&](SQLite::Database& db) {
        SampleTable::insert(a, db);
        SampleTable::insert(b, db);
    });
    EXPECT_FALSE(database_.exists<SampleTable>(a.uuid));
    auto c = sample("c");
    c.uuid = a.uuid;
    database_.save<SampleTable>(c);
    // The uuid now has three rows. This works since the names a, b and c differ and only the name
    // is unique.
    EXPECT_EQ(rowCount(), 3);
}

TEST_F(ReferenceDatabaseTest, SQLiteFailuresCarryCodeMessageAndStatement) {
    database_.save<SampleTable>(sample("olivine"));
    try {
        database_.save<SampleTable>(sample("olivine")); // new uuid, same unique name
        FAIL() << "no error";
    } catch (const ReferenceDatabaseError& error) {
        EXPECT_EQ(error.errorCase(), ReferenceDatabaseError::Case::sqliteError);
        // The extended result code is kept, not the primary one: SQLITE_CONSTRAINT is 19, and the
        // unique variant adds 8 * 256, which makes the 2067 in the text below.
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT_UNIQUE);
        EXPECT_EQ(error.message(), "UNIQUE constraint failed: Sample Table.name");
        EXPECT_STREQ(error.what(),
                     "SQLite error 2067: UNIQUE constraint failed: Sample Table.name, in "
                     "Optional(INSERT INTO \"Sample Table\" (uuid, name, mass) VALUES (?, ?, ?))");
    }
    // A statement that cannot be prepared has none to name.
    try {
        SQL::executeSQL(*database_.databaseValue, "SELEC nonsense");
        FAIL() << "no error";
    } catch (const ReferenceDatabaseError& error) {
        EXPECT_EQ(error.code(), SQLITE_ERROR);
        EXPECT_STREQ(error.what(), "SQLite error 1: near \"SELEC\": syntax error, in nil");
    }
}

TEST(ReferenceDatabaseSQL, QuotesIdentifiers) {
    EXPECT_EQ(SQL::quoteIdentifier("Sample"), "\"Sample\"");
    // A quote inside a name is doubled, so it does not end the quoted identifier: a"b becomes
    // "a""b".
    EXPECT_EQ(SQL::quoteIdentifier("a\"b"), "\"a\"\"b\"");
}

// The shared instance reports a database as existing and available while it has neither URL nor
// connection. Those two answers therefore do not promise that perform will work.
TEST(MockAppDataBase, SharedPlaceholderExistsWithoutConnection) {
    const auto& shared = MockAppDataBase::shared();
    EXPECT_EQ(shared.get(), MockAppDataBase::shared().get());
    EXPECT_TRUE(shared->databaseExists());
    EXPECT_TRUE(shared->databaseAvailable());
    EXPECT_FALSE(shared->databaseURL());
    EXPECT_FALSE(shared->database());
    bool ran = false;
    try {
        shared->perform([&](SQLite::Database&) { ran = true; });
        FAIL() << "no error";
    } catch (const ReferenceDatabaseError& error) {
        EXPECT_EQ(error.errorCase(), ReferenceDatabaseError::Case::noDataBaseConnection);
    }
    EXPECT_FALSE(ran);
}

// Thread A holds a savepoint that fails; thread B saves a record while it is
// open. B's save has to wait for A's savepoint to end and then stay, instead
// of landing inside it and going with its rollback. B says it is about to
// write before it starts, if the connection is held (it then waits for A to
// finish), else after its save returned; A ends its savepoint only then.
TEST_F(ReferenceDatabaseTest, AWriteOnAnotherThreadIsNotUndoneByAFailingSavepoint) {
    SQLite::Database& db = *database_.databaseValue;
    // SQLite returns a null mutex when a connection is not serialized. The test cannot tell who
    // holds the connection then, so it stops here.
    sqlite3_mutex* const connection = sqlite3_db_mutex(db.getHandle());
    ASSERT_NE(connection, nullptr) << "SQLite without its serialized mode";
    const auto inside = sample("olivine");
    const auto other = sample("pyroxene");
    std::latch savepointOpen(1);
    std::latch otherWriting(1);
    // Declared after the latches it uses by reference, so its joining destructor runs before they
    // are destroyed.
    std::jthread writer([&] {
        savepointOpen.wait();
        // The try has to happen on this thread: the mutex is recursive, and its owner would get it
        // again. SQLITE_OK means it was free and is now taken, so it is given back at once to
        // leave the connection as it was.
        const bool held = sqlite3_mutex_try(connection) != SQLITE_OK;
        if (!held) sqlite3_mutex_leave(connection);
        // When the connection is held, save blocks until the savepoint ends, and the savepoint
        // waits for this latch. Counting down after save would leave both threads waiting forever.
        if (held) otherWriting.count_down();
        database_.save<SampleTable>(other);
        // When nothing holds the connection, the savepoint must stay open until the row is
        // written; otherwise the write could come after the rollback and the test would pass by
        // luck.
        if (!held) otherWriting.count_down();
    });
    EXPECT_THROW(SQL::inSavepoint(db, "failingWrite",
                                  [&] {
                                      SampleTable::insert(inside, db);
                                      // Released after the insert, so the other thread starts
                                      // while the savepoint is open and has a row to undo.
                                      savepointOpen.count_down();
                                      otherWriting.wait();
                                      throw std::runtime_error("the write fails after its first row");
                                  }),
                 std::runtime_error);
    // The other save may still be running once the savepoint has ended; the checks below need it
    // finished.
    writer.join();
    // The row written inside is gone with the rollback and the other thread's row stays, which
    // leaves one.
    EXPECT_FALSE(database_.exists<SampleTable>(inside.uuid));
    EXPECT_TRUE(database_.exists<SampleTable>(other.uuid));
    EXPECT_EQ(rowCount(), 1);
}

// The savepoint's own statements, and a savepoint nested in it, run on the
// thread that holds the connection.
TEST_F(ReferenceDatabaseTest, ASavepointsOwnThreadWritesInsideIt) {
    SQLite::Database& db = *database_.databaseValue;
    // If holding the connection shut out its own thread too, the save inside would never return.
    SQL::inSavepoint(db, "outer", [&] {
        database_.save<SampleTable>(sample("olivine"));
        // The inner exception is caught here, inside the outer block, so the outer savepoint ends
        // normally. Only pyroxene is rolled back and olivine stays, hence one row.
        EXPECT_THROW(SQL::inSavepoint(db, "inner",
                                      [&] {
                                          database_.save<SampleTable>(sample("pyroxene"));
                                          throw std::runtime_error("inner fails");
                                      }),
                     std::runtime_error);
    });
    EXPECT_EQ(rowCount(), 1);
    EXPECT_TRUE(database_.first<SampleTable>(std::optional<std::string>("olivine")));
}

// Times count in seconds from the start of 2001 and are cut down to whole milliseconds towards the
// past. -0.0004 s is -0.4 ms, which becomes -1 ms and so the last millisecond of 2000; cutting
// towards zero would give 2001 instead.
TEST(ReferenceDatabaseSQL, WritesDatesAsTheStoredText) {
    const struct {
        double sinceReferenceDate;
        const char* text;
    } cases[] = {
        {0, "2001-01-01T00:00:00.000"},
        {731340429.25, "2024-03-05T14:07:09.250"},
        {-0.0004, "2000-12-31T23:59:59.999"}, // cut, not rounded
        {731375998.9999, "2024-03-05T23:59:58.999"},
        {-978307200, "1970-01-01T00:00:00.000"},
        {-63113904000, "0001-01-01T00:00:00.000"},
        {252423993599.9995, "9999-12-31T23:59:59.999"},
        {-13197686400, "1582-10-14T00:00:00.000"}, // the Gregorian calendar also before its introduction
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQL::dateText(Support::Date(c.sinceReferenceDate)), c.text) << c.sinceReferenceDate;
}

TEST(ReferenceDatabaseSQL, RefusesDatesWithoutAStoredText) {
    // The finite values start just outside the range of four-digit years: one millisecond before
    // year 1, and the first moment of year 10000. The huge ones are far beyond what an integer
    // count of milliseconds can hold.
    const double refused[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), -63113904000.001, 252423993600,
                              1e300, -1e300};
    for (double seconds : refused) {
        try {
            const auto text = SQL::dateText(Support::Date(seconds));
            // Reaching this line means no error was thrown. The failure is recorded and the loop
            // goes on with the remaining values.
            ADD_FAILURE() << seconds << " written as " << text;
        } catch (const ReferenceDatabaseError& error) {
            EXPECT_EQ(error.errorCase(), ReferenceDatabaseError::Case::unknown) << seconds;
        }
    }
}
