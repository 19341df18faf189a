#include "app/import/HaldenPacketDTO+Packet.hpp"

#include <string>

#include "PacketHandler/errors/PacketDataError.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "Support/core/errors/Logging.hpp"
#include "remote-model/PayloadCodec.hpp"

namespace Corvale {

// The remote model lists the sequence flags in the packet library's order.
static_assert(int(HaldenModels::CCSDSSequenceFlag::continuationSegment) ==
                  int(Shardmill::CCSDSSequenceFlag::continuationSegment) &&
              int(HaldenModels::CCSDSSequenceFlag::firstSegment) == int(Shardmill::CCSDSSequenceFlag::firstSegment) &&
              int(HaldenModels::CCSDSSequenceFlag::lastSegment) == int(Shardmill::CCSDSSequenceFlag::lastSegment) &&
              int(HaldenModels::CCSDSSequenceFlag::unsegmented) == int(Shardmill::CCSDSSequenceFlag::unsegmented));

HaldenModels::HaldenPacketDTO haldenPacketDTO(const Shardmill::Packet& packet, Support::Date utcTime,
                                              std::optional<Support::UUID> dataSetID,
                                              std::optional<int64_t> datasetIdentifier,
                                              HaldenModels::CompressionAlgorithm compression) {
    const auto instrument = PacketHandler::defaultInstrumentUUID(packet.instrumentType());
    if (!instrument) {
        const std::string name(Shardmill::description(packet.instrumentType()));
        Support::logger("HaldenPacketDTO")->error("Instrument ID undefined for {}", name);
        throw PacketHandler::PacketDataError(PacketHandler::PacketDataError::Case::incorrectSpectrometer,
                                             "Instrument ID undefined for " + name);
    }
    HaldenModels::HaldenPacketDTO record;
    record.data = HaldenModels::compress(compression, packet.data());
    record.id = packet.uuid();
    record.dataSetID = dataSetID;
    record.datasetIdentifier = datasetIdentifier;
    record.instrumentID = *instrument;
    record.apid = packet.apid();
    record.sequenceCount = packet.sequenceCount();
    record.sequenceFlag = HaldenModels::CCSDSSequenceFlag(int(packet.sequenceFlag()));
    record.length = packet.length();
    record.packetGenerationTime = packet.packetGenerationTime();
    record.packetGenerationUTCTime = utcTime;
    record.compression = compression;
    record.isScienceData = packet.isScience();
    record.isCatalogData = packet.isCatalog();
    record.isStatusData = packet.isHousekeeping();
    record.isMemoryData = packet.isMemory();
    record.isLog = packet.isLog();
    record.updatedAt = Support::Date::now();
    return record;
}

} // namespace Corvale
