#pragma once
// The settings the SPICE kernel directory is kept in: the directory the user
// chose ("projectSpiceDirectory") and the saved reference to it by which it
// is opened again ("projectSpiceBookmark": the directory's path as UTF-8
// text). The application's settings store implements it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace Corvale {

class SpiceDirectorySettings {
  public:
    virtual ~SpiceDirectorySettings() = default;
    virtual std::optional<std::filesystem::path> spiceDirectory() const = 0;
    virtual std::optional<std::vector<uint8_t>> spiceDirectoryBookmark() const = 0;
    virtual void setSpiceDirectoryBookmark(std::optional<std::vector<uint8_t>> bookmark) = 0;
};

} // namespace Corvale
