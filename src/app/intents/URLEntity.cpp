#include "app/intents/URLEntity.hpp"

#include "Support/core/values/PercentCoding.hpp"

namespace Corvale {

std::optional<URLEntity> URLEntity::make(const std::optional<std::filesystem::path>& url) {
    if (!url) return std::nullopt;
    return URLEntity{url->filename().string(), *url};
}

std::string URLEntity::identifier() const {
    // The unreserved characters, the sub-delimiters, ':', '@' and '/' stay as they are.
    return Support::percentEncoded(url.string(), "-._~!$&'()*+,;=:@/");
}

} // namespace Corvale
