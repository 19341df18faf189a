#pragma once
// The Tools menu's conversion of a file of 32-bit words: a copy in which the
// four bytes of every whole word are reversed (b0 b1 b2 b3 becomes
// b3 b2 b1 b0), so little-endian words read as big-endian ones and back; a
// trailing part of 1 to 3 bytes is dropped. The source is read in blocks and
// the copy streamed into a QSaveFile: a read or a write failure throws
// ExportFailure and leaves no copy (and a file of that name as it was).
// Meant for a worker thread.

#include <QString>

#include <cstdint>
#include <span>

namespace Corvale::BigEndianCopy {

// The copy's suggested name: the source's file name followed by "_bigEndian".
QString suggestedName(const QString& source);
// Reverses the bytes of each whole word of `bytes` in place; the length of
// the whole words.
size_t swapWords(std::span<uint8_t> bytes);
// Writes the copy; the number of bytes written.
uint64_t convert(const QString& source, const QString& destination);

} // namespace Corvale::BigEndianCopy
