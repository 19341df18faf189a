#pragma once
// Byte counts as the instrument-event texts show them: decimal units (1 KB is
// 1000 bytes), one decimal place without a trailing ".0": "500 bytes",
// "1 byte", "2.5 KB", "11.3 KB", "1.2 MB".

#include <cstdint>
#include <string>

namespace Corvale {

struct ByteCountFormatter {
    std::string string(int64_t byteCount) const;
};

} // namespace Corvale
