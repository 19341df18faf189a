#pragma once
// Where a writer that streams its output puts its bytes, in order: the binary
// property-list writer and the keyed archiver write into one, a file being
// replaced (replaceFile) or a byte vector provides one. A sink throws when it
// cannot take the bytes (std::system_error for a file).

#include <cstdint>
#include <span>
#include <stdexcept>

namespace Support {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::span<const uint8_t> bytes) = 0;
    // Replaces bytes taken before, `position` counted from the first byte
    // this sink took (a size known only once what follows it is written).
    // Sinks that cannot go back throw std::logic_error.
    virtual void overwrite(uint64_t position, std::span<const uint8_t> bytes) {
        (void)position;
        (void)bytes;
        throw std::logic_error("this byte sink cannot overwrite what it took");
    }
};

} // namespace Support
