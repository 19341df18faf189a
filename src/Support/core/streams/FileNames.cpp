#include "Support/core/streams/FileNames.hpp"

namespace Support {

std::string nameWithoutExtension(std::string_view name) {
    return std::string(name.substr(0, name.find('.')));
}

std::optional<std::string> fileNameWithoutExtension(const std::optional<std::filesystem::path>& url) {
    if (!url) return std::nullopt;
    // The last component of "/a/b/" is "b", as for a URL.
    std::string text = url->string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return nameWithoutExtension(std::filesystem::path(text).filename().string());
}

} // namespace Support
