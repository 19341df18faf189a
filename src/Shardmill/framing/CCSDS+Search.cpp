// The packet-start searches: in a file before streaming starts, and in an open
// stream before every packet that comes through the BDS emulator.

#include <algorithm>
#include <array>

#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/framing/CCSDS.hpp"

namespace Shardmill {

namespace {

// Skips `count` bytes; false when the stream ends first.
bool skip(Support::InputStream& stream, int64_t count) {
    std::array<uint8_t, 64 * 1024> scratch;
    // A count of 100000 takes two reads, 65536 and then 34464 bytes. A count of zero or less reads
    // nothing and succeeds.
    while (count > 0) {
        const int64_t chunk = std::min<int64_t>(count, scratch.size());
        if (stream.read(scratch.data(), chunk) != chunk) return false;
        count -= chunk;
    }
    return true;
}

template <typename Matches>
std::optional<int64_t> searchFile(const std::optional<std::filesystem::path>& url, int64_t numberOfBytesToSkip,
                                  Matches matches) {
    if (!url) return std::nullopt;
    auto stream = Support::InputStream::file(*url);
    if (!stream) return std::nullopt;
    stream->open();
    if (stream->streamError()) {
        const auto& logger = ShardmillLogger::logger();
        if (logger->should_log(spdlog::level::err))
            logger->error("CCSDS.searchForPacket(startingWith:url:numberOfBytesToSkip:):{} {}", __LINE__,
                          stream->streamErrorText());
        stream->close();
        return std::nullopt;
    }
    if (numberOfBytesToSkip >= 1 && !skip(*stream, numberOfBytesToSkip)) {
        stream->close();
        return std::nullopt;
    }
    // Counts from the first byte after the skipped ones, so the result is relative to that point
    // and not to the start of the file.
    int64_t position = 0;
    while (stream->hasBytesAvailable()) {
        uint8_t octets[2] = {};
        const int64_t count = stream->read(octets, 2);
        if (count > 0) position += count;
        // The word is big-endian: bytes 0x08 and 0x1A give 0x081A. The search advances two bytes
        // at a time, so it compares words at even offsets only. A match in the third pair leaves
        // position at 6 and returns 4.
        if (count == 2 && matches(static_cast<uint16_t>((octets[0] << 8) | octets[1]))) {
            stream->close();
            return position - 2;
        }
        // A single byte left at the end, or a failed read, ends the search without a match.
        if (count != 2) break;
    }
    stream->close();
    return std::nullopt;
}

} // namespace

std::optional<int64_t> CCSDS::searchForPacket(uint16_t startWord, const std::optional<std::filesystem::path>& url,
                                              int64_t numberOfBytesToSkip) {
    return searchFile(url, numberOfBytesToSkip, [startWord](uint16_t word) { return word == startWord; });
}

std::optional<int64_t> CCSDS::searchForPacket(std::span<const uint16_t> startWords,
                                              const std::optional<std::filesystem::path>& url,
                                              int64_t numberOfBytesToSkip) {
    // One entry for each 16-bit value lets the test index directly, at the same cost however many
    // start words are given. Duplicates do no harm, and an empty list matches nothing.
    std::vector<bool> wanted(65536, false);
    for (auto word : startWords) wanted[word] = true;
    return searchFile(url, numberOfBytesToSkip, [&wanted](uint16_t word) { return wanted[word]; });
}

std::optional<CCSDS> CCSDS::searchForPacketStart(Support::InputStream& stream, const StartWordTable& startWords,
                                                 bool* foundStartWord, int64_t* passedBytes, bool inPlace) {
    // The outputs are reset first so that they are valid on every early return: the flag stays
    // false, and passedBytes holds the bytes of the complete words read so far.
    if (foundStartWord) *foundStartWord = false;
    if (passedBytes) *passedBytes = 0;
    uint16_t word = 0;
    while (!startWords.contains(word)) {
        if (!stream.hasBytesAvailable()) {
            const auto& logger = ShardmillLogger::logger();
            if (logger->should_log(spdlog::level::warn))
                logger->warn("read(uint16:):{} stream does not contain bytes to read", __LINE__);
            return std::nullopt;
        }
        uint8_t octets[2] = {};
        if (stream.read(octets, 2) != 2) return std::nullopt;
        if (passedBytes) *passedBytes += 2;
        word = static_cast<uint16_t>((octets[0] << 8) | octets[1]);
    }
    // Set before the rest of the header is read, so a caller that gets no packet can tell a
    // failure after the start word from a stream that held none.
    if (foundStartWord) *foundStartWord = true;
    // With two words passed before the start word, the count is 6 here and becomes 4.
    if (passedBytes) *passedBytes -= 2; // the start word belongs to the packet
    // The stream is already past the start word, so its two bytes are put back at the front of the
    // header, high byte first, before readRest continues.
    uint8_t header[headerLength] = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
    return readRest(stream, header, 2, 0, inPlace);
}

} // namespace Shardmill
