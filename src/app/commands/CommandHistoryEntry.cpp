/*
 * Reads the command block of a status housekeeping packet: six counters shared by the block and
 * three slots, each a state, a sequence count and an opcode. A `BlockReader` compiles a reduced
 * frame once and notes where each wanted item sits; `read` then decodes a packet into the caller's
 * scratch, fetches raw values by those positions and builds one entry per slot. A block is given
 * whole or not at all. `Block::extract` does the same for a single packet with a reader made on
 * the spot.
 */
#include "app/commands/CommandHistoryEntry.hpp"

#include <algorithm>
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

// Indexed by the numeric value of the state, so the order must follow the enum; the eight names
// cover the values 0 to 7 that `stateFrom` accepts.
constexpr std::array<std::string_view, 8> stateNames{"none", "okay", "busy", "crclen", "id", "other", "param", "mode"};

// A null result, for an instrument not listed here or a dictionary without the packet, leaves the
// reader without a frame, and such a reader gives no blocks.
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

// The items a block reads, in the order of `BlockReader::positions_`.
constexpr std::array<std::string_view, 15> blockItems{
    "acptCnt", "acptOvrflw", "execCnt", "execOvrflw", "rjctCnt",   "rjctOvrflw", "cmdState1", "cmdSeq1",
    "cmdOp1",  "cmdState2",  "cmdSeq2", "cmdOp2",     "cmdState3", "cmdSeq3",    "cmdOp3"};

} // namespace

// The raw value of the first decoded item of that name: at its place in the
// frame when the decoding gave every item, otherwise looked up by name.
std::optional<int64_t> CommandHistoryEntry::BlockReader::raw(const Scratch& scratch, size_t index) const {
    const auto& decoded = scratch.decoded;
    const int position = positions_[index];
    const auto& compiled = frame_->items();
    // Equal sizes suggest that every compiled item was decoded, so the noted position can be used
    // directly. A negative position then means the frame has no such item, and a search by name
    // would be wasted.
    if (decoded.size() == compiled.size()) {
        if (position < 0) return std::nullopt;
        // The address comparison confirms that the value at this place belongs to the expected
        // item; if it does not, the search by name below decides.
        if (decoded[size_t(position)].item == &compiled[size_t(position)]) return decoded[size_t(position)].rawValue;
    }
    const auto name = blockItems[index];
    for (const auto& item : decoded)
        if (item.item && item.item->item->name == name) return item.rawValue;
    return std::nullopt;
}

// The range check comes before the cast because `name` indexes its table with the state unchecked:
// 7 is accepted, 8 and -1 give none.
std::optional<CommandHistoryEntry::CommandHistoryState> CommandHistoryEntry::stateFrom(int64_t rawValue) {
    if (rawValue < 0 || rawValue > 7) return std::nullopt;
    return CommandHistoryState(rawValue);
}

std::string_view CommandHistoryEntry::name(CommandHistoryState state) { return stateNames[size_t(state)]; }

// `command` may be null, since `read` attaches only Tavo commands found in the dictionary; the
// text then ends in "?".
std::string CommandHistoryEntry::description() const {
    return fmt::format("A: {} E: {} R: {} SC: {} opcode: {} state: {} {}", acceptedCount, executedCount, rejectedCount,
                       sequenceCount, opCode, name(state), command ? command->description : "?");
}

int64_t CommandHistoryEntry::executionOffset(int64_t packetSequenceCount, int64_t commandSequenceCount) {
    // Only the low five bits of the packet's count take part: a packet count of 37 enters as 5,
    // and with a command count of 3 the difference is 2.
    const int64_t offset = (packetSequenceCount & 0x1F) - commandSequenceCount;
    return offset <= 0 ? offset + 31 : offset;
}

std::optional<CommandHistoryEntry::Block> CommandHistoryEntry::Block::extract(
    const Shardmill::Packet& packet, Shardmill::InstrumentType instrument,
    const PacketDecoder::CommandDictionary& commands, const PacketDecoder::ContentDictionary& packets,
    const PacketDecoder::PacketItemTypes& types, const PacketDecoder::PacketItemStates& states,
    std::optional<Support::Date> instrumentClockEpoch, bool useSpice, std::stop_token stop) {
    // Tested before the packet's class, so a requested stop throws even for a packet that could
    // not carry a block.
    if (stop.stop_requested()) throw Support::CancellationError();
    // `read` repeats this test, but making it here spares compiling a frame for a packet that
    // gives nothing.
    if (!dynamic_cast<const Shardmill::TavoStatusPacket*>(&packet)) return std::nullopt;
    // This scratch is given no keeper, so the entries share ownership of their commands directly
    // with the dictionary.
    BlockReader::Scratch scratch;
    return BlockReader(instrument, packets, types, states)
        .read(packet, commands, instrumentClockEpoch, useSpice, stop, scratch);
}

CommandHistoryEntry::BlockReader::BlockReader(Shardmill::InstrumentType instrument,
                                              const PacketDecoder::ContentDictionary& packets,
                                              const PacketDecoder::PacketItemTypes& types,
                                              const PacketDecoder::PacketItemStates& states)
    : instrument_(instrument) {
    // Blocks are built from raw values alone, so no converters are needed and one empty set serves
    // all readers.
    static const PacketDecoder::PacketItemConverters noConverters;
    const auto* items = housekeepingItems(instrument, packets);
    if (!items) return;
    // Only the counters and command slots are read, with the items whose
    // decoding can fail (an element the raw-value reader refuses), so that a
    // packet that does not decode in full fails as it would. The rest of the
    // frame (the ADC values) is not decoded.
    const auto mayFail = [&](const PacketDecoder::PacketItem& item) {
        // A trial compile of the single item shows whether it has a known type and is well formed,
        // yet cannot be read.
        const auto compiled = PacketDecoder::CompiledItem::compile(item, types, states, noConverters);
        return compiled.type && !compiled.malformed && compiled.unreadable;
    };
    PacketDecoder::PacketItems read;
    // The dictionary's order is kept, and a block item the dictionary lacks is simply not added;
    // `raw` then reports it as missing.
    for (const auto& item : *items)
        if (std::find(blockItems.begin(), blockItems.end(), item.name) != blockItems.end() || mayFail(item))
            read.push_back(item);
    frame_.emplace(read, types, states, noConverters);
    // Positions count within the reduced list `read`, not within the dictionary's list. Stopping
    // at the first match agrees with the search by name in `raw`, which also returns the first of
    // several items with one name.
    for (size_t k = 0; k < blockItems.size(); ++k)
        for (size_t position = 0; position < read.size(); ++position)
            if (read[position].name == blockItems[k]) {
                positions_[k] = int(position);
                break;
            }
}

// A cheap test that needs no decoding. True does not promise a block, as `read` can still find
// items missing or a state out of range.
bool CommandHistoryEntry::BlockReader::mayCarryBlock(const Shardmill::Packet& packet) {
    return dynamic_cast<const Shardmill::TavoStatusPacket*>(&packet) != nullptr;
}

// The reader itself is not changed here; what varies per packet goes into `scratch`.
// `CommandHistory::load` relies on this when its chunks share one reader, each with its own
// scratch.
std::optional<CommandHistoryEntry::Block> CommandHistoryEntry::BlockReader::read(
    const Shardmill::Packet& packet, const PacketDecoder::CommandDictionary& commands,
    std::optional<Support::Date> instrumentClockEpoch, bool useSpice, std::stop_token stop, Scratch& scratch) const {
    if (stop.stop_requested()) throw Support::CancellationError();
    if (!dynamic_cast<const Shardmill::TavoStatusPacket*>(&packet)) return std::nullopt;
    if (!frame_) return std::nullopt;
    const auto instrument = instrument_;
    // Ruma's clock has no SPICE conversion here: no block rather than a wrong time.
    if (useSpice && instrument == Shardmill::InstrumentType::ruma) return std::nullopt;

    // A decoding error is not caught here but passes to the caller, unlike a missing item, which
    // gives no block.
    frame_->decode(packet.data(), scratch.decoded);

    const auto accepted = raw(scratch, 0), acceptedOverflow = raw(scratch, 1);
    const auto executed = raw(scratch, 2), executedOverflow = raw(scratch, 3);
    const auto rejected = raw(scratch, 4), rejectedOverflow = raw(scratch, 5);
    // The counters go into all three entries, so a single missing one rules out the whole block.
    if (!accepted || !acceptedOverflow || !executed || !executedOverflow || !rejected || !rejectedOverflow)
        return std::nullopt;

    const double generationTime =
        double(packet.packetGenerationTimeSeconds()) + double(packet.packetGenerationTimeSubSeconds()) / 65535.0;

    auto entry = [&](int slot) -> std::optional<CommandHistoryEntry> {
        // Slots start after the six counters and take three items each: slot 1 begins at index 6,
        // slot 2 at 9 and slot 3 at 12, in the order state, sequence count, opcode.
        const size_t base = 6 + size_t(slot - 1) * 3;
        const auto rawState = raw(scratch, base);
        if (!rawState) return std::nullopt;
        // An empty slot has the valid state `none` and still yields an entry; only a value outside
        // 0 to 7 fails.
        const auto commandState = CommandHistoryEntry::stateFrom(*rawState);
        if (!commandState) return std::nullopt;
        const auto sequence = raw(scratch, base + 1);
        if (!sequence) return std::nullopt;
        const auto opCode = raw(scratch, base + 2);
        if (!opCode) return std::nullopt;

        CommandHistoryEntry e;
        e.id = packet.uuid();
        e.acceptedCount = *accepted;
        // Only a raw value of exactly 1 sets an overflow flag.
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
        // Each count of the offset is taken as one second, so a packet generated at 1000.5 with an
        // offset of 2 gives an execution time of 998.5.
        e.executionTime = generationTime - double(e.executionSequenceCountOffset);

        // Ruma with SPICE has already returned above, so only Tavo takes this branch. Each time is
        // converted to ephemeris time first, and the date is derived from that.
        if (useSpice && instrument == Shardmill::InstrumentType::tavo) {
            const auto host = Spice::SpiceObject(Spice::SpiceObject::tavoHost);
            e.generationET = Spice::sclk2et(e.generationTime, 1, false, host);
            e.generationDate = Spice::et2date(*e.generationET);
            e.executionET = Spice::sclk2et(e.executionTime, 1, false, host);
            e.executionDate = Spice::et2date(*e.executionET);
        } else {
            if (instrument == Shardmill::InstrumentType::qor) {
                Support::namedLogger<"CommandHistoryEntry">()->error("{} not implemented yet", "QOR");
                e.generationDate = e.executionDate = distantPast;
            } else if (instrumentClockEpoch) {
                // Both times are seconds counted from the epoch: a value of 3600 gives a date one
                // hour after it.
                e.generationDate = instrumentClockEpoch->addingTimeInterval(e.generationTime);
                e.executionDate = instrumentClockEpoch->addingTimeInterval(e.executionTime);
            } else {
                // Without an epoch the entry is still made, with `distantPast` in place of both
                // dates.
                e.generationDate = e.executionDate = distantPast;
            }
            e.generationET = e.executionET = notComputed;
        }
        // With a keeper, the pointer refers to the dictionary's command but shares ownership with
        // the keeper, so the keeper must hold whatever owns the dictionary. `CommandHistory::load`
        // uses one keeper per chunk, so chunks do not contend for the reference count of the same
        // command. Without a keeper the dictionary's own pointer is copied.
        if (const auto found = commands.find(e.opCode);
            found != commands.end() && found->second && found->second->instrument() == Shardmill::InstrumentType::tavo)
            e.command = scratch.keeper ? std::shared_ptr<const PacketDecoder::InstrumentCommand>(scratch.keeper,
                                                                                                 found->second.get())
                                       : found->second;
        return e;
    };

    // Slot 1 becomes `first`, the newest entry for `CommandHistory::merge`. One unusable slot
    // drops the block, so a merge always sees three comparable slots.
    auto first = entry(1);
    if (!first) return std::nullopt;
    auto second = entry(2);
    if (!second) return std::nullopt;
    auto third = entry(3);
    if (!third) return std::nullopt;
    return Block{std::move(*first), std::move(*second), std::move(*third)};
}

} // namespace Corvale
