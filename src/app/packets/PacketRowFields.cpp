/*
 * Turns a packet into the ready-made values of a table row. The constructor asks for the family's
 * contribution once, copies it into the row and then formats the texts, which depend on the copied
 * values. Packets without a science identity keep the placeholders set by the field defaults. The
 * date text is left out of construction and made on demand, with a stamp that tells whether the
 * kept text still fits. Colours come from static tables shared by the rows.
 */
#include "app/packets/PacketRowFields.hpp"

#include <array>
#include <iterator>

#include <fmt/format.h>

#include "Shardmill/qor/QORPacket.hpp"
#include "Shardmill/ruma/RumaPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/science/TavoSciDataPacket.hpp"
#include "app/time/TimeSetup.hpp"
#include "colours/Color.hpp"

namespace Corvale {

namespace {

using Shardmill::InstrumentType;

// The science metadata a row shows: AID and event number.
struct ScienceIdentity {
    uint32_t aid;
    uint16_t eventNumber;
};

// What a family contributes to a row, settled by one look at the packet's family.
struct FamilyFields {
    // Stays "-" when the packet's class does not match its instrument type. The view is copied
    // into the row, so a name assigned here must refer to storage that outlives the row, as string
    // literals do.
    std::string_view typeName = "-";
    bool runsTavoTypeFSW = false;
    bool hasMetaData = false;
    // Empty unless the packet is a science data packet by both type and class; the row's hasAid is
    // derived from this.
    std::optional<ScienceIdentity> science;
    Shardmill::TavoPacketType tavo = Shardmill::TavoPacketType::undefined;
    Shardmill::QORPacketType qor = Shardmill::QORPacketType::undefined;
    Shardmill::RumaPacketType ruma = Shardmill::RumaPacketType::undefined;
};

// Chooses the branch by instrument type and then confirms the class with a dynamic_cast, so a
// mismatch leaves the defaults in place instead of reading a wrong object.
FamilyFields familyFields(const Shardmill::Packet& packet) {
    FamilyFields fields;
    switch (packet.instrumentType()) {
    case InstrumentType::tavo:
        // Set before the cast, because it depends on the instrument alone and holds even if the
        // cast fails.
        fields.runsTavoTypeFSW = true;
        if (const auto* tavo = dynamic_cast<const Shardmill::TAVOPacket*>(&packet)) {
            fields.tavo = tavo->packetType();
            fields.typeName = Shardmill::name(fields.tavo);
            fields.hasMetaData = packet.isScience();
            if (fields.tavo == Shardmill::TavoPacketType::sciData)
                if (const auto* science = dynamic_cast<const Shardmill::TavoSciDataPacket*>(tavo))
                    fields.science = ScienceIdentity{science->metaData().aid, science->metaData().eventNumber};
        }
        break;
    case InstrumentType::ruma:
        fields.runsTavoTypeFSW = true;
        if (const auto* ruma = dynamic_cast<const Shardmill::RumaPacket*>(&packet)) {
            fields.ruma = ruma->packetType();
            fields.typeName = Shardmill::name(fields.ruma);
            fields.hasMetaData = packet.isScience();
            if (fields.ruma == Shardmill::RumaPacketType::sciData)
                if (const auto* science = dynamic_cast<const Shardmill::RumaSciDataPacket*>(ruma))
                    fields.science = ScienceIdentity{science->metaData().aid, science->metaData().eventNumber};
        }
        break;
    case InstrumentType::qor:
        // Qor rows get a type and a name only. Without a science identity their AID text is "-"
        // and their event number stays -1.
        if (const auto* qor = dynamic_cast<const Shardmill::QORPacket*>(&packet)) {
            fields.qor = qor->packetType();
            fields.typeName = Shardmill::packetName(fields.qor);
        }
        break;
    case InstrumentType::hek:
        fields.typeName = "HEK not implemented yet";
        break;
    case InstrumentType::unknown:
        fields.typeName = "Unknown Instrument";
        break;
    }
    return fields;
}

} // namespace

PacketRowFields::PacketRowFields(const Shardmill::Packet& packet, int64_t index, std::optional<Support::UUID> eventID,
                                 std::optional<int64_t> eventCount)
    : eventID(eventID),
      eventCount(eventCount),
      id(packet.uuid()),
      packetCount(packet.packetCount()),
      packetGenerationTime(packet.packetGenerationTime()),
      sequenceCount(packet.sequenceCount()),
      index(index) {
    const FamilyFields family = familyFields(packet);
    packetTypeString = family.typeName;
    runsTavoTypeFSW = family.runsTavoTypeFSW;
    hasMetaData = family.hasMetaData;
    tavoPacketType = family.tavo;
    qorPacketType = family.qor;
    rumaPacketType = family.ruma;
    hasAid = family.science.has_value();
    // Without an identity both numbers keep -1, which lies outside the unsigned ranges they are
    // read from and so cannot be mistaken for a real value.
    if (family.science) {
        aid = family.science->aid;
        eventNumber = family.science->eventNumber;
    }
    setDecimal(packetCountString, packetCount);
    setDecimal(sequenceCountString, sequenceCount);
    // The AID is held in 64 bits to make room for -1; the cast back to 32 bits gives exactly eight
    // digits. An AID of 26 becomes "0x0000001A".
    if (runsTavoTypeFSW && hasAid)
        fmt::format_to(std::back_inserter(aidString), "0x{:08X}", static_cast<uint32_t>(aid));
    else
        aidString = "-";
    fmt::format_to(std::back_inserter(packetGenerationTimeString), "{:.3f}s", packetGenerationTime);
}

const Colours::PlatformColor& PacketRowFields::cycleColor(int64_t value) {
    // The sixteen colours are converted once, on the first call, and later calls only index the
    // table.
    static const std::array<Colours::PlatformColor, 16> cycle = [] {
        std::array<Colours::PlatformColor, 16> colours;
        for (int64_t i = 0; i < 16; ++i) colours[size_t(i)] = Colours::Color::cycleColor(i).platformColor();
        return colours;
    }();
    // Must come before the modulo: in C++ -1 % 16 is -1, which as a size_t would index far outside
    // the table. Values 2 and 18 both give entry 2.
    if (value < 0) return clearColor();
    return cycle[size_t(value % 16)];
}

// The digits are written to a buffer inside the formatter and then assigned, so the string can
// reuse the capacity it already has.
void PacketRowFields::setDecimal(std::string& text, int64_t value) {
    const fmt::format_int digits(value);
    text.assign(digits.data(), digits.size());
}

const Colours::PlatformColor& PacketRowFields::clearColor() {
    static constexpr Colours::PlatformColor clear = Colours::PlatformColor::sRGB(0, 0, 0, 0);
    return clear;
}

// Keeps one text per row and compares stamps only, so a changed stamp replaces the text behind a
// reference returned earlier. The method is const but writes the mutable fields without a lock, so
// calls on one row must not overlap.
const std::string& PacketRowFields::packetGenerationTimeUTC(const TimeSetup& timeSetup) const {
    if (utcStamp_ != timeSetup.stamp()) {
        utc_ = timeSetup.dateString(std::optional<double>(packetGenerationTime), std::string());
        // Stored after the text: if the conversion throws, the old stamp remains and the next read
        // tries again. An empty result is kept like any other text.
        utcStamp_ = timeSetup.stamp();
    }
    return utc_;
}

} // namespace Corvale
