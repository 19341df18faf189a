#include "Shardmill/extraction/FramingPipeline.hpp"

#include <algorithm>
#include <chrono>
#include <deque>

namespace Shardmill {

FramingPipeline::FramingPipeline(Support::InputStream& stream, UnitFraming framing, int workers, Make make)
    : stream_(stream), origin_(stream.position()), framing_(framing), make_(std::move(make)),
      workers_(std::max(1, workers)), slots_(2 * int64_t{workers_}),
      chunks_(std::make_unique<Chunk[]>(static_cast<std::size_t>(slots_))) {
    // Chunk n lies in slot n % slots, which only worker n % workers uses: a
    // worker frees the packets of the chunk a slot held before, as the thread
    // that made them.
    chunks_[0].startOf = 0;
    try {
        for (int worker = 0; worker < workers_; ++worker)
            threads_.emplace_back([this, worker] { work(worker); });
    } catch (...) {
        stop();
        threads_.clear();
        throw;
    }
}

FramingPipeline::~FramingPipeline() {
    stop();
    threads_.clear();
}

void FramingPipeline::wakeAll() {
    for (int64_t i = 0; i < slots_; ++i)
        chunks_[static_cast<std::size_t>(i)].changed.notify_all();
}

void FramingPipeline::stop() {
    {
        std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    wakeAll();
}

void FramingPipeline::finish(int64_t count, int64_t consumed, std::exception_ptr failure) {
    {
        std::scoped_lock lock(mutex_);
        if (failure) {
            // A failure ends the chunks where it says, even after the last was known.
            if (failure_) return;
            failure_ = std::move(failure);
            count_ = count_ < 0 ? count : std::min<int64_t>(count_, count);
        } else {
            if (count_ >= 0) return;
            count_ = count;
            consumed_ = consumed;
        }
    }
    wakeAll();
}

void FramingPipeline::wait(Chunk& on, const std::function<bool()>& ready) {
    const auto done = [&] { return stopping_.load() || ready(); };
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    do {
        for (int i = 0; i < 64; ++i) {
            if (done()) return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    } while (std::chrono::steady_clock::now() < until);
    std::unique_lock lock(mutex_);
    on.changed.wait(lock, done);
}

std::vector<FramedUnit>* FramingPipeline::next() {
    if (released_ < handed_) {
        // The chunk taken last is done with: its slot may be read over.
        {
            std::scoped_lock lock(mutex_);
            released_ = handed_;
        }
        slot(handed_ - 1).changed.notify_all();
    }
    Chunk& chunk = slot(handed_);
    wait(chunk, [&] { return chunk.made == handed_ || (count_ >= 0 && handed_ >= count_); });
    std::scoped_lock lock(mutex_);
    if (chunk.made == handed_ && !stopping_ && (count_ < 0 || handed_ < count_)) {
        ++handed_;
        return &chunk.outcomes;
    }
    if (failure_ && !stopping_) std::rethrow_exception(failure_);
    return nullptr;
}

void FramingPipeline::read(int64_t number, Chunk& chunk) {
    if (chunk.bytes.size() != chunkSize + longestUnit) chunk.bytes.resize(chunkSize + longestUnit);
    const int64_t count = stream_.readAt(origin_ + number * int64_t{chunkSize}, chunk.bytes.data(), int64_t{chunkSize});
    chunk.filled = count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool FramingPipeline::walk(int64_t number, Chunk& chunk, std::size_t begin, int64_t unitsBefore, std::size_t& end) {
    // The units that begin in the chunk; the last of them may run into the
    // next chunk, whose bytes it needs are read behind the chunk's own.
    const int64_t at = origin_ + number * int64_t{chunkSize};
    std::size_t filled = chunk.filled;
    bool atEnd = filled < chunkSize;
    std::size_t offset = begin;
    int64_t units = 0;
    bool last = false;
    // Each unit's size leads to the next, so the reads are asked for ahead of
    // the walk instead of one memory round trip a unit.
    constexpr std::size_t ahead = 2048;
    std::size_t fetched = offset;
    while (offset < chunkSize) {
        for (; fetched < std::min(offset + ahead, filled); fetched += 64) __builtin_prefetch(chunk.bytes.data() + fetched);
        const auto extent = unitExtent(framing_, {chunk.bytes.data() + offset, filled - std::min(filled, offset)});
        if (extent.size > 0) {
            offset += extent.size;
            ++units;
            continue;
        }
        const std::size_t wanted = std::min(offset + extent.needed, chunk.bytes.size()) - filled;
        if (extent.needed == 0 || atEnd || wanted == 0) {
            last = true;
            break;
        }
        const int64_t more = stream_.readAt(at + static_cast<int64_t>(filled), chunk.bytes.data() + filled,
                                            static_cast<int64_t>(wanted));
        filled += more > 0 ? static_cast<std::size_t>(more) : 0;
        atEnd = more < static_cast<int64_t>(wanted);
    }
    end = offset;
    if (last) {
        finish(number + 1, number * int64_t{chunkSize} + static_cast<int64_t>(offset), nullptr);
        return true;
    }
    Chunk& following = slot(number + 1);
    {
        std::scoped_lock lock(mutex_);
        // The start first: a spinning worker looks at `startOf` without the lock.
        following.start = offset - chunkSize;
        following.unitsBefore = unitsBefore + units;
        following.startOf = number + 1;
    }
    following.changed.notify_all();
    return false;
}

bool FramingPipeline::claim(int64_t number) {
    Chunk& chunk = slot(number);
    if (chunk.readOf != number || chunk.startOf != number) return false;
    int64_t seen = chunk.claimed;
    return seen < number && chunk.claimed.compare_exchange_strong(seen, number);
}

bool FramingPipeline::cut(int64_t number) {
    Chunk& chunk = slot(number);
    std::size_t end = 0;
    const bool last = walk(number, chunk, chunk.start, chunk.unitsBefore, end);
    {
        std::scoped_lock lock(mutex_);
        chunk.end = end;
        chunk.last = last;
        chunk.cutOf = number;
    }
    chunk.changed.notify_all();
    return last;
}

void FramingPipeline::cutAhead(int64_t number) {
    while (!stopping_ && claim(number) && !cut(number)) ++number;
}

void FramingPipeline::makeSome(Pending& pending, RecordArena& arena) {
    if (pending.number < 0) return;
    Chunk& chunk = slot(pending.number);
    if (make_(*pending.units, pending.unitsBefore, chunk.outcomes, unitsPerBatch)) return;
    // The chunk's records share their slabs with no other chunk's: they are
    // freed together once the chunk's outcomes are let go.
    arena.restart();
    {
        std::scoped_lock lock(mutex_);
        chunk.made = pending.number;
    }
    chunk.changed.notify_all();
    pending = {};
}

void FramingPipeline::work(int worker) {
    // A worker reads its next chunk as soon as the chunk's slot is free, cuts
    // it as soon as its start is known, and in between makes the chunks it
    // has cut, oldest first, a batch at a time: a start passes on to the next
    // worker without waiting for whole chunks to be made.
    std::deque<Pending> cut;
    RecordArena arena;
    const RecordArena::InUse use(arena);
    int64_t number = worker;
    bool read = false;
    bool cutting = true;
    const auto slotFree = [&] { return number < released_ + slots_; };
    const auto cutDone = [&] { return slot(number).cutOf == number; };
    const auto cuttable = [&] { return slot(number).startOf == number && slot(number).claimed < number; };
    const auto ended = [&] { return count_ >= 0 && number >= count_; };
    const auto letGo = [&] {
        for (Chunk* own : {&slot(worker), &slot(worker + workers_)})
            if (!own->outcomes.empty() && own->made == own->readOf && own->made < released_) {
                own->outcomes.resize(own->outcomes.size() - std::min(own->outcomes.size(), unitsPerBatch));
                return true;
            }
        return false;
    };
    try {
        while (!stopping_) {
            if (cutting && ended()) cutting = false;
            if (cutting && !read && slotFree()) {
                Chunk& chunk = slot(number);
                // The slot's chunk before was delivered; its packets, made here, are let go here.
                chunk.outcomes.clear();
                this->read(number, chunk);
                chunk.readOf = number;
                read = true;
                continue;
            }
            // The chunk is cut here, or by the worker before, which goes on
            // to the chunks after it that are read.
            if (cutting && read && claim(number) && !this->cut(number)) cutAhead(number + 1);
            if (cutting && read && cutDone()) {
                Chunk& chunk = slot(number);
                Pending& pending = cut.emplace_back();
                pending.number = number;
                pending.unitsBefore = chunk.unitsBefore;
                pending.units = Support::InputStream::view({chunk.bytes.data() + chunk.start, chunk.end - chunk.start});
                pending.units->open();
                number += workers_;
                read = false;
                cutting = !chunk.last;
                continue;
            }
            // The packets of this worker's delivered chunks are let go a
            // batch at a time, so that the next ones are made in memory still
            // in this thread's cache.
            if (letGo()) continue;
            if (!cut.empty()) {
                makeSome(cut.front(), arena);
                if (cut.front().number < 0) cut.pop_front();
                continue;
            }
            if (!cutting) return;
            wait(slot(number), [&] { return ended() || (read ? cutDone() || cuttable() : slotFree()); });
        }
    } catch (...) {
        // Only a failure to allocate gets here, in this worker or in a chunk
        // it cut for another: the read ends with it after the chunks already
        // taken, and no worker waits for a chunk that will not come.
        finish(released_, 0, std::current_exception());
    }
}

} // namespace Shardmill
