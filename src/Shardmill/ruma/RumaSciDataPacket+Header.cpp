#include "Shardmill/ruma/RumaEventHeader.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"

namespace Shardmill {

std::shared_ptr<const RumaEventHeader> RumaSciDataPacket::decodeHeader(std::span<const uint8_t> data) {
    // Consecutive big-endian words; 1 to 3 trailing bytes are no word.
    std::vector<uint32_t> words(data.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = (uint32_t{data[4 * i]} << 24) | (uint32_t{data[4 * i + 1]} << 16) |
                   (uint32_t{data[4 * i + 2]} << 8) | data[4 * i + 3];
    auto header = RumaEventHeader::parse(words);
    if (!header) return nullptr; // fewer than 64 words: the record is kept without header
    return std::make_shared<const RumaEventHeader>(std::move(*header));
}

std::optional<int64_t> RumaSciDataPacket::expectedEventDataLength() const {
    if (!header_) return std::nullopt;
    return 4 * header_->packetLength + 4;
}

} // namespace Shardmill
