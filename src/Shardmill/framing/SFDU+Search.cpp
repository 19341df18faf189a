// Finding the SFDU record that carries the first packet of a file, so that
// SFDU-framed reading starts at a record's label and not inside it.

#include <algorithm>
#include <vector>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/SFDU.hpp"

namespace Shardmill {

namespace {

// Label, aggregation header and three CHDOs whose data is skipped through the
// reader's work buffer (at most 1024 bytes each), and the quaternary header.
constexpr int64_t longestFraming = 24 + 3 * (4 + 1024) + 4;

uint16_t word(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// Whether a record starting at `start` ends its framing exactly at `packet`
// with a quaternary length of `packetSize`.
bool framesPacketAt(const std::vector<uint8_t>& bytes, std::size_t start, std::size_t packet, int64_t packetSize) {
    std::size_t at = start + 24;
    for (int slot = 0; slot < 4; ++slot) {
        if (at + 4 > packet) return false;
        const auto type = Support::fromRaw<CHDO::HeaderType>(int64_t{word(bytes, at)});
        const int64_t length = word(bytes, at + 2);
        if (!type || !CHDO::acceptsLength(*type, length)) return false;
        at += 4;
        if (slot == 3) return at == packet && length == packetSize;
        if (length > 1024 || (slot == 0 && length < 1)) return false;
        at += static_cast<std::size_t>(length);
    }
    return false;
}

} // namespace

std::optional<int64_t> SFDU::searchForRecordStart(const std::filesystem::path& url, int64_t numberOfBytesToSkip,
                                                  int64_t packetPosition) {
    if (packetPosition < 24 + 16) return std::nullopt;
    auto stream = Support::InputStream::file(url);
    if (!stream) return std::nullopt;
    stream->open();
    if (stream->streamError()) return std::nullopt;

    // The window: the longest framing in front of the packet, and its header.
    const int64_t windowStart = std::max<int64_t>(0, packetPosition - longestFraming);
    int64_t toSkip = std::max<int64_t>(0, numberOfBytesToSkip) + windowStart;
    std::vector<uint8_t> scratch(64 * 1024);
    while (toSkip > 0) {
        const int64_t chunk = std::min<int64_t>(toSkip, static_cast<int64_t>(scratch.size()));
        if (stream->read(scratch.data(), chunk) != chunk) return std::nullopt;
        toSkip -= chunk;
    }
    const int64_t windowLength = packetPosition - windowStart + 6;
    std::vector<uint8_t> window(static_cast<std::size_t>(windowLength));
    if (stream->read(window.data(), windowLength) != windowLength) return std::nullopt;

    const auto packet = static_cast<std::size_t>(packetPosition - windowStart);
    const int64_t packetSize = ((window[packet + 4] << 8) | window[packet + 5]) + 7;
    // The nearest record in front of the packet.
    for (std::size_t start = packet - 40 + 1; start-- > 0;) {
        if (framesPacketAt(window, start, packet, packetSize)) return windowStart + static_cast<int64_t>(start);
    }
    return std::nullopt;
}

} // namespace Shardmill
