#pragma once
// Facts about the running application: its version and build texts (given
// by the build), its build number, and where it keeps its own files. The
// Application Support directory (Support::Paths) also serves as the
// application group's container. Six process-wide locations, empty until the
// start-up's setUp() records them and readable from any thread: that
// container, its "Reference" directory, the user's reference database
// "reference.sqlite" in it, the database found there from an earlier launch,
// the file that keeps the installation's identifier, and that identifier.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale::AppInfo {

// The version text ("0.1.0") and the build text of this program.
std::string_view version();
std::string_view build();
// build() read as a decimal integer.
int64_t buildNumber();
// A build text read as a decimal integer: an optional sign and one or more
// digits, nothing else; 0 for any other text and for numbers beyond 64 bits.
int64_t buildNumber(std::string_view text);
// The identifier of the group of programs that share the application's files.
std::string_view appGroupIdentifier();
// The folder they share: the Application Support directory.
std::filesystem::path appGroupContainer();

// Creates the Application Support directory and its "Reference" directory when
// missing, gives the installation its identifier when it has none and records
// the six locations. A file-system failure is thrown (std::filesystem_error).
void setUp();

// The six locations, each a box that serialises its reads and writes.
template <typename T> using Location = Support::Synchronized<std::optional<T>>;
// The application group's container (the Application Support directory).
Location<std::filesystem::path>& containerLocation();
// Its "Reference" directory.
Location<std::filesystem::path>& referenceLocation();
// The user's reference database file "reference.sqlite" in that directory.
Location<std::filesystem::path>& databaseLocation();
// That file when it was already there at set-up, left by an earlier launch.
Location<std::filesystem::path>& earlierDatabaseLocation();
// The file "installationID" of the container.
Location<std::filesystem::path>& installationFileLocation();
// The identifier of this installation.
Location<Support::UUID>& installationIDLocation();

// The user's reference database file; none before setUp().
std::optional<std::filesystem::path> databaseURL();
// The "Reference" directory; none before setUp().
std::optional<std::filesystem::path> referenceURL();
// The identifier this installation was given the first time setUp() ran; none
// before that. Kept in the file "installationID" of the Application Support
// directory.
std::optional<Support::UUID> installationID();

} // namespace Corvale::AppInfo
