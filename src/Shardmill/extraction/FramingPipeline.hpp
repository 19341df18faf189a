#pragma once
// Reads framed telemetry on several threads while what it comes to stays in
// stream order. The stream is cut into chunks of fixed size; each worker
// reads its chunks itself (positioned reads, several at once) as soon as a
// slot is free, finds the whole framed units (packets with their UMS prefix
// or SFDU record) that begin in a chunk once the chunk before has told where
// the first begins, tells the next where its first begins, and in between
// turns the units it has found into their outcomes, a batch at a time (the
// records a chunk's outcomes hold are carved out of slabs of that chunk's
// alone, see RecordArena, and freed as the chunk's records go). A worker
// that has cut a chunk goes on to cut the chunks after it that their
// workers have read, so the starts pass on without waiting for busy workers.
// The caller takes the chunks' outcomes one chunk after another. At most two
// chunks per worker are in flight, so memory does not grow with the stream.
//
// The chunks end at the end of the stream, or in front of a unit that is cut
// off or whose size its framing does not tell (an SFDU record the one-pass
// read leaves to the field-by-field reads). The stream itself is not moved:
// `consumed` tells how far the chunks took it, for the reader that goes on
// unit by unit from there.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "Shardmill/extraction/FramedUnit.hpp"
#include "Shardmill/framing/SFDU.hpp"
#include "Shardmill/packet/RecordArena.hpp"
#include "Support/core/streams/InputStream.hpp"

namespace Shardmill {

enum class UnitFraming { plain, ums, sfdu };

class FramingPipeline {
public:
    // Bytes of one chunk, and the most a framed unit can take (a CCSDS packet
    // of 65,536 data octets in an SFDU record whose three first CHDOs hold
    // 1,024 bytes each, or behind a UMS prefix).
    static constexpr std::size_t chunkSize = 256 * 1024;
    static constexpr std::size_t longestUnit = 24 + 3 * (4 + 1024) + 4 + 6 + 65536;

    // Turns up to `most` more units of one chunk into their outcomes, on a worker thread, and answers whether units are
    // left: `units` is a view of the chunk's units, `unitsBefore` the number
    // of units in the chunks in front of it. A failed unit is the last.
    using Make = std::function<bool(Support::InputStream& units, int64_t unitsBefore, std::vector<FramedUnit>& outcomes,
                                    std::size_t most)>;

    // Starts reading `stream` where it stands; nothing else uses the stream
    // until the pipeline is destroyed.
    FramingPipeline(Support::InputStream& stream, UnitFraming framing, int workers, Make make);
    // Stops reading ahead and waits for the threads.
    ~FramingPipeline();

    FramingPipeline(const FramingPipeline&) = delete;
    FramingPipeline& operator=(const FramingPipeline&) = delete;

    // The outcomes of the next chunk, in stream order, valid until the next
    // call; null once every chunk is taken.
    std::vector<FramedUnit>* next();
    // The stream bytes the chunks' units took, from where the stream stood;
    // set once `next` has answered null.
    int64_t consumed() const noexcept { return consumed_; }

    // The size of the unit at the front of `bytes` when it lies there whole
    // (its packet after its first `framing` bytes); else the bytes needed to
    // tell or to hold it; neither when its framing does not tell its size.
    struct Extent {
        std::size_t size = 0;
        std::size_t needed = 0;
        std::size_t framing = 0;
    };
    static Extent unitExtent(UnitFraming framing, std::span<const uint8_t> bytes) {
        if (framing == UnitFraming::sfdu) {
            const auto extent = SFDU::recordExtent(bytes);
            return {extent.size, extent.needed, extent.framing};
        }
        // A CCSDS packet takes its 6 header octets and its length field + 1.
        const std::size_t prefix = framing == UnitFraming::ums ? 4 : 0;
        if (bytes.size() < prefix + 6) return {.needed = prefix + 6};
        const std::size_t size = prefix + 7 + (std::size_t(bytes[prefix + 4]) << 8 | bytes[prefix + 5]);
        if (size > bytes.size()) return {.needed = size};
        return {.size = size, .framing = prefix};
    }

private:
    // One slot of chunks in flight. The threads that can wait on a slot (its
    // worker, the worker before, the caller) wait on the slot's own
    // condition, so a change wakes only those that can go on.
    // What the chunk's worker writes while it reads and makes the chunk
    // (the outcomes' end moves with every unit) lies on other cache lines
    // than what the waiting threads look at while they spin: those looks
    // would otherwise take the line from the worker for every unit it makes.
    struct Chunk {
        alignas(64) std::vector<uint8_t> bytes;
        // The chunk's own bytes read so far.
        std::size_t filled = 0;
        std::vector<FramedUnit> outcomes;
        // The chunk number whose first unit's offset `start` is (after
        // `unitsBefore` units).
        alignas(64) std::atomic<int64_t> startOf{-1};
        std::size_t start = 0;
        int64_t unitsBefore = 0;
        // The chunk whose own bytes are read into the slot, the chunk a
        // worker has taken to cut, and the chunk cut (its units end at `end`).
        std::atomic<int64_t> readOf{-1};
        std::atomic<int64_t> claimed{-1};
        std::atomic<int64_t> cutOf{-1};
        std::size_t end = 0;
        bool last = false;
        // The chunk whose outcomes are made.
        std::atomic<int64_t> made{-1};
        alignas(64) std::condition_variable changed;
    };
    Chunk& slot(int64_t number) { return chunks_[static_cast<std::size_t>(number % slots_)]; }

    // A chunk a worker has cut but not made yet.
    struct Pending {
        int64_t number = -1;
        int64_t unitsBefore = 0;
        std::unique_ptr<Support::InputStream> units;
    };
    // Units made between two looks at what a worker waits for.
    static constexpr std::size_t unitsPerBatch = 32;

    void work(int worker);
    // Reads chunk `number`'s own bytes into its slot.
    void read(int64_t number, Chunk& chunk);
    // Finds the units that begin in the chunk from `begin` on, up to `end`,
    // and tells the next chunk where its first begins; true for the last chunk.
    bool walk(int64_t number, Chunk& chunk, std::size_t begin, int64_t unitsBefore, std::size_t& end);
    // Takes chunk `number` to cut when its bytes are read and its start is
    // known and no other worker has taken it.
    bool claim(int64_t number);
    // Cuts a claimed chunk and notes where its units end; true for the last.
    bool cut(int64_t number);
    // Cuts the chunks from `number` on that other workers have read but not
    // yet cut: the starts pass on while their workers are busy or asleep.
    void cutAhead(int64_t number);
    // Makes a batch of units of the pending chunk, its records out of
    // `arena`, marking it made when none are left.
    void makeSome(Pending& pending, RecordArena& arena);
    // Waits on `on`'s condition until `ready` holds or the pipeline stops;
    // it spins a while first, as a wait between workers is mostly shorter
    // than waking a sleeping thread.
    void wait(Chunk& on, const std::function<bool()>& ready);
    void finish(int64_t count, int64_t consumed, std::exception_ptr failure);
    void stop();
    void wakeAll();

    const Support::InputStream& stream_;
    const int64_t origin_;
    const UnitFraming framing_;
    const Make make_;
    const int workers_;
    const int64_t slots_;
    std::unique_ptr<Chunk[]> chunks_;

    // What a thread waits for changes under the mutex and is told through
    // the slot's condition; the atomics let a waiter look without the lock
    // while it spins.
    alignas(64) std::mutex mutex_;
    std::atomic<bool> stopping_{false};
    // The number of chunks once the last is known (-1 before).
    std::atomic<int64_t> count_{-1};
    int64_t consumed_ = 0;
    // Chunks handed to the caller; chunks before `released_` may be read over.
    int64_t handed_ = 0;
    std::atomic<int64_t> released_{0};
    // What ended the chunks other than the stream's end.
    std::exception_ptr failure_;

    std::vector<std::jthread> threads_;
};

} // namespace Shardmill
