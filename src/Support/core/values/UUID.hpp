#pragma once
// A 16-byte universally unique identifier, as records and documents store it:
// random version 4 when made fresh, canonical upper-case text
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F") when written.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Support {

class UUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    // A fresh random (version 4) identifier.
    UUID();
    explicit constexpr UUID(const Bytes& bytes) : bytes_(bytes) {}

    // Parses the 36-character hyphenated form, either case; no value otherwise.
    static std::optional<UUID> parse(std::string_view text);
    static constexpr UUID nil() { return UUID(Bytes{}); }

    const Bytes& bytes() const { return bytes_; }
    std::string uuidString() const; // upper-case canonical text

    friend bool operator==(const UUID&, const UUID&) = default;
    friend auto operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes bytes_;
};

} // namespace Support

template <>
struct std::hash<Support::UUID> {
    size_t operator()(const Support::UUID& id) const noexcept {
        size_t h = 1469598103934665603ull;
        for (auto b : id.bytes()) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
