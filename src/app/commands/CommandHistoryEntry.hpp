#pragma once
// One command of a Tavo status packet's command history: the state, sequence
// number and opcode one of the packet's three command slots reports, with the
// instrument's command counters and the generation and execution times. A
// `Block` holds the three entries of one packet. The command history of a
// document extracts the blocks of its packets; the executed-commands window
// lists them.
//
// The execution time is the generation time minus an offset from the
// packet's sequence count: its low five bits minus the command's sequence
// number, plus 31 when that is not positive (equal counts give 31).

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct CommandHistoryEntry {
    // The completion state of a command, stored as its raw value.
    enum class CommandHistoryState : int64_t { none = 0, okay, busy, crclen, id, other, param, mode };

    // The ephemeris time of an entry whose times were not worked out through SPICE.
    static constexpr double notComputed = -std::numeric_limits<double>::max();
    // The date of an entry without one: 0001-01-01T00:00:00Z.
    static constexpr Support::Date distantPast{-63113904000.0};

    Support::UUID id;
    double generationTime = 0;
    Support::Date generationDate;
    std::optional<double> generationET;
    int64_t sequenceCount = 0;
    int64_t acceptedCount = 0;
    bool acceptedCountOverflow = false;
    int64_t executedCount = 0;
    bool executedCountOverflow = false;
    int64_t rejectedCount = 0;
    bool rejectedCountOverflow = false;
    int64_t executionSequenceCountOffset = 0;
    double executionTime = 0;
    Support::Date executionDate;
    std::optional<double> executionET;
    CommandHistoryState state = CommandHistoryState::none;
    int64_t opCode = 0;
    std::shared_ptr<const PacketDecoder::InstrumentCommand> command; // a Tavo command only
    bool isMatched = false;

    // The state of a raw value 0 to 7; none for any other.
    static std::optional<CommandHistoryState> stateFrom(int64_t rawValue);
    // "okay", "busy", ...
    static std::string_view name(CommandHistoryState state);

    // "A: 12 E: 11 R: 1 SC: 5 opcode: 64 state: okay ?" (the command's text in place of "?").
    std::string description() const;

    // Equal when opcode, sequence number and state are.
    friend bool operator==(const CommandHistoryEntry& a, const CommandHistoryEntry& b) {
        return a.opCode == b.opCode && a.sequenceCount == b.sequenceCount && a.state == b.state;
    }

    // The offset of a command's execution before its status packet.
    static int64_t executionOffset(int64_t packetSequenceCount, int64_t commandSequenceCount);

    // The three entries of one status packet.
    struct Block;
    // Reads the blocks of many packets with one set of definitions.
    class BlockReader;
};

// The three entries of one status packet, read from the slots numbered 1 to 3.
struct CommandHistoryEntry::Block {
    CommandHistoryEntry first;
    CommandHistoryEntry second;
    CommandHistoryEntry third;

    // The block of a Tavo status packet; none for any other packet, without
    // the housekeeping item list of the instrument (Hek and unknown
    // instruments have none), with an item missing or a state outside 0
    // to 7. Without SPICE the dates follow from the clock epoch (the
    // distant past without one, and for Qor) and both ephemeris times are
    // `notComputed`; with SPICE (Tavo only; other instruments give none)
    // they are converted through the Tavo host's clock. Throws a
    // `PacketDecoderError`, a `SpiceError` or, on a stop request,
    // `Support::CancellationError`.
    static std::optional<Block>
    extract(const Shardmill::Packet& packet, Shardmill::InstrumentType instrument,
            const PacketDecoder::CommandDictionary& commands, const PacketDecoder::ContentDictionary& packets,
            const PacketDecoder::PacketItemTypes& types, const PacketDecoder::PacketItemStates& states,
            std::optional<Support::Date> instrumentClockEpoch, bool useSpice, std::stop_token stop = {});
};

// The status frame of one set of definitions compiled once, for reading the
// blocks of many packets as `Block::extract` reads one. Immutable, so threads
// may share it; each caller brings its own `Scratch`, reused packet after
// packet, so that a read allocates nothing for the decoding.
class CommandHistoryEntry::BlockReader {
  public:
    // What one caller reuses from packet to packet.
    struct Scratch {
        std::vector<PacketDecoder::DecodedItem> decoded;
        // When set (to something that keeps the command dictionary alive),
        // the entries hold their command through it instead of through the
        // dictionary's own pointer, so that readers on many threads do not
        // all count references on the same few commands.
        std::shared_ptr<const void> keeper;
    };

    BlockReader(Shardmill::InstrumentType instrument, const PacketDecoder::ContentDictionary& packets,
                const PacketDecoder::PacketItemTypes& types, const PacketDecoder::PacketItemStates& states);

    // Whether the packet is of the kind that carries a block (a Tavo status
    // packet); `read` gives no block for any other.
    static bool mayCarryBlock(const Shardmill::Packet& packet);

    // As Block::extract with the definitions this reader was made with.
    std::optional<Block> read(const Shardmill::Packet& packet, const PacketDecoder::CommandDictionary& commands,
                              std::optional<Support::Date> instrumentClockEpoch, bool useSpice, std::stop_token stop,
                              Scratch& scratch) const;

  private:
    std::optional<int64_t> raw(const Scratch& scratch, size_t index) const;

    Shardmill::InstrumentType instrument_;
    std::optional<PacketDecoder::FrameDecoder> frame_;
    // Where each item read lies in the frame (-1: not there).
    std::array<int, 15> positions_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

} // namespace Corvale
