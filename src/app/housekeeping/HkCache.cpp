/*
 * Extracts each channel's housekeeping values from the packets once and keeps them by channel key,
 * so that requests arriving together share one running extraction. `configure` sets the instrument
 * and its definitions, `load` then sorts out that instrument's packets and requests every channel,
 * and `values` with a channel returns, joins or starts an extraction. The lookups by key start
 * nothing and see finished extractions only. Two locks are involved, the cache's and each
 * extraction's; where both are held, the cache's is taken first, and reversing that order could
 * deadlock.
 */
#include "app/housekeeping/HkCache.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <numeric>
#include <thread>
#include <utility>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "NumericalMethods/Numerics.hpp"
#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/time/TimeSetup.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

namespace {

// Every instrument other than Tavo is tested for the Ruma packet, so callers must rule out further
// instruments first, as `load` does.
bool isHousekeepingPacket(const Shardmill::Packet& packet, InstrumentType instrument) {
    return instrument == InstrumentType::tavo ? dynamic_cast<const Shardmill::TavoStatusPacket*>(&packet) != nullptr
                                              : dynamic_cast<const Shardmill::RumaAnalogHKPacket*>(&packet) != nullptr;
}

// The instrument's housekeeping packets in list order, sorted out in chunks
// side by side: each chunk counts its own, then copies them to its place.
std::vector<Shardmill::PacketPointer> housekeepingPackets(const std::vector<Shardmill::PacketPointer>& packets,
                                                          InstrumentType instrument) {
    const size_t count = packets.size();
    // At most 256 chunks, none below 1024 packets except the last: 1500 packets give 2 chunks,
    // 1000000 give chunks of 3907 and 256 of them. An empty list gives no chunk and an empty
    // result.
    const size_t chunkSize = std::max<size_t>(1024, count / 256 + 1);
    const size_t chunks = (count + chunkSize - 1) / chunkSize;
    // Bytes, not `std::vector<bool>`: neighbouring chunks write their flags at the same time, and
    // packed bits would share a memory location.
    std::vector<uint8_t> kept(count, 0);
    std::vector<size_t> firstPlace(chunks + 1, 0);
    tbb::parallel_for(size_t(0), chunks, [&](size_t chunk) {
        size_t n = 0;
        for (size_t i = chunk * chunkSize, end = std::min(count, i + chunkSize); i < end; ++i)
            n += kept[i] = isHousekeepingPacket(*packets[i], instrument);
        // Stored one place further on, so that the running sum below turns counts into starts:
        // counts 3, 0, 5 become 0, 3, 3, 8, where chunk 2 starts at 3 and 8 is the total.
        firstPlace[chunk + 1] = n;
    });
    for (size_t chunk = 0; chunk < chunks; ++chunk)
        firstPlace[chunk + 1] += firstPlace[chunk];
    std::vector<Shardmill::PacketPointer> result(firstPlace[chunks]);
    // Each chunk writes only between its own start and the next one's, so no lock is needed and
    // list order is kept.
    tbb::parallel_for(size_t(0), chunks, [&](size_t chunk) {
        size_t place = firstPlace[chunk];
        for (size_t i = chunk * chunkSize, end = std::min(count, i + chunkSize); i < end; ++i)
            if (kept[i]) result[place++] = packets[i];
    });
    return result;
}

} // namespace

// One channel's extraction, shared by every request for its key. A running
// extraction stops when its last waiter leaves.
struct HkCache::Extraction {
    enum class Phase { running, completed, failed, stopped };
    std::mutex mutex;
    // The `_any` variant, because waiting with a stop token needs it.
    std::condition_variable_any changed;
    Phase phase = Phase::running;
    std::shared_ptr<const Completed> result;
    std::exception_ptr error;
    // Requests now waiting, the starter included; changed under `mutex`, except before the
    // extraction is registered.
    int waiters = 0;
    std::stop_source stop;
    // A copy, since the extraction may outlive the request that brought it.
    std::optional<TimeSetup> timeSetup;
};

// Builds the index by time: `positions` lists places in `values` by ascending day and `days` holds
// the matching days for binary search. Days 5, NaN, 3 give positions 2, 0 and days 3, 5. NaN days
// must stay out, as they would break the ordering that the sort relies on; the stable sort leaves
// samples of equal day in packet order.
HkCache::Completed::Completed(std::vector<HkValue> list) : values(std::move(list)) {
    positions.reserve(values.size());
    for (uint32_t i = 0; i < values.size(); ++i)
        if (!std::isnan(values[i].generationJD)) positions.push_back(i);
    std::stable_sort(positions.begin(), positions.end(),
                     [&](uint32_t a, uint32_t b) { return values[a].generationJD < values[b].generationJD; });
    days.reserve(positions.size());
    for (const auto position : positions)
        days.push_back(values[position].generationJD);
}

namespace {

// Extractions run here, on oneTBB's workers, whatever arena their requester is in.
tbb::task_arena& extractionArena() {
    static tbb::task_arena arena;
    return arena;
}

} // namespace

HkCache::HkCache() = default;

HkCache::~HkCache() {
    // Running extractions end on their own; they hold what they read.
    std::lock_guard lock(mutex_);
    for (auto& entry : cache_)
        entry.second->stop.request_stop();
}

// Collects everything in a new object and swaps it in as a whole, so running extractions keep
// reading the old one. The cached values go, but the packets stay as the last `load` left them.
void HkCache::configure(InstrumentType instrument, std::vector<HKChannel> channels,
                        const PacketDecoder::ContentDictionary& content, PacketDecoder::PacketItemTypes types,
                        PacketDecoder::PacketItemStates states, PacketDecoder::PacketItemConverters converters) {
    auto definitions = std::make_shared<Definitions>();
    definitions->instrument = instrument;
    definitions->channels = std::move(channels);
    definitions->types = std::move(types);
    definitions->states = std::move(states);
    definitions->converters = std::move(converters);
    if (instrument == InstrumentType::tavo) {
        const auto* items = content.find(Shardmill::TavoPacketType::status);
        definitions->packetDictionary.assign(Shardmill::TavoPacketType::status,
                                             items ? std::optional<PacketDecoder::PacketItems>(*items) : std::nullopt);
    } else if (instrument == InstrumentType::ruma) {
        const auto* items = content.find(Shardmill::RumaPacketType::analogHK);
        definitions->packetDictionary.assign(Shardmill::RumaPacketType::analogHK,
                                             items ? std::optional<PacketDecoder::PacketItems>(*items) : std::nullopt);
    }
    // Declared before the lock so that they are destroyed after it is released: freeing long value
    // lists must not hold up other callers.
    std::map<std::string, std::shared_ptr<Extraction>> old;
    std::shared_ptr<const Definitions> replaced;
    std::lock_guard lock(mutex_);
    // Other instruments keep the dictionary in force so far; it has to be copied under the lock,
    // before the exchange below lets the old definitions go.
    if (instrument != InstrumentType::tavo && instrument != InstrumentType::ruma)
        definitions->packetDictionary = definitions_->packetDictionary;
    old.swap(cache_);
    replaced = std::exchange(definitions_, std::move(definitions));
}

// Enters ready values under the channel's key in place of whatever was there. Requests waiting on
// a replaced extraction hold it themselves and still get its outcome.
void HkCache::add(std::vector<HkValue> values, const HKChannel& channel) {
    Support::namedLogger<"HkCache">()->debug("add {} values for {}", values.size(), channel.key);
    auto extraction = std::make_shared<Extraction>();
    extraction->phase = Extraction::Phase::completed;
    extraction->result = std::make_shared<const Completed>(std::move(values));
    std::shared_ptr<Extraction> replaced;
    std::lock_guard lock(mutex_);
    auto& entry = cache_[channel.key];
    replaced = std::exchange(entry, std::move(extraction));
}

// Runs a registered extraction on the definitions and packets it was registered with.
void HkCache::launch(std::shared_ptr<Extraction> extraction, HKChannel channel,
                     std::shared_ptr<const Definitions> definitions,
                     std::shared_ptr<const std::vector<Shardmill::PacketPointer>> packets) {
    // Captures shared pointers and copies but not the cache, so the task can finish after the
    // cache is gone.
    extractionArena().enqueue([extraction = std::move(extraction), channel = std::move(channel),
                               definitions = std::move(definitions), packets = std::move(packets)] {
        std::vector<HkValue> values;
        auto phase = Extraction::Phase::completed;
        std::exception_ptr error;
        try {
            // The time set-up is read without the lock: it is filled before the launch, and from
            // then on this task alone touches it.
            values = HkValue::extract(channel, *packets, definitions->instrument,
                                      extraction->timeSetup ? &*extraction->timeSetup : nullptr,
                                      definitions->packetDictionary, definitions->types, definitions->states,
                                      definitions->converters, extraction->stop.get_token());
        } catch (const Support::CancellationError&) {
            phase = Extraction::Phase::stopped;
        } catch (...) {
            phase = Extraction::Phase::failed;
            error = std::current_exception();
        }
        // The time set-up holds the project, which holds this cache.
        extraction->timeSetup.reset();
        if (phase == Extraction::Phase::completed)
            Support::namedLogger<"HkCache">()->debug("add {} values for {}", values.size(), channel.key);
        // Indexing and sorting happen here, before the lock, so that requests looking at this
        // extraction are not held up by them.
        auto result =
            phase == Extraction::Phase::completed ? std::make_shared<const Completed>(std::move(values)) : nullptr;
        {
            // Phase, result and error change in one step, so whoever sees `completed` also finds a
            // result.
            std::lock_guard lock(extraction->mutex);
            extraction->phase = phase;
            extraction->result = std::move(result);
            extraction->error = error;
        }
        // A stopped extraction's key counts as free: the next request extracts again.
        extraction->changed.notify_all();
    });
}

// Returns a copy of the channel's values, blocking while they are extracted. The request that
// registers the extraction is its starter; later ones for the same key join it. A stop ends only
// this request's wait, unless nobody else is waiting.
std::vector<HkValue> HkCache::values(const HKChannel& channel, const TimeSetup* timeSetup, std::stop_token stop) {
    if (stop.stop_requested()) throw Support::CancellationError();
    std::shared_ptr<Extraction> extraction;
    bool starter = false;
    std::shared_ptr<const Definitions> definitions;
    std::shared_ptr<const std::vector<Shardmill::PacketPointer>> packets;
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = cache_.find(channel.key); found != cache_.end()) {
            extraction = found->second;
            std::lock_guard state(extraction->mutex);
            switch (extraction->phase) {
            case Extraction::Phase::completed:
                return extraction->result->values;
            case Extraction::Phase::failed:
                // A failure stays in the table, so later requests fail at once without another
                // attempt until `load`, `configure`, `add` or `reset` removes the entry.
                throw CorvaleError(CorvaleError::Case::channelExtractionFailed);
            case Extraction::Phase::running:
                // Joined only while no stop is requested, since a stopping extraction would give
                // this request nothing. Check and count share the extraction's lock with the
                // leaving waiters, so the last one cannot stop it in between.
                if (!extraction->stop.stop_requested()) {
                    ++extraction->waiters;
                    break;
                }
                [[fallthrough]];
            case Extraction::Phase::stopped:
                extraction.reset(); // stopping: a new extraction takes its place
                break;
            }
        }
        if (!extraction) {
            // Registered under the same cache lock as the failed search, so two requests for one
            // key cannot both start an extraction.
            extraction = std::make_shared<Extraction>();
            extraction->waiters = 1;
            if (timeSetup) extraction->timeSetup.emplace(*timeSetup);
            cache_.insert_or_assign(channel.key, extraction);
            starter = true;
            // Taken in the step that registers the entry, so a later `configure` or `load` cannot
            // change what this extraction reads.
            definitions = definitions_;
            packets = packets_;
            observer = observer_;
        }
    }
    if (starter) {
        // Called with no lock held, so the observer may use the cache; it hears of started
        // extractions only, not of joined or cached ones.
        if (observer) observer(channel.key);
        bool abandoned = false;
        if (stop.stop_requested()) {
            // Stopped before it ran: it runs only to end as stopped.
            std::lock_guard state(extraction->mutex);
            // Others may have joined since the registration: with one joiner the count goes from 2
            // to 1 and the extraction runs on for it.
            if (--extraction->waiters == 0) extraction->stop.request_stop();
            abandoned = true;
        }
        // Launched even when abandoned, because only the task moves the phase on from `running`,
        // and joiners wait for that.
        launch(extraction, channel, std::move(definitions), std::move(packets));
        if (abandoned) throw Support::CancellationError();
    }
    std::unique_lock state(extraction->mutex);
    // False only when a stop came while the extraction was still running; if it ended at the same
    // moment, its outcome is used.
    if (!extraction->changed.wait(state, stop, [&] { return extraction->phase != Extraction::Phase::running; })) {
        if (--extraction->waiters == 0) extraction->stop.request_stop();
        throw Support::CancellationError();
    }
    --extraction->waiters;
    switch (extraction->phase) {
    case Extraction::Phase::completed:
        return extraction->result->values;
    case Extraction::Phase::failed:
        // Joiners get the original exception, the starter a channel error that carries its
        // message.
        if (!starter) std::rethrow_exception(extraction->error);
        throw CorvaleError(CorvaleError::Case::channelExtractionFailed, CorvaleError::message(extraction->error));
    default:
        // Reached when the extraction was stopped while this request still waited, for instance by
        // the cache's destructor. Here too the starter gets the application's error and joiners
        // the plain cancellation.
        if (starter) throw CorvaleError(CorvaleError::Case::cancellationError);
        throw Support::CancellationError();
    }
}

// Replaces packets and values, then has several threads request the channels until all are done or
// one fails. Blocks throughout, and returns the number of channels received or the first error;
// channels finished before an error stay cached.
HkCache::LoadResult HkCache::load(const std::vector<Shardmill::PacketPointer>& packets, const TimeSetup* timeSetup,
                                  int64_t firstBatchEnd, std::stop_token stop) {
    const auto log = Support::namedLogger<"HkCache">();
    std::shared_ptr<const Definitions> definitions;
    {
        std::lock_guard lock(mutex_);
        definitions = definitions_;
    }
    const auto instrument = definitions->instrument;
    std::shared_ptr<const std::vector<Shardmill::PacketPointer>> kept;
    // For other instruments `kept` stays null and the earlier packet list remains in use, though
    // the values are still dropped.
    if (instrument == InstrumentType::tavo || instrument == InstrumentType::ruma)
        kept = std::make_shared<const std::vector<Shardmill::PacketPointer>>(housekeepingPackets(packets, instrument));
    {
        // The previous values are let go after the lock; running extractions
        // finish for those who wait on them, outside the new table.
        std::map<std::string, std::shared_ptr<Extraction>> old;
        std::lock_guard lock(mutex_);
        // Packets and table change under one lock, so no extraction of the old packets can be
        // registered in the new table.
        if (kept) packets_ = kept;
        old.swap(cache_);
    }
    const auto& channels = definitions->channels;
    const size_t count = channels.size();
    std::stop_source group;
    // Passes the caller's stop on to the group, which a failing channel also stops, without
    // touching the caller's own stop state.
    std::stop_callback forward(stop, [&] { group.request_stop(); });
    std::atomic<size_t> next{0};
    std::atomic<int64_t> received{0};
    std::mutex failureMutex;
    std::optional<CorvaleError> failure;
    // `firstBatchEnd` is an inclusive index and sets the number of threads: 3 gives 4, and 0 or
    // less gives 1. The channel count caps it below.
    const auto firstBatch = size_t(std::max<int64_t>(firstBatchEnd, 0)) + 1;
    const auto request = [&] {
        for (;;) {
            if (group.stop_requested()) return;
            // The shared counter hands each channel to exactly one thread, in list order.
            const size_t index = next++;
            if (index >= count) return;
            try {
                const auto values = this->values(channels[index], timeSetup, group.get_token());
                ++received;
                if (index < firstBatch)
                    log->info("finished channel #1 ({}): {} data points", channels[index].key, values.size());
                else
                    log->info("finished channel #{} ({}: {} data points", index, channels[index].key, values.size());
            } catch (...) {
                std::lock_guard lock(failureMutex);
                // Keeps the first failure alone. The group is stopped before this lock is
                // released, so the cancellations that follow in other threads are not taken for
                // failures.
                if (!failure && !group.stop_requested()) {
                    try {
                        // Rethrows the exception being handled, to tell a cancellation from other
                        // errors by its type.
                        throw;
                    } catch (const Support::CancellationError&) {
                        failure = CorvaleError(CorvaleError::Case::cancellationError);
                    } catch (...) {
                        failure = CorvaleError::from(std::current_exception());
                    }
                }
                group.request_stop();
                return;
            }
        }
    };
    {
        // Leaving this block joins the threads, which use the locals above by reference; after it
        // `failure` can be read without its lock.
        std::vector<std::jthread> requests;
        for (size_t i = 0; i < std::min(firstBatch, count) && !group.stop_requested(); ++i)
            requests.emplace_back(request);
    }
    if (failure) return *failure;
    // A stop counts as an error only if a channel had been handed out; a stop before that returns
    // 0 received.
    if (stop.stop_requested() && next.load() > 0) return CorvaleError(CorvaleError::Case::cancellationError);
    return received.load();
}

// Null for a key that is unknown, running, failed or stopped. The result is constant and shared,
// so callers search it without a lock, even if the entry is replaced meanwhile.
std::shared_ptr<const HkCache::Completed> HkCache::completed(const std::string& key) const {
    std::shared_ptr<Extraction> extraction;
    {
        std::lock_guard lock(mutex_);
        const auto found = cache_.find(key);
        if (found == cache_.end()) return nullptr;
        extraction = found->second;
    }
    std::lock_guard state(extraction->mutex);
    return extraction->phase == Extraction::Phase::completed ? extraction->result : nullptr;
}

std::optional<std::vector<HkValue>> HkCache::values(const std::string& key) const {
    const auto done = completed(key);
    if (!done) return std::nullopt;
    return done->values;
}

// Finds the sample nearest to `time`, strictly closer than `tolerance`, so a tolerance of 0 finds
// nothing. Days 10.0 and 10.5 with time 10.2 and tolerance 0.4 both qualify, and 10.0 wins with
// distance 0.2 against 0.3.
std::optional<HkValue> HkCache::value(const std::string& key, double time, double tolerance) const {
    const auto done = completed(key);
    if (!done) return std::nullopt;
    const auto& days = done->days;
    const double low = time - tolerance;
    const double high = time + tolerance;
    const auto within = [&](double day) { return day > low && day < high; };
    // The first day not before `time`: the nearest sample is either here or just before it, so two
    // candidates suffice.
    const auto after = std::lower_bound(days.begin(), days.end(), time);
    std::optional<size_t> best;
    double bestDistance = 0;
    if (after != days.begin() && within(*(after - 1))) {
        // The first (in packet order) of the samples at that day.
        const auto first = std::lower_bound(days.begin(), after, *(after - 1));
        best = size_t(first - days.begin());
        bestDistance = std::fabs(*first - time);
    }
    if (after != days.end() && within(*after)) {
        const auto index = size_t(after - days.begin());
        const double distance = std::fabs(*after - time);
        // At equal distance on both sides, the sample that comes first in packet order wins.
        if (!best || distance < bestDistance ||
            (distance == bestDistance && done->positions[index] < done->positions[*best]))
            best = index;
    }
    if (!best) return std::nullopt;
    return done->values[done->positions[*best]];
}

std::optional<HkCache::Statistics> HkCache::statistics(const std::string& key, double time, double window) const {
    const auto done = completed(key);
    if (!done) return std::nullopt;
    // The factor is 1/86400, so a window of 86400 reaches half a day to each side of `time`.
    const double half = window * 0.5 * 1.1574074074074073e-5;
    const auto& days = done->days;
    // Samples exactly on either edge are left out. Searching for the end from `first` on keeps the
    // range valid even for a window of 0, which comes out empty.
    const auto first = std::upper_bound(days.begin(), days.end(), time - half);
    const auto last = std::lower_bound(first, days.end(), time + half);
    // Fewer than 7 samples give no statistics.
    if (last - first < 7) return std::nullopt;
    std::vector<uint32_t> positions(done->positions.begin() + (first - days.begin()),
                                    done->positions.begin() + (last - days.begin()));
    // Back from day order to packet order, so that the values are summed up in the order in which
    // they were extracted.
    std::sort(positions.begin(), positions.end());
    std::vector<double> values;
    values.reserve(positions.size());
    for (const auto position : positions)
        values.push_back(done->values[position].value);
    return NumericalMethods::Numerics::moment(values);
}

void HkCache::setExtractionObserver(std::function<void(const std::string& key)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

InstrumentType HkCache::instrument() const {
    std::lock_guard lock(mutex_);
    return definitions_->instrument;
}

std::vector<HKChannel> HkCache::channels() const {
    std::lock_guard lock(mutex_);
    return definitions_->channels;
}

// Counts the housekeeping packets kept by `load`, not all the packets it was given.
size_t HkCache::packetCount() const {
    std::lock_guard lock(mutex_);
    return packets_->size();
}

PacketDecoder::ContentDictionary HkCache::packetDictionary() const {
    std::lock_guard lock(mutex_);
    return definitions_->packetDictionary;
}

// Forgets the values only; definitions and packets stay, so the next request extracts again.
// Running extractions are not stopped and still serve those waiting on them.
void HkCache::reset() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

} // namespace Corvale
