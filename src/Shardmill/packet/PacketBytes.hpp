#pragma once
// The data field of a typed packet record. A record made from a CCSDS packet
// by `makeRecord` keeps its bytes in its own block, right behind the record:
// a block carved out of the slab of the record arena in use on the thread
// (see RecordArena), or else one heap block, so that making one costs one
// allocation at most; any other record (decoded, built memberwise, copied,
// given new data) owns a vector. Readers see a span either way. A copy always
// owns its bytes: the room behind a record lives and dies with that record.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "Shardmill/packet/RecordArena.hpp"

namespace Shardmill {

class PacketBytes {
public:
    PacketBytes() = default;
    explicit PacketBytes(std::vector<uint8_t> bytes) : owned_(std::move(bytes)), view_(owned_) {}
    PacketBytes(const PacketBytes& other) : owned_(other.view_.begin(), other.view_.end()), view_(owned_) {}
    PacketBytes& operator=(const PacketBytes& other) {
        if (this != &other) assignOwned(other.view_);
        return *this;
    }
    PacketBytes& operator=(std::vector<uint8_t> bytes) {
        owned_ = std::move(bytes);
        view_ = owned_;
        return *this;
    }

    std::span<const uint8_t> span() const noexcept { return view_; }

    // Copies `bytes` in: into the room behind the record being made on this
    // thread when there is one and they fit, else into an owned vector.
    void assign(std::span<const uint8_t> bytes);

    // Makes a `Record` from `args` in one block with `room` bytes behind it,
    // which the record's first `assign` takes: out of the slab of the
    // thread's record arena when one is in use, else from the heap.
    template <typename Record, typename... Args>
    static std::shared_ptr<Record> makeRecord(std::size_t room, Args&&... args) {
        const Reservation reservation;
        RecordArena::Slab* slab = RecordArena::slabFor(sizeof(Record) + room + sharedBlockOverhead);
        return std::allocate_shared<Record>(RoomBehind<Record>(room, slab), std::forward<Args>(args)...);
    }

private:
    void assignOwned(std::span<const uint8_t> bytes) {
        owned_.assign(bytes.begin(), bytes.end());
        view_ = owned_;
    }

    // The room behind the block being allocated on this thread; the
    // reservation forgets it once the record is made or has failed.
    struct Room {
        uint8_t* bytes = nullptr;
        std::size_t size = 0;
    };
    static Room& pendingRoom() noexcept;
    struct Reservation {
        Reservation() = default;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation() { pendingRoom() = {}; }
    };

    // What the shared block adds to a record at most: its counts, this
    // allocator and the rounding of the slab.
    static constexpr std::size_t sharedBlockOverhead = 128;

    // Allocates the shared block (control block and record) with `room`
    // bytes behind it, out of `slab` when it has them left, and offers them
    // to the record made in it.
    template <typename T>
    struct RoomBehind {
        using value_type = T;
        std::size_t room = 0;
        RecordArena::Slab* slab = nullptr;
        RoomBehind(std::size_t size, RecordArena::Slab* from) noexcept : room(size), slab(from) {}
        template <typename U>
        RoomBehind(const RoomBehind<U>& other) noexcept : room(other.room), slab(other.slab) {}
        T* allocate(std::size_t n) {
            static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
            const std::size_t size = n * sizeof(T) + room;
            void* carved = slab ? slab->take(size) : nullptr;
            auto* block = static_cast<uint8_t*>(carved ? carved : ::operator new(size));
            pendingRoom() = {block + n * sizeof(T), room};
            return reinterpret_cast<T*>(block);
        }
        void deallocate(T* block, std::size_t n) noexcept {
            if (slab && slab->holds(block))
                slab->release();
            else
                ::operator delete(block, n * sizeof(T) + room);
        }
        template <typename U>
        bool operator==(const RoomBehind<U>& other) const noexcept {
            return room == other.room && slab == other.slab;
        }
    };

    std::vector<uint8_t> owned_;
    std::span<const uint8_t> view_;
};

} // namespace Shardmill
