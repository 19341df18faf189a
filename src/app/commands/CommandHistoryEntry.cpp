#include "app/commands/CommandHistoryEntry.hpp"

#include <array>
#include <vector>

#include <fmt/format.h>

#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {

namespace {

constexpr std::array<std::string_view, 8> stateNames{"none", "okay", "busy", "crclen", "id", "other", "param", "mode"};

const PacketDecoder::PacketItems* housekeepingItems(Shardmill::InstrumentType instrument,
                                                    const PacketDecoder::ContentDictionary& dictionary) {
    switch (instrument) {
    case Shardmill::InstrumentType::tavo:
        return dictionary.find(Shardmill::TavoPacketType::status);
    case Shardmill::InstrumentType::qor:
        return dictionary.find(Shardmill::QORPacketType::hk);
    case Shardmill::InstrumentType::ruma:
        return dictionary.find(Shardmill::RumaPacketType::analogHK);
    default:
        return nullptr;
    }
}

// The raw values of a decoded frame, looked up by item name.
class DecodedFrame {
  public:
    explicit DecodedFrame(std::vector<PacketDecoder::DecodedItem> items) : items_(std::move(items)) {}
    std::optional<int64_t> raw(std::string_view name) const {
        for (const auto& decoded : items_)
            if (decoded.item && decoded.item->item->name == name) return decoded.rawValue;
        return std::nullopt;
    }

  private:
    std::vector<PacketDecoder::DecodedItem> items_;
};

} // namespace

std::optional<CommandHistoryEntry::CommandHistoryState> CommandHistoryEntry::stateFrom(int64_t rawValue) {
    if (rawValue < 0 || rawValue > 7) return std::nullopt;
    return CommandHistoryState(rawValue);
}

std::string_view CommandHistoryEntry::name(CommandHistoryState state) { return stateNames[size_t(state)]; }

std::string CommandHistoryEntry::description() const {
    return fmt::format("A: {} E: {} R: {} SC: {} opcode: {} state: {} {}", acceptedCount, executedCount, rejectedCount,
                       sequenceCount, opCode, name(state), command ? command->description : "?");
}

int64_t CommandHistoryEntry::executionOffset(int64_t packetSequenceCount, int64_t commandSequenceCount) {
    const int64_t offset = (packetSequenceCount & 0x1F) - commandSequenceCount;
    return offset <= 0 ? offset + 31 : offset;
}

std::optional<CommandHistoryEntry::Block> CommandHistoryEntry::Block::extract(
    const Shardmill::Packet& packet, Shardmill::InstrumentType instrument,
    const PacketDecoder::CommandDictionary& commands, const PacketDecoder::ContentDictionary& packets,
    const PacketDecoder::PacketItemTypes& types, const PacketDecoder::PacketItemStates& states,
    std::optional<Support::Date> instrumentClockEpoch, bool useSpice, std::stop_token stop) {
    if (stop.stop_requested()) throw Support::CancellationError();
    if (!dynamic_cast<const Shardmill::TavoStatusPacket*>(&packet)) return std::nullopt;
    const auto* items = housekeepingItems(instrument, packets);
    if (!items) return std::nullopt;
    // Ruma's clock has no SPICE conversion here: no block rather than a wrong time.
    if (useSpice && instrument == Shardmill::InstrumentType::ruma) return std::nullopt;

    static const PacketDecoder::PacketItemConverters noConverters;
    std::vector<PacketDecoder::DecodedItem> decoded;
    PacketDecoder::FrameDecoder(*items, types, states, noConverters).decode(packet.data(), decoded);
    const DecodedFrame frame(std::move(decoded));

    const auto accepted = frame.raw("acptCnt"), acceptedOverflow = frame.raw("acptOvrflw");
    const auto executed = frame.raw("execCnt"), executedOverflow = frame.raw("execOvrflw");
    const auto rejected = frame.raw("rjctCnt"), rejectedOverflow = frame.raw("rjctOvrflw");
    if (!accepted || !acceptedOverflow || !executed || !executedOverflow || !rejected || !rejectedOverflow)
        return std::nullopt;

    const double generationTime =
        double(packet.packetGenerationTimeSeconds()) + double(packet.packetGenerationTimeSubSeconds()) / 65535.0;

    auto entry = [&](int slot) -> std::optional<CommandHistoryEntry> {
        const auto rawState = frame.raw(fmt::format("cmdState{}", slot));
        if (!rawState) return std::nullopt;
        const auto commandState = CommandHistoryEntry::stateFrom(*rawState);
        if (!commandState) return std::nullopt;
        const auto sequence = frame.raw(fmt::format("cmdSeq{}", slot));
        if (!sequence) return std::nullopt;
        const auto opCode = frame.raw(fmt::format("cmdOp{}", slot));
        if (!opCode) return std::nullopt;

        CommandHistoryEntry e;
        e.id = packet.uuid();
        e.acceptedCount = *accepted;
        e.acceptedCountOverflow = *acceptedOverflow == 1;
        e.executedCount = *executed;
        e.executedCountOverflow = *executedOverflow == 1;
        e.rejectedCount = *rejected;
        e.rejectedCountOverflow = *rejectedOverflow == 1;
        e.state = *commandState;
        e.sequenceCount = *sequence;
        e.opCode = *opCode;
        e.generationTime = generationTime;
        e.executionSequenceCountOffset = executionOffset(packet.sequenceCount(), e.sequenceCount);
        e.executionTime = generationTime - double(e.executionSequenceCountOffset);

        if (useSpice && instrument == Shardmill::InstrumentType::tavo) {
            const auto host = Spice::SpiceObject(Spice::SpiceObject::tavoHost);
            e.generationET = Spice::sclk2et(e.generationTime, 1, false, host);
            e.generationDate = Spice::et2date(*e.generationET);
            e.executionET = Spice::sclk2et(e.executionTime, 1, false, host);
            e.executionDate = Spice::et2date(*e.executionET);
        } else {
            if (instrument == Shardmill::InstrumentType::qor) {
                Support::logger("CommandHistoryEntry")->error("{} not implemented yet", "QOR");
                e.generationDate = e.executionDate = distantPast;
            } else if (instrumentClockEpoch) {
                e.generationDate = instrumentClockEpoch->addingTimeInterval(e.generationTime);
                e.executionDate = instrumentClockEpoch->addingTimeInterval(e.executionTime);
            } else {
                e.generationDate = e.executionDate = distantPast;
            }
            e.generationET = e.executionET = notComputed;
        }
        if (const auto found = commands.find(e.opCode);
            found != commands.end() && found->second && found->second->instrument() == Shardmill::InstrumentType::tavo)
            e.command = found->second;
        return e;
    };

    auto first = entry(1);
    if (!first) return std::nullopt;
    auto second = entry(2);
    if (!second) return std::nullopt;
    auto third = entry(3);
    if (!third) return std::nullopt;
    return Block{std::move(*first), std::move(*second), std::move(*third)};
}

} // namespace Corvale
