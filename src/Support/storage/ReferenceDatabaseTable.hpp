#pragma once
// One table of the reference database, as a type without instances: every
// operation is static, takes the open connection last, runs synchronously and
// throws only ReferenceDatabaseError. `Item` is the record type of its rows; a
// record is identified by its `uuid`. The instrument-definition and chemistry
// tables implement it; ReferenceDatabaseSQL has the shared SQL pieces.

#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Support/storage/ReferenceDatabaseItem.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {

template <typename T>
concept ReferenceDatabaseTable =
    ReferenceDatabaseItem<typename T::Item> &&
    requires(SQLite::Database& db, const typename T::Item& item, const UUID& uuid,
             const std::vector<UUID>& uuids, const std::string& text) {
        { T::drop(db) };
        { T::create(db) };
        { T::tableExists(db) } -> std::same_as<bool>;
        { T::columnExists(text, db) } -> std::same_as<bool>;
        { T::exists(uuid, db) } -> std::same_as<bool>;
        { T::exists(item, db) } -> std::same_as<bool>;
        { T::insert(item, db) };
        { T::update(item, db) } -> std::same_as<bool>;
        { T::deleteItem(item, db) };
        { T::queryAll(db) } -> std::same_as<std::vector<typename T::Item>>;
        { T::query(uuid, db) } -> std::same_as<std::optional<typename T::Item>>;
        { T::query(uuids, db) } -> std::same_as<std::vector<typename T::Item>>;
        { T::query(text, db) } -> std::same_as<std::vector<typename T::Item>>;
        { T::getNameDictionary(db) } -> std::same_as<std::map<std::string, UUID>>;
    };

// Updates the record's row when exactly one row has its identifier, else
// inserts it. The first error stops the sequence; nothing is rolled back.
template <ReferenceDatabaseTable Table>
void insertOrUpdate(const typename Table::Item& item, SQLite::Database& db) {
    if (Table::exists(item, db))
        (void)Table::update(item, db);
    else
        Table::insert(item, db);
}

} // namespace Support
