// DAF files: the file record, the chain of summary records and their names,
// and word access in either byte order. Every address read from the file is
// checked against its size before use.

#include <bit>
#include <cstring>
#include <fstream>
#include <set>

#include "spice/toolkit/Internal.hpp"

namespace SpiceToolkit::detail {
namespace {

// Record n, counted from 1, starts at byte (n - 1) * 1024; record 3 starts at byte 2048.
constexpr std::size_t recordBytes = 1024;

[[noreturn]] void damaged(const std::string& path, const std::string& what) {
    fail("SPICE(DAFCORRUPT)", "The DAF file " + path + " is damaged: " + what + ".");
}

// No range check is made here: the caller must have made sure that at + 4 stays within b. memcpy
// is used because the offset need not be aligned for an int.
std::int32_t readInt(const std::vector<std::uint8_t>& b, std::size_t at, bool big) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    // The bytes are swapped exactly when the order of the file differs from that of the host, so
    // the same code serves both kinds of machine.
    if (big != (std::endian::native == std::endian::big)) v = __builtin_bswap32(v);
    return static_cast<std::int32_t>(v);
}

double readDouble(const std::vector<std::uint8_t>& b, std::size_t at, bool big) {
    std::uint64_t v;
    std::memcpy(&v, b.data() + at, 8);
    if (big != (std::endian::native == std::endian::big)) v = __builtin_bswap64(v);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

} // namespace

// Addresses count eight-byte words from 1, so address 1 is bytes 0 to 7.
double DafFile::word(long long address) const {
    if (address < 1 || address > wordCount()) damaged(path, "word address " + std::to_string(address) + " lies outside the file");
    return readDouble(bytes, static_cast<std::size_t>(address - 1) * 8, bigEndian);
}

void DafFile::words(long long first, long long count, double* out) const {
    // Comparing count with the words that remain avoids forming first + count, which could
    // overflow. With 1000 words, first 999 allows a count of 2, as 1000 - 999 + 1 = 2.
    if (count < 0 || first < 1 || first > wordCount() || count > wordCount() - first + 1)
        damaged(path, "words " + std::to_string(first) + " to " + std::to_string(first + count - 1) +
                          " lie outside the file");
    const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(first - 1) * 8;
    const bool swap = bigEndian != (std::endian::native == std::endian::big);
    for (long long i = 0; i < count; ++i) {
        std::uint64_t v;
        std::memcpy(&v, p + i * 8, 8);
        if (swap) v = __builtin_bswap64(v);
        std::memcpy(out + i, &v, 8);
    }
}

std::shared_ptr<DafFile> dafFromBytes(std::vector<std::uint8_t> bytes, const std::string& path) {
    auto daf = std::make_shared<DafFile>();
    daf->path = path;
    // This must come before the reads at fixed offsets below, which rely on a full 1024-byte file
    // record.
    if (bytes.size() < recordBytes) damaged(path, "it is shorter than its file record");
    daf->idWord = trim(std::string(bytes.begin(), bytes.begin() + 8));
    const std::string format(bytes.begin() + 88, bytes.begin() + 96);
    if (format == "BIG-IEEE") {
        daf->bigEndian = true;
    } else if (format == "LTL-IEEE") {
        daf->bigEndian = false;
    } else if (trim(format).empty() || format[0] == '\0') {
        // Old files name no format: take the byte order that gives a sensible ND.
        const int le = readInt(bytes, 8, false);
        // An ND of 2 stored big-endian reads as 33554432 in little-endian order, outside 0 to 124,
        // so the file is taken as big-endian.
        daf->bigEndian = !(le >= 0 && le <= 124);
    } else {
        fail("SPICE(UNKNOWNFORMAT)", "The DAF file " + path + " uses the binary format '" + format +
                                         "', which this reader does not know.");
    }
    daf->nd = readInt(bytes, 8, daf->bigEndian);
    daf->ni = readInt(bytes, 12, daf->bigEndian);
    if (daf->nd < 0 || daf->nd > 124 || daf->ni < 2 || daf->ni > 250)
        damaged(path, "ND " + std::to_string(daf->nd) + " and NI " + std::to_string(daf->ni) + " are out of range");
    // Two integers share one double word and an odd one takes a whole word: ND 2 and NI 6 give 2 +
    // 3 = 5 words.
    const int summarySize = daf->nd + (daf->ni + 1) / 2;
    if (summarySize < 1 || summarySize > 125) damaged(path, "the summary size is out of range");
    const long long records = static_cast<long long>(bytes.size() / recordBytes);
    int forward = readInt(bytes, 76, daf->bigEndian);
    // From here on `bytes` is empty and reads must go through daf->bytes; the record count and the
    // first summary record number were therefore taken beforehand.
    daf->bytes = std::move(bytes);
    std::set<long long> visited;
    const int perRecord = (125 - 3) / summarySize;
    while (forward != 0) {
        // Record 1 is the file record, so the chain starts at 2 or later. Stopping short of the
        // last record leaves room for the name record that follows, and the visited set turns a
        // circular chain into an error instead of an endless loop.
        if (forward < 2 || forward >= records || !visited.insert(forward).second)
            damaged(path, "summary record " + std::to_string(forward) + " does not exist or repeats");
        const std::size_t base = static_cast<std::size_t>(forward - 1) * recordBytes;
        // A summary record opens with three doubles: the next record number, a second word that is
        // not used here, and the summary count at byte 16. The summaries start at byte 24.
        const double next = readDouble(daf->bytes, base, daf->bigEndian);
        const double count = readDouble(daf->bytes, base + 16, daf->bigEndian);
        if (!(count >= 0 && count <= perRecord)) damaged(path, "a summary record holds an impossible count");
        // The negated form also rejects NaN, which would pass a plain out-of-range test and then
        // make the cast to int undefined.
        if (!(next >= 0 && next < static_cast<double>(records))) damaged(path, "the summary chain leaves the file");
        const bool hasNames = forward + 1 <= records;
        for (int i = 0; i < static_cast<int>(count); ++i) {
            DafSummary summary;
            const std::size_t at = base + 24 + static_cast<std::size_t>(i) * summarySize * 8;
            for (int d = 0; d < daf->nd; ++d) summary.doubles.push_back(readDouble(daf->bytes, at + d * 8, daf->bigEndian));
            // The integers are packed four bytes apart straight after the doubles.
            for (int n = 0; n < daf->ni; ++n)
                summary.integers.push_back(readInt(daf->bytes, at + daf->nd * 8 + n * 4, daf->bigEndian));
            if (hasNames) {
                // Names use the same stride as the summaries but start at byte 0 of the next
                // record, without the 24 bytes of control words. With a summary size of 5, name i
                // is 40 characters at byte 40 * i.
                const std::size_t nameAt = base + recordBytes + static_cast<std::size_t>(i) * summarySize * 8;
                if (nameAt + summarySize * 8 <= daf->bytes.size())
                    summary.name = trim(std::string(daf->bytes.begin() + nameAt, daf->bytes.begin() + nameAt + summarySize * 8));
            }
            daf->summaries.push_back(std::move(summary));
        }
        forward = static_cast<int>(next);
    }
    return daf;
}

// The whole file is read into memory, so the words fetched later need no open stream.
std::shared_ptr<DafFile> openDaf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("SPICE(NOSUCHFILE)", "The file '" + path + "' could not be located or opened.");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return dafFromBytes(std::move(bytes), path);
}

} // namespace SpiceToolkit::detail
