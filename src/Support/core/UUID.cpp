/*
 * Creates random UUIDs and converts them to and from their 36-character text. Bytes are kept in
 * text order, first pair first, so parse() and uuidString() are inverses except that output is
 * upper case.
 */
#include "Support/core/UUID.hpp"

#include <random>

namespace Support {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

UUID::UUID() {
    // One engine per thread, seeded on first use, so no lock is needed.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    const uint64_t high = engine(), low = engine();
    for (int i = 0; i < 8; ++i) {
        bytes_[i] = uint8_t(high >> (56 - 8 * i));
        bytes_[8 + i] = uint8_t(low >> (56 - 8 * i));
    }
    bytes_[6] = uint8_t((bytes_[6] & 0x0F) | 0x40); // version 4
    bytes_[8] = uint8_t((bytes_[8] & 0x3F) | 0x80); // RFC 4122 variant
}

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Bytes bytes{};
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        // The groups between hyphens have even lengths, so a digit pair never straddles one and i
        // + 1 stays at most 35.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(text[i]), low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[byte++] = uint8_t(high << 4 | low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

} // namespace Support
