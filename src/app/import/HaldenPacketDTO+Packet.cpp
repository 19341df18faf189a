/*
 * Translates telemetry packets into records of the remote database and back. On the way out the
 * payload is compressed and the header fields are copied beside it; on the way back the payload is
 * decompressed and handed to the packet class of the instrument the caller names. The record
 * carries the compression it was made with, so the way back needs no other knowledge of it. The
 * directions report trouble differently: haldenPacketDTO() throws for an instrument without an
 * identifier, while packet() answers an unusable record with a null pointer.
 */
#include "app/import/HaldenPacketDTO+Packet.hpp"

#include <string>

#include "PacketHandler/errors/PacketDataError.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Shardmill/qor/QORPacket.hpp"
#include "Shardmill/ruma/RumaPacket.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "app/halden/CompressionAlgorithm+Compression.hpp"

namespace Corvale {

// The remote model lists the sequence flags in the packet library's order.
static_assert(int(HaldenModels::CCSDSSequenceFlag::continuationSegment) ==
                  int(Shardmill::CCSDSSequenceFlag::continuationSegment) &&
              int(HaldenModels::CCSDSSequenceFlag::firstSegment) == int(Shardmill::CCSDSSequenceFlag::firstSegment) &&
              int(HaldenModels::CCSDSSequenceFlag::lastSegment) == int(Shardmill::CCSDSSequenceFlag::lastSegment) &&
              int(HaldenModels::CCSDSSequenceFlag::unsegmented) == int(Shardmill::CCSDSSequenceFlag::unsegmented));

// The two data set identifiers are stored as they come, and either may be absent. The UTC time is
// likewise taken as given and is not compared with the packet's own generation time.
HaldenModels::HaldenPacketDTO haldenPacketDTO(const Shardmill::Packet& packet, Support::Date utcTime,
                                              std::optional<Support::UUID> dataSetID,
                                              std::optional<int64_t> datasetIdentifier,
                                              HaldenModels::CompressionAlgorithm compression) {
    // Looked up before anything else, so that an instrument without an identifier is refused
    // before any payload is compressed.
    const auto instrument = PacketHandler::defaultInstrumentUUID(packet.instrumentType());
    if (!instrument) {
        const std::string name(Shardmill::description(packet.instrumentType()));
        Support::namedLogger<"HaldenPacketDTO">()->error("Instrument ID undefined for {}", name);
        throw PacketHandler::PacketDataError(PacketHandler::PacketDataError::Case::incorrectSpectrometer,
                                             "Instrument ID undefined for " + name);
    }
    HaldenModels::HaldenPacketDTO record;
    // The bytes the packet is rebuilt from: a science record's metadata block comes before its data.
    record.data = compress(compression, packet.payload());
    record.id = packet.uuid();
    record.dataSetID = dataSetID;
    record.datasetIdentifier = datasetIdentifier;
    record.instrumentID = *instrument;
    record.apid = packet.apid();
    record.sequenceCount = packet.sequenceCount();
    // The flag crosses between the enumerations by its number, here and in packet(). That holds
    // only while both list the flags in the same order, which the static_assert above enforces at
    // compile time.
    record.sequenceFlag = HaldenModels::CCSDSSequenceFlag(int(packet.sequenceFlag()));
    // The packet's own length figure, not the size of record.data, which depends on the
    // compression.
    record.length = packet.length();
    record.packetGenerationTime = packet.packetGenerationTime();
    record.packetGenerationUTCTime = utcTime;
    record.compression = compression;
    // packet() reads none of these kind flags, so changing one in a record does not change the
    // packet rebuilt from it.
    record.isScienceData = packet.isScience();
    record.isCatalogData = packet.isCatalog();
    record.isStatusData = packet.isHousekeeping();
    record.isMemoryData = packet.isMemory();
    record.isLog = packet.isLog();
    record.updatedAt = Support::Date::now();
    return record;
}

Shardmill::PacketPointer packet(const HaldenModels::HaldenPacketDTO& record, Shardmill::InstrumentType instrument) {
    // A packet needs its identifier, so a record without one gives none; unlike empty data, this
    // is not logged.
    if (!record.id) return nullptr;
    auto bytes = decompress(record.compression, record.data);
    // Covers both a decompression without a result and one that yields no bytes.
    if (!bytes || bytes->empty()) {
        Support::namedLogger<"Project+Halden">()->error("Packet data field is empty");
        return nullptr;
    }
    const auto flag = Shardmill::CCSDSSequenceFlag(int(record.sequenceFlag));
    std::vector<uint8_t> data(std::move(*bytes));
    switch (instrument) {
    case Shardmill::InstrumentType::tavo:
        return Shardmill::TAVOPacket::packet(record.apid, *record.id, flag, record.sequenceCount, record.length,
                                             std::move(data), 0, record.packetGenerationTime);
    // The argument order differs between the classes: the zero stands before the generation time
    // for TAVOPacket and after it for the other two, so a call cannot be copied from one case to
    // another unchanged.
    case Shardmill::InstrumentType::qor:
        return Shardmill::QORPacket::packet(record.apid, *record.id, flag, record.sequenceCount, record.length,
                                            std::move(data), record.packetGenerationTime, 0);
    case Shardmill::InstrumentType::ruma:
        return Shardmill::RumaPacket::packet(record.apid, *record.id, flag, record.sequenceCount, record.length,
                                             std::move(data), record.packetGenerationTime, 0);
    default: return nullptr;
    }
}

} // namespace Corvale
