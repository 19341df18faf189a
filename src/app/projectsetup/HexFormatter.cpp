/*
 * Converts integers to fixed-width hexadecimal text and back.
 */
#include "app/projectsetup/HexFormatter.hpp"

#include <fmt/format.h>

#include "Support/core/values/IntegerText.hpp"

namespace Corvale::HexFormatter {

// The cast drops the high half: -1 gives "FFFFFFFF", which value() reads as 4294967295.
std::string string(int64_t value) { return fmt::format("{:08X}", uint32_t(uint64_t(value))); }

std::optional<int64_t> value(std::string_view text) { return Support::integerValue(text, 16); }

} // namespace Corvale::HexFormatter
