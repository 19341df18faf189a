#pragma once
// Spectrometer definitions as archive files, one per definition, in the
// spectrometers directory: "spectrometer<UUID>.instrument", a keyed archive
// whose root data object holds the definition's keyed form as a binary
// property list. Every failure is a SpectrometerError.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/spectrometer/SpectrometerError.hpp"

namespace Instruments {

using ArchiveIndex = std::map<std::string, std::map<int64_t, std::filesystem::path>>;

// The process-wide spectrometers directory (absent at start) and the index of
// its archives by family and version.
std::optional<std::filesystem::path> archiveDirectory();
void setArchiveDirectory(std::optional<std::filesystem::path> directory);
ArchiveIndex archiveIndex();
void setArchiveIndex(ArchiveIndex index);
// A process-wide list of archive locations kept for callers (absent at start).
std::optional<std::vector<std::optional<std::filesystem::path>>> archiveURLs();
void setArchiveURLs(std::optional<std::vector<std::optional<std::filesystem::path>>> urls);

inline constexpr float currentCatalogVersion = 2.0f;

std::string spectrometerArchiveFileName(const Spectrometer& spectrometer);
// The archive bytes of a definition, and the definition of archive bytes
// (null when the root is another kind of object). archiveError on failure.
std::vector<uint8_t> archiveData(const Spectrometer& spectrometer);
std::shared_ptr<Spectrometer> spectrometerFromArchiveData(std::span<const uint8_t> bytes);

void writeArchive(const Spectrometer& spectrometer, const std::filesystem::path& file);
std::shared_ptr<Spectrometer> unarchive(const std::filesystem::path& file);
// Reads the archive into `spectrometer` (identity included), then upgrades it.
void load(Spectrometer& spectrometer, const std::filesystem::path& file);
// Numbers the electrodes by ascending id; a definition of an older catalogue
// version is raised to the current one and saved as the database side saves
// (revision + 1, saved now; stored when there is a reference database).
void upgrade(Spectrometer& spectrometer);
// Stamps the definition (revision + 1, saved now, current catalogue version)
// and writes its archive; without a directory it logs that and writes nothing.
void saveToArchive(Spectrometer& spectrometer);
// Without a directory it logs that and removes nothing; archiveError when the file cannot be removed.
void deleteFromArchive(const Spectrometer& spectrometer);
std::vector<std::string> archiveFileNames(const std::filesystem::path& directory);
// The names of the archived definitions; none without a directory or names.
std::optional<std::vector<std::string>> spectrometerNamesFromArchive();
void loadSpectrometerArchives();
void loadArchive(Spectrometer& spectrometer, const std::string& family, int64_t version);
bool ensureArchivesLoaded();

} // namespace Instruments
