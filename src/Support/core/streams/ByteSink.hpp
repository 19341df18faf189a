#pragma once
// Where a writer that streams its output puts its bytes, in order: the binary
// property-list writer and the keyed archiver write into one, a file being
// replaced (replaceFile) or a byte vector provides one. A sink throws when it
// cannot take the bytes (std::system_error for a file).

#include <cstdint>
#include <span>

namespace Support {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::span<const uint8_t> bytes) = 0;
};

} // namespace Support
