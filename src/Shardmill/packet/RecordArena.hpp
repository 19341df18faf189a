#pragma once
// Slabs the typed packet records of one batch are made in, so that making a
// record and dropping it costs no heap call: the extractor's pipeline
// workers give each chunk of a stream an arena, and the records made on the
// worker's thread while the arena is in use there (through
// `PacketBytes::makeRecord`) are carved one after another out of its slabs.
// A slab lives as long as the arena works in it or any record carved out of
// it lives; the last of them lets it go, on whatever thread that is, into
// that thread's few spare slabs (so that the next chunk's records are made in
// memory still in the cache, without a heap call) or else to the heap. Records
// too large for a slab, and records made on a thread without an arena in
// use, take a heap block of their own as before.
//
//   RecordArena arena;
//   {
//       const RecordArena::InUse use(arena);
//       ... make the chunk's records ...
//   }
//   arena.restart(); // the next chunk's records share no slab with these

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Shardmill {

class RecordArena {
  public:
    // Bytes of one slab, its header included, and the largest block a slab
    // hands out; larger records take a heap block of their own.
    static constexpr std::size_t slabSize = 64 * 1024;
    static constexpr std::size_t largestBlock = slabSize / 4;
    // Slabs a thread keeps for reuse: about the records of the two chunks a
    // pipeline worker holds at once (some 1,300 small records a chunk).
    static constexpr int spareSlabs = 16;

    // The slabs a thread has let go and keeps for its next records.
    struct Spares;

    // One slab: a count of its users (the arena while it carves, and every
    // block carved out of it) and the bytes it hands out. While the arena
    // carves, the count holds a large reserve instead of the blocks handed
    // out, which the arena counts on its own thread: carving a block then
    // costs no atomic operation, and the arena settles the count once, when
    // it lets the slab go.
    class Slab {
      public:
        // A block of `size` bytes out of the slab, counted as a user; null
        // when it is not left.
        void* take(std::size_t size) noexcept;
        // Whether `block` was carved out of this slab. It compares addresses
        // only: a record whose block did not come from the slab may ask after
        // the slab is gone.
        bool holds(const void* block) const noexcept {
            const auto at = reinterpret_cast<std::uintptr_t>(block);
            const auto self = reinterpret_cast<std::uintptr_t>(this);
            return at >= self + header && at < self + slabSize;
        }
        // Ends one use; the last lets the slab go.
        void release() noexcept;
        std::size_t left() const noexcept { return capacity - used_; }

      private:
        friend class RecordArena;
        friend struct Spares;
        Slab() = default;
        // The arena's end of carving: the reserve gives way to the blocks
        // handed out, and the slab goes when none of them is left.
        void close() noexcept;
        // Into this thread's spares, or to the heap.
        void letGo() noexcept;
        uint8_t* begin() noexcept { return reinterpret_cast<uint8_t*>(this) + header; }
        const uint8_t* begin() const noexcept { return reinterpret_cast<const uint8_t*>(this) + header; }
        static constexpr std::size_t alignment = 16;
        static constexpr std::size_t header = 32;
        static constexpr std::size_t capacity = slabSize - header;

        static constexpr int64_t reserve = int64_t{1} << 62;
        std::atomic<int64_t> users_{reserve};
        std::size_t used_ = 0;
        // Blocks handed out, counted by the arena's thread alone.
        int64_t carved_ = 0;
        // The next spare slab of the thread that keeps this one.
        Slab* nextSpare_ = nullptr;
    };

    // Uses `arena` for the records made on this thread while it lives; the
    // arena used before comes back after it.
    class InUse {
      public:
        explicit InUse(RecordArena& arena) noexcept;
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

      private:
        RecordArena* previous_;
    };

    RecordArena() = default;
    ~RecordArena() { restart(); }
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // Lets go of the slab being carved: the records made next start a new one.
    void restart() noexcept;

    // The slab with at least `size` bytes left of the arena in use on this
    // thread, a new one when the current one has not; null without an arena
    // in use, for a block larger than `largestBlock`, or when no slab can be had.
    static Slab* slabFor(std::size_t size) noexcept;

  private:
    static RecordArena*& current() noexcept;
    static Spares& spares() noexcept;
    // A slab to carve, spare or new; null when none can be had.
    static Slab* newSlab() noexcept;

    Slab* slab_ = nullptr;
};

} // namespace Shardmill
