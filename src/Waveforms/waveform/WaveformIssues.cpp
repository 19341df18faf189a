/*
 * Turns sets of waveform issue flags into text and coded values, and holds the module's shared
 * Boolean. One table of bits and texts drives the case list, the joined description and the
 * single-text lookup, so its order is their order.
 */
#include "Waveforms/waveform/WaveformIssues.hpp"

#include <array>
#include <utility>

#include "Support/core/coding/Coding.hpp"

namespace Waveforms {

namespace {
// Each entry is a distinct single bit, matching the constants in the header.
constexpr std::array<std::pair<int64_t, const char*>, 7> options{{
    {1, "Clipped"},
    {2, "Not includes maximum"},
    {4, "Not includes T90"},
    {8, "Late trigger"},
    {16, "Non monotonic"},
    {32, "Non impact"},
    {64, "Low resolution"},
}};
} // namespace

// The static is created on the first call, and later calls return the same object.
Support::Synchronized<bool>& waveformIssuesFlag() {
    static Support::Synchronized<bool> flag(false);
    return flag;
}

std::vector<WaveformIssues> WaveformIssues::allCases() {
    std::vector<WaveformIssues> cases;
    for (const auto& [raw, text] : options) cases.emplace_back(raw);
    return cases;
}

// Raw value 5 gives "Clipped, Not includes T90". Bits without a table entry add nothing.
std::string WaveformIssues::description() const {
    std::string result;
    for (const auto& [raw, text] : options) {
        if ((raw_ & raw) == 0) continue;
        if (!result.empty()) result += ", ";
        result += text;
    }
    return result;
}

// Compares the whole value, so the combination 3 is "Unknown".
std::string WaveformIssues::text(int64_t rawValue) {
    for (const auto& [raw, text] : options)
        if (raw == rawValue) return text;
    return "Unknown";
}

void WaveformIssues::encode(Support::Encoder& encoder) const { Support::Coding<int64_t>::encode(encoder, raw_); }

WaveformIssues WaveformIssues::decode(const Support::Decoder& decoder) {
    return WaveformIssues(Support::Coding<int64_t>::decode(decoder));
}

} // namespace Waveforms
