#pragma once
// Where Corvale keeps its files.
// - Application Support: $CORVALE_HOME if set, else $XDG_DATA_HOME/Corvale,
//   else ~/.local/share/Corvale.
// - Resources (definition files, property lists, samples): $CORVALE_RESOURCES
//   if set, else "resources" next to the running binary (the build tree), else
//   <prefix>/share/corvale/resources beside the installed binary.

#include <filesystem>

namespace Support::Paths {

std::filesystem::path applicationSupportDirectory();
std::filesystem::path resourcesDirectory();
// The directory of the running executable.
std::filesystem::path executableDirectory();

} // namespace Support::Paths
