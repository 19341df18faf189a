#include "Shardmill/packet/RecordArena.hpp"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CORVALE_ARENA_POISON 1
#endif

namespace Shardmill {

namespace {

// Under AddressSanitizer the bytes of a slab no record holds are poisoned,
// and every block is followed by a poisoned gap: a record that writes past
// its block, or is used after its slab was let go, is reported as on the heap.
#ifdef CORVALE_ARENA_POISON
constexpr std::size_t redZone = 16;
void poison(const void* bytes, std::size_t size) noexcept { ASAN_POISON_MEMORY_REGION(bytes, size); }
void unpoison(const void* bytes, std::size_t size) noexcept { ASAN_UNPOISON_MEMORY_REGION(bytes, size); }
#else
constexpr std::size_t redZone = 0;
void poison(const void*, std::size_t) noexcept {}
void unpoison(const void*, std::size_t) noexcept {}
#endif

} // namespace

void* RecordArena::Slab::take(std::size_t size) noexcept {
    const std::size_t rounded = (size + redZone + alignment - 1) / alignment * alignment;
    if (rounded > left()) return nullptr;
    void* block = begin() + used_;
    used_ += rounded;
    unpoison(block, size);
    // Only the arena's thread carves, and the reserve keeps the count above
    // zero however many of the blocks are let go meanwhile.
    ++carved_;
    return block;
}

void RecordArena::Slab::close() noexcept {
    const int64_t settled = reserve - carved_;
    if (users_.fetch_sub(settled, std::memory_order_acq_rel) == settled) letGo();
}

// A thread's spare slabs in a list of plain values, which lasts as long as
// the thread: a record let go while the thread's objects are destroyed
// still finds it, closed then, and frees its slab.
struct RecordArena::Spares {
    Slab* first = nullptr;
    int count = 0;
    bool closed = false;

    // Frees the spares when the thread ends and closes the list.
    struct Closing {
        ~Closing() {
            Spares& kept = spares();
            kept.closed = true;
            while (kept.first)
                free(kept.take());
        }
    };

    void keep(Slab* slab) noexcept {
        thread_local Closing closing;
        slab->nextSpare_ = first;
        first = slab;
        ++count;
        poison(slab->begin(), Slab::capacity);
    }
    Slab* take() noexcept {
        Slab* slab = first;
        first = slab->nextSpare_;
        --count;
        slab->~Slab();
        return slab;
    }
    static void free(void* memory) noexcept {
        unpoison(memory, slabSize);
        ::operator delete(memory, slabSize, std::align_val_t{Slab::alignment});
    }
};

RecordArena::Spares& RecordArena::spares() noexcept {
    constinit thread_local Spares kept;
    return kept;
}

void RecordArena::Slab::release() noexcept {
    if (users_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    letGo();
}

void RecordArena::Slab::letGo() noexcept {
    Spares& kept = spares();
    if (!kept.closed && kept.count < spareSlabs) {
        kept.keep(this);
        return;
    }
    this->~Slab();
    Spares::free(this);
}

RecordArena*& RecordArena::current() noexcept {
    thread_local RecordArena* arena = nullptr;
    return arena;
}

RecordArena::Slab* RecordArena::newSlab() noexcept {
    Spares& kept = spares();
    void* memory = nullptr;
    if (kept.first) {
        memory = kept.take();
    } else {
        static_assert(Slab::alignment == 16 && sizeof(Slab) <= Slab::header);
        memory = ::operator new (slabSize, std::align_val_t{Slab::alignment}, std::nothrow);
        if (!memory) return nullptr;
        poison(static_cast<uint8_t*>(memory) + Slab::header, Slab::capacity);
    }
    return ::new (memory) Slab();
}

RecordArena::InUse::InUse(RecordArena& arena) noexcept : previous_(current()) { current() = &arena; }

RecordArena::InUse::~InUse() { current() = previous_; }

void RecordArena::restart() noexcept {
    if (slab_) slab_->close();
    slab_ = nullptr;
}

RecordArena::Slab* RecordArena::slabFor(std::size_t size) noexcept {
    RecordArena* arena = current();
    if (!arena || size > largestBlock) return nullptr;
    if (arena->slab_ && arena->slab_->left() >= size) return arena->slab_;
    Slab* slab = newSlab();
    if (!slab) return nullptr;
    arena->restart();
    arena->slab_ = slab;
    return slab;
}

} // namespace Shardmill
