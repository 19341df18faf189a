#pragma once
// Names of files without their extensions, as packet import, kernel set-up,
// the viewers and the type catalogs show them. Everything from the first "."
// on is cut ("run.tar.gz" gives "run").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Support {

// The text before its first "."; the whole text when it has none.
std::string nameWithoutExtension(std::string_view name);
// The last path component cut before its first "."; absent for an absent path.
std::optional<std::string> fileNameWithoutExtension(const std::optional<std::filesystem::path>& url);

} // namespace Support
