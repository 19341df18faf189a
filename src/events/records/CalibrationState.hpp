#pragma once
// How far an event's spectrum has been calibrated and characterised: a set of
// flags, one bit each of a signed 64-bit raw value (0 is the empty set), kept
// by the spectrum object and stored as the bare integer. The set algebra works
// on the bits alone; the named options and their evaluation from a spectrum
// are in CalibrationState+Evaluation.hpp.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

#include "Support/core/coding/Coding.hpp"

namespace Events {

class CalibrationState {
  public:
    constexpr CalibrationState() = default;
    constexpr explicit CalibrationState(int64_t rawValue) : raw_(rawValue) {}
    // The union of the states.
    constexpr CalibrationState(std::initializer_list<CalibrationState> states) {
        for (const auto state : states)
            raw_ |= state.raw_;
    }

    constexpr int64_t rawValue() const { return raw_; }
    constexpr bool isEmpty() const { return raw_ == 0; }

    constexpr bool contains(CalibrationState member) const { return (raw_ & member.raw_) == member.raw_; }
    constexpr bool isSuperset(CalibrationState other) const { return contains(other); }
    constexpr bool isSubset(CalibrationState other) const { return other.contains(*this); }
    constexpr bool isDisjoint(CalibrationState other) const { return (raw_ & other.raw_) == 0; }

    constexpr CalibrationState unionWith(CalibrationState other) const { return CalibrationState(raw_ | other.raw_); }
    constexpr CalibrationState intersection(CalibrationState other) const {
        return CalibrationState(raw_ & other.raw_);
    }
    constexpr CalibrationState symmetricDifference(CalibrationState other) const {
        return CalibrationState(raw_ ^ other.raw_);
    }
    constexpr CalibrationState subtracting(CalibrationState other) const {
        return CalibrationState(raw_ & ~other.raw_);
    }

    constexpr void formUnion(CalibrationState other) { raw_ |= other.raw_; }
    constexpr void formIntersection(CalibrationState other) { raw_ &= other.raw_; }
    constexpr void formSymmetricDifference(CalibrationState other) { raw_ ^= other.raw_; }
    constexpr void subtract(CalibrationState other) { raw_ &= ~other.raw_; }

    // Sets the member's bits; true when some of them were not yet set.
    constexpr std::pair<bool, CalibrationState> insert(CalibrationState member) {
        const bool inserted = !contains(member);
        raw_ |= member.raw_;
        return {inserted, member};
    }
    // Clears the member's bits; those of them that were set, or nothing.
    constexpr std::optional<CalibrationState> remove(CalibrationState member) {
        const int64_t present = raw_ & member.raw_;
        raw_ &= ~member.raw_;
        if (present == 0) return std::nullopt;
        return CalibrationState(present);
    }
    // Sets the member's bits; those of them that were already set, or nothing.
    constexpr std::optional<CalibrationState> update(CalibrationState member) {
        const int64_t present = raw_ & member.raw_;
        raw_ |= member.raw_;
        if (present == 0) return std::nullopt;
        return CalibrationState(present);
    }

    friend constexpr bool operator==(CalibrationState, CalibrationState) = default;

    // The named options, one bit each; those without a meaning of their own
    // are named by their bit.
    static const CalibrationState bit0;                  // bit 0
    static const CalibrationState stretchCalibrated;     // bit 1
    static const CalibrationState noiseMeasured;         // bit 2
    static const CalibrationState userBackground;        // bit 3
    static const CalibrationState linesFound;            // bit 4
    static const CalibrationState lineShapesFitted;      // bit 5
    static const CalibrationState saturatedLines;        // bit 6
    static const CalibrationState referenceLineSet;      // bit 7
    static const CalibrationState highDynamicRange;      // bit 8
    static const CalibrationState bit9;                  // bit 9
    static const CalibrationState bit10;                 // bit 10
    static const CalibrationState stretchFitted;         // bit 11
    static const CalibrationState shiftFitted;           // bit 12
    static const CalibrationState bit13;                 // bit 13
    static const CalibrationState bit14;                 // bit 14
    static const CalibrationState bit15;                 // bit 15
    static const CalibrationState bit16;                 // bit 16
    static const CalibrationState targetWaveformFitted;  // bit 17
    static const CalibrationState bit18;                 // bit 18
    static const CalibrationState bit19;                 // bit 19
    static const CalibrationState ionGridWaveformFitted; // bit 20
    static const CalibrationState bit21;                 // bit 21
    static const CalibrationState bit22;                 // bit 22
    static const CalibrationState gridSensorFitted;      // bit 23
    static const CalibrationState bit24;                 // bit 24
    static const CalibrationState projectileSpeed;       // bit 25
    static const CalibrationState bit26;                 // bit 26
    static const CalibrationState projectileMass;        // bit 27
    static const CalibrationState projectileRadius;      // bit 28
    static const CalibrationState projectileCharge;      // bit 29
    static const CalibrationState projectileOrigin;      // bit 30
    static const CalibrationState bit63;                 // bit 63

    void encode(Support::Encoder& encoder) const { encoder.encode(raw_); }
    static CalibrationState decode(const Support::Decoder& decoder) {
        return CalibrationState(decoder.decode<int64_t>());
    }

  private:
    int64_t raw_ = 0;
};

inline constexpr CalibrationState CalibrationState::bit0(int64_t(1) << 0);
inline constexpr CalibrationState CalibrationState::stretchCalibrated(int64_t(1) << 1);
inline constexpr CalibrationState CalibrationState::noiseMeasured(int64_t(1) << 2);
inline constexpr CalibrationState CalibrationState::userBackground(int64_t(1) << 3);
inline constexpr CalibrationState CalibrationState::linesFound(int64_t(1) << 4);
inline constexpr CalibrationState CalibrationState::lineShapesFitted(int64_t(1) << 5);
inline constexpr CalibrationState CalibrationState::saturatedLines(int64_t(1) << 6);
inline constexpr CalibrationState CalibrationState::referenceLineSet(int64_t(1) << 7);
inline constexpr CalibrationState CalibrationState::highDynamicRange(int64_t(1) << 8);
inline constexpr CalibrationState CalibrationState::bit9(int64_t(1) << 9);
inline constexpr CalibrationState CalibrationState::bit10(int64_t(1) << 10);
inline constexpr CalibrationState CalibrationState::stretchFitted(int64_t(1) << 11);
inline constexpr CalibrationState CalibrationState::shiftFitted(int64_t(1) << 12);
inline constexpr CalibrationState CalibrationState::bit13(int64_t(1) << 13);
inline constexpr CalibrationState CalibrationState::bit14(int64_t(1) << 14);
inline constexpr CalibrationState CalibrationState::bit15(int64_t(1) << 15);
inline constexpr CalibrationState CalibrationState::bit16(int64_t(1) << 16);
inline constexpr CalibrationState CalibrationState::targetWaveformFitted(int64_t(1) << 17);
inline constexpr CalibrationState CalibrationState::bit18(int64_t(1) << 18);
inline constexpr CalibrationState CalibrationState::bit19(int64_t(1) << 19);
inline constexpr CalibrationState CalibrationState::ionGridWaveformFitted(int64_t(1) << 20);
inline constexpr CalibrationState CalibrationState::bit21(int64_t(1) << 21);
inline constexpr CalibrationState CalibrationState::bit22(int64_t(1) << 22);
inline constexpr CalibrationState CalibrationState::gridSensorFitted(int64_t(1) << 23);
inline constexpr CalibrationState CalibrationState::bit24(int64_t(1) << 24);
inline constexpr CalibrationState CalibrationState::projectileSpeed(int64_t(1) << 25);
inline constexpr CalibrationState CalibrationState::bit26(int64_t(1) << 26);
inline constexpr CalibrationState CalibrationState::projectileMass(int64_t(1) << 27);
inline constexpr CalibrationState CalibrationState::projectileRadius(int64_t(1) << 28);
inline constexpr CalibrationState CalibrationState::projectileCharge(int64_t(1) << 29);
inline constexpr CalibrationState CalibrationState::projectileOrigin(int64_t(1) << 30);
inline constexpr CalibrationState CalibrationState::bit63(std::numeric_limits<int64_t>::min());

} // namespace Events
