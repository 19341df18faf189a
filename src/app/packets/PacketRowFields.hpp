#pragma once
// What every packet row of the packet viewers shows, derived from a packet
// once: identity, counts, generation time, the instrument family's packet
// type, and the AID and event number of science-transfer packets. The
// document window's rows (`DataPacket`) and the Packets window's rows
// (`PacketListTableRow`) both are these fields plus their own.
//
// The family is settled by one visit of the packet (Tavo, Ruma, Qor, other);
// missing values have fixed placeholders: "-" for texts, -1 for AIDs and
// event numbers, the clear colour. The generation time as a date is made on
// first read, by the time set-up asked, and kept while that set-up's settings
// stay (its stamp): a conversion per packet when a large project loads costs
// more than the whole rest of the row.
//
//   Corvale::PacketRowFields row(*packet, 0, std::nullopt, std::nullopt);
//   row.aidString;                              // "0x0000001A" or "-"
//   row.packetGenerationTimeUTC(timeSetup);     // "2031-045/12:30:05", "" when no date results

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/values/UUID.hpp"
#include "colours/PlatformColor.hpp"

namespace Corvale {

class TimeSetup;

struct PacketRowFields {
    PacketRowFields(const Shardmill::Packet& packet, int64_t index, std::optional<Support::UUID> eventID,
                    std::optional<int64_t> eventCount);

    // The colour of the cycle of sixteen for a value of 0 and above (value
    // modulo 16); the clear colour for a negative value.
    static const Colours::PlatformColor& cycleColor(int64_t value);
    static const Colours::PlatformColor& clearColor();
    // `text` becomes the decimal form of `value`, in its own storage.
    static void setDecimal(std::string& text, int64_t value);

    std::optional<Support::UUID> eventID;
    std::optional<int64_t> eventCount;
    Support::UUID id;
    int64_t packetCount = 0;
    std::string packetCountString;
    double packetGenerationTime = 0;
    std::string packetGenerationTimeString; // "%.3fs"
    bool runsTavoTypeFSW = false;
    bool hasAid = false;
    int64_t aid = -1;
    std::string aidString; // "0x%08X" or "-"
    // "HEK not implemented yet", "Unknown Instrument", "-" or the family's type name.
    std::string_view packetTypeString;
    bool hasMetaData = false;
    int64_t eventNumber = -1;
    int64_t sequenceCount = 0;
    std::string sequenceCountString;
    int64_t index = 0;
    // The packet's type in its family; `undefined` for the other families.
    Shardmill::TavoPacketType tavoPacketType = Shardmill::TavoPacketType::undefined;
    Shardmill::QORPacketType qorPacketType = Shardmill::QORPacketType::undefined;
    Shardmill::RumaPacketType rumaPacketType = Shardmill::RumaPacketType::undefined;

    const Colours::PlatformColor& aidColor() const { return hasAid ? cycleColor(aid) : clearColor(); }

    // The generation time as a date of the time set-up; "" when no date
    // results (a failed SPICE conversion is logged by the time set-up).
    const std::string& packetGenerationTimeUTC(const TimeSetup& timeSetup) const;

  private:
    mutable std::string utc_;
    // The time set-up's stamp the text was made with; 0 before the first read.
    mutable uint64_t utcStamp_ = 0;
};

} // namespace Corvale
