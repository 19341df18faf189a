/*
 * Copies a file block by block, reversing each 32-bit word on the way. convert reads behind any
 * bytes left from the previous round, lets swapWords reverse the whole words, writes those and
 * moves the rest to the front. The destination appears only at commit, after the last read has
 * proved free of errors.
 */
#include "app/ui/menu/BigEndianCopy.hpp"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/ui/menu/ProjectExport.hpp"

namespace Corvale::BigEndianCopy {

namespace {

// A whole number of words per read.
constexpr qint64 blockSize = qint64(1) << 20;

} // namespace

QString suggestedName(const QString& source) { return QFileInfo(source).fileName() + "_bigEndian"; }

// With 23 bytes, whole is 20: the vector loop takes bytes 0 to 15, the word loop 16 to 19, and the
// last 3 stay untouched.
size_t swapWords(std::span<uint8_t> bytes) {
    const size_t whole = bytes.size() - bytes.size() % 4;
    uint8_t* data = bytes.data();
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the bytes of each 16-bit half swapped, then
    // the two halves of each word.
    for (; i + 16 <= whole; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        // 0xB1 exchanges neighbouring 16-bit halves: b1 b0 b3 b2 from the line above becomes b3 b2
        // b1 b0.
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), v);
    }
#endif
    for (; i < whole; i += 4) {
        uint32_t word;
        // memcpy keeps the access valid at an address not aligned for a uint32_t.
        std::memcpy(&word, data + i, 4);
        word = __builtin_bswap32(word);
        std::memcpy(data + i, &word, 4);
    }
    return whole;
}

uint64_t convert(const QString& source, const QString& destination) {
    QFile input(source);
    // Whole blocks go straight between the files and the block, not through Qt's buffers.
    if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw ExportFailure(QString("%1: %2").arg(source, input.errorString()).toStdString());
    QSaveFile output(destination);
    // Without the fallback, open fails where no temporary file can be made, instead of writing
    // over the destination directly.
    output.setDirectWriteFallback(false);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw ExportFailure(QString("%1: %2").arg(destination, output.errorString()).toStdString());
    // Up to 3 carried bytes precede a full read, so the block needs room beyond blockSize.
    std::vector<uint8_t> block(size_t(blockSize) + 4);
    size_t carried = 0; // bytes of a word split between two reads
    uint64_t written = 0;
    for (;;) {
        const qint64 read = input.read(reinterpret_cast<char*>(block.data() + carried), blockSize);
        if (read < 0) throw ExportFailure(QString("%1: %2").arg(source, input.errorString()).toStdString());
        if (read == 0) break;
        const size_t available = carried + size_t(read);
        const size_t whole = swapWords(std::span(block.data(), available));
        if (output.write(reinterpret_cast<const char*>(block.data()), qint64(whole)) != qint64(whole))
            throw ExportFailure(QString("%1: %2").arg(destination, output.errorString()).toStdString());
        written += whole;
        // A read of 10 bytes writes 8 and carries 2; the next read lands at offset 2 and completes
        // that word.
        carried = available - whole;
        std::memmove(block.data(), block.data() + whole, carried);
    }
    if (input.error() != QFileDevice::NoError)
        throw ExportFailure(QString("%1: %2").arg(source, input.errorString()).toStdString());
    if (!output.commit()) throw ExportFailure(QString("%1: %2").arg(destination, output.errorString()).toStdString());
    return written;
}

} // namespace Corvale::BigEndianCopy
