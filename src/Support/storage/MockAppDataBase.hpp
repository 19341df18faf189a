#pragma once
// A ReferenceDatabase whose members are plain stored values, for tests and
// previews that need a database object without the application's set-up.
// `shared()` is the one placeholder of the application: a database that says
// it exists and is available but has no file and no connection, so every
// table operation through it fails with noDataBaseConnection and touches
// nothing.

#include <memory>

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

    // The placeholder, made once on first use (thread-safe) and never changed.
    static const std::shared_ptr<const MockAppDataBase>& shared() {
        static const std::shared_ptr<const MockAppDataBase> instance = [] {
            auto made = std::make_shared<MockAppDataBase>();
            made->databaseExistsValue = true;
            made->databaseAvailableValue = true;
            return std::shared_ptr<const MockAppDataBase>(std::move(made));
        }();
        return instance;
    }
};

} // namespace Support
