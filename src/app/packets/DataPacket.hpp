#pragma once
// One packet of a project prepared for the document window's packet panels
// (the packet data window's list, its field table and parameter panel): the
// packet itself, a weak link to its project, and the row fields every
// packet row shows (PacketRowFields). Identified and compared by the
// packet's UUID alone, so rows of one packet with another position, event or
// project are equal. The three metadata texts are worked out when asked:
// only the panel of the one selected packet shows them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/packets/PacketRowFields.hpp"

namespace Corvale {

class Project;

class DataPacket : public PacketRowFields {
  public:
    // `packet` is not null.
    DataPacket(Shardmill::PacketPointer packet, int64_t index, std::optional<Support::UUID> eventID,
               std::optional<int64_t> eventCount, const std::shared_ptr<Project>& project);

    const Shardmill::PacketPointer& packet() const { return packet_; }
    // None once the project is gone.
    std::shared_ptr<Project> project() const { return project_.lock(); }

    // The science metadata's data type ("High Gain TOF", "QV", "N/A"), the
    // fragment offset in decimal, and "Y"/"N" for compression; the
    // placeholders "-", "-1", "N" for packets without such metadata.
    std::string dataTypeString() const;
    std::string fragmentOffsetString() const;
    std::string isCompressedString() const;

    friend bool operator==(const DataPacket& a, const DataPacket& b) { return a.id == b.id; }

  private:
    std::weak_ptr<Project> project_;
    Shardmill::PacketPointer packet_;
};

} // namespace Corvale

template <>
struct std::hash<Corvale::DataPacket> {
    size_t operator()(const Corvale::DataPacket& packet) const noexcept { return std::hash<Support::UUID>()(packet.id); }
};
