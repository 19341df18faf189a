#pragma once
// Spectrometer definitions in the reference database (Spectrometer::
// referenceDatabase) or the archive directory, as the caller chooses:
// saving, deleting and listing, loading into an existing definition by uuid,
// by family and version or by name, the families and versions a store holds,
// and single answers about the definition stored under a family and version.
//
// Every failure is a SpectrometerError (a database failure as
// referenceDatabaseError carrying it), except the loads by uuid, which throw
// the ReferenceDatabaseError itself. Saving or deleting in a store that is not
// there (no archive directory, no reference database) is an error, never a
// silent success.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/spectrometer/SpectrometerError.hpp"

namespace Instruments {

// Stamps the definition (revision + 1, saved now, current catalogue version)
// and stores it; a missing store (no archive directory, logged, or no
// reference database) is no error: the stamps stay and nothing is stored.
void save(const std::shared_ptr<Spectrometer>& spectrometer, bool toArchive);
// What the upgrade of a definition read from an archive stores: the stamps
// of a database save, then the definition in the reference database when
// there is one (without one, nothing more and no error); never the archive.
void saveUpgraded(Spectrometer& spectrometer);
// Removes the archive file or the database row (its child rows stay); a
// missing store is no error and removes nothing.
void remove(const std::shared_ptr<Spectrometer>& spectrometer, bool fromArchive);
// The names of the stored definitions; none without the store (or, for the
// archive, without any name).
std::optional<std::vector<std::string>> spectrometerNames(bool fromArchive);

// The stored definition of the uuid copied into `spectrometer`; nothing
// happens without a reference database; ReferenceDatabaseError::notFound
// ("Spectrometer <UUID> is not in data base") when there is no such row.
void load(Spectrometer& spectrometer, const Support::UUID& uuid);
// archiveIsUndefined when nothing matches; notUnique for several database rows.
void load(Spectrometer& spectrometer, const std::string& family, int64_t version, bool fromArchive);
// True when a definition of that name was found and copied.
bool loadNamed(Spectrometer& spectrometer, const std::string& name, bool fromArchive);

std::optional<std::vector<std::string>> availableFamilies(bool fromArchive);
// Ascending as integers, written in decimal.
std::optional<std::vector<std::string>> availableVersions(const std::string& family, bool fromArchive);
std::optional<int64_t> latestVersion(const std::string& family, bool fromArchive);
std::optional<int64_t> earliestVersion(const std::string& family, bool fromArchive);

// Loads the stored definition of the definition's family and version from
// the reference database into it; unchanged on failure.
void reload(Spectrometer& spectrometer);
// A new definition holding the stored one of that family and version.
std::shared_ptr<Spectrometer> storedSpectrometer(const std::string& family, int64_t version);
// A new definition holding the stored one of that uuid; noDataBaseConnection
// without a reference database.
std::shared_ptr<Spectrometer> storedSpectrometer(const Support::UUID& uuid);

// Answers about the definition stored under a family and version; an absent
// family or a failed load (logged) gives none or false.
namespace StoredSpectrometer {
std::optional<std::string> name(const std::optional<std::string>& family, int64_t version);
bool isReflectron(const std::optional<std::string>& family, int64_t version);
bool needsSpiceData(const std::optional<std::string>& family, int64_t version);
bool isArticulatable(const std::optional<std::string>& family, int64_t version);
std::optional<Spice::SpiceObject> spiceSC(const std::optional<std::string>& family, int64_t version);
bool hasMultipleGainStages(const std::optional<std::string>& family, int64_t version);
bool hasAdcNoise(const std::optional<std::string>& family, int64_t version);
bool hasOrbitObservables(const std::optional<std::string>& family, int64_t version);
bool isDualPolarity(const std::optional<std::string>& family, int64_t version);
bool isGainStage(const std::optional<std::string>& family, int64_t version);
bool usesCcsdsPackets(const std::optional<std::string>& family, int64_t version);
} // namespace StoredSpectrometer

} // namespace Instruments
