#pragma once
// The error of project, catalogue, spectrometer and reference-directory
// operations: what failed (`ErrorType`, its raw value its position), free
// details that only `spiceError` shows, the throwing operation and the error
// that caused it. Bridged as error domain "ProjectError" with the raw value
// as code.

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "Support/core/errors/Error.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Corvale {

class ProjectError : public Support::Error {
  public:
    enum class ErrorType {
        fileDoesNotExist,
        projectDirectoryDoesNotExist,
        referenceDirectoryDoesNotExist,
        archiveError,
        unarchiveError,
        fileOperationError,
        referenceDatabaseDoesNotExist,
        lineCatalogDoesNotExist,
        lineCatalogArchivingError,
        lineCatalogUnarchivingError,
        lineCatalogUuidAccessNotSupported,
        spectrumTemplateDoesNotExist,
        spectrumTemplateArchivingError,
        spectrumTemplateUnarchivingError,
        spectrumTemplateUuidAccessNotSupported,
        compositionTypesCatalogDoesNotExist,
        compositionTypesCatalogArchivingError,
        compositionTypesCatalogUnarchivingError,
        compositionTypesUuidAccessNotSupported,
        targetDoesNotExist,
        targetArchivingError,
        targetUnarchivingError,
        targetUuidAccessNotSupported,
        clusterLibraryDoesNotExist,
        clusterLibraryArchivingError,
        clusterLibraryUnarchivingError,
        spectrometerDoesNotExist,
        spectrometerArchivingError,
        spectrometerUnarchivingError,
        wrongSpectrometerFamily,
        inconsistentGainNumber,
        spiceError,
        undefinedSpectrumBackgroundModel,
        spectrumBackgroundRemovalFailed,
        fitFailed,
        unknownError,
    };

    explicit ProjectError(ErrorType error, std::string details = {}, std::optional<std::string> thrower = {},
                          std::exception_ptr underlyingError = {});

    ErrorType error() const { return error_; }
    const std::string& details() const { return details_; }
    const std::optional<std::string>& thrower() const { return thrower_; }
    const std::exception_ptr& underlyingError() const { return underlyingError_; }

    // The text of a type ("Spice Error: " plus the details for `spiceError`).
    static std::string text(ErrorType error, std::string_view details = {});
    static std::optional<ErrorType> errorType(int64_t rawValue);

    // The bridged platform error: domain, code, localized description.
    static constexpr std::string_view domain() { return "ProjectError"; }
    int64_t code() const { return int64_t(error_); }
    std::string localizedDescription() const { return what(); }

  private:
    ErrorType error_;
    std::string details_;
    std::optional<std::string> thrower_;
    std::exception_ptr underlyingError_;
};

} // namespace Corvale
