#include "app/commands/CommandHistory.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "Support/core/concurrency/CancellationError.hpp"

namespace Corvale {

void CommandHistory::configure(Tables tables) {
    auto made = std::make_shared<const Snapshot>(std::move(tables));
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(made);
}

std::shared_ptr<const CommandHistory::Snapshot> CommandHistory::snapshot() const {
    std::lock_guard lock(mutex_);
    return snapshot_;
}

std::shared_ptr<const CommandHistory::Tables> CommandHistory::tables() const {
    auto held = snapshot();
    return std::shared_ptr<const Tables>(held, &held->tables);
}

std::vector<CommandHistoryEntry> CommandHistory::history() const {
    std::lock_guard lock(mutex_);
    return history_;
}

void CommandHistory::clearHistory() {
    std::lock_guard lock(mutex_);
    history_.clear();
}

void CommandHistory::merge(std::vector<CommandHistoryEntry>& entries, const CommandHistoryEntry::Block& block) {
    using State = CommandHistoryEntry::CommandHistoryState;
    const auto add = [&](const CommandHistoryEntry& entry) {
        if (entry.state != State::none) entries.push_back(entry);
    };
    if (!entries.empty()) {
        const CommandHistoryEntry last = entries.back();
        if (last == block.first) return;
        if (last == block.second) {
            add(block.first);
            return;
        }
        if (last == block.third) {
            add(block.second);
            add(block.first);
            return;
        }
    }
    add(block.third);
    add(block.second);
    add(block.first);
}

namespace {

using Block = CommandHistoryEntry::Block;
using State = CommandHistoryEntry::CommandHistoryState;

// Whether merging the block can add anything: a block of empty slots leaves
// any list as it was.
bool addsEntries(const Block& block) {
    return block.first.state != State::none || block.second.state != State::none || block.third.state != State::none;
}

// The entry a list ends with, for every later comparison, once a block that
// adds entries was merged into it: the newest of its slots that is not empty.
// (Whichever slot the list's last entry matched, or none, what follows it in
// the list is the block's newest non-empty slot or, when nothing was added,
// the matched entry itself, which compares equal to that slot.)
const CommandHistoryEntry& newestEntry(const Block& block) {
    if (block.first.state != State::none) return block.first;
    if (block.second.state != State::none) return block.second;
    return block.third;
}

} // namespace

CommandHistory::LoadResult CommandHistory::load(const std::vector<Shardmill::PacketPointer>& packets,
                                                std::stop_token stop) {
    const size_t count = packets.size();
    if (count == 0) {
        std::vector<CommandHistoryEntry> old;
        std::lock_guard lock(mutex_);
        old.swap(history_);
        return 0;
    }
    // One set-up for the whole load; a later configure reaches the next load.
    const auto current = snapshot();
    const auto& tables = current->tables;

    // The packets are read in chunks side by side. A merge depends on the
    // list only through its last entry, and after the first block that adds
    // anything that entry is known (`newestEntry`), whatever came before. So
    // each chunk merges its blocks after its first one on its own, behind
    // that block's newest entry; the join merges each chunk's first block
    // into the list and appends the chunk's own entries, in packet order.
    struct Part {
        std::optional<Block> lead;
        // The newest entry of `lead` first (not part of the history), then the
        // entries the chunk's later blocks add.
        std::vector<CommandHistoryEntry> entries;
    };
    const size_t chunkSize = std::max<size_t>(512, count / 256 + 1);
    const size_t chunks = (count + chunkSize - 1) / chunkSize;
    std::vector<Part> parts(chunks);

    std::atomic<size_t> firstFailure{std::numeric_limits<size_t>::max()};
    std::mutex failureMutex;
    std::exception_ptr failure;
    // The entries of all chunks hold their commands through the snapshot, one
    // holder per chunk (see BlockReader::Scratch).
    auto runChunk = [&](size_t chunk) {
        const size_t begin = chunk * chunkSize, end = std::min(count, begin + chunkSize);
        CommandHistoryEntry::BlockReader::Scratch scratch;
        scratch.keeper = std::make_shared<std::shared_ptr<const Snapshot>>(current);
        auto& part = parts[chunk];
        size_t index = begin;
        try {
            for (; index < end; ++index) {
                if (index > firstFailure.load(std::memory_order_relaxed)) return;
                const auto& packet = *packets[index];
                // A packet that carries no block still notices a stop as its decoding would.
                if (!CommandHistoryEntry::BlockReader::mayCarryBlock(packet)) {
                    if (stop.stop_requested()) throw Support::CancellationError();
                    continue;
                }
                auto block =
                    current->reader.read(packet, tables.commands, tables.instrumentClockEpoch, false, stop, scratch);
                if (!block || !addsEntries(*block)) continue;
                if (!part.lead) {
                    part.entries.push_back(newestEntry(*block));
                    part.lead = std::move(block);
                } else {
                    merge(part.entries, *block);
                }
            }
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (index < firstFailure.load()) {
                firstFailure.store(index);
                failure = std::current_exception();
            }
        }
    };
    try {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, chunks, 1), [&](const tbb::blocked_range<size_t>& range) {
            for (size_t chunk = range.begin(); chunk != range.end(); ++chunk)
                runChunk(chunk);
        });
        if (failure) std::rethrow_exception(failure);
    } catch (const Support::CancellationError&) {
        return CorvaleError(CorvaleError::Case::cancellationError);
    } catch (...) {
        return CorvaleError::from(std::current_exception());
    }

    size_t total = 0;
    for (const auto& part : parts)
        total += part.lead ? part.entries.size() + 2 : 0;
    std::vector<CommandHistoryEntry> gathered;
    gathered.reserve(total);
    for (auto& part : parts) {
        if (!part.lead) continue;
        merge(gathered, *part.lead);
        gathered.insert(gathered.end(), std::make_move_iterator(part.entries.begin() + 1),
                        std::make_move_iterator(part.entries.end()));
    }
    const auto entries = int64_t(gathered.size());
    {
        std::lock_guard lock(mutex_);
        history_.swap(gathered);
    }
    return entries;
}

} // namespace Corvale
