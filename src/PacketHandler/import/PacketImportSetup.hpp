#pragma once
// The description of one telemetry import: where the packets come from, which
// instrument, version and flight software wrote them, how the stream is
// framed, the time base of the instrument clock, the references chosen for the
// project the import makes, and the SPICE meta-kernel. A plain value that is
// never stored; the import window edits a copy and hands it back.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PacketHandler/import/MissionPhase.hpp"
#include "PacketHandler/socket/SocketDefinition.hpp"
#include "PacketHandler/time/InstrumentTimezone.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace PacketHandler {

struct PacketImportSetup {
    enum class Source { socket, file };

    Source source = Source::file;
    Shardmill::InstrumentType instrument = Shardmill::InstrumentType::tavo;
    int64_t instrumentVersion = 1;
    int64_t fsw = 9;
    MissionPhase missionPhase = MissionPhase::development;
    bool isSFDUWrapped = false;
    bool hasUmsHeader = false;
    bool isBDSEmulator = false;
    bool isADP = false;
    std::string projectName;
    double instrumentLaunchTime = 0;
    Support::Date instrumentEpoch;
    InstrumentTimezone instrumentTimezone = InstrumentTimezone::utc;
    std::optional<SocketDefinition> socket;
    // Which address of `socket` a socket import connects to: the on-site one
    // when set (the settings' "packetImportIsOnSite"), else the off-site one.
    bool isOnSite = true;
    std::optional<std::filesystem::path> dataSource;
    // Names the data source: the file's absolute path, as bytes.
    std::optional<std::vector<uint8_t>> dataSourceBookmark;
    std::optional<Support::UUID> lineCatalog;
    std::optional<Support::UUID> spectrumTemplate;
    std::optional<Support::UUID> compositionTypeCatalog;
    std::optional<Support::UUID> target;
    std::optional<std::filesystem::path> metaKernel;
};

} // namespace PacketHandler
