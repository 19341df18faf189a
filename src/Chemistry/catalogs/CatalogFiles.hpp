#pragma once
// The archive files of the chemistry catalogs: one per catalog in its kind's
// directory, named by the catalog's identifier. An identifier that could leave
// the directory (empty, ".", "..", or holding "/" or NUL) never becomes a
// path; files are replaced through a hidden temporary file beside them, so a
// failed write never destroys the copy on disk. The sweep that keeps one
// archive per catalog name is planned here and carried out by TypeCatalog.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace spdlog {
class logger;
}

namespace Chemistry {

using CatalogPath = std::filesystem::path;
using CatalogEntry = std::pair<std::string, Support::UUID>;

namespace CatalogFiles {

const std::shared_ptr<spdlog::logger>& catalogLog();
// Whether the text can name a file directly inside a directory.
bool isUsableIdentifier(std::string_view identifier);
// A fresh identifier (an upper-case UUID text).
std::string newIdentifier();
// Replaces the file through a hidden temporary file in the same directory.
void writeReplacing(const CatalogPath& path, const std::vector<uint8_t>& bytes);
// The whole file; std::runtime_error when it cannot be read.
std::vector<uint8_t> readAll(const CatalogPath& path);
// The names of the directory's entries that do not begin with ".", sorted;
// nothing when it cannot be listed.
std::vector<std::string> entryNames(const CatalogPath& directory);
// Ascending, case- and accent-insensitive (one ICU collator, secondary strength).
void sortByName(std::vector<std::string>& names);
void sortByName(std::vector<CatalogEntry>& entries);

// One readable archive found by a sweep.
struct ArchiveFound {
    CatalogPath path;
    std::string name;
    Support::UUID uuid;
    Support::Date lastSaved;
    bool hasIdentifier = false;
};
struct SweepPlan {
    std::map<std::string, CatalogPath> archivesByName;
    std::map<std::string, Support::UUID> uuidsByName;
    std::vector<CatalogPath> stale;         // older copies of a catalog under one name
    std::vector<CatalogPath> otherCatalogs; // another catalog's kept archive of a taken name
};
// One archive per name: among archives with an identifier the latest saved
// (the first found on a tie), else the first found; `written`, when given, is
// kept for its name whatever its date. The same rule keeps one copy of each
// catalog (UUID) under a name: its other copies are stale, also when another
// catalog holds the name. Another catalog's archive is never stale.
SweepPlan planSweep(const std::vector<ArchiveFound>& found, const std::optional<CatalogPath>& written);

} // namespace CatalogFiles

} // namespace Chemistry
