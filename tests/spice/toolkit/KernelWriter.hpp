/*
 * Samples each segment's state function and packs the results into a DAF file image. The data
 * words are built first, because the summaries and the file record need their addresses; three
 * records of 1024 bytes and then the data are laid out afterwards. Addresses count 8-byte words
 * from 1.
 */
#pragma once
// Writes small SPK files of discrete states (type 8: equally spaced, Lagrange;
// type 9: Lagrange; type 13: Hermite) for tests whose geometry is known in
// closed form.

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace SpiceTestSupport {

struct DiscreteSegment {
    int target = 0;
    int center = 0;
    int frame = 1;  // J2000
    double begin = 0;
    double end = 0;
    // Must be positive, or the sampling loops would not end.
    double step = 60;
    int degree = 7;  // type 13: the window size less one
    std::function<std::array<double, 6>(double)> state;
    int type = 9;
};

inline std::vector<std::uint8_t> spkBytes(const std::vector<DiscreteSegment>& segments, bool bigEndian = false) {
    std::vector<double> data;
    std::vector<std::array<double, 2>> spans;
    std::vector<std::array<int, 6>> ints;
    // Three records of 128 words come first, so data starts at word 385.
    long long address = 3 * 128 + 1;
    for (const auto& s : segments) {
        std::vector<double> epochs;
        if (s.type == 8) {
            for (long long i = 0; s.begin + static_cast<double>(i) * s.step <= s.end; ++i)
                epochs.push_back(s.begin + static_cast<double>(i) * s.step);
        } else {
            // The last epoch is the end itself, even after a shorter step: 0 to 100 by 60 gives 0,
            // 60, 100.
            for (double t = s.begin; t < s.end; t += s.step) epochs.push_back(t);
            epochs.push_back(s.end);
        }
        const long long n = static_cast<long long>(epochs.size());
        const long long first = address;
        for (double t : epochs) {
            const auto st = s.state(t);
            data.insert(data.end(), st.begin(), st.end());
        }
        if (s.type == 8) {
            // Equally spaced: the start and the step stand for the epochs.
            data.insert(data.end(), {s.begin, s.step, static_cast<double>(s.degree), static_cast<double>(n)});
        } else {
            data.insert(data.end(), epochs.begin(), epochs.end());
            for (long long i = 100; i < n; i += 100) data.push_back(epochs[static_cast<std::size_t>(i)]);
            data.push_back(s.degree);
            data.push_back(static_cast<double>(n));
        }
        const long long size = static_cast<long long>(data.size()) - (first - (3 * 128 + 1));
        address += size;
        // Type 8 cannot add a shorter last step, so its coverage stops at the last sample: 60 in
        // the same example.
        spans.push_back({s.begin, s.type == 8 ? epochs.back() : s.end});
        ints.push_back({s.target, s.center, s.frame, s.type, static_cast<int>(first), static_cast<int>(first + size - 1)});
    }
    std::vector<std::uint8_t> out(3 * 1024 + data.size() * 8, 0);
    // Bytes are swapped only when the requested order differs from the machine's.
    const bool swap = bigEndian != (std::endian::native == std::endian::big);
    auto putInt = [&](std::size_t at, std::int32_t v) {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        if (swap) u = __builtin_bswap32(u);
        std::memcpy(out.data() + at, &u, 4);
    };
    auto putDouble = [&](std::size_t at, double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        if (swap) u = __builtin_bswap64(u);
        std::memcpy(out.data() + at, &u, 8);
    };
    std::memcpy(out.data(), "DAF/SPK ", 8);
    putInt(8, 2);
    putInt(12, 6);
    std::memset(out.data() + 16, ' ', 60);
    // First and last summary record are both record 2, so all summaries must fit there: 24 bytes
    // of header plus 40 per segment allow at most 25.
    putInt(76, 2);
    putInt(80, 2);
    putInt(84, static_cast<std::int32_t>(address));
    std::memcpy(out.data() + 88, bigEndian ? "BIG-IEEE" : "LTL-IEEE", 8);
    putDouble(1024, 0);
    putDouble(1032, 0);
    putDouble(1040, static_cast<double>(segments.size()));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // A summary is two doubles and six integers, 16 + 24 = 40 bytes.
        const std::size_t at = 1024 + 24 + i * 40;
        putDouble(at, spans[i][0]);
        putDouble(at + 8, spans[i][1]);
        for (int k = 0; k < 6; ++k) putInt(at + 16 + k * 4, ints[i][k]);
        // The third record holds the segment names, blank here but as long as a summary.
        std::memset(out.data() + 2048 + i * 40, ' ', 40);
    }
    for (std::size_t i = 0; i < data.size(); ++i) putDouble(3 * 1024 + i * 8, data[i]);
    return out;
}

inline void writeSpk(const std::string& path, const std::vector<DiscreteSegment>& segments, bool bigEndian = false) {
    const auto bytes = spkBytes(segments, bigEndian);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace SpiceTestSupport
