#pragma once
// A file as an intent parameter: its name (the last path component, kept as
// it is) and its location. Its identifier is the whole path percent-encoded.
// Only the application's own buttons fill it: ImportFileTypeQuery offers no
// file.
//
//   auto entity = Corvale::URLEntity::make("/data/Run 1.pack");
//   entity->file;         // "Run 1.pack"
//   entity->identifier(); // "/data/Run%201.pack"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvale {

struct URLEntity {
    static constexpr std::string_view typeDisplayName = "Event Type";

    std::string file;
    std::filesystem::path url;

    // None without a location.
    static std::optional<URLEntity> make(const std::optional<std::filesystem::path>& url);
    std::string identifier() const;
    // The instance's title: `file`.
    const std::string& title() const { return file; }
};

// The entity query of URLEntity: it offers nothing.
struct ImportFileTypeQuery {
    static std::vector<URLEntity> entities(const std::vector<std::string>&) { return {}; }
    static std::vector<URLEntity> suggestedEntities() { return {}; }
    static std::optional<URLEntity> defaultResult() { return std::nullopt; }
};

} // namespace Corvale
