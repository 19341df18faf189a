#pragma once
// Saving a file so that a failure never costs the copy already on disk: the
// instrument archives, the conversion and sensitive-area tables and the
// chemistry catalogs are written this way.
//
// replaceFile writes the new bytes to a hidden temporary file beside the target
// (".<name>.saving-<random>", in the same directory and so on the same file
// system), flushes and syncs it to the disk, gives it the permissions of the
// file it replaces, and only then renames it over the target. Until the rename
// the target keeps its old bytes; after it the target has exactly the new ones.
// When any step fails (a full disk, a directory that cannot be written, a
// target that is a directory) the temporary file is removed and the failure is
// thrown as std::system_error naming the step and the file.
//
//   Support::replaceFile(directory / "M1.C2", archive);   // all or nothing
//
// Listings of such directories skip what isHiddenOrTemporaryFileName names:
// the temporaries of saves still running or cut short, and every other hidden
// file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "Support/core/streams/ByteSink.hpp"

namespace Support {

void replaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes);
// The same for the bytes that `write` puts into the sink it is given, which
// go to the temporary file as they come, so that a large document never
// stands in memory whole. Whatever `write` throws removes the temporary and
// is passed on as it is.
void replaceFileStreamed(const std::filesystem::path& target, const std::function<void(ByteSink&)>& write);

// Whether a directory entry with this name is no saved file of its own: a name
// beginning with "." (hidden files, among them the temporaries of
// replaceFile), or one ending in ".saving", the temporary that earlier saves
// left beside their target when they failed.
bool isHiddenOrTemporaryFileName(std::string_view name);

} // namespace Support
