#pragma once
// What differs between the instruments, one row each: how the stream
// extractor turns a CCSDS packet into a record (which APIDs are the
// instrument's, the packet kind an APID names, the record of that kind), the
// start words its packet search looks for, the unit of the generation time's
// sub-seconds, the housekeeping ADC table and the names of the housekeeping and
// event-message packet kinds. The extractor, the packet families and the
// decoders consult the row instead of switching on the instrument; a new
// instrument adds a row.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"

namespace Shardmill {

class CCSDS;
class InstrumentAdcChannel;
class Packet;

// Makes the record of one kind from a CCSDS packet, after the kind's checks.
using RecordMaker = std::shared_ptr<Packet> (*)(const CCSDS& ccsds);

struct InstrumentProfile {
    InstrumentType instrument;

    // Packet construction: null for an instrument whose packets cannot be
    // read yet (`unsupportedText` is then logged before `unknownInstrument`).
    // `ownsAPID` (null: every APID) says whether a packet is the instrument's
    // at all; others are passed over. `packetTypeName` gives the short name of
    // the kind an APID names, none for an APID of no kind (logged and thrown
    // as `undefinedPacketAPID` with `undefinedAPIDText`, a format of the APID).
    // `record` builds that kind's record after its checks, or none for a kind
    // without records; with `hasTrailer` a wrong sync word is reported with
    // the kind's short name.
    std::shared_ptr<Packet> (*record)(int64_t apid, const CCSDS& ccsds);
    // The maker of the record `apid` names, for a table the extractor fills
    // once: null where `record` decides (an APID of no kind or of a kind
    // without records, a packet passed over) and for instruments without records.
    RecordMaker (*recordMaker)(int64_t apid);
    bool (*ownsAPID)(int64_t apid);
    std::optional<std::string_view> (*packetTypeName)(int64_t apid);
    std::string_view undefinedAPIDText;
    std::string_view unsupportedText;
    bool hasTrailer;

    // The start words a packet search looks for when the caller names none;
    // null when the stream is not searched then (it starts at its first byte).
    const std::vector<uint16_t>& (*startWords)();

    // Sub-second counts per second of a packet's generation time.
    double subSecondsPerSecond;

    // The housekeeping ADC channel with that number or mnemonic; null for
    // instruments without the shared channel table.
    std::optional<InstrumentAdcChannel> (*adcChannel)(int64_t rawValue);
    std::optional<InstrumentAdcChannel> (*adcChannelNamed)(std::string_view mnemonic);

    // Display names of the housekeeping and event-message packet kinds.
    std::optional<std::string_view> housekeepingPacketName;
    std::optional<std::string_view> eventMessagePacketName;
};

// The row of an instrument.
const InstrumentProfile& instrumentProfile(InstrumentType instrument);

} // namespace Shardmill
