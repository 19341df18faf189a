#pragma once
// Writes the 64-word event header fragment of Tavo and Ruma events from field
// values: block counts as counts (1 to 64 and 1 to 16), trigger identifier,
// modes and FPGA build as raw numbers. `words()` gives the words in reading
// order (word 0 first, each as a number); `bytes()` the fragment as it lies
// in a packet, each word big-endian.

#include <cstdint>
#include <vector>

#include "Shardmill/packet/EventHeaderFields.hpp"

namespace TelemetryWriter {

struct EventHeaderWriter {
    Shardmill::EventHeaderFields fields;

    // A header with the given block counts and event number, everything else 0.
    static EventHeaderWriter withBlocks(int64_t hsPre, int64_t hsPost, int64_t lsPre, int64_t lsPost,
                                        int64_t eventNumber = 1);

    std::vector<uint32_t> words() const;
    std::vector<uint8_t> bytes() const;
};

// Appends words to a byte buffer, each big-endian.
void appendBigEndian(std::vector<uint8_t>& bytes, const std::vector<uint32_t>& words);

} // namespace TelemetryWriter
