#pragma once
// The reference-database half of the chemistry catalogs, written once for
// every kind whose library table is a LibraryTable (LibraryTable.hpp): the
// stored catalog of a UUID, a name or an identifier, the existence test, the
// name index, writing a catalog (its row updated when stored, else inserted,
// with its members) and deleting its row, each on the process-wide reference
// database of the chemistry records (attachReferenceDatabase, TypeCatalog.hpp).
// Without that database the reads find nothing and the writes do nothing, and
// none of that is an error.
//
// The loads that fill a catalog from the database or from the archives are
// here too, with each kind's texts from its `loadTexts()`; every database failure
// they meet is thrown as TypeCatalogError::referenceDatabaseError.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/catalogs/TypeCatalog.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

// The messages of one kind's loads: the subjects that open its "is not in
// data base" and "is not archived" texts, and the fmt patterns it logs.
struct CatalogLoadTexts {
    std::string_view uuidSubject;       // "Cluster types library "
    std::string_view archivedSubject;   // "Library "
    std::string_view nameSubject;       // "Composition types library "
    std::string_view identifierSubject; // "Library ID "
    std::string_view defaultLine;       // " Loaded default library"
    std::string_view uuidLine;          // name, requested UUID
    std::string_view nameLine;          // requested name, UUID
    std::string_view identifierLine;    // name, UUID
    bool defaultUUIDLoadsDefault = false; // the kind's default UUID gives the default catalog
    bool defaultNameLoadsDefault = false; // the name "Default" gives the default catalog
};

// Runs the block and gives what it gives; a database failure becomes the
// catalogs' error.
template <typename Block>
decltype(auto) catalogDatabaseStep(Block&& block) {
    try {
        return std::forward<Block>(block)();
    } catch (const Support::ReferenceDatabaseError& error) {
        throw TypeCatalogError::referenceDatabaseError(error);
    }
}

template <typename Kind, typename Table>
struct CatalogDatabase {
    // The stored catalog with its members; none without a database or a row.
    static std::shared_ptr<Kind> fetch(const std::optional<Support::UUID>& uuid) {
        const auto database = referenceDatabase();
        if (!database || !uuid) return nullptr;
        return libraryOf(database->template query<Table>(uuid));
    }
    // The first stored catalog of that name, with its members (read again by
    // its UUID: a table's read by name may leave them out).
    static std::shared_ptr<Kind> fetch(const std::string& name) {
        const auto database = referenceDatabase();
        if (!database) return nullptr;
        const auto first = libraryOf(database->template first<Table>(std::optional(name)));
        return first ? fetch(std::optional(first->uuid())) : nullptr;
    }
    static std::shared_ptr<Kind> fetchIdentifier(const std::string& identifier) {
        const auto database = referenceDatabase();
        if (!database) return nullptr;
        return libraryOf(database->perform([&](SQLite::Database& db) { return Table::queryIdentifier(identifier, db); }));
    }
    static bool exists(const std::optional<Support::UUID>& uuid) {
        const auto database = referenceDatabase();
        return database && database->template exists<Table>(uuid);
    }
    static std::map<std::string, Support::UUID> nameDictionary() {
        const auto database = referenceDatabase();
        if (!database) return {};
        return database->template getNameDictionary<Table>();
    }
    // The catalog's row updated when it is stored, else inserted, with its members.
    static void upsert(const Kind& catalog) {
        const auto database = referenceDatabase();
        if (!database) return;
        database->perform([&](SQLite::Database& db) {
            if (Table::exists(catalog.uuid(), db))
                (void)Table::update(catalog, db);
            else
                Table::insert(catalog, db);
        });
    }
    // The rows of the catalog's UUID; its members stay.
    static void deleteRows(const Kind& catalog) {
        const auto database = referenceDatabase();
        if (!database) return;
        database->perform([&](SQLite::Database& db) { Table::deleteItems({catalog.uuid()}, db); });
    }

    // A fresh catalog filled from the row of the UUID (or left fresh without
    // one); none for no UUID.
    static std::shared_ptr<Kind> fromDatabase(const std::optional<Support::UUID>& uuid) {
        if (!uuid) return nullptr;
        auto made = std::make_shared<Kind>();
        if (const auto found = fetch(uuid)) made->copyFrom(*found);
        return made;
    }

    static void load(Kind& receiver, const std::optional<Support::UUID>& uuid, bool archive) {
        const CatalogLoadTexts& t = Kind::loadTexts();
        const auto& log = CatalogFiles::catalogLog();
        if (!uuid || (t.defaultUUIDLoadsDefault && *uuid == Kind::defaultUUID())) {
            receiver.loadDefault();
            log->info(t.defaultLine);
            return;
        }
        const std::string text = uuid->uuidString();
        if (archive) {
            const auto archived = TypeCatalog<Kind>::archivedName(*uuid);
            if (!archived)
                throw TypeCatalogError::archiveIsUndefined(std::string(t.archivedSubject) + text + " is not archived");
            TypeCatalog<Kind>::loadArchive(receiver, *archived, std::nullopt);
        } else {
            const auto found = catalogDatabaseStep([&] { return fetch(uuid); });
            if (!found)
                throw TypeCatalogError::archiveIsUndefined(std::string(t.uuidSubject) + text + " is not in data base");
            receiver.copyFrom(*found);
        }
        log->info(fmt::runtime(t.uuidLine), receiver.name(), text);
    }

    static void load(Kind& receiver, const std::string& name, const std::optional<std::string>& producer,
                     bool archive) {
        const CatalogLoadTexts& t = Kind::loadTexts();
        if (t.defaultNameLoadsDefault && name == Kind::defaultName) {
            receiver.loadDefault();
            return;
        }
        if (archive) {
            TypeCatalog<Kind>::loadArchive(receiver, name, producer);
            return;
        }
        const auto found = catalogDatabaseStep([&] { return fetch(name); });
        if (!found)
            throw TypeCatalogError::archiveIsUndefined(std::string(t.nameSubject) + name + " is not in data base");
        receiver.copyFrom(*found);
        CatalogFiles::catalogLog()->info(fmt::runtime(t.nameLine), name, receiver.uuid().uuidString());
    }

    static void loadIdentifier(Kind& receiver, const std::string& identifier, bool archive) {
        const CatalogLoadTexts& t = Kind::loadTexts();
        if (archive) {
            TypeCatalog<Kind>::loadArchive(receiver, identifier);
            return;
        }
        const auto found = catalogDatabaseStep([&] { return fetchIdentifier(identifier); });
        if (!found)
            throw TypeCatalogError::archiveIsUndefined(std::string(t.identifierSubject) + identifier +
                                                       " is not in data base");
        receiver.copyFrom(*found);
        CatalogFiles::catalogLog()->info(fmt::runtime(t.identifierLine), receiver.name(), receiver.uuid().uuidString());
    }

    // The stored catalogs' names, sorted ignoring case and accents.
    static std::vector<std::string> names() {
        std::vector<std::string> list;
        for (const auto& [name, uuid] : catalogDatabaseStep([] { return nameDictionary(); })) list.push_back(name);
        CatalogFiles::sortByName(list);
        return list;
    }

    static bool exists(const std::optional<Support::UUID>& uuid, bool archive) {
        if (!uuid) return false;
        if (archive) return TypeCatalog<Kind>::archivedName(*uuid).has_value();
        return catalogDatabaseStep([&] { return exists(uuid); });
    }

private:
    template <typename Record>
    static std::shared_ptr<Kind> libraryOf(const std::optional<Record>& record) {
        return record ? record->library : nullptr;
    }
};

} // namespace Chemistry
