#pragma once
// A ReferenceDatabase whose members are plain stored values, for tests and
// previews that need a database object without the application's set-up.

#include "Support/storage/ReferenceDatabase.hpp"

namespace Support {

class MockAppDataBase : public ReferenceDatabase {
public:
    std::optional<std::filesystem::path> databaseURLValue;
    std::shared_ptr<SQLite::Database> databaseValue;
    bool databaseExistsValue = false;
    bool databaseAvailableValue = false;

    std::optional<std::filesystem::path> databaseURL() const override { return databaseURLValue; }
    std::shared_ptr<SQLite::Database> database() const override { return databaseValue; }
    bool databaseExists() const override { return databaseExistsValue; }
    bool databaseAvailable() const override { return databaseAvailableValue; }
};

} // namespace Support
