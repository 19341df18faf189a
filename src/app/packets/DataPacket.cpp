/*
 * Supplies a packet row's texts for data type, fragment offset and compression. The three
 * accessors share one helper, which chooses by instrument family and, for two of the families, by
 * whether the packet is a science packet. Each call builds all three texts and returns one of
 * them.
 */
#include "app/packets/DataPacket.hpp"

#include <utility>

#include "Shardmill/qor/QORPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/tavo/science/TavoSciDataPacket.hpp"

namespace Corvale {

namespace {

using Shardmill::InstrumentType;

// The three metadata texts in one place, so that each family is looked at once.
struct MetadataTexts {
    std::string dataType;
    std::string fragmentOffset;
    std::string isCompressed;
};

// Serves metadata types that have these three members, while the label function names the family's
// own data type. An uncompressed fragment at offset 512 gives "512" and "N".
template <typename Metadata, typename Label>
MetadataTexts scienceTexts(const Metadata& metaData, Label label) {
    return {std::string(label(metaData.dataType)), std::to_string(metaData.fragmentOffset),
            metaData.isCompressed ? "Y" : "N"};
}

MetadataTexts metadataTexts(const DataPacket& row) {
    const auto& packet = *row.packet();
    switch (packet.instrumentType()) {
    case InstrumentType::tavo:
        // The family does not settle the packet's class: for any other class the cast gives null
        // and the placeholders below are returned.
        if (const auto* science = dynamic_cast<const Shardmill::TavoSciDataPacket*>(&packet)) {
            // The early layout (versions 1 and 2) has no data type, offset or compression flag.
            if (Shardmill::TavoPacketMetadata::layout(science->metaData().fswVersion) ==
                Shardmill::TavoPacketMetadata::Layout::early)
                return {"N/A", "-1", "N"};
            return scienceTexts(science->metaData(),
                                [](Shardmill::TavoSciDataType type) { return Shardmill::channelLabel(type); });
        }
        return {"-", "-1", "N"};
    case InstrumentType::ruma:
        if (const auto* science = dynamic_cast<const Shardmill::RumaSciDataPacket*>(&packet))
            return scienceTexts(science->metaData(),
                                [](Shardmill::RumaSciDataType type) { return Shardmill::channelLabel(type); });
        return {"-", "-1", "N"};
    case InstrumentType::qor:
        // This text comes from the row's own fields, not from the packet's metadata.
        return {std::string(row.packetTypeString), "-", "N"};
    // Listing these families instead of using a default lets the compiler warn when a new
    // enumerator is not handled.
    case InstrumentType::hek:
    case InstrumentType::unknown:
        break;
    }
    return {"-", "-", "N"};
}

} // namespace

// The packet must not be null, since it is dereferenced here. The base reads it before the pointer
// is moved into packet_, because bases are initialised ahead of members.
DataPacket::DataPacket(Shardmill::PacketPointer packet, int64_t index, std::optional<Support::UUID> eventID,
                       std::optional<int64_t> eventCount, const std::shared_ptr<Project>& project)
    : PacketRowFields(*packet, index, eventID, eventCount), project_(project), packet_(std::move(packet)) {}

std::string DataPacket::dataTypeString() const { return metadataTexts(*this).dataType; }
std::string DataPacket::fragmentOffsetString() const { return metadataTexts(*this).fragmentOffset; }
std::string DataPacket::isCompressedString() const { return metadataTexts(*this).isCompressed; }

} // namespace Corvale
