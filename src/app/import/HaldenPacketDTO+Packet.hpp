#pragma once
// One telemetry packet as the remote research database's record, for the
// upload: its identity, primary header, generation time (the packet's own, in
// instrument seconds, and the UTC date the caller worked out), the raw data
// compressed as asked, and its kind flags.

#include <cstdint>
#include <optional>

#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/HaldenPacketDTO.hpp"

namespace Corvale {

// PacketDataError incorrectSpectrometer ("Instrument ID undefined for <name>")
// for an instrument without a fixed instrument identifier; the compression's
// error passes through.
HaldenModels::HaldenPacketDTO haldenPacketDTO(const Shardmill::Packet& packet, Support::Date utcTime,
                                              std::optional<Support::UUID> dataSetID,
                                              std::optional<int64_t> datasetIdentifier,
                                              HaldenModels::CompressionAlgorithm compression);

} // namespace Corvale
