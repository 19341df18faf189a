#pragma once
// A project's command events, one entry per packet it was asked about: the
// command event of an executed-command report, nothing for any other packet,
// a failure, or an extraction still at work. Each packet is extracted at most
// once: the first request runs the extraction and every concurrent request
// for the same packet waits for that same run (a shared future); outcomes are
// kept until `reset`. The document's resource set-up configures it; the
// housekeeping trend viewer reads its events. Thread-safe: the entry table
// is split into shards by packet, each behind its own mutex, and no lock is
// held while a packet is decoded. A load sorts its packets by shard first,
// so that each thread works on shards of its own.
//
//   cache.configure(InstrumentType::tavo, commands, content, types, states);
//   auto loaded = cache.load(project.packets, stop);   // a count or a CorvaleError
//   for (const auto& event : cache.commandEvents()) ...

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <variant>
#include <vector>

#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/commands/CommandEvent.hpp"
#include "app/project/CorvaleError.hpp"

namespace Corvale {

class TimeSetup;

class CommandCache {
  public:
    // What the cache knows of one packet.
    // The outcome of one extraction, shared by every request that waits for it.
    class Pending {
      public:
        std::optional<CommandEvent> get();
        void set(std::optional<CommandEvent> value, std::exception_ptr failure);

      private:
        std::mutex mutex_;
        std::condition_variable done_;
        bool finished_ = false;
        std::optional<CommandEvent> value_;
        std::exception_ptr failure_;
    };
    // An extraction at work: `run` tells it from a later one of the same
    // packet; its outcome is shared through `task`, made by the first request
    // that has to wait for it (none while no request waits).
    struct InProgress {
        uint64_t run = 0;
        std::shared_ptr<Pending> task;
    };
    struct NoCommand {};
    struct Failed {};
    using State = std::variant<InProgress, CommandEvent, NoCommand, Failed>;

    // The outcome of a loading run: the number of command events, or the error.
    using LoadResult = std::variant<int64_t, CorvaleError>;

    CommandCache() = default;
    CommandCache(const CommandCache&) = delete;
    CommandCache& operator=(const CommandCache&) = delete;

    // Forgets every entry and the instrument (`unknown`); the definitions stay.
    void reset();
    // A reset, then the document's instrument and definitions; for Tavo and
    // Ruma the event-message items are taken from the content dictionary.
    void configure(Shardmill::InstrumentType instrument, PacketDecoder::CommandDictionary commands,
                   const PacketDecoder::ContentDictionary& content, PacketDecoder::PacketItemTypes types,
                   PacketDecoder::PacketItemStates states);

    // The packet's command event, extracted on the first request. Throws
    // `CorvaleError`: `cancellationError` when the extraction was stopped,
    // `commandExtractionFailed` with the failure's text for the request that
    // ran it (an empty text for later requests of a failed packet). A
    // request waiting for another's run gets that run's own failure. A
    // request whose stop was already requested stops every extraction in
    // progress and throws `Support::CancellationError`.
    std::optional<CommandEvent> commandEvent(const Shardmill::PacketPointer& packet, std::stop_token stop = {});

    // Extracts every packet (in parallel chunks) and counts the command
    // events. A stop gives `CorvaleError` `cancellationError` (extractions
    // that were stopped end as failed; finished entries stay); another failure
    // ends the run with that failure.
    LoadResult load(const std::vector<Shardmill::PacketPointer>& packets, std::stop_token stop = {});

    // The events of all completed entries, in no particular order.
    std::vector<CommandEvent> commandEvents() const;

    // Requests a stop of every extraction in progress, then throws `Support::CancellationError`.
    [[noreturn]] void cancelInProgress();

    // Whether `a` lies closer to `date` than `b` (an event without a date
    // counts as on it). Throws `SpiceError`.
    static bool isCloser(const CommandEvent& a, const CommandEvent& b, Support::Date date, const TimeSetup* timeSetup);
    // The closest of the events within `tolerance` seconds of `date`; of
    // equally close events the first met. Throws `SpiceError`.
    std::optional<CommandEvent> nearestCommand(Support::Date date, const TimeSetup* timeSetup, double tolerance) const;

    Shardmill::InstrumentType instrument() const;
    // The extractions run since the cache was made.
    int64_t extractionCount() const;

  private:
    struct Definitions {
        Shardmill::InstrumentType instrument = Shardmill::InstrumentType::unknown;
        PacketDecoder::CommandDictionary commands;
        PacketDecoder::ContentDictionary packets;
        PacketDecoder::PacketItemTypes types;
        PacketDecoder::PacketItemStates states;
        // The event-message frame compiled once for these definitions.
        std::optional<PacketDecoder::FrameDecoder> frame;
        // Counts the resets and configurations, so that a run that took these
        // definitions before one sees that they are no longer current.
        uint64_t generation = 0;
    };

    // One part of the entry table. Extractions started in a shard share its
    // stop source; stopping them gives the shard a new one for later starts.
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<Support::UUID, State> entries;
        std::shared_ptr<std::stop_source> stop = std::make_shared<std::stop_source>();
        // The sources stopped before, kept while the cache lives: an extraction
        // refers to its source without counting references on it.
        std::vector<std::shared_ptr<std::stop_source>> stopped;
        int64_t extractions = 0;
        uint64_t runs = 0;
    };
    static constexpr size_t shardCount = 4096;
    // A load hands out the shards in this many groups of neighbours.
    static constexpr size_t groupCount = 256;
    static size_t shardIndex(const Support::UUID& key) { return std::hash<Support::UUID>{}(key) % shardCount; }
    Shard& shard(const Support::UUID& key) { return shards_[shardIndex(key)]; }
    // Empties every shard's table, the shards side by side.
    void clearEntries();
    std::shared_ptr<const Definitions> definitions() const;
    std::optional<CommandEvent> commandEvent(const Shardmill::PacketPointer& packet, std::stop_token stop,
                                             const Definitions& definitions);
    // One request: whether the packet has a command event, which is copied
    // into `event` when given. A new event's command is held through
    // `keeper` when given (see CommandEvent::make).
    bool request(const Shardmill::Packet& packet, const Support::UUID& key, std::stop_token stop,
                 const Definitions& given, const std::shared_ptr<const void>* keeper,
                 std::optional<CommandEvent>* event);

    mutable std::mutex definitionsMutex_;
    std::shared_ptr<const Definitions> definitions_ = std::make_shared<Definitions>();
    std::atomic<uint64_t> generation_{0};
    mutable std::array<Shard, shardCount> shards_;
};

} // namespace Corvale
