/*
 * Turns an import set-up into the settings an extractor run needs, then starts that run on a file
 * or a TCP connection. A reading is prepared first, in one way for files and another for sockets,
 * and the starting methods hand its skip count and UMS flag to the extractor. They take the
 * remaining framing flags straight from the set-up, so they should be given the same set-up the
 * reading was prepared from.
 */
#include "PacketHandler/import/TelemetryReading.hpp"

#include "Shardmill/base/ShardmillError.hpp"
#include "Support/core/streams/InputStream.hpp"

namespace PacketHandler {

namespace {

bool readsUMS(const PacketImportSetup& setup) {
    return setup.instrument == Shardmill::InstrumentType::tavo && setup.hasUmsHeader;
}

} // namespace

TelemetryReading TelemetryReading::prepareStream(const PacketImportSetup& setup) {
    // The skip count keeps its default of 0 and the metadata block stays empty.
    TelemetryReading reading;
    reading.hasUMS = readsUMS(setup);
    return reading;
}

TelemetryReading
TelemetryReading::prepare(const PacketImportSetup& setup, const std::filesystem::path& file,
                          const std::function<void(const Shardmill::AccountabilityDataProduct&)>& adpRead) {
    TelemetryReading reading;
    reading.hasUMS = readsUMS(setup);
    if (!setup.isADP) return reading;
    reading.adp = Shardmill::AccountabilityDataProduct::read(file);
    if (adpRead) adpRead(*reading.adp);
    // A metadata block of 500 bytes gives a skip of 501.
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

std::future<Shardmill::ExtractionResult> TelemetryReading::startStream(Shardmill::Extractor& extractor,
                                                                       const PacketImportSetup& setup,
                                                                       Shardmill::ReportHandler reportHandler) const {
    const auto address = setup.socket ? setup.socket->address(setup.isOnSite) : std::nullopt;
    // The address test comes first because it also covers a missing socket, whose port must not be
    // touched. The exception leaves this call directly, not through the future.
    if (!address || !setup.socket->hasValidPort()) throw Shardmill::ShardmillError::invalidURL();
    return extractor.extract(Support::InputStream::tcp(*address, static_cast<uint16_t>(setup.socket->port)),
                             numberOfBytesToSkip, setup.isSFDUWrapped, hasUMS, setup.isBDSEmulator,
                             std::move(reportHandler));
}

} // namespace PacketHandler
