#include "app/commands/CommandHistory.hpp"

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

CommandHistory::LoadResult CommandHistory::load(const std::vector<Shardmill::PacketPointer>& packets,
                                                std::stop_token stop) {
    std::vector<CommandHistoryEntry> gathered;
    CommandHistoryEntry::BlockReader::Scratch scratch;
    // Which packets can carry a block is told beforehand, side by side; the
    // walk itself stays one packet after another, and a packet that carries
    // none still notices a stop as its decoding would.
    std::vector<uint8_t> carries(packets.size(), 0);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, packets.size(), 4096), [&](const auto& range) {
        for (size_t i = range.begin(); i < range.end(); ++i)
            carries[i] = CommandHistoryEntry::BlockReader::mayCarryBlock(*packets[i]);
    });
    try {
        for (size_t i = 0; i < packets.size(); ++i) {
            if (!carries[i]) {
                if (stop.stop_requested()) throw Support::CancellationError();
                continue;
            }
            // The set-up as it is now; a later configure does not reach this packet.
            const auto current = snapshot();
            const auto& t = current->tables;
            const auto block =
                current->reader.read(*packets[i], t.commands, t.instrumentClockEpoch, false, stop, scratch);
            if (block) merge(gathered, *block);
        }
    } catch (const Support::CancellationError&) {
        return CorvaleError(CorvaleError::Case::cancellationError);
    } catch (...) {
        return CorvaleError::from(std::current_exception());
    }
    const auto count = int64_t(gathered.size());
    std::lock_guard lock(mutex_);
    history_ = std::move(gathered);
    return count;
}

} // namespace Corvale
