#pragma once
// A named table of a dust target's sensitive area versus the angle between the
// incoming direction and the instrument axis. Tables are keyed-archive files
// named by the table in one process-wide table directory, and can be imported
// from text files of "angle area" lines. The observable `sensitiveArea` looks
// the area up at an event's pointing angle.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/errors/Error.hpp"

namespace Spice {

class SensitiveAreaTableError : public Support::Error {
public:
    enum class Kind { directoryNotSet, tableNotFound, invalidName, unreadableTable };
    SensitiveAreaTableError(Kind kind, const std::string& description);
    Kind kind;
};

class SensitiveAreaTable {
public:
    SensitiveAreaTable() = default;
    // Loads the table of that name from the table directory.
    SensitiveAreaTable(const std::string& name, const std::filesystem::path& url);

    std::string name;
    std::string author;
    std::filesystem::path url;
    float version = 0;
    std::vector<float> angle;
    std::vector<float> sensitiveArea;

    // Without a table directory both log an error and do nothing. Otherwise
    // they throw SensitiveAreaTableError when the name would leave the
    // directory or (load) no such table exists; a damaged file throws the
    // archive reader's error.
    void load(const std::string& name);
    void save() const;
    bool importText(const std::filesystem::path& url);
    std::optional<float> area(float angleDegrees) const;

    // The keyed-archive form of one table.
    std::vector<std::uint8_t> archivedData() const;
    static SensitiveAreaTable unarchive(const std::vector<std::uint8_t>& bytes);

    static std::optional<std::filesystem::path> directory();
    static void setDirectory(std::optional<std::filesystem::path> directory);
    static std::optional<std::vector<std::string>> tableNames();
};

} // namespace Spice
