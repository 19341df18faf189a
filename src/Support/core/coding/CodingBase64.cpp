/*
 * Converts bytes to padded Base64 text and back. The appending base64Encode does the work and the
 * overload that returns a string wraps it. base64Decode reverses it through a table derived from
 * the same alphabet at compile time, and answers malformed text with no value instead of an
 * exception.
 */
#include "Support/core/coding/CodingBase64.hpp"

#include <array>

namespace Support {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet map to -1. That includes '=', so padding in a wrong place fails
// the ordinary lookup in base64Decode.
constexpr std::array<int8_t, 256> decodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i) table[uint8_t(alphabet[i])] = int8_t(i);
    return table;
}

constexpr auto table = decodeTable();

} // namespace

void base64Encode(std::span<const uint8_t> bytes, std::string& out) {
    // Written in place: packet exports encode every packet's data this way.
    const size_t start = out.size();
    // Four characters per started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8. The
    // write pointer is taken afterwards because resizing may move the buffer.
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* text = out.data() + start;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        *text++ = alphabet[group >> 18];
        *text++ = alphabet[group >> 12 & 63];
        *text++ = alphabet[group >> 6 & 63];
        *text++ = alphabet[group & 63];
    }
    // One or two bytes are left over: "M" becomes "TQ==" and "Ma" becomes "TWE=".
    if (const size_t rest = bytes.size() - i; rest > 0) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (rest == 2) group |= uint32_t(bytes[i + 1]) << 8;
        *text++ = alphabet[group >> 18];
        *text++ = alphabet[group >> 12 & 63];
        *text++ = rest == 2 ? alphabet[group >> 6 & 63] : '=';
        *text++ = '=';
    }
}

std::string base64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    base64Encode(bytes, out);
    return out;
}

std::optional<Data> base64Decode(std::string_view text) {
    // Empty text passes and decodes to empty Data, which differs from no value.
    if (text.size() % 4 != 0) return std::nullopt;
    Data bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=' && last && j >= 2) {
                values[j] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) return std::nullopt; // data after padding
            values[j] = table[uint8_t(c)];
            if (values[j] < 0) return std::nullopt;
        }
        const uint32_t group = uint32_t(values[0]) << 18 | uint32_t(values[1]) << 12 | uint32_t(values[2]) << 6 |
                               uint32_t(values[3]);
        bytes.push_back(uint8_t(group >> 16));
        // Each '=' drops one byte of the group: "TQ==" yields just 0x4D.
        if (padding < 2) bytes.push_back(uint8_t(group >> 8));
        if (padding < 1) bytes.push_back(uint8_t(group));
    }
    return bytes;
}

} // namespace Support
