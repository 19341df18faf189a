#pragma once
// The text of a packet's hex dump and where a field's bits lie in it. A
// line holds up to 32 bytes in groups of 4, each byte two upper-case
// digits, the groups of a line one space apart; every line ends with a line
// feed, so a full line is 72 characters. The field table hands the dump a
// bit range (counted from the most significant bit of the first byte) and
// the dump selects the characters that hold it.
//
//   HexDump::text(bytes);                       // "00010203 04050607 ...\n"
//   HexDump::textRange({8, 8}, text.size());    // {2, 2}: the second byte

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Corvale::HexDump {

inline constexpr size_t bytesPerLine = 32;
inline constexpr size_t bytesPerGroup = 4;
inline constexpr size_t charactersPerLine = 72;

// A range of bits or of characters.
struct Range {
    uint64_t location = 0;
    uint64_t length = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

std::string text(std::span<const uint8_t> bytes);

// The character of the digit that holds bit `bit`.
uint64_t characterIndex(uint64_t bit);

// The characters from the digit of the range's first bit to the digit of
// its last bit, both included (a 32-bit field at bit 0 is characters 0 to 7,
// a field ending inside a digit keeps that digit), clipped to a text of
// `textLength` characters. A range wholly past the text, or of no bits,
// gives nothing: {textLength, 0} for past the text, the first bit's digit
// for no bits.
Range textRange(Range bits, uint64_t textLength);

} // namespace Corvale::HexDump
