#pragma once
// The operations every chemistry catalog kind performs the same way (cluster-
// type, composition-type and line-type libraries, reference libraries,
// targets, spectrum templates), written once as templates over the kind:
// archiving and unarchiving, loading by path, name, identifier and IDL name,
// saving, listing, deleting and the sweep of stale archives.
//
// A kind is a class deriving from Catalog<Kind> (Catalog.hpp) that provides:
//   static constexpr std::string_view typeName, displayName, defaultName;
//   static constexpr float formatVersion;
//   static const Support::UUID& defaultUUID();
//   static constexpr std::string_view writerPrefix; // "Failed to archive at "
//   static constexpr std::string_view directoryPhrase; static constexpr int saveSite;
//   static constexpr std::string_view savedLine, updateLine; // fmt patterns with two {}
//   static std::span<const CatalogField<Kind>> codingFields(); // its keyed form (CatalogCoding.hpp)
//   void copyFrom(const Kind&); void loadDefault(); void upgrade();
// and, for kinds whose older versions archived the catalog object itself,
//   static constexpr std::string_view legacyClassName;
//   static std::shared_ptr<Kind> fromLegacyArchive(const Support::KeyedArchiveObject&);
// and may provide `static constexpr bool keepsDefaultUnsaved` (the default
// catalog is never saved or deleted), `static constexpr bool
// identifierNamesArchiveOnly` (a database save gives no identifier),
// `static constexpr bool logsUpdateAfterWrite` (the update line only once the
// database write succeeded), `saveToDatabase()`,
// `deleteFromDatabase()`, `static std::map<std::string, Support::UUID>
// databaseCatalogs()`, the reader's failure text `readerPrefix`, the name of
// the archiving operation `saveOperation`, the failure text of a save's
// archive (`saveArchiveSite`, `saveArchivePhrase`), and the texts of its deletion
// (`deletedLine`, `deleteFailedLine`, `nilDeleteText` with `nilDeleteSite`,
// `missingDeletePhrase` with `missingDeleteSite`).
//
// Archive files (CatalogFiles.hpp): one per catalog in the kind's directory,
// named by the catalog's identifier, holding a keyed archive whose root is one
// data object with the catalog's keyed coding as a binary property list.
//
// Thread safety: every property access is atomic by itself; the operations
// are not, and callers run the operations of one catalog, and the saves and
// sweeps of one kind, one at a time.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Chemistry/catalogs/CatalogCoding.hpp"
#include "Chemistry/catalogs/CatalogFiles.hpp"
#include "Chemistry/catalogs/CatalogList.hpp"
#include "Chemistry/catalogs/CatalogProperties.hpp"
#include "Chemistry/catalogs/CatalogState.hpp"
#include "Chemistry/catalogs/TypeCatalogError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

namespace Chemistry {

// The operations every kind shares.
template <typename Kind>
class TypeCatalog {
public:
    static std::string willChangeNotification() { return "com.tarvik.Chemistry." + std::string(Kind::typeName) + ".willChange"; }
    static std::string didChangeNotification() { return "com.tarvik.Chemistry." + std::string(Kind::typeName) + ".didChange"; }

    // "<typeName>.<operation>:<site>"
    static std::string prefix(std::string_view operation, int site) {
        return fmt::format("{}.{}:{}", Kind::typeName, operation, site);
    }

    static void archive(const Kind& catalog, const CatalogPath& path) {
        try {
            const auto plist = Support::PropertyListEncoder().encode(catalog);
            CatalogFiles::writeReplacing(path, Support::KeyedArchiver::archivedData(Support::Data(plist)));
        } catch (const std::exception&) {
            throw TypeCatalogError::archiveError(std::string(Kind::writerPrefix) + path.string());
        }
    }

    // The catalog of an archive file; none when the archive has no root. A
    // root of the kind's old class is read as older versions wrote it.
    static std::shared_ptr<Kind> unarchive(const CatalogPath& path) {
        try {
            const std::vector<uint8_t> bytes = CatalogFiles::readAll(path);
            Support::KeyedUnarchiver archive(bytes);
            const auto root = archive.rootObject();
            if (root.isNull()) return nullptr;
            if constexpr (requires { Kind::legacyClassName; }) {
                if (root.className() == Kind::legacyClassName) return Kind::fromLegacyArchive(root);
            }
            const Support::Data plist = root.data();
            return Support::PropertyListDecoder().decode<std::shared_ptr<Kind>>(plist);
        } catch (const std::exception&) {
            if constexpr (requires { Kind::readerPrefix; })
                throw TypeCatalogError::unarchiveError(std::string(Kind::readerPrefix) + path.string());
            else
                throw TypeCatalogError::unarchiveError(
                    fmt::format("Failed to unarchive {} at {}", Kind::typeName, path.string()));
        }
    }

    static void load(Kind& receiver, const CatalogPath& path) {
        const auto read = unarchive(path);
        if (!read)
            throw TypeCatalogError::unarchiveError(prefix("load(url:)", 147) + " Failed to unarchive " +
                                                   std::string(Kind::typeName) + " catalog @ " + path.string() + "!");
        receiver.copyFrom(*read);
        CatalogFiles::catalogLog()->info("{} catalog <{} - {}>", Kind::typeName, receiver.name(), receiver.identifier());
        receiver.upgrade();
    }

    static std::shared_ptr<Kind> make(const CatalogPath& path) {
        auto catalog = std::make_shared<Kind>();
        load(*catalog, path);
        return catalog;
    }

    static void loadArchive(Kind& receiver, const std::string& name, const std::optional<std::string>& producer) {
        receiver.setIdentifier("");
        if (name == "Default" || name == "default") {
            receiver.loadDefault();
            return;
        }
        if (Kind::state().archivesByName.read().empty()) removeStaleArchives();
        const auto index = Kind::state().archivesByName.read();
        const auto found = index.find(name);
        if (found == index.end())
            throw TypeCatalogError::fileDoesNotExist(prefix("loadArchive(name:producer:)", 116) + " catalog " + name +
                                                     " does not exist!");
        load(receiver, found->second);
        if (receiver.identifier().empty()) save(receiver, producer, true);
    }

    static void loadArchive(Kind& receiver, const std::string& identifier) {
        const auto directory = Kind::state().directory.read();
        if (!directory)
            throw TypeCatalogError::directoryDoesNotExist(prefix("loadArchive(identifier:)", 193) +
                                                          " Project's directory for " + std::string(Kind::typeName) +
                                                          " catalogs does not exist!");
        if (CatalogFiles::isUsableIdentifier(identifier)) {
            const CatalogPath path = *directory / identifier;
            std::error_code error;
            if (std::filesystem::exists(path, error)) {
                load(receiver, path);
                receiver.setIdentifier(identifier);
                return;
            }
        }
        const auto& log = CatalogFiles::catalogLog();
        log->info("Try if the catalog's identifier {} is actually its name...", identifier);
        try {
            loadArchive(receiver, identifier, std::nullopt);
        } catch (const TypeCatalogError&) {
            throw TypeCatalogError::fileDoesNotExist(prefix("loadArchive(identifier:)", 213) +
                                                     " catalog identified by " + identifier + " does not exist!");
        }
        log->info("...Yes, indeed. {} is the name of the catalog identified by {}.", identifier, identifier);
        if (receiver.name() == identifier) return;
        log->info("Update the name of this catalog!");
        try {
            save(receiver, std::nullopt, true);
        } catch (const TypeCatalogError&) {
            throw TypeCatalogError::archiveError(prefix("loadArchive(identifier:)", 208) +
                                                 " Failed to archive catalog identified by " + identifier + "!");
        }
    }

    static void save(Kind& receiver, const std::optional<std::string>& producer, bool toArchive) {
        if constexpr (requires { Kind::keepsDefaultUnsaved; }) {
            if (Kind::keepsDefaultUnsaved && receiver.uuid() == Kind::defaultUUID()) return;
        }
        receiver.setVersion(Kind::formatVersion);
        const int64_t revision = receiver.revision();
        receiver.setRevision(revision == INT64_MAX ? revision : revision + 1);
        receiver.setLastSaved(Support::Date::now());
        receiver.setLastRevisedBy(producer.value_or(""));
        bool identifiesDatabaseSaves = true;
        if constexpr (requires { Kind::identifierNamesArchiveOnly; })
            identifiesDatabaseSaves = !Kind::identifierNamesArchiveOnly;
        if ((toArchive || identifiesDatabaseSaves) && !CatalogFiles::isUsableIdentifier(receiver.identifier()))
            receiver.setIdentifier(CatalogFiles::newIdentifier());
        const auto log = Support::namedLogger<"Chemistry">();
        if (!toArchive) {
            bool logsAfterWrite = false;
            if constexpr (requires { Kind::logsUpdateAfterWrite; }) logsAfterWrite = Kind::logsUpdateAfterWrite;
            const auto logUpdate = [&] {
                log->info(fmt::runtime(Kind::updateLine), receiver.name(), receiver.uuid().uuidString());
            };
            if (!logsAfterWrite) logUpdate();
            if constexpr (requires { receiver.saveToDatabase(); }) receiver.saveToDatabase();
            if (logsAfterWrite) logUpdate();
            return;
        }
        const auto directory = Kind::state().directory.read();
        std::string_view operation = "save(producer:archive:)";
        if constexpr (requires { Kind::saveOperation; }) operation = Kind::saveOperation;
        if (!directory)
            throw TypeCatalogError::directoryDoesNotExist(prefix(operation, Kind::saveSite) +
                                                          " Project's directory for " + std::string(Kind::typeName) +
                                                          std::string(Kind::directoryPhrase));
        const CatalogPath path = *directory / receiver.identifier();
        if constexpr (requires { Kind::saveArchiveSite; }) {
            try {
                archive(receiver, path);
            } catch (const TypeCatalogError&) {
                throw TypeCatalogError::archiveError(prefix(operation, Kind::saveArchiveSite) + " Failed to archive " +
                                                     std::string(Kind::typeName) + std::string(Kind::saveArchivePhrase) +
                                                     receiver.name() + " (" + receiver.identifier() + ")");
            }
        } else {
            archive(receiver, path);
        }
        log->info(fmt::runtime(Kind::savedLine), receiver.name(), receiver.identifier());
        sweep(path);
    }

    static void removeStaleArchives() { sweep(std::nullopt); }

    static std::vector<std::string> archivedNames() {
        if (Kind::state().archivesByName.read().empty()) removeStaleArchives();
        std::vector<std::string> names;
        for (const auto& [name, path] : Kind::state().archivesByName.read()) names.push_back(name);
        CatalogFiles::sortByName(names);
        return names;
    }

    static std::vector<CatalogEntry> uniqueCatalogs() {
        if (Kind::state().archivesByName.read().empty()) removeStaleArchives();
        std::vector<CatalogEntry> entries;
        for (const auto& entry : Kind::state().uuidsByName.read()) entries.emplace_back(entry);
        CatalogFiles::sortByName(entries);
        return entries;
    }

    // The name of the archived catalog with that UUID (the first in name order).
    static std::optional<std::string> archivedName(const Support::UUID& uuid) {
        for (const auto& [name, id] : uniqueCatalogs())
            if (id == uuid) return name;
        return std::nullopt;
    }

    static std::vector<CatalogEntry> catalogList(bool fromArchive) {
        std::vector<CatalogEntry> entries;
        if (fromArchive) {
            entries = uniqueCatalogs();
        } else if constexpr (requires { Kind::databaseCatalogs(); }) {
            for (const auto& entry : Kind::databaseCatalogs()) entries.emplace_back(entry);
            CatalogFiles::sortByName(entries);
        }
        if constexpr (requires { Kind::listsDefaultFirst; }) {
            if (Kind::listsDefaultFirst) entries.insert(entries.begin(), {"Default", Kind::defaultUUID()});
        }
        return entries;
    }

    // Deletes the catalog's archive file (a file already gone counts as
    // deleted) or its database rows; a removal that fails is logged and then
    // reported. The default catalog of a kind that keeps it unsaved stays.
    // The archive deleted is the one holding the catalog's UUID: another
    // catalog's archive of the same name stays, and so does the index entry
    // that names it.
    static void deleteCatalog(const Kind* catalog, bool fromArchive, std::string_view nilMessage = {}) {
        int nilSite = 0, missingSite = 0;
        std::string_view missingPhrase = " catalog ";
        if constexpr (requires { Kind::nilDeleteText; }) {
            nilMessage = Kind::nilDeleteText;
            nilSite = Kind::nilDeleteSite;
            missingSite = Kind::missingDeleteSite;
            missingPhrase = Kind::missingDeletePhrase;
        }
        if (!catalog)
            throw TypeCatalogError::archiveIsUndefined(prefix("delete(catalog:archive:)", nilSite) +
                                                       std::string(nilMessage));
        if constexpr (requires { Kind::keepsDefaultUnsaved; }) {
            if (Kind::keepsDefaultUnsaved && catalog->uuid() == Kind::defaultUUID()) return;
        }
        const auto log = Support::namedLogger<"Chemistry">();
        const std::string name = catalog->name();
        const auto deleted = [&] {
            if constexpr (requires { Kind::deletedLine; })
                log->info(fmt::runtime(Kind::deletedLine), name);
            else
                log->info("Deleted {} catalog {}", Kind::typeName, name);
        };
        const auto failed = [&] {
            if constexpr (requires { Kind::deleteFailedLine; })
                log->error(fmt::runtime(Kind::deleteFailedLine), name);
            else
                log->error("Failed to delete {} catalog {}", Kind::typeName, name);
        };
        if (!fromArchive) {
            if constexpr (requires { catalog->deleteFromDatabase(); }) {
                try {
                    catalog->deleteFromDatabase();
                } catch (const TypeCatalogError&) {
                    failed();
                    throw;
                }
            }
            deleted();
            return;
        }
        const auto index = Kind::state().archivesByName.read();
        const auto found = index.find(name);
        const auto own = found == index.end() ? std::nullopt : ownArchive(*catalog, found->second);
        if (!own)
            throw TypeCatalogError::fileDoesNotExist(prefix("delete(catalog:archive:)", missingSite) +
                                                     std::string(missingPhrase) + name + " does not exist!");
        std::error_code error;
        std::filesystem::remove(*own, error);
        if (*own == found->second) {
            Kind::state().archivesByName.withLock([&](auto& map) { map.erase(name); });
            Kind::state().uuidsByName.withLock([&](auto& map) { map.erase(name); });
        }
        if (error) {
            failed();
            throw TypeCatalogError::archiveError(prefix("delete(catalog:archive:)", missingSite) +
                                                 " Failed to remove " + own->string() + ": " + error.message());
        }
        deleted();
    }

    // Rebuilds the index by IDL name, repairing IDL names stored with the extension.
    static void indexArchivesByNameIDL(const std::optional<std::string>& fileExtension) {
        auto& state = Kind::state();
        state.archivesByNameIDL.write({});
        const auto directory = state.directory.read();
        if (!directory) {
            CatalogFiles::catalogLog()->info("Project's line library directory does not exist!");
            return;
        }
        for (const auto& name : CatalogFiles::entryNames(*directory)) {
            const CatalogPath path = *directory / name;
            const auto catalog = unarchive(path);
            if (!catalog || !catalog->nameIDL()) continue;
            if (fileExtension && !fileExtension->empty() && catalog->nameIDL()->find(*fileExtension) != std::string::npos) {
                const std::string text = *catalog->nameIDL();
                catalog->setNameIDL(text.substr(0, text.find('.')));
                save(*catalog, std::nullopt, true);
            }
            if (const auto idl = catalog->nameIDL())
                state.archivesByNameIDL.withLock([&](auto& map) { map[*idl] = path; });
        }
    }

    static void loadArchiveByNameIDL(Kind& receiver, const std::string& nameIDL,
                                     const std::optional<std::string>& fileExtension) {
        receiver.setIdentifier("");
        if (Kind::state().archivesByNameIDL.read().empty()) indexArchivesByNameIDL(fileExtension);
        const auto index = Kind::state().archivesByNameIDL.read();
        const auto found = index.find(nameIDL);
        if (found == index.end())
            throw TypeCatalogError::fileDoesNotExist(prefix("loadArchive(nameIDL:fileExtension:)", 181) + " catalog " +
                                                     nameIDL + " does not exist!");
        load(receiver, found->second);
    }

private:
    // The catalog's own archive under its name, never another catalog's of
    // the same name: the indexed file when it holds this catalog's UUID (or
    // is gone while indexed for it), else the copy kept beside the other one.
    static std::optional<CatalogPath> ownArchive(const Kind& catalog, const CatalogPath& indexed) {
        const std::string name = catalog.name();
        const Support::UUID uuid = catalog.uuid();
        const auto holdsCatalog = [&](const CatalogPath& path) {
            try {
                const auto stored = unarchive(path);
                return stored && stored->uuid() == uuid && stored->name() == name;
            } catch (const TypeCatalogError&) {
                return false;
            }
        };
        std::error_code error;
        if (std::filesystem::exists(indexed, error)) {
            if (holdsCatalog(indexed)) return indexed;
        } else {
            const auto uuids = Kind::state().uuidsByName.read();
            const auto recorded = uuids.find(name);
            if (recorded != uuids.end() && recorded->second == uuid) return indexed;
        }
        const auto directory = Kind::state().directory.read();
        if (!directory) return std::nullopt;
        for (const auto& entry : CatalogFiles::entryNames(*directory)) {
            const CatalogPath path = *directory / entry;
            if (path != indexed && holdsCatalog(path)) return path;
        }
        return std::nullopt;
    }

    static void sweep(const std::optional<CatalogPath>& written) {
        auto& state = Kind::state();
        state.archivesByName.write({});
        state.uuidsByName.write({});
        const auto& log = CatalogFiles::catalogLog();
        const auto directory = state.directory.read();
        if (!directory) {
            log->error("Project's catalog directory does not exist!");
            return;
        }
        std::vector<CatalogFiles::ArchiveFound> found;
        for (const auto& name : CatalogFiles::entryNames(*directory)) {
            const CatalogPath path = *directory / name;
            std::shared_ptr<Kind> catalog;
            try {
                catalog = unarchive(path);
            } catch (const TypeCatalogError&) {
                continue;
            }
            if (!catalog) continue;
            found.push_back({path, catalog->name(), catalog->uuid(), catalog->lastSaved(), !catalog->identifier().empty()});
        }
        auto plan = CatalogFiles::planSweep(found, written);
        state.archivesByName.write(std::move(plan.archivesByName));
        state.uuidsByName.write(std::move(plan.uuidsByName));
        for (const auto& other : plan.otherCatalogs)
            log->info("Another catalog of the same name stays at {}", other.string());
        if (plan.stale.empty()) return;
        log->info("Catalogs to remove:");
        for (const auto& path : plan.stale) {
            std::error_code error;
            std::filesystem::remove(path, error);
            if (error)
                log->error("> failed to remove {}: {}", path.string(), error.message());
            else
                log->info("> removed {}", "file://" + path.string());
        }
    }
};

} // namespace Chemistry
