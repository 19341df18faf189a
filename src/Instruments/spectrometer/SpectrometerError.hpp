/*
 * Builds one error value per failure case through named factories, the constructor being private.
 * Each factory fixes the kind, the case name and the description handed to the base error, and
 * keeps the caller's detail for text(). Two cases carry more: a duplicate definition also keeps
 * its version, and a database failure keeps the wrapped error.
 */
#pragma once
// The failures of reading, writing and looking up spectrometer definitions.

#include <cstdint>
#include <optional>
#include <string>

#include "Support/core/errors/Error.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"

namespace Instruments {

class SpectrometerError : public Support::Error {
public:
    // Handlers should branch on this value, not on the description text.
    enum class Kind {
        fileDoesNotExist,
        directoryDoesNotExist,
        archiveError,
        unarchiveError,
        archiveIsUndefined,
        notUnique,
        failedToReadFile,
        referenceDatabaseError,
        noReferenceDatabase,
    };

    static SpectrometerError fileDoesNotExist(std::string text) {
        return {Kind::fileDoesNotExist, "fileDoesNotExist", "File does not exist", std::move(text)};
    }
    static SpectrometerError directoryDoesNotExist(std::string path) {
        return {Kind::directoryDoesNotExist, "directoryDoesNotExist", "Catalog directory does mot exist", std::move(path)};
    }
    static SpectrometerError archiveError(std::string message) {
        return {Kind::archiveError, "archiveError", "Archive error", std::move(message)};
    }
    static SpectrometerError unarchiveError(std::string message) {
        return {Kind::unarchiveError, "unarchiveError", "Unarchive error", std::move(message)};
    }
    static SpectrometerError archiveIsUndefined(std::string message) {
        return {Kind::archiveIsUndefined, "archiveIsUndefined", "Undefined archive", std::move(message)};
    }
    // The version has no constructor parameter, so it is set on a named object before the return.
    // For family "Tavo" and version 2 the description contains "Tavo:2", text() gives "Tavo" and
    // version() gives 2.
    static SpectrometerError notUnique(const std::string& family, int64_t version) {
        SpectrometerError error(Kind::notUnique, "notUnique",
                                "Spectromter " + family + ":" + std::to_string(version) + " is not unique!", family);
        error.version_ = version;
        return error;
    }
    static SpectrometerError failedToReadFile(std::string text) {
        return {Kind::failedToReadFile, "failedToReadFile", "Failed to read file", std::move(text)};
    }
    // The description is taken from the database error's own message, and the whole error is kept
    // so that a handler can still inspect its details through databaseError(). text() is empty
    // here.
    static SpectrometerError referenceDatabaseError(const Support::ReferenceDatabaseError& error) {
        SpectrometerError wrapped(Kind::referenceDatabaseError, "referenceDatabaseError", error.what(), "");
        wrapped.databaseError_ = error;
        return wrapped;
    }
    static SpectrometerError noReferenceDatabase() {
        return {Kind::noReferenceDatabase, "noReferenceDatabase", "No reference database has been provided!", ""};
    }

    Kind kind() const { return kind_; }
    // The text the case carries (path, message, family).
    const std::string& text() const { return text_; }
    // Set by notUnique() alone; empty for the other kinds.
    std::optional<int64_t> version() const { return version_; }
    // Set by referenceDatabaseError() alone, so test it before use.
    const std::optional<Support::ReferenceDatabaseError>& databaseError() const { return databaseError_; }

private:
    // Must stay non-explicit: the braced returns in the factories would not compile otherwise.
    SpectrometerError(Kind kind, std::string caseName, const std::string& description, std::string text)
        : Support::Error(std::move(caseName), description), kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
    std::optional<int64_t> version_;
    std::optional<Support::ReferenceDatabaseError> databaseError_;
};

} // namespace Instruments
