/*
 * Splits a Tavo science packet into its metadata block and fragment, and answers questions about
 * the fragment from the two. The metadata must be in place before the header is built, because the
 * software version in it decides where a header can lie. That version also gates most answers: the
 * early layout and version 7 have no fragment details, so those methods return neutral values such
 * as 0, -1, false or `undefined`. Sample lookups combine the fragment offset, counted in words,
 * with the number of samples per word.
 */
#include "Shardmill/tavo/science/TavoEventPacket.hpp"

#include <bit>
#include <iterator>

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/tavo/TavoPacketCodingKeys.hpp"

namespace Shardmill {

namespace {

constexpr size_t metadataLength = 32;

std::vector<uint8_t> fragmentOf(std::span<const uint8_t> data) {
    // Runs while the base class is being initialised, before `metaData_` takes the first 32 bytes
    // of the same span, so this check also covers that read, which has no check of its own.
    if (data.size() < metadataLength) throw ShardmillError::wrongPacketMetadata();
    return {data.begin() + metadataLength, data.end()};
}

// The bytes as consecutive big-endian 32-bit words; a remainder of 1 to 3 bytes is dropped.
std::vector<uint32_t> words(std::span<const uint8_t> bytes) {
    std::vector<uint32_t> list(bytes.size() / 4);
    // The bytes 01 02 03 04 give 0x01020304; widening each to 32 bits before the shift keeps a
    // high first byte out of the sign bit of an int.
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = uint32_t{bytes[4 * i]} << 24 | uint32_t{bytes[4 * i + 1]} << 16 | uint32_t{bytes[4 * i + 2]} << 8 |
                  bytes[4 * i + 3];
    return list;
}

constexpr std::string_view version7 = "Version 7 not implemented yet";

} // namespace

TavoEventPacket::TavoEventPacket(TavoPacketType type, const CCSDS& ccsds) : TAVOPacket(type) {
    const auto& field = ccsds.data();
    if (field.size() < 6 + metadataLength + 4) throw ShardmillError::incompletePacket();
    // Reads up to byte 37 of the field, which `subspan` does not check; the size test above has to
    // come first.
    metaData_ = TavoPacketMetadata(std::span(field).subspan(6, metadataLength));
    // Fills `data()` with what follows the metadata block; `buildHeader()` reads it, so this call
    // cannot move below.
    construct(ccsds, metadataLength);
    header_ = buildHeader();
}

TavoEventPacket::TavoEventPacket(TavoPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                 int64_t sequenceCount, int64_t length, std::span<const uint8_t> data,
                                 std::optional<double> packetGenerationTime, uint32_t packetGenerationTimeSeconds,
                                 uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
    : TAVOPacket(type, uuid, sequenceFlag, sequenceCount, length, fragmentOf(data), packetGenerationTime,
                 packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount),
      metaData_(data.first(metadataLength)) {
    header_ = buildHeader();
}

TavoEventPacket::TavoEventPacket(TavoPacketType type, const Support::Decoder& decoder)
    : TAVOPacket(type, decoder.keyedContainer()),
      metaData_(decoder.keyedContainer().decode<TavoPacketMetadata>(Support::text(TavoPacketCodingKeys::metaData))) {}

void TavoEventPacket::encodeOwnFields(Support::KeyedEncodingContainer& container) const {
    // The decoding constructor reads the same key. The header is not written, so a decoded record
    // has none until it is loaded.
    container.encode(Support::text(TavoPacketCodingKeys::metaData), metaData_);
}

// Puts the block back in front of the fragment, so the field-value constructor can split the
// result again.
std::vector<uint8_t> TavoEventPacket::payload() const {
    if (!metaData_.rawData) return Packet::payload();
    std::vector<uint8_t> bytes(*metaData_.rawData);
    bytes.insert(bytes.end(), data().begin(), data().end());
    return bytes;
}

std::string TavoEventPacket::description() const {
    std::string line;
    appendDescription(line);
    return line;
}

void TavoEventPacket::appendDescription(std::string& line) const {
    fmt::format_to(std::back_inserter(line), "{} SQ: {} - event #{}", Shardmill::description(packetType()),
                   sequenceCount(), metaData_.eventNumber);
    if (!hasFragmentInfo()) return;
    fmt::format_to(std::back_inserter(line), " {} frag.: {} offset {}", Shardmill::description(metaData_.dataType),
                   metaData_.isFragmented, metaData_.fragmentOffset);
}

// True for the layouts whose metadata describes a single channel's fragment; false for the early
// layout and for version 7, which has no layout.
bool TavoEventPacket::hasFragmentInfo() const {
    const auto g = group();
    return g && *g != TavoPacketMetadata::Layout::early;
}

std::shared_ptr<const TavoEventHeader> TavoEventPacket::buildHeader() const {
    const auto g = group();
    if (!g) return nullptr;
    std::span<const uint8_t> bytes(data());
    if (*g == TavoPacketMetadata::Layout::early) {
        // Fewer than 4 bytes would make the length below wrap around, as it is unsigned.
        if (position() != 0 || bytes.size() <= 4) return nullptr;
        // Skips the 4 leading bytes and stops at byte 260: a 1000-byte packet passes 256 bytes, or
        // 64 words, to the parser, and a 100-byte one passes 96.
        bytes = bytes.subspan(4, std::min(bytes.size(), firstPacketHeaderEnd) - 4);
    } else if (metaData_.dataType != TavoSciDataType::header) {
        return nullptr;
    }
    auto parsed = TavoEventHeader::parse(words(bytes));
    if (!parsed) return nullptr;
    // The header is held as const, since copies of the record share the one object.
    return std::make_shared<const TavoEventHeader>(std::move(*parsed));
}

void TavoEventPacket::loadHeader() {
    if (header_) return;
    const auto g = group();
    if (!g) throw ShardmillError::notAvailableForFSW(std::string(version7));
    if (*g == TavoPacketMetadata::Layout::early) {
        if (position() == 0) throw ShardmillError::extractionError("header cannot be loaded for FSW 1 and 2");
        return;
    }
    // A waveform fragment still has no header after this, and no error is raised, so `header()`
    // can be null after a successful call.
    header_ = buildHeader();
}

std::optional<int64_t> TavoEventPacket::expectedEventDataLength() const {
    if (!header_) return std::nullopt;
    // Takes the header's 256 bytes off the length in words times 4, then adds the 260 bytes that
    // precede the waveform in a first packet: a `packetLength` of 1000 gives 4000 - 256 + 260 =
    // 4004.
    return 4 * header_->packetLength - 256 + static_cast<int64_t>(firstPacketHeaderEnd);
}

std::span<const uint8_t> TavoEventPacket::eventData() const {
    std::span<const uint8_t> bytes(data());
    if (position() != 0) return bytes;
    // At position 0 the first 260 bytes are left out: 300 bytes leave 40, and 260 or fewer leave
    // nothing. The result is a view into the record's data, not a copy.
    if (bytes.size() <= firstPacketHeaderEnd) return {};
    return bytes.subspan(firstPacketHeaderEnd);
}

std::optional<int64_t> TavoEventPacket::expectedFragmentCount() const {
    if (!hasFragmentInfo()) return std::nullopt;
    // One fragment kind per option held; the mask drops bit 0x80, which names no option. Content
    // 0x8B becomes 0x0B and counts 3: header, high gain and mid gain.
    return std::popcount(static_cast<unsigned>(metaData_.dataContent.rawValue & 0x7F));
}

int64_t TavoEventPacket::dataTypeValue() const {
    return hasFragmentInfo() ? Shardmill::rawValue(metaData_.dataType) : 0;
}

bool TavoEventPacket::isFragmented() const { return hasFragmentInfo() && metaData_.isFragmented; }

bool TavoEventPacket::isCompressed() const { return hasFragmentInfo() && metaData_.isCompressed; }

bool TavoEventPacket::isPacked() const {
    return group() == TavoPacketMetadata::Layout::current && metaData_.isPacked;
}

int64_t TavoEventPacket::channelFragmentOffset() const {
    return hasFragmentInfo() ? int64_t{metaData_.fragmentOffset} : -1;
}

TavoSciDataType TavoEventPacket::dataType() const {
    return hasFragmentInfo() ? metaData_.dataType : TavoSciDataType::undefined;
}

int64_t TavoEventPacket::quality() const {
    return group() == TavoPacketMetadata::Layout::current ? int64_t{metaData_.quality} : -1;
}

int64_t TavoEventPacket::category() const {
    return group() == TavoPacketMetadata::Layout::current ? int64_t{metaData_.category} : -1;
}

int64_t TavoEventPacket::samplesPerWord() const {
    // Unpacked data has one sample in each 32-bit word; packed data has three for the gain
    // channels and two for the others.
    if (!isPacked()) return 1;
    switch (metaData_.dataType) {
    case TavoSciDataType::highGainWaveform:
    case TavoSciDataType::midGainWaveform:
    case TavoSciDataType::lowGainWaveform: return 3;
    default: return 2;
    }
}

bool TavoEventPacket::containsSample(int64_t index) const {
    const TavoSciDataType type = dataType();
    if (!hasFragmentInfo() || type == TavoSciDataType::undefined || type == TavoSciDataType::header) return false;
    const int64_t offset = metaData_.fragmentOffset;
    const int64_t wordCount = static_cast<int64_t>(data().size() / 4);
    const int64_t k = samplesPerWord();
    // The offset counts words, so both bounds are scaled to samples. With offset 100, 40 bytes of
    // data and 3 samples per word, the fragment holds samples 300 to 329.
    return offset * k <= index && index < (offset + wordCount) * k;
}

// Gives a byte position within `data()`, or -1 for a fragment without waveform samples. The index
// is not checked against the fragment; one that `containsSample()` accepts lands inside the data.
int64_t TavoEventPacket::samplePosition(int64_t index) const {
    const TavoSciDataType type = dataType();
    if (!hasFragmentInfo() || type == TavoSciDataType::undefined || type == TavoSciDataType::header) return -1;
    const int64_t offset = metaData_.fragmentOffset;
    const int64_t k = samplesPerWord();
    if (k == 1) return 4 * (index - offset);
    const int64_t q = index / k;
    const int64_t r = index - k * q;
    // With 3 samples per word and offset 100, sample 304 is in word 101 with remainder 1, so it
    // starts at byte 4 * 1 + 1 = 5. Packed samples are 2 bytes wide to the reader but start 1 byte
    // apart, so neighbours in a word share a byte.
    return (r == 1 || r == 2) ? 4 * (q - offset) + r : 4 * (q - offset);
}

} // namespace Shardmill
