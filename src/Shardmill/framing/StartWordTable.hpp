#pragma once
// A set of 16-bit packet start words, answered in one look-up: the in-stream
// packet search tests every word it reads against it. The stream extractor
// gives the BDS emulator's search the Tavo start words.

#include <bitset>
#include <cstdint>
#include <span>

namespace Shardmill {

class StartWordTable {
public:
    explicit StartWordTable(std::span<const uint16_t> words) {
        for (const uint16_t word : words) words_[word] = true;
    }
    bool contains(uint16_t word) const noexcept { return words_[word]; }

private:
    std::bitset<65536> words_;
};

} // namespace Shardmill
