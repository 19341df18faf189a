#include "app/intents/URLEntity.hpp"

#include <cstdio>

namespace Corvale {

namespace {

// What a URL path keeps as it is: the unreserved characters, the
// sub-delimiters, ':', '@' and the separator '/'.
bool keptInPath(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$&'()*+,;=:@/").find(char(c)) != std::string_view::npos;
}

} // namespace

std::optional<URLEntity> URLEntity::make(const std::optional<std::filesystem::path>& url) {
    if (!url) return std::nullopt;
    return URLEntity{url->filename().string(), *url};
}

std::string URLEntity::identifier() const {
    const auto path = url.string();
    std::string encoded;
    encoded.reserve(path.size());
    for (const unsigned char c : path) {
        if (keptInPath(c)) {
            encoded += char(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

} // namespace Corvale
