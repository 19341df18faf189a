#pragma once
// How one import reads its telemetry file, as the set-up asks: the bytes to
// skip (an accountability data product's metadata block and its line feed),
// whether a UMS header precedes each packet (Tavo only, and never after such
// a block) and the metadata block itself. The import window and the command
// line both start their extractor through it, as does a socket import.

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <vector>

#include "PacketHandler/import/PacketImportSetup.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Shardmill/framing/AccountabilityDataProduct.hpp"

namespace PacketHandler {

struct TelemetryReading {
    int64_t numberOfBytesToSkip = 0;
    bool hasUMS = false;
    std::optional<Shardmill::AccountabilityDataProduct> adp;

    // Reads the metadata block when the set-up flags one; throws the
    // ShardmillError of that read, after `adpRead` has heard of a block that
    // was read before the failure.
    static TelemetryReading
    prepare(const PacketImportSetup& setup, const std::filesystem::path& file,
            const std::function<void(const Shardmill::AccountabilityDataProduct&)>& adpRead = {});

    // A socket import's reading: the UMS rule of a file, and no metadata
    // block, which a live stream does not carry.
    static TelemetryReading prepareStream(const PacketImportSetup& setup);

    // Starts the extractor on the file with the set-up's framing flags, from
    // the first packet of one of `firstPacket`'s types.
    std::future<Shardmill::ExtractionResult> start(Shardmill::Extractor& extractor, const PacketImportSetup& setup,
                                                   const std::filesystem::path& file,
                                                   const std::vector<Shardmill::PacketType>& firstPacket,
                                                   Shardmill::ReportHandler reportHandler) const;
    // Starts the extractor on a connection to the set-up's socket, at the
    // address its on-site flag chooses; the socket has been checked.
    std::future<Shardmill::ExtractionResult> startStream(Shardmill::Extractor& extractor,
                                                         const PacketImportSetup& setup,
                                                         Shardmill::ReportHandler reportHandler) const;
};

} // namespace PacketHandler
