#pragma once
// The two flag sets of remote records: `CalibrationState` (an event's
// calibration flags) and `WaveformIssues` (problems found on a waveform).
// Each is one signed 64-bit integer whose every bit is kept, named or not,
// and travels as that bare JSON number.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

#include "Support/core/coding/Coding.hpp"

namespace HaldenModels {

template <typename Tag> class FlagSet {
  public:
    constexpr FlagSet() = default;
    constexpr explicit FlagSet(int64_t rawValue) : rawValue_(rawValue) {}
    constexpr FlagSet(std::initializer_list<FlagSet> flags) {
        for (const auto flag : flags)
            rawValue_ |= flag.rawValue_;
    }

    constexpr int64_t rawValue() const { return rawValue_; }

    // Every bit of `flags` is set.
    constexpr bool contains(FlagSet flags) const { return (rawValue_ & flags.rawValue_) == flags.rawValue_; }
    // (inserted: some bit of `flags` was clear, memberAfterInsert)
    constexpr std::pair<bool, FlagSet> insert(FlagSet flags) {
        const bool inserted = !contains(flags);
        rawValue_ |= flags.rawValue_;
        return {inserted, flags};
    }
    // The bits of `flags` that were set, or nothing when none was.
    constexpr std::optional<FlagSet> remove(FlagSet flags) {
        const int64_t present = rawValue_ & flags.rawValue_;
        rawValue_ &= ~flags.rawValue_;
        if (present == 0) return std::nullopt;
        return FlagSet(present);
    }
    constexpr std::optional<FlagSet> update(FlagSet flags) {
        const int64_t present = rawValue_ & flags.rawValue_;
        rawValue_ |= flags.rawValue_;
        if (present == 0) return std::nullopt;
        return FlagSet(present);
    }

    constexpr FlagSet setUnion(FlagSet other) const { return FlagSet(rawValue_ | other.rawValue_); }
    constexpr FlagSet intersection(FlagSet other) const { return FlagSet(rawValue_ & other.rawValue_); }
    constexpr FlagSet symmetricDifference(FlagSet other) const { return FlagSet(rawValue_ ^ other.rawValue_); }
    constexpr FlagSet subtracting(FlagSet other) const { return FlagSet(rawValue_ & ~other.rawValue_); }
    constexpr void formUnion(FlagSet other) { rawValue_ |= other.rawValue_; }
    constexpr void formIntersection(FlagSet other) { rawValue_ &= other.rawValue_; }
    constexpr void formSymmetricDifference(FlagSet other) { rawValue_ ^= other.rawValue_; }
    constexpr void subtract(FlagSet other) { rawValue_ &= ~other.rawValue_; }

    constexpr bool isSubset(FlagSet other) const { return (rawValue_ & ~other.rawValue_) == 0; }
    constexpr bool isSuperset(FlagSet other) const { return (other.rawValue_ & ~rawValue_) == 0; }
    constexpr bool isDisjoint(FlagSet other) const { return (rawValue_ & other.rawValue_) == 0; }
    constexpr bool isEmpty() const { return rawValue_ == 0; }

    friend constexpr bool operator==(FlagSet, FlagSet) = default;

    void encode(Support::Encoder& encoder) const { encoder.encode(rawValue_); }
    static FlagSet decode(const Support::Decoder& decoder) { return FlagSet(decoder.decode<int64_t>()); }

  private:
    int64_t rawValue_ = 0;
};

struct CalibrationStateTag {};
struct WaveformIssuesTag {};

// The calibration flags of an event. The producers of events give the bits
// their meanings; the system carries the whole value, so the flags are named
// by their bit.
struct CalibrationState : FlagSet<CalibrationStateTag> {
    using FlagSet::FlagSet;
    constexpr CalibrationState(FlagSet flags) : FlagSet(flags) {}
    static constexpr CalibrationState bit(int n) { return CalibrationState(int64_t(uint64_t(1) << n)); }
    static constexpr FlagSet bit0{int64_t(1) << 0}, bit1{int64_t(1) << 1}, bit2{int64_t(1) << 2}, bit3{int64_t(1) << 3},
        bit4{int64_t(1) << 4}, bit5{int64_t(1) << 5}, bit6{int64_t(1) << 6}, bit7{int64_t(1) << 7},
        bit8{int64_t(1) << 8}, bit9{int64_t(1) << 9}, bit10{int64_t(1) << 10}, bit11{int64_t(1) << 11},
        bit12{int64_t(1) << 12}, bit13{int64_t(1) << 13}, bit14{int64_t(1) << 14}, bit15{int64_t(1) << 15},
        bit16{int64_t(1) << 16}, bit17{int64_t(1) << 17}, bit18{int64_t(1) << 18}, bit19{int64_t(1) << 19},
        bit20{int64_t(1) << 20}, bit21{int64_t(1) << 21}, bit22{int64_t(1) << 22}, bit23{int64_t(1) << 23},
        bit24{int64_t(1) << 24}, bit25{int64_t(1) << 25}, bit26{int64_t(1) << 26}, bit27{int64_t(1) << 27},
        bit28{int64_t(1) << 28}, bit29{int64_t(1) << 29}, bit30{int64_t(1) << 30},
        bit63{std::numeric_limits<int64_t>::min()};
    static CalibrationState decode(const Support::Decoder& decoder) { return FlagSet::decode(decoder); }
};

// The problems found on one waveform (the same bits as the application's own
// waveform issue flags).
struct WaveformIssues : FlagSet<WaveformIssuesTag> {
    using FlagSet::FlagSet;
    constexpr WaveformIssues(FlagSet flags) : FlagSet(flags) {}
    static constexpr FlagSet clipped{1}, notIncludesMaximum{2}, notIncludesT90{4}, lateTrigger{8}, nonMonotonic{16},
        nonImpact{32}, lowResolution{64};
    static WaveformIssues decode(const Support::Decoder& decoder) { return FlagSet::decode(decoder); }
};

} // namespace HaldenModels
