#pragma once
// A reference database for the chemistry table tests: a fresh in-memory
// SQLite connection behind a MockAppDataBase, plus helpers to run SQL and to
// inject a failure into a statement (a temporary trigger that aborts).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "Support/storage/MockAppDataBase.hpp"

class ReferenceTables : public ::testing::Test {
protected:
    void SetUp() override {
        mock = std::make_shared<Support::MockAppDataBase>();
        mock->databaseValue =
            std::make_shared<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db = mock->databaseValue.get();
    }

    // One scalar of a statement (text form), for looking at stored rows.
    std::string scalar(const std::string& sql) {
        SQLite::Statement s(*db, sql);
        if (!s.executeStep() || s.getColumn(0).isNull()) return "NULL";
        return s.getColumn(0).getString();
    }
    int64_t number(const std::string& sql) {
        SQLite::Statement s(*db, sql);
        s.executeStep();
        return s.getColumn(0).getInt64();
    }
    void exec(const std::string& sql) { db->exec(sql); }

    // Makes every INSERT (or UPDATE) of `table` whose `column` equals `value` fail.
    void failWrites(const std::string& table, const std::string& event, const std::string& column,
                    const std::string& value) {
        exec("CREATE TEMP TRIGGER inject_" + event + " BEFORE " + event + " ON \"" + table + "\" WHEN NEW.\"" +
             column + "\" = '" + value + "' BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    }

    // Everything stored in a table, as text, to compare before and after.
    std::string dump(const std::string& table) {
        SQLite::Statement s(*db, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
        std::string text;
        while (s.executeStep()) {
            for (int i = 0; i < s.getColumnCount(); ++i)
                text += (s.getColumn(i).isNull() ? std::string("NULL") : s.getColumn(i).getString()) + "|";
            text += "\n";
        }
        return text;
    }

    static std::filesystem::path fixturePath(const char* name) {
        return std::filesystem::path(CORVALE_TEST_DATA) / "Chemistry" / name;
    }

    std::shared_ptr<Support::MockAppDataBase> mock;
    SQLite::Database* db = nullptr;
};
