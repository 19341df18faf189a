/*
 * Builds science records from a CCSDS packet, from separate fields or from a keyed document, and
 * locates waveform samples inside them. The metadata block is split off the front, and the rest
 * becomes the record's data. The metadata then steers the later answers: its data type decides
 * whether a header is decoded and how many samples a word holds, and its fragment offset places
 * the data within the event. A record read from a document has no header until `loadHeader()` is
 * called.
 */
#include "Shardmill/ruma/RumaSciDataPacket.hpp"

#include <iterator>

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

namespace {
constexpr size_t timeCodeLength = 6;
constexpr size_t payloadStart = timeCodeLength + RumaPacketMetadata::blockLength;
} // namespace

RumaSciDataPacket::RumaSciDataPacket(const CCSDS& ccsds) : RumaPacket(kind) {
    const auto& field = ccsds.data();
    // The subspan below is undefined behaviour on a field shorter than time code plus metadata
    // block, so the length is tested first.
    if (field.size() < payloadStart) throw ShardmillError::incompletePacket();
    metaData_ = RumaPacketMetadata(std::span<const uint8_t>(field).subspan(timeCodeLength, RumaPacketMetadata::blockLength));
    parse(ccsds, payloadStart);
    // Must follow `parse`, which fills the `data()` that the header is decoded from.
    if (metaData_.dataType == RumaSciDataType::header) header_ = decodeHeader(data());
}

RumaSciDataPacket::RumaSciDataPacket(const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount,
                                     int64_t length, std::span<const uint8_t> data,
                                     std::optional<double> packetGenerationTime, uint32_t packetGenerationTimeSeconds,
                                     uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
    : RumaPacket(kind, uuid, sequenceFlag, sequenceCount, length, {}, packetGenerationTime,
                 packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount) {
    if (data.size() < RumaPacketMetadata::blockLength) throw ShardmillError::incompletePacket();
    // The parameter `data` still starts with the metadata block, while the member `data()` holds
    // the payload alone; the header is decoded from the latter.
    setData(std::vector<uint8_t>(data.begin() + RumaPacketMetadata::blockLength, data.end()));
    metaData_ = RumaPacketMetadata(data.first(RumaPacketMetadata::blockLength));
    if (metaData_.dataType == RumaSciDataType::header) header_ = decodeHeader(this->data());
}

RumaSciDataPacket::RumaSciDataPacket(const Support::Decoder& decoder) : RumaPacket(kind) {
    decodeRecord(decoder, {}, [this](const Support::KeyedDecodingContainer& c) {
        metaData_ = c.decode<RumaPacketMetadata>("metaData");
    });
}

void RumaSciDataPacket::encode(Support::Encoder& encoder) const {
    encodeRecord(encoder, {}, [this](Support::KeyedEncodingContainer& c) { c.encode("metaData", metaData_); });
}

std::vector<uint8_t> RumaSciDataPacket::payload() const {
    // Without the block's original bytes there is nothing to put in front, so the base class
    // answers.
    if (!metaData_.rawData) return Packet::payload();
    std::vector<uint8_t> bytes;
    bytes.reserve(metaData_.rawData->size() + data().size());
    bytes.insert(bytes.end(), metaData_.rawData->begin(), metaData_.rawData->end());
    bytes.insert(bytes.end(), data().begin(), data().end());
    return bytes;
}

std::string RumaSciDataPacket::description() const {
    std::string line;
    appendDescription(line);
    return line;
}

void RumaSciDataPacket::appendDescription(std::string& line) const {
    fmt::format_to(std::back_inserter(line), "{} SQ: {} - event #{} {} frag.: {} offset {}",
                   Shardmill::description(packetType()), sequenceCount(), metaData_.eventNumber,
                   Shardmill::description(metaData_.dataType), metaData_.isFragmented ? "true" : "false",
                   metaData_.fragmentOffset);
}

void RumaSciDataPacket::loadHeader() {
    // Repeated calls are cheap once a header exists. Data too short for one leaves the pointer
    // null, and the next call tries again.
    if (!header_ && metaData_.dataType == RumaSciDataType::header) header_ = decodeHeader(data());
}

std::span<const uint8_t> RumaSciDataPacket::eventData() const {
    std::span<const uint8_t> bytes(data());
    // Only the fragment at offset 0 has the event header in front. With 300 bytes of data it
    // yields the last 40, and with 260 or fewer it yields an empty span.
    if (metaData_.fragmentOffset != 0) return bytes;
    if (bytes.size() <= eventHeaderLength) return {};
    return bytes.subspan(eventHeaderLength);
}

int64_t RumaSciDataPacket::samplesPerWord() const {
    switch (metaData_.dataType) {
    case RumaSciDataType::highGainWaveform:
    case RumaSciDataType::midGainWaveform:
    case RumaSciDataType::lowGainWaveform:
        return metaData_.isPacked ? 3 : 1;
    case RumaSciDataType::targetLowGainWaveform:
    case RumaSciDataType::targetHighGainWaveform:
    case RumaSciDataType::ionGridWaveform:
        return metaData_.isPacked ? 2 : 1;
    case RumaSciDataType::undefined:
    case RumaSciDataType::header:
        break;
    }
    // Zero means the record holds no samples; callers must test for it before dividing by the
    // result.
    return 0;
}

bool RumaSciDataPacket::containsSample(int64_t index) const {
    const int64_t k = samplesPerWord();
    if (k == 0) return false;
    const int64_t words = static_cast<int64_t>(data().size() / 4);
    const int64_t offset = metaData_.fragmentOffset;
    // The fragment offset counts 32-bit words, so both bounds scale by samples per word. With 3
    // samples per word, offset 10 and 32 bytes of data (8 words), the fragment holds samples 30 to
    // 53.
    return k * offset <= index && index < k * (offset + words);
}

int64_t RumaSciDataPacket::sampleLocation(int64_t index) const {
    const int64_t k = samplesPerWord();
    if (k == 0) return -1;
    const int64_t q = index / k;
    const int64_t r = index - k * q;
    // Word index relative to this fragment. It is negative for a sample of an earlier fragment,
    // and the result then is too, so call `containsSample` first.
    const int64_t word = q - static_cast<int64_t>(metaData_.fragmentOffset);
    int64_t location = 0;
    if (__builtin_mul_overflow(word, int64_t{4}, &location)) return -1; // no sample lies that far away
    // The byte offset of the word plus the sample's place in it: with 3 samples per word and
    // offset 10, sample 34 has q 11 and r 1, giving 4 + 1 = 5.
    if ((k == 3 && (r == 1 || r == 2)) || (k == 2 && r == 1)) return location + r;
    return location;
}

} // namespace Shardmill
