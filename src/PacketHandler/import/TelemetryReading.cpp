#include "PacketHandler/import/TelemetryReading.hpp"

namespace PacketHandler {

TelemetryReading
TelemetryReading::prepare(const PacketImportSetup& setup, const std::filesystem::path& file,
                          const std::function<void(const Shardmill::AccountabilityDataProduct&)>& adpRead) {
    TelemetryReading reading;
    reading.hasUMS = setup.instrument == Shardmill::InstrumentType::tavo && setup.hasUmsHeader;
    if (!setup.isADP) return reading;
    reading.adp = Shardmill::AccountabilityDataProduct::read(file);
    if (adpRead) adpRead(*reading.adp);
    reading.numberOfBytesToSkip = Shardmill::AccountabilityDataProduct::metadataLength(file) + 1;
    reading.hasUMS = false;
    return reading;
}

std::future<Shardmill::ExtractionResult> TelemetryReading::start(Shardmill::Extractor& extractor,
                                                                 const PacketImportSetup& setup,
                                                                 const std::filesystem::path& file,
                                                                 const std::vector<Shardmill::PacketType>& firstPacket,
                                                                 Shardmill::ReportHandler reportHandler) const {
    return extractor.extract(file, numberOfBytesToSkip, firstPacket, setup.isSFDUWrapped, hasUMS, setup.isBDSEmulator,
                             std::move(reportHandler));
}

} // namespace PacketHandler
