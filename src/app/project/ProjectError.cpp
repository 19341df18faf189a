/*
 * Turns an error type into the texts its exception carries. Two tables parallel to the ErrorType
 * enum give the message and the case name by position; the constructor passes both to the base
 * class and keeps the type, details, thrower and cause in its own members. The way back, from a
 * raw number to a type, is the one lookup that checks its range.
 */
#include "app/project/ProjectError.hpp"

namespace Corvale {

namespace {

// Entries follow the order of ErrorType, and the table's size is also the upper bound in
// errorType(). A new error type needs an entry at the same position here and in caseNames.
constexpr std::array<std::string_view, 36> descriptions{
    "Project file does not exist",
    "Project directory does mot exist",
    "Reference directory does not exist",
    "Archive error",
    "Unarchive error",
    "A file operation failed",
    "Reference data base does not exist!",
    "Line Catalog does not exist",
    "Line Catalog archiving error",
    "Line Catalog unarchiving error",
    "UUID identification of Line Catalogs is not supported",
    "Spectrum Template does not exist",
    "Spectrum Template archiving error",
    "Spectrum Template unarchiving error",
    "UUID identification of Spectrum templates is not supported",
    "Composition Types Catalog does not exist",
    "Composition Types Catalog archiving error",
    "Composition Types Catalog unarchiving error",
    "UUID identification of Composition Types Catalogs is not supported",
    "Target does not exist",
    "Target archiving error",
    "Target unarchiving error",
    "UUID identification of Targets is not supported",
    "Cluster Types Catalog does not exist",
    "Cluster Types Catalog archiving error",
    "Cluster Types Catalog unarchiving error",
    "Spectrometer does not exist",
    "Spectrometer archiving error",
    "Spectrometer unarchiving error",
    "Wrong spectrometer family",
    "Number of ion sensor waveforms is inconsistent with spectrometer definitions",
    "Spice Error: ",
    "Undefined user model for the spectrum background",
    "Failed to remove the background from the spectrum",
    "A numerical fit has failed",
    "Unknown error",
};

// The identifier handed to the base class, by the same positions: spiceError is 31, so entry 31
// here and "Spice Error: " above belong together.
constexpr std::array<std::string_view, 36> caseNames{
    "fileDoesNotExist",
    "projectDirectoryDoesNotExist",
    "referenceDirectoryDoesNotExist",
    "archiveError",
    "unarchiveError",
    "fileOperationError",
    "referenceDatabaseDoesNotExist",
    "lineCatalogDoesNotExist",
    "lineCatalogArchivingError",
    "lineCatalogUnarchivingError",
    "lineCatalogUuidAccessNotSupported",
    "spectrumTemplateDoesNotExist",
    "spectrumTemplateArchivingError",
    "spectrumTemplateUnarchivingError",
    "spectrumTemplateUuidAccessNotSupported",
    "compositionTypesCatalogDoesNotExist",
    "compositionTypesCatalogArchivingError",
    "compositionTypesCatalogUnarchivingError",
    "compositionTypesUuidAccessNotSupported",
    "targetDoesNotExist",
    "targetArchivingError",
    "targetUnarchivingError",
    "targetUuidAccessNotSupported",
    "clusterLibraryDoesNotExist",
    "clusterLibraryArchivingError",
    "clusterLibraryUnarchivingError",
    "spectrometerDoesNotExist",
    "spectrometerArchivingError",
    "spectrometerUnarchivingError",
    "wrongSpectrometerFamily",
    "inconsistentGainNumber",
    "spiceError",
    "undefinedSpectrumBackgroundModel",
    "spectrumBackgroundRemovalFailed",
    "fitFailed",
    "unknownError",
};

} // namespace

// The base class is initialised before the members, so text() reads the details before they are
// moved into details_.
ProjectError::ProjectError(ErrorType error, std::string details, std::optional<std::string> thrower,
                           std::exception_ptr underlyingError)
    : Support::Error(std::string(caseNames[size_t(error)]), text(error, details)), error_(error),
      details_(std::move(details)), thrower_(std::move(thrower)), underlyingError_(std::move(underlyingError)) {}

// Details reach the message for spiceError alone: "no kernel" gives "Spice Error: no kernel",
// while archiveError with the same details stays "Archive error". For the other types they are
// available through details().
std::string ProjectError::text(ErrorType error, std::string_view details) {
    std::string text(descriptions[size_t(error)]);
    if (error == ErrorType::spiceError) text += details;
    return text;
}

// Accepts 0 to 35: 35 gives unknownError, while 36 and -1 give no value. The check comes before
// the cast because the result may later index the tables.
std::optional<ProjectError::ErrorType> ProjectError::errorType(int64_t rawValue) {
    if (rawValue < 0 || rawValue >= int64_t(descriptions.size())) return std::nullopt;
    return ErrorType(rawValue);
}

} // namespace Corvale
