#include "app/commands/CommandHistory.hpp"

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
    try {
        for (const auto& packet : packets) {
            const auto snapshot = tables();
            const auto& t = *snapshot;
            const auto block = CommandHistoryEntry::Block::extract(
                *packet, t.instrument, t.commands, t.packets, t.types, t.states, t.instrumentClockEpoch, false, stop);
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
