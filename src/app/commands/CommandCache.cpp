/*
 * Decodes packets into command events and keeps each outcome in a sharded table. A request claims
 * a packet by inserting an in-progress entry under the shard's lock, decodes with the lock
 * released, then locks again to store the outcome, provided the entry is still its own. Resets and
 * configurations publish new definitions with a higher generation before they empty the shards,
 * and requests compare generations when they make an entry. A load sorts its packets by shard
 * group and sends each through the same request path; the event queries work on copies of the
 * stored events.
 */
#include "app/commands/CommandCache.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/combinable.h>
#include <tbb/parallel_for.h>

#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/time/TimeSetup.hpp"

namespace Corvale {

namespace {

// Rethrows the error to find its type, as an exception pointer cannot be inspected directly; it
// must not be null. Both forms count: the support library's own error and one already turned into
// a CorvaleError.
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

// Returns a copy, so that several waiting requests can each take the outcome. A failure is
// rethrown as the original exception, not turned into a CorvaleError.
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
    // Notifying after the lock is released spares a woken thread from blocking on the mutex at
    // once. The caller's shared pointer keeps this object alive meanwhile.
    done_.notify_all();
}

void CommandCache::reset() {
    {
        std::lock_guard lock(definitionsMutex_);
        // Published definitions are const and may be in use by a running extraction, so the change
        // is made on a copy and the pointer is swapped.
        auto definitions = std::make_shared<Definitions>(*definitions_);
        definitions->instrument = Shardmill::InstrumentType::unknown;
        definitions->generation = generation_.load() + 1;
        definitions_ = std::move(definitions);
        // The generation is written only under definitionsMutex_, here and in configure, so two
        // concurrent changes cannot take the same number.
        generation_.store(definitions_->generation);
    }
    // Has to follow the publication: if the shards were emptied first, a request could still make
    // an entry from the old definitions and that entry would outlive the reset.
    clearEntries();
}

void CommandCache::configure(Shardmill::InstrumentType instrument, PacketDecoder::CommandDictionary commands,
                             const PacketDecoder::ContentDictionary& content, PacketDecoder::PacketItemTypes types,
                             PacketDecoder::PacketItemStates states) {
    auto definitions = std::make_shared<Definitions>();
    definitions->instrument = instrument;
    definitions->commands = std::move(commands);
    definitions->types = std::move(types);
    definitions->states = std::move(states);
    // For other instruments, or when the dictionary has no such items, `packets` stays empty and
    // no frame is built; request then takes its branch without a frame.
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
        // The definitions are assembled before the lock is taken, so readers wait only for the
        // numbering and the swap.
        std::lock_guard lock(definitionsMutex_);
        definitions->generation = generation_.load() + 1;
        definitions_ = std::move(definitions);
        generation_.store(definitions_->generation);
    }
    clearEntries();
}

// Drops in-progress entries too; a run whose entry is gone finds that out when it returns to the
// table. The grain is 4096 / 256 = 16 shards. Counters and stop sources are left as they are, so
// run numbers do not repeat after a reset.
void CommandCache::clearEntries() {
    // Neighbouring shards together, as a load fills them.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, shardCount, shardCount / groupCount),
                      [&](const tbb::blocked_range<size_t>& range) {
                          for (size_t n = range.begin(); n != range.end(); ++n) {
                              auto& shard = shards_[n];
                              std::lock_guard lock(shard.mutex);
                              shard.entries.clear();
                          }
                      });
}

// The lock covers just the copy of the pointer; the caller's share keeps that set of definitions
// alive after a later swap.
std::shared_ptr<const CommandCache::Definitions> CommandCache::definitions() const {
    std::lock_guard lock(definitionsMutex_);
    return definitions_;
}

// Sums counters raised when an entry is made, so failures and packets without a command count as
// well. The shards are locked one after another, so the total is no single-moment snapshot while
// requests run.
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
    // The temporary shared pointer lives until the call has returned, which keeps the passed
    // reference valid throughout.
    return commandEvent(packet, stop, *definitions());
}

std::optional<CommandEvent> CommandCache::commandEvent(const Shardmill::PacketPointer& packet, std::stop_token stop,
                                                       const Definitions& given) {
    std::optional<CommandEvent> event;
    request(*packet, packet->uuid(), std::move(stop), given, nullptr, &event);
    return event;
}

bool CommandCache::request(const Shardmill::Packet& packet, const Support::UUID& key, std::stop_token stop,
                           const Definitions& given, const std::shared_ptr<const void>* keeper,
                           std::optional<CommandEvent>* event) {
    // Does not return when a stop is requested: cancelInProgress throws, before an entry for this
    // packet is made.
    if (stop.stop_requested()) cancelInProgress();
    auto& part = shard(key);

    uint64_t run = 0;
    const std::stop_source* entryStop = nullptr;
    // The definitions current when the entry is made: a reset or a new
    // configuration since the caller took `given` empties this shard only
    // after the new definitions are in place.
    std::shared_ptr<const Definitions> current;
    {
        std::unique_lock lock(part.mutex);
        // Lookup and claim are one step under the lock, so of several simultaneous requests for a
        // new packet exactly one inserts and runs. The number passed here must equal the one `run`
        // gets below; the counter itself rises only after an insertion.
        const auto [found, inserted] = part.entries.try_emplace(key, InProgress{part.runs + 1, nullptr});
        if (!inserted) {
            auto& state = found->second;
            if (const auto* known = std::get_if<CommandEvent>(&state)) {
                if (event) *event = *known;
                return true;
            }
            if (std::holds_alternative<NoCommand>(state)) return false;
            // A failed entry keeps no text and is not tried again until the table is emptied.
            if (std::holds_alternative<Failed>(state)) throw CorvaleError(CorvaleError::Case::commandExtractionFailed);
            auto& running = std::get<InProgress>(state);
            if (!running.task) running.task = std::make_shared<Pending>();
            // The shared pointer is copied before unlocking, because the entry may be replaced or
            // erased as soon as the lock is free.
            const auto task = running.task;
            lock.unlock();
            // Waits without the shard's lock: the running request needs that lock to store its
            // outcome, so holding it here would block both.
            auto outcome = task->get();
            const bool has = outcome.has_value();
            if (event) *event = std::move(outcome);
            return has;
        }
        run = ++part.runs;
        // A plain pointer is enough, since a stopped source moves to the shard's `stopped` list
        // instead of being destroyed.
        entryStop = part.stop.get();
        ++part.extractions;
        // This takes definitionsMutex_ while the shard's lock is held. Resets and configurations
        // release definitionsMutex_ before they lock a shard, so the two locks are never taken in
        // opposite orders.
        if (generation_.load() != given.generation) current = definitions();
    }
    const Definitions& definitions = current ? *current : given;

    // This request runs the extraction; concurrent requests wait for its outcome.
    std::optional<CommandEvent> result;
    std::exception_ptr failure;
    try {
        // What a stop token given to the extraction would tell at its start.
        if (entryStop->stop_requested()) throw Support::CancellationError();
        // The keeper is used only together with a compiled frame; without one the items, types and
        // states are handed over uncompiled.
        if (definitions.frame && keeper)
            result =
                CommandEvent::make(packet, definitions.instrument, definitions.commands, *definitions.frame, *keeper);
        else if (definitions.frame)
            result = CommandEvent::make(packet, definitions.instrument, definitions.commands, *definitions.frame,
                                        std::stop_token());
        else
            result = CommandEvent::make(packet, definitions.instrument, definitions.commands, definitions.packets,
                                        definitions.types, definitions.states, {});
    } catch (...) {
        failure = std::current_exception();
    }
    // Taken before the result may be moved into the table or to the caller.
    const bool has = result.has_value();
    std::shared_ptr<Pending> waiting;
    {
        std::lock_guard lock(part.mutex);
        // A reset in between emptied the table (and a later request may have
        // made a new entry): the outcome is not kept.
        const auto found = part.entries.find(key);
        auto* own = found != part.entries.end() ? std::get_if<InProgress>(&found->second) : nullptr;
        // The run number tells this request's entry from one made for the same packet after a
        // reset. If run 5 was erased and run 6 has claimed the packet, run 5 leaves the entry
        // alone.
        if (own && own->run == run) {
            waiting = std::move(own->task);
            // The event is copied when a waiting request or the caller still needs it, and moved
            // otherwise, as in a load without waiting requests, where `event` is null.
            if (failure)
                found->second = Failed{};
            else if (!result)
                found->second = NoCommand{};
            else if (waiting || event)
                found->second = *result;
            else
                found->second = std::move(*result);
        }
    }
    // Called after the shard's lock is released, so woken requests do not hold up other work on
    // the shard.
    if (waiting) waiting->set(result, failure);
    if (failure) {
        // The request that ran the extraction reports a stop as a cancellation, though the entry
        // is stored as failed and later requests get commandExtractionFailed.
        if (isCancellation(failure)) throw CorvaleError(CorvaleError::Case::cancellationError);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            throw CorvaleError(CorvaleError::Case::commandExtractionFailed, CorvaleError::message(error));
        } catch (...) {
            throw CorvaleError(CorvaleError::Case::commandExtractionFailed);
        }
    }
    if (event) *event = std::move(result);
    return has;
}

void CommandCache::cancelInProgress() {
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        // Shards without a running extraction keep their source, so `stopped` grows only where
        // something was stopped.
        const bool running = std::any_of(shard.entries.begin(), shard.entries.end(), [](const auto& entry) {
            return std::holds_alternative<InProgress>(entry.second);
        });
        if (!running) continue;
        shard.stop->request_stop();
        // The old source is kept because running requests hold plain pointers to it. The new one
        // lets later extractions in this shard start unstopped.
        shard.stopped.push_back(std::move(shard.stop));
        shard.stop = std::make_shared<std::stop_source>();
    }
    throw Support::CancellationError();
}

CommandCache::LoadResult CommandCache::load(const std::vector<Shardmill::PacketPointer>& packets,
                                            std::stop_token stop) {
    // One set of definitions serves the whole load; request switches to newer ones by itself if a
    // reset or configuration comes in between.
    const auto definitions = this->definitions();
    const size_t count = packets.size();

    // The packets are sorted by the group of shards their entries fall in
    // (stable, so each group keeps packet order), and each group is then
    // loaded by one thread at a time: a shard's lock, table and entries stay
    // in the cache of the thread that works on them instead of moving
    // between all threads' caches packet after packet.
    constexpr size_t shardsPerGroup = shardCount / groupCount;
    // Gives at most 64 chunks of at least 4096 places: 10,000 packets make 3 chunks of up to 4096,
    // and 1,000,000 make 64 of up to 15,626. An empty list makes no chunks, and the loops over
    // them do nothing.
    const size_t chunkSize = std::max<size_t>(4096, count / 64 + 1);
    const size_t chunks = (count + chunkSize - 1) / chunkSize;
    // What a group's loading reads of each packet, taken in list order.
    struct Sorted {
        size_t index;
        const Shardmill::Packet* packet;
        Support::UUID key;
    };
    std::vector<uint16_t> groupOf(count);
    std::vector<size_t> placed(chunks * groupCount, 0); // by chunk, then group
    tbb::parallel_for(size_t(0), chunks, [&](size_t chunk) {
        // Each chunk counts in its own row of `placed`, so the threads need no lock or atomic
        // counter.
        size_t* counts = placed.data() + chunk * groupCount;
        for (size_t i = chunk * chunkSize, end = std::min(count, i + chunkSize); i < end; ++i) {
            const auto group = uint16_t(shardIndex(packets[i]->uuid()) / shardsPerGroup);
            groupOf[i] = group;
            ++counts[group];
        }
    });
    std::vector<size_t> groupBegin(groupCount + 1, 0);
    // Turns the counts into start places, group by group and chunk by chunk within a group. If two
    // chunks hold 2 and 1 packets of group 0, and 1 and 3 of group 1, their places become 0 and 2,
    // then 3 and 4, and the groups begin at 0 and 3 and end at 7.
    for (size_t group = 0, place = 0; group < groupCount; ++group) {
        groupBegin[group] = place;
        for (size_t chunk = 0; chunk < chunks; ++chunk)
            place = std::exchange(placed[chunk * groupCount + group], place) + place;
        groupBegin[group + 1] = place;
    }
    std::vector<Sorted> order(count, Sorted{0, nullptr, Support::UUID::nil()});
    tbb::parallel_for(size_t(0), chunks, [&](size_t chunk) {
        // Uses the same chunk bounds as the counting pass, so each chunk fills exactly the places
        // counted for it and no two threads write the same one.
        size_t* next = placed.data() + chunk * groupCount;
        for (size_t i = chunk * chunkSize, end = std::min(count, i + chunkSize); i < end; ++i)
            order[next[groupOf[i]]++] = Sorted{i, packets[i].get(), packets[i]->uuid()};
    });

    tbb::combinable<int64_t> events([] { return int64_t(0); });
    std::atomic<bool> ended{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    size_t failureIndex = std::numeric_limits<size_t>::max();

    auto run = [&](const Sorted& sorted, const std::shared_ptr<const void>& keeper, int64_t& found) {
        // The flag only saves work, so relaxed order is enough; the failure itself is guarded by
        // its mutex. Packets already being decoded still finish.
        if (ended.load(std::memory_order_relaxed)) return;
        const size_t index = sorted.index;
        try {
            if (stop.stop_requested()) throw Support::CancellationError();
            // An entry known from before counts too, so a packet listed twice adds two when it has
            // a command, though it is decoded once.
            if (request(*sorted.packet, sorted.key, stop, *definitions, &keeper, nullptr)) ++found;
        } catch (...) {
            std::lock_guard lock(failureMutex);
            // A stop outranks any other failure; otherwise the earliest packet's.
            const bool cancelled = isCancellation(std::current_exception());
            // If packets 7 and 3 fail, in either order, the failure of 3 is kept; a cancellation
            // at packet 9 replaces it. Exceptions end here and do not reach TBB.
            if (!failure || (cancelled && !isCancellation(failure)) ||
                (cancelled == isCancellation(failure) && index < failureIndex)) {
                failure = std::current_exception();
                failureIndex = index;
            }
            ended.store(true);
        }
    };
    tbb::parallel_for(tbb::blocked_range<size_t>(0, groupCount, 1), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t group = range.begin(); group != range.end(); ++group) {
            const size_t begin = groupBegin[group], end = groupBegin[group + 1];
            if (begin == end) continue;
            // Room for this run's entries, so that the tables do not grow while it runs.
            for (size_t n = group * shardsPerGroup; n < (group + 1) * shardsPerGroup; ++n) {
                auto& part = shards_[n];
                std::lock_guard lock(part.mutex);
                // Reserves the average share plus a quarter and one more: 1600 packets in a group
                // give each of its 16 shards room for 100 + 25 + 1 = 126 further entries.
                part.entries.reserve(part.entries.size() + (end - begin) / shardsPerGroup +
                                     (end - begin) / (4 * shardsPerGroup) + 1);
            }
            // The events of this group hold their commands through a keeper of
            // their own, so that groups on other threads count elsewhere.
            const std::shared_ptr<const void> keeper =
                std::make_shared<std::shared_ptr<const Definitions>>(definitions);
            // The packets of a group lie anywhere in memory: each is fetched
            // some packets ahead of its turn, first the record, then its data.
            constexpr size_t recordAhead = 16, dataAhead = 4;
            // Counted locally and added once per group, so the per-thread counter is not looked up
            // for each packet.
            int64_t found = 0;
            for (size_t k = begin; k < end; ++k) {
                if (k + recordAhead < end) {
                    const auto* record = reinterpret_cast<const char*>(order[k + recordAhead].packet);
                    for (size_t line = 0; line < 4; ++line)
                        __builtin_prefetch(record + 64 * line);
                }
                // Finding the data's address reads the record itself, which was fetched twelve
                // packets earlier. Both look-aheads stop at the group's end to stay inside its
                // range.
                if (k + dataAhead < end) __builtin_prefetch(order[k + dataAhead].packet->data().data());
                run(order[k], keeper, found);
            }
            events.local() += found;
        }
    });
    // A stop that arrives after the last packet still makes the load cancelled, even though its
    // entries are complete and stay.
    if (!failure && stop.stop_requested()) failure = std::make_exception_ptr(Support::CancellationError());
    if (failure) {
        // This also covers a stop caused by another request, whose cancellation reaches the load
        // through an extraction. Errors are returned as values here, not thrown.
        if (isCancellation(failure)) {
            Support::namedLogger<"CommandCache">()->debug("CommandCache.load() got cancelled");
            return CorvaleError(CorvaleError::Case::cancellationError);
        }
        return CorvaleError::from(failure);
    }
    return events.combine(std::plus<int64_t>());
}

// Copies the events shard by shard, so entries finished or cleared during the walk may or may not
// show in the result.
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
        // Distance 0 lets an undated event win against a dated one unless that lies exactly on the
        // date.
        return own ? std::abs(own->timeIntervalSince(date)) : 0.0;
    };
    return distance(a) < distance(b);
}

std::optional<CommandEvent> CommandCache::nearestCommand(Support::Date date, const TimeSetup* timeSetup,
                                                         double tolerance) const {
    std::optional<CommandEvent> nearest;
    // Works on copies, so the date conversions run without a shard's lock.
    for (const auto& event : commandEvents()) {
        if (!event.isNear(date, timeSetup, tolerance)) continue;
        // The strict comparison keeps the earlier-met event on a tie: with events 3 s before and 3
        // s after the date, table order decides, not time.
        if (!nearest || isCloser(event, *nearest, date, timeSetup)) nearest = event;
    }
    return nearest;
}

} // namespace Corvale
