/*
 * Writes bytes as hex text and maps bit ranges onto its characters; both sides depend on the same
 * grouping, so a layout change must reach both.
 */
#include "app/packetdata/HexDump.hpp"

#include <algorithm>

namespace Corvale::HexDump {

std::string text(std::span<const uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // Rounded up: 33 bytes reserve 2 lines, or 144 characters.
    const size_t lines = (bytes.size() + bytesPerLine - 1) / bytesPerLine;
    std::string out;
    out.reserve(lines * charactersPerLine);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t column = i % bytesPerLine;
        if (column != 0 && column % bytesPerGroup == 0) out.push_back(' ');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
        if (column == bytesPerLine - 1 || i + 1 == bytes.size()) out.push_back('\n');
    }
    return out;
}

uint64_t characterIndex(uint64_t bit) {
    const uint64_t line = bit / (bytesPerLine * 8);
    const uint64_t digit = bit / 4 - line * bytesPerLine * 2;
    return line * charactersPerLine + digit + digit / (bytesPerGroup * 2);
}

Range textRange(Range bits, uint64_t textLength) {
    const uint64_t start = characterIndex(bits.location);
    if (start >= textLength) return {textLength, 0};
    if (bits.length == 0) return {start, 1};
    // The last bit; a range running past every representable bit ends at the text.
    const uint64_t last = bits.length - 1 > UINT64_MAX - bits.location ? UINT64_MAX : bits.location + bits.length - 1;
    // Bits 24 to 39 give characters 6 to 10, the space between the groups included.
    const uint64_t end = std::min(characterIndex(last) + 1, textLength);
    return {start, end - start};
}

} // namespace Corvale::HexDump
