#pragma once
// Byte 5 of the science metadata block of Ruma and Tavo packets, written once:
// an option set over the bits of the instrument's science data types, saying
// which kinds of data an event holds. Every 8-bit value is a valid content;
// bit 0x80 names no option. `Set` (`RumaSciPacketContent`,
// `TavoSciPacketContent`) names its seven single-bit options and lists them
// with their names in `optionNames`, in display order. Coded as its raw value;
// every number from 0 to 255 decodes.

#include <cstdint>
#include <string>
#include <vector>

#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

template <typename Set>
struct ContentOptionSet {
    uint8_t rawValue = 0;

    constexpr ContentOptionSet() = default;
    constexpr explicit ContentOptionSet(uint8_t raw) : rawValue(raw) {}

    // The seven single-bit options, in `optionNames` order.
    static const std::vector<Set>& allCases() {
        static const std::vector<Set> cases = [] {
            std::vector<Set> list;
            for (const auto& [bit, name] : Set::optionNames) list.push_back(Set(bit));
            return list;
        }();
        return cases;
    }

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(Set other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isSubset(Set of) const { return (rawValue & of.rawValue) == rawValue; }
    constexpr bool isSuperset(Set of) const { return of.isSubset(Set(rawValue)); }
    constexpr Set unionWith(Set o) const { return Set(rawValue | o.rawValue); }
    constexpr Set intersection(Set o) const { return Set(rawValue & o.rawValue); }
    constexpr Set symmetricDifference(Set o) const { return Set(rawValue ^ o.rawValue); }
    constexpr Set subtracting(Set o) const { return Set(rawValue & ~o.rawValue); }
    void insert(Set o) { rawValue |= o.rawValue; }
    void remove(Set o) { rawValue &= static_cast<uint8_t>(~o.rawValue); }
    void update(Set o) { insert(o); }

    // How many of the seven options the set holds (0 to 7).
    int memberCount() const {
        int count = 0;
        for (const auto& [bit, name] : Set::optionNames)
            if (rawValue & bit) ++count;
        return count;
    }

    // The names of the options held, in `optionNames` order, joined by ", "
    // ("Header, highGainWaveform, midGainWaveform").
    std::string description() const {
        std::string text;
        for (const auto& [bit, name] : Set::optionNames) {
            if ((rawValue & bit) == 0) continue;
            if (!text.empty()) text += ", ";
            text += name;
        }
        return text;
    }

    void encode(Support::Encoder& encoder) const { encoder.encode(rawValue); }
    static Set decode(const Support::Decoder& decoder) { return Set(decoder.decode<uint8_t>()); }

    friend constexpr bool operator==(ContentOptionSet, ContentOptionSet) = default;

protected:
    // The set of the given options.
    void insertAll(std::initializer_list<Set> options) {
        for (auto option : options) insert(option);
    }
};

} // namespace Shardmill
