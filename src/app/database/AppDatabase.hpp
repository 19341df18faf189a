#pragma once
// The owner of the user's reference database ("reference.sqlite" in the
// "Reference" directory of AppInfo): it opens the connection and lends it to
// the chemistry and instrument tables, migrates an older file to the current
// schema version, merges a downloaded reference database into the user's file
// and installs one when the user has none. The fields are guarded, so any
// thread may ask; the operations run on the caller's thread, one at a time.
// Every database failure is a Support::ReferenceDatabaseError.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/storage/ReferenceDatabase.hpp"
#include "app/database/ReferenceMigrationResult.hpp"

namespace Corvale {

class AppDatabase : public Support::ReferenceDatabase {
  public:
    // The schema version this application writes.
    static constexpr int32_t currentVersion = 33;

    // A check run on the user's connection with the path of a downloaded file.
    using Verification = std::function<void(SQLite::Database& user, const std::string& sourcePath)>;

    // The one instance of the process, made on first use.
    static const std::shared_ptr<AppDatabase>& shared();

    std::optional<std::filesystem::path> databaseURL() const override { return databaseURL_.read(); }
    std::shared_ptr<SQLite::Database> database() const override { return database_.read(); }
    bool databaseExists() const override { return exists(); }
    bool databaseAvailable() const override { return available_.load(); }

    // Whether AppInfo has recorded the database file and a file is there.
    static bool exists();
    // The reference database shipped with the application: "Reference/reference.sqlite"
    // among the resources, else beside the programs (the build tree).
    static std::filesystem::path shippedDatabaseURL();
    // Makes the shared instance the reference database of the spectrometer
    // definitions and of the chemistry records. Opens nothing.
    static void setUp();
    // Installs the file as the user's database unless one is there already;
    // throws ProjectError fileOperationError when the copy fails. With
    // `consumeSource` the file may be moved instead of copied (a download the
    // caller removes afterwards).
    static void createDefaultDatabase(const std::filesystem::path& source, bool consumeSource = false);
    // Copies the file into the "Reference" directory as "reference.sqlite"
    // through a temporary file there that is then renamed over it, so the
    // destination is either the old file or the whole new one. With
    // dontReplace, an existing database stays and nothing is copied.
    static void copyDatabaseToApplicationSupport(const std::filesystem::path& source, bool dontReplace,
                                                 bool consumeSource = false);

    // Opens the file (the user's database when none is given) for reading and
    // writing and makes it the connection.
    void connect(const std::optional<std::filesystem::path>& url = std::nullopt);
    // Raises an older file step by step to the current version. Each step and
    // its version raise are one transaction: a failed step leaves the file at
    // the version before it, with none of its changes.
    ReferenceMigrationResult migrate();
    // Brings the default content of a downloaded database into the user's
    // file: compatibility pairs, default line catalogs, default cluster
    // catalogs, all in one transaction. Nothing happens without a user file.
    void updateUserDatabase(const std::filesystem::path& source);
    void mergeCompatibilities(const std::filesystem::path& source);
    void withUserDatabase(const std::filesystem::path& source, const Verification& verification);

  private:
    std::shared_ptr<SQLite::Database> userConnection();
    static void mergeCompatibilities(SQLite::Database& user, const std::filesystem::path& source);

    Support::Synchronized<std::optional<std::filesystem::path>> databaseURL_;
    Support::Synchronized<std::shared_ptr<SQLite::Database>> database_;
    std::atomic<bool> available_{false};
};

} // namespace Corvale
