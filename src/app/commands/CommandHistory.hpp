#pragma once
// A project's executed-command history: the command reports of its status
// housekeeping packets, read one packet after another in list order and
// merged into one list without repeats, oldest first. The document's cache
// set-up configures it and asks it to load; the executed-commands viewer
// reads `history`.
//
// Merging a packet's block (third is the oldest slot, first the newest)
// against the last entry kept: equal to `first` adds nothing, equal to
// `second` adds `first`, equal to `third` adds `second` and `first`, no
// overlap adds all three; empty slots (`none`) are never added. Entries are
// the same report when opcode, sequence count and state are.
//
// Thread-safe: the decoding tables are one shared, immutable snapshot that a
// load takes once when it starts (a later `configure` makes a new snapshot
// for the next load and leaves a running one untouched); no lock is held
// while packets decode. A load reads the packets in chunks side by side
// (oneTBB) and joins the chunks' entries in packet order: the history is the
// one a walk through the packets one after another gives.
//
//   history.configure(InstrumentType::tavo, commands, content, types, states, epoch);
//   auto loaded = history.load(packets, stop);   // a count or a CorvaleError

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/Date.hpp"
#include "app/commands/CommandHistoryEntry.hpp"
#include "app/project/CorvaleError.hpp"

namespace Corvale {

class CommandHistory {
  public:
    // The decoding set-up one packet is decoded with.
    struct Tables {
        Shardmill::InstrumentType instrument = Shardmill::InstrumentType::unknown;
        PacketDecoder::CommandDictionary commands;
        // The housekeeping packet's content definition only.
        PacketDecoder::ContentDictionary packets;
        PacketDecoder::PacketItemTypes types;
        PacketDecoder::PacketItemStates states;
        std::optional<Support::Date> instrumentClockEpoch;
        // Whether the project's SPICE kernels were loaded; entry times still
        // come from the clock epoch.
        bool useSpice = false;
    };

    // The number of entries of the new history, or the failure.
    using LoadResult = std::variant<int64_t, CorvaleError>;

    CommandHistory() = default;
    CommandHistory(const CommandHistory&) = delete;
    CommandHistory& operator=(const CommandHistory&) = delete;

    // New decoding tables, shared by every later packet decode.
    void configure(Tables tables);
    std::shared_ptr<const Tables> tables() const;

    std::vector<CommandHistoryEntry> history() const;
    void clearHistory();

    // Decodes the packets in order and replaces `history` with the merged
    // entries. A stop gives `cancellationError`, a decoding failure that
    // error as a CorvaleError; `history` is then left as it was and no later
    // packet is decoded. An empty list gives an empty history without a decode.
    LoadResult load(const std::vector<Shardmill::PacketPointer>& packets, std::stop_token stop = {});

    // Folds one packet's block into `entries`.
    static void merge(std::vector<CommandHistoryEntry>& entries, const CommandHistoryEntry::Block& block);

  private:
    // The tables with their status frame compiled once.
    struct Snapshot {
        explicit Snapshot(Tables t)
            : tables(std::move(t)), reader(tables.instrument, tables.packets, tables.types, tables.states) {}
        Tables tables;
        CommandHistoryEntry::BlockReader reader;
    };
    std::shared_ptr<const Snapshot> snapshot() const;

    mutable std::mutex mutex_;
    std::shared_ptr<const Snapshot> snapshot_ = std::make_shared<const Snapshot>(Tables{});
    std::vector<CommandHistoryEntry> history_;
};

} // namespace Corvale
