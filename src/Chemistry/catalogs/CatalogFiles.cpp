#include "Chemistry/catalogs/CatalogFiles.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "Support/core/errors/Logging.hpp"
#include "Support/formatting/Collation.hpp"

namespace Chemistry {

namespace fs = std::filesystem;

namespace CatalogFiles {

const std::shared_ptr<spdlog::logger>& catalogLog() {
    static const auto logger = Support::logger("Chemistry");
    return logger;
}

bool isUsableIdentifier(std::string_view identifier) {
    return !identifier.empty() && identifier != "." && identifier != ".." &&
           identifier.find('/') == std::string_view::npos && identifier.find('\0') == std::string_view::npos;
}

std::string newIdentifier() { return Support::UUID().uuidString(); }

void writeReplacing(const CatalogPath& path, const std::vector<uint8_t>& bytes) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const CatalogPath temporary =
        path.parent_path() / ("." + path.filename().string() + ".saving-" + std::to_string(random()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot create " + temporary.string());
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw std::runtime_error("cannot replace " + path.string() + ": " + error.message());
    }
}

std::vector<uint8_t> readAll(const CatalogPath& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> entryNames(const CatalogPath& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.') names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
bool collatedLess(const std::string& a, const std::string& b) { return Support::localizedCaseInsensitiveLess(a, b); }
} // namespace

void sortByName(std::vector<std::string>& names) { std::stable_sort(names.begin(), names.end(), collatedLess); }

void sortByName(std::vector<CatalogEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CatalogEntry& a, const CatalogEntry& b) { return collatedLess(a.first, b.first); });
}

SweepPlan planSweep(const std::vector<ArchiveFound>& found, const std::optional<CatalogPath>& written) {
    // The archive kept for each name, by the rule of dates and identifiers.
    std::map<std::string, const ArchiveFound*> kept;
    for (const auto& archive : found) {
        auto [slot, inserted] = kept.emplace(archive.name, &archive);
        if (inserted) continue;
        const ArchiveFound* registered = slot->second;
        if (written && registered->path == *written) continue;
        const bool replaces = (written && archive.path == *written) ||
                              (archive.hasIdentifier &&
                               (!registered->hasIdentifier || registered->lastSaved < archive.lastSaved));
        if (replaces) slot->second = &archive;
    }
    SweepPlan plan;
    for (const auto& [name, archive] : kept) {
        plan.archivesByName.emplace(name, archive->path);
        plan.uuidsByName.emplace(name, archive->uuid);
    }
    for (const auto& archive : found) {
        const ArchiveFound* winner = kept.at(archive.name);
        if (winner == &archive) continue;
        if (archive.uuid == winner->uuid && !(written && archive.path == *written))
            plan.stale.push_back(archive.path);
        else
            plan.otherCatalogs.push_back(archive.path);
    }
    return plan;
}

} // namespace CatalogFiles

} // namespace Chemistry
