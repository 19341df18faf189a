#pragma once
// The doubtful properties of a waveform (clipped samples, a window that misses
// the maximum or the 90 % point, a late trigger, ...): a set of option flags
// stored as its signed 64-bit raw value, unknown bits included.

#include <cstdint>
#include <string>
#include <vector>

#include "Support/core/concurrency/Synchronized.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace Waveforms {

class WaveformIssues {
public:
    static const WaveformIssues clipped, notIncludesMaximum, notIncludesT90, lateTrigger, nonMonotonic, nonImpact,
        lowResolution;

    constexpr WaveformIssues() = default;
    constexpr explicit WaveformIssues(int64_t rawValue) : raw_(rawValue) {}
    WaveformIssues(std::initializer_list<WaveformIssues> options) {
        for (auto o : options) raw_ |= o.raw_;
    }

    constexpr int64_t rawValue() const { return raw_; }
    constexpr bool isEmpty() const { return raw_ == 0; }
    constexpr bool contains(WaveformIssues o) const { return (raw_ & o.raw_) == o.raw_; }
    void insert(WaveformIssues o) { raw_ |= o.raw_; }
    void remove(WaveformIssues o) { raw_ &= ~o.raw_; }
    // Inserts the option for true, removes it for false.
    void update(WaveformIssues o, bool on) { on ? insert(o) : remove(o); }
    constexpr WaveformIssues unionWith(WaveformIssues o) const { return WaveformIssues(raw_ | o.raw_); }
    constexpr WaveformIssues intersection(WaveformIssues o) const { return WaveformIssues(raw_ & o.raw_); }
    constexpr WaveformIssues symmetricDifference(WaveformIssues o) const { return WaveformIssues(raw_ ^ o.raw_); }
    constexpr bool isSubset(WaveformIssues o) const { return (raw_ & ~o.raw_) == 0; }
    constexpr bool isDisjoint(WaveformIssues o) const { return (raw_ & o.raw_) == 0; }
    constexpr bool operator==(const WaveformIssues&) const = default;

    static std::vector<WaveformIssues> allCases();
    // The texts of the contained options in case order, joined by ", ".
    std::string description() const;
    // The text of the single option with exactly this raw value; "Unknown" otherwise.
    static std::string text(int64_t rawValue);

    void encode(Support::Encoder& encoder) const;
    static WaveformIssues decode(const Support::Decoder& decoder);

private:
    int64_t raw_ = 0;
};

inline constexpr WaveformIssues WaveformIssues::clipped(1), WaveformIssues::notIncludesMaximum(2),
    WaveformIssues::notIncludesT90(4), WaveformIssues::lateTrigger(8), WaveformIssues::nonMonotonic(16),
    WaveformIssues::nonImpact(32), WaveformIssues::lowResolution(64);

// The module's process-wide guarded Boolean, false at start.
Support::Synchronized<bool>& waveformIssuesFlag();

} // namespace Waveforms
