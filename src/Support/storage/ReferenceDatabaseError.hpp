#pragma once
// The one error of the reference-database layer: every operation on the
// reference database and on its tables throws only this type, so callers catch
// it alone. The chemistry and instrument code show its description in their
// own errors and alerts.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "Support/core/errors/Error.hpp"

namespace Support {

class ReferenceDatabaseError : public Error {
public:
    enum class Case {
        sqliteError,
        unknown,
        execute,
        notFound,
        deleteFaild,
        dropFailed,
        createFailed,
        noDataBaseConnection,
        noDefaultReferenceDatabase,
    };

    // A failed SQLite call: SQLite's message, its result code (primary or
    // extended, as the failure reported it) and the SQL text of the prepared
    // statement when there was one.
    static ReferenceDatabaseError sqliteError(std::string message, int32_t code,
                                              std::optional<std::string> statement);
    static ReferenceDatabaseError unknown(std::string message);
    // Any other failure inside a database operation, kept as it was thrown.
    static ReferenceDatabaseError execute(std::exception_ptr error);
    static ReferenceDatabaseError notFound(std::string message);
    static ReferenceDatabaseError deleteFaild(std::string message);
    static ReferenceDatabaseError dropFailed(std::string message);
    static ReferenceDatabaseError createFailed(std::string message);
    static ReferenceDatabaseError noDataBaseConnection();
    static ReferenceDatabaseError noDefaultReferenceDatabase();

    // Turns any caught error into a ReferenceDatabaseError: an SQLite failure
    // (SQLite::Exception with a result code) becomes `sqliteError` with the SQL
    // text given here, a ReferenceDatabaseError stays as it is, anything else
    // becomes `execute`.
    static ReferenceDatabaseError from(std::exception_ptr error,
                                       std::optional<std::string> statement = std::nullopt);

    Case errorCase() const { return case_; }
    // The message of sqliteError, unknown, notFound, deleteFaild, dropFailed, createFailed.
    const std::string& message() const { return message_; }
    int32_t code() const { return code_; }
    const std::optional<std::string>& statement() const { return statement_; }
    std::exception_ptr underlyingError() const { return underlying_; }

private:
    ReferenceDatabaseError(Case errorCase, const char* caseName, const std::string& description);

    Case case_;
    std::string message_;
    int32_t code_ = 0;
    std::optional<std::string> statement_;
    std::exception_ptr underlying_;
};

} // namespace Support
