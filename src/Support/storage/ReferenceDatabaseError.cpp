/*
 * Builds the errors of the reference-database layer and folds foreign exceptions into that one
 * type. Each factory passes a case, its name and a description to the private constructor, then
 * fills only the fields that belong to its case; the rest keep their defaults. from() sorts a
 * caught exception by its type and hands it on to sqliteError() or execute().
 */
#include "Support/storage/ReferenceDatabaseError.hpp"

#include <SQLiteCpp/Exception.h>

namespace Support {

ReferenceDatabaseError::ReferenceDatabaseError(Case errorCase, const char* caseName,
                                               const std::string& description)
    : Error(caseName, description), case_(errorCase) {}

ReferenceDatabaseError ReferenceDatabaseError::sqliteError(std::string message, int32_t code,
                                                           std::optional<std::string> statement) {
    // The statement is written as an optional value: Optional(<SQL>) or nil.
    std::string description = "SQLite error " + std::to_string(code) + ": " + message + ", in " +
                              (statement ? "Optional(" + *statement + ")" : std::string("nil"));
    ReferenceDatabaseError error(Case::sqliteError, "sqliteError", description);
    // The moves come last because the description above still reads both the message and the
    // statement.
    error.message_ = std::move(message);
    error.code_ = code;
    error.statement_ = std::move(statement);
    return error;
}

// The stringised name keeps the enum value, the factory and the reported case name in step. The
// message is passed as the description before it is moved into message_.
#define CORVALE_MESSAGE_CASE(name)                                                  \
    ReferenceDatabaseError ReferenceDatabaseError::name(std::string message) {      \
        ReferenceDatabaseError error(Case::name, #name, message);                   \
        error.message_ = std::move(message);                                        \
        return error;                                                               \
    }
CORVALE_MESSAGE_CASE(unknown)
CORVALE_MESSAGE_CASE(notFound)
CORVALE_MESSAGE_CASE(deleteFaild)
CORVALE_MESSAGE_CASE(dropFailed)
CORVALE_MESSAGE_CASE(createFailed)
#undef CORVALE_MESSAGE_CASE

ReferenceDatabaseError ReferenceDatabaseError::execute(std::exception_ptr underlying) {
    ReferenceDatabaseError error(Case::execute, "execute", "Error in execution block");
    error.underlying_ = std::move(underlying);
    return error;
}

ReferenceDatabaseError ReferenceDatabaseError::noDataBaseConnection() {
    return {Case::noDataBaseConnection, "noDataBaseConnection", "No connection to reference data base"};
}

ReferenceDatabaseError ReferenceDatabaseError::noDefaultReferenceDatabase() {
    return {Case::noDefaultReferenceDatabase, "noDefaultReferenceDatabase",
            "No reference data base bundled."};
}

// The pointer must hold an exception, since rethrowing a null one is undefined. The statement text
// is used only for an SQLite failure and dropped on the other paths.
ReferenceDatabaseError ReferenceDatabaseError::from(std::exception_ptr error,
                                                    std::optional<std::string> statement) {
    try {
        std::rethrow_exception(error);
    } catch (const ReferenceDatabaseError& same) {
        return same;
    } catch (const SQLite::Exception& sqlite) {
        const int primary = sqlite.getErrorCode();
        const int extended = sqlite.getExtendedErrorCode();
        // SQLiteCpp's own usage errors carry no SQLite result code.
        if (primary < 0 && extended < 0) return execute(error);
        // The extended code refines the primary one (its low byte); report it
        // when it belongs to this failure.
        const int code = (extended >= 0 && (primary < 0 || (extended & 0xFF) == (primary & 0xFF)))
                             ? extended
                             : primary;
        // With primary code 19 and extended code 2067 the low bytes agree (2067 & 0xFF is 19), so
        // 2067 is reported. With primary code 1 the same extended code would not match, and 1 is
        // reported.
        return sqliteError(sqlite.what(), code, std::move(statement));
    } catch (...) {
        return execute(error);
    }
}

} // namespace Support
