#pragma once
// The object that owns the open connection to the reference database (the
// application's process-wide database object implements it; so does
// MockAppDataBase in tests). Which file is opened, installed and migrated is
// the owner's business; this interface lends out the connection and runs the
// table operations on it. Every operation throws only ReferenceDatabaseError.
// The process-wide instance is each implementing class's own static `shared()`;
// record types reach it through ReferenceDatabaseItem. `delete` is spelled
// `deleteItem`, the word being taken in C++.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Support/storage/ReferenceDatabaseError.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {

class ReferenceDatabase {
public:
    virtual ~ReferenceDatabase() = default;

    // Where the database file lies.
    virtual std::optional<std::filesystem::path> databaseURL() const = 0;
    // The open connection; absent when the database is not connected. Must be
    // safe to call from any thread.
    virtual std::shared_ptr<SQLite::Database> database() const = 0;
    virtual bool databaseExists() const = 0;
    virtual bool databaseAvailable() const = 0;

    // The connection, or noDataBaseConnection when there is none.
    std::shared_ptr<SQLite::Database> connection() const {
        auto db = database();
        if (!db) throw ReferenceDatabaseError::noDataBaseConnection();
        return db;
    }

    // Runs the block with the connection (borrowed, not closed) and returns what
    // it returns; without a connection the block is not run.
    template <typename Block>
    decltype(auto) perform(Block&& block) const {
        auto db = connection();
        return std::forward<Block>(block)(*db);
    }

    template <ReferenceDatabaseTable Table>
    void deleteItem(const typename Table::Item& item) const {
        perform([&](SQLite::Database& db) { Table::deleteItem(item, db); });
    }

    template <ReferenceDatabaseTable Table>
    bool tableExists() const {
        return perform([](SQLite::Database& db) { return Table::tableExists(db); });
    }

    template <ReferenceDatabaseTable Table>
    bool columnExists(const std::string& column) const {
        return perform([&](SQLite::Database& db) { return Table::columnExists(column, db); });
    }

    // False at once for an absent identifier, without asking for the connection.
    template <ReferenceDatabaseTable Table>
    bool exists(const std::optional<UUID>& uuid) const {
        if (!uuid) return false;
        return perform([&](SQLite::Database& db) { return Table::exists(*uuid, db); });
    }

    template <ReferenceDatabaseTable Table>
    std::vector<typename Table::Item> queryAll() const {
        return Table::queryAll(*connection());
    }

    // No record at once for an absent identifier, without asking for the connection.
    template <ReferenceDatabaseTable Table>
    std::optional<typename Table::Item> query(const std::optional<UUID>& uuid) const {
        if (!uuid) return std::nullopt;
        return Table::query(*uuid, *connection());
    }

    template <ReferenceDatabaseTable Table>
    std::vector<typename Table::Item> query(const std::vector<UUID>& uuids) const {
        return perform([&](SQLite::Database& db) { return Table::query(uuids, db); });
    }

    // An empty list at once for an absent name, without asking for the connection.
    template <ReferenceDatabaseTable Table>
    std::vector<typename Table::Item> query(const std::optional<std::string>& name) const {
        if (!name) return {};
        return perform([&](SQLite::Database& db) { return Table::query(*name, db); });
    }

    template <ReferenceDatabaseTable Table>
    std::optional<typename Table::Item> first(const std::optional<std::string>& name) const {
        auto items = query<Table>(name);
        if (items.empty()) return std::nullopt;
        return std::move(items.front());
    }

    template <ReferenceDatabaseTable Table>
    void save(const typename Table::Item& item) const {
        insertOrUpdate<Table>(item, *connection());
    }

    template <ReferenceDatabaseTable Table>
    std::map<std::string, UUID> getNameDictionary() const {
        return Table::getNameDictionary(*connection());
    }
};

} // namespace Support
