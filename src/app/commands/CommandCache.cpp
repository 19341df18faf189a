#include "app/commands/CommandCache.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/combinable.h>
#include <tbb/parallel_for.h>

#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/time/TimeSetup.hpp"

namespace Corvale {

namespace {

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Support::CancellationError&) {
        return true;
    } catch (const CorvaleError& e) {
        return e.errorCase() == CorvaleError::Case::cancellationError;
    } catch (...) {
        return false;
    }
}

} // namespace

std::optional<CommandEvent> CommandCache::Pending::get() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return finished_; });
    if (failure_) std::rethrow_exception(failure_);
    return value_;
}

void CommandCache::Pending::set(std::optional<CommandEvent> value, std::exception_ptr failure) {
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
        failure_ = std::move(failure);
        finished_ = true;
    }
    done_.notify_all();
}

void CommandCache::reset() {
    {
        std::lock_guard lock(definitionsMutex_);
        auto definitions = std::make_shared<Definitions>(*definitions_);
        definitions->instrument = Shardmill::InstrumentType::unknown;
        definitions->generation = generation_.load() + 1;
        definitions_ = std::move(definitions);
        generation_.store(definitions_->generation);
    }
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        shard.entries.clear();
    }
}

void CommandCache::configure(Shardmill::InstrumentType instrument, PacketDecoder::CommandDictionary commands,
                             const PacketDecoder::ContentDictionary& content, PacketDecoder::PacketItemTypes types,
                             PacketDecoder::PacketItemStates states) {
    auto definitions = std::make_shared<Definitions>();
    definitions->instrument = instrument;
    definitions->commands = std::move(commands);
    definitions->types = std::move(types);
    definitions->states = std::move(states);
    if (instrument == Shardmill::InstrumentType::tavo || instrument == Shardmill::InstrumentType::ruma) {
        // Tavo and Ruma event messages share the identifier "Event Message".
        if (const auto* items = content.find(Shardmill::TavoPacketType::evtmsg)) {
            definitions->packets.assign(Shardmill::TavoPacketType::evtmsg, *items);
            static const PacketDecoder::PacketItemConverters noConverters;
            definitions->frame.emplace(*definitions->packets.find(Shardmill::TavoPacketType::evtmsg),
                                       definitions->types, definitions->states, noConverters);
        }
    }
    {
        std::lock_guard lock(definitionsMutex_);
        definitions->generation = generation_.load() + 1;
        definitions_ = std::move(definitions);
        generation_.store(definitions_->generation);
    }
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        shard.entries.clear();
    }
}

std::shared_ptr<const CommandCache::Definitions> CommandCache::definitions() const {
    std::lock_guard lock(definitionsMutex_);
    return definitions_;
}

int64_t CommandCache::extractionCount() const {
    int64_t total = 0;
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        total += shard.extractions;
    }
    return total;
}

Shardmill::InstrumentType CommandCache::instrument() const { return definitions()->instrument; }

std::optional<CommandEvent> CommandCache::commandEvent(const Shardmill::PacketPointer& packet, std::stop_token stop) {
    return commandEvent(packet, stop, *definitions());
}

std::optional<CommandEvent> CommandCache::commandEvent(const Shardmill::PacketPointer& packet, std::stop_token stop,
                                                       const Definitions& given) {
    if (stop.stop_requested()) cancelInProgress();
    const auto key = packet->uuid();
    auto& part = shard(key);

    auto pending = std::make_shared<Pending>();
    std::shared_ptr<std::stop_source> entryStop;
    // The definitions current when the entry is made: a reset or a new
    // configuration since the caller took `given` empties this shard only
    // after the new definitions are in place.
    std::shared_ptr<const Definitions> current;
    {
        std::unique_lock lock(part.mutex);
        const auto [found, inserted] = part.entries.try_emplace(key, InProgress{pending});
        if (!inserted) {
            const auto& state = found->second;
            if (const auto* event = std::get_if<CommandEvent>(&state)) return *event;
            if (std::holds_alternative<NoCommand>(state)) return std::nullopt;
            if (std::holds_alternative<Failed>(state)) throw CorvaleError(CorvaleError::Case::commandExtractionFailed);
            auto task = std::get<InProgress>(state).task;
            lock.unlock();
            return task->get();
        }
        entryStop = part.stop;
        ++part.extractions;
        if (generation_.load() != given.generation) current = definitions();
    }
    const Definitions& definitions = current ? *current : given;

    // This request runs the extraction; concurrent requests wait for its future.
    std::optional<CommandEvent> result;
    std::exception_ptr failure;
    try {
        if (definitions.frame)
            result = CommandEvent::make(*packet, definitions.instrument, definitions.commands, *definitions.frame,
                                        entryStop->get_token());
        else
            result = CommandEvent::make(*packet, definitions.instrument, definitions.commands, definitions.packets,
                                        definitions.types, definitions.states, {}, entryStop->get_token());
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(part.mutex);
        // A reset in between emptied the table (and a later request may have
        // made a new entry): the outcome is not kept.
        const auto found = part.entries.find(key);
        const auto* own = found != part.entries.end() ? std::get_if<InProgress>(&found->second) : nullptr;
        if (own && own->task == pending) {
            if (failure)
                found->second = Failed{};
            else if (result)
                found->second = *result;
            else
                found->second = NoCommand{};
        }
    }
    pending->set(result, failure);
    if (failure) {
        if (isCancellation(failure)) throw CorvaleError(CorvaleError::Case::cancellationError);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            throw CorvaleError(CorvaleError::Case::commandExtractionFailed, CorvaleError::message(error));
        } catch (...) {
            throw CorvaleError(CorvaleError::Case::commandExtractionFailed);
        }
    }
    return result;
}

void CommandCache::cancelInProgress() {
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        const bool running = std::any_of(shard.entries.begin(), shard.entries.end(), [](const auto& entry) {
            return std::holds_alternative<InProgress>(entry.second);
        });
        if (!running) continue;
        shard.stop->request_stop();
        shard.stop = std::make_shared<std::stop_source>();
    }
    throw Support::CancellationError();
}

CommandCache::LoadResult CommandCache::load(const std::vector<Shardmill::PacketPointer>& packets,
                                            std::stop_token stop) {
    const auto definitions = this->definitions();
    // Room for this run's entries, so that the tables do not grow while it runs.
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        shard.entries.reserve(shard.entries.size() + packets.size() / shardCount + packets.size() / (4 * shardCount) +
                              1);
    }
    tbb::combinable<int64_t> count([] { return int64_t(0); });
    std::atomic<bool> ended{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    size_t failureIndex = std::numeric_limits<size_t>::max();

    auto run = [&](size_t index) {
        if (ended.load(std::memory_order_relaxed)) return;
        try {
            if (stop.stop_requested()) throw Support::CancellationError();
            if (commandEvent(packets[index], stop, *definitions)) ++count.local();
        } catch (...) {
            std::lock_guard lock(failureMutex);
            // A stop outranks any other failure; otherwise the earliest packet's.
            const bool cancelled = isCancellation(std::current_exception());
            if (!failure || (cancelled && !isCancellation(failure)) ||
                (cancelled == isCancellation(failure) && index < failureIndex)) {
                failure = std::current_exception();
                failureIndex = index;
            }
            ended.store(true);
        }
    };
    const size_t grain = std::max<size_t>(64, packets.size() / 512 + 1);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, packets.size(), grain),
                      [&](const tbb::blocked_range<size_t>& range) {
                          for (size_t index = range.begin(); index != range.end(); ++index)
                              run(index);
                      });
    if (!failure && stop.stop_requested()) failure = std::make_exception_ptr(Support::CancellationError());
    if (failure) {
        if (isCancellation(failure)) {
            Support::logger("CommandCache")->debug("CommandCache.load() got cancelled");
            return CorvaleError(CorvaleError::Case::cancellationError);
        }
        return CorvaleError::from(failure);
    }
    return count.combine(std::plus<int64_t>());
}

std::vector<CommandEvent> CommandCache::commandEvents() const {
    std::vector<CommandEvent> events;
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        for (const auto& [key, state] : shard.entries)
            if (const auto* event = std::get_if<CommandEvent>(&state)) events.push_back(*event);
    }
    return events;
}

bool CommandCache::isCloser(const CommandEvent& a, const CommandEvent& b, Support::Date date,
                            const TimeSetup* timeSetup) {
    auto distance = [&](const CommandEvent& event) {
        const auto own = event.date(timeSetup);
        return own ? std::abs(own->timeIntervalSince(date)) : 0.0;
    };
    return distance(a) < distance(b);
}

std::optional<CommandEvent> CommandCache::nearestCommand(Support::Date date, const TimeSetup* timeSetup,
                                                         double tolerance) const {
    std::optional<CommandEvent> nearest;
    for (const auto& event : commandEvents()) {
        if (!event.isNear(date, timeSetup, tolerance)) continue;
        if (!nearest || isCloser(event, *nearest, date, timeSetup)) nearest = event;
    }
    return nearest;
}

} // namespace Corvale
