#include "app/ui/menu/BigEndianCopy.hpp"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <vector>

#include "app/ui/menu/ProjectExport.hpp"

namespace Corvale::BigEndianCopy {

namespace {

// A whole number of words per read.
constexpr qint64 blockSize = qint64(1) << 20;

} // namespace

QString suggestedName(const QString& source) { return QFileInfo(source).fileName() + "_bigEndian"; }

size_t swapWords(std::span<uint8_t> bytes) {
    const size_t whole = bytes.size() - bytes.size() % 4;
    uint8_t* data = bytes.data();
    for (size_t i = 0; i < whole; i += 4) {
        uint32_t word;
        std::memcpy(&word, data + i, 4);
        word = __builtin_bswap32(word);
        std::memcpy(data + i, &word, 4);
    }
    return whole;
}

uint64_t convert(const QString& source, const QString& destination) {
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        throw ExportFailure(QString("%1: %2").arg(source, input.errorString()).toStdString());
    QSaveFile output(destination);
    output.setDirectWriteFallback(false);
    if (!output.open(QIODevice::WriteOnly))
        throw ExportFailure(QString("%1: %2").arg(destination, output.errorString()).toStdString());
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
        carried = available - whole;
        std::memmove(block.data(), block.data() + whole, carried);
    }
    if (input.error() != QFileDevice::NoError)
        throw ExportFailure(QString("%1: %2").arg(source, input.errorString()).toStdString());
    if (!output.commit()) throw ExportFailure(QString("%1: %2").arg(destination, output.errorString()).toStdString());
    return written;
}

} // namespace Corvale::BigEndianCopy
