#pragma once
// The text of integer fields that hold hexadecimal values (the data-set
// identifier of the project set-up dialog): written as eight upper-case
// digits of the low 32 bits, read as a signed 64-bit base-16 number.
//
//   HexFormatter::string(255);        // "000000FF"
//   HexFormatter::value("+00fF");     // 255
//   HexFormatter::value("0x1F");      // none: no prefix, blank or other sign

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvale {

namespace HexFormatter {

// "%08X" of the value: its low 32 bits, zero-padded to eight digits.
std::string string(int64_t value);
// An optional "+" or "-", then one or more digits 0-9, A-F, a-f, and
// nothing else; none for any other text and for values outside the signed
// 64-bit range.
std::optional<int64_t> value(std::string_view text);

} // namespace HexFormatter

} // namespace Corvale
