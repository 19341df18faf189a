#pragma once
// Where the application keeps its own files: the Application Support
// directory (Support::Paths), its "Reference" directory and the user's
// reference database "reference.sqlite" in it, recorded by setUp() at launch
// and readable from any thread; and the identifier of this installation.

#include <filesystem>
#include <optional>

#include "Support/core/values/UUID.hpp"

namespace Corvale::AppInfo {

// Creates the Application Support directory and its "Reference" directory when
// missing, records both locations and gives the installation its identifier
// when it has none. A file-system failure is thrown (std::filesystem_error).
void setUp();

// The user's reference database file; none before setUp().
std::optional<std::filesystem::path> databaseURL();
// The "Reference" directory; none before setUp().
std::optional<std::filesystem::path> referenceURL();
// The identifier this installation was given the first time setUp() ran; none
// before that. Kept in the file "installationID" of the Application Support
// directory.
std::optional<Support::UUID> installationID();

} // namespace Corvale::AppInfo
