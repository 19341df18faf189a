/*
 * Turns a project's packets into one time series per requested housekeeping channel. Channel keys
 * are first matched to items of the instrument's packet definition, and a key without a match gets
 * an empty list. Chunks of packets are then decoded and dated in parallel into tables that each
 * chunk owns, and a second parallel step gathers each channel's values into its list. The earliest
 * failure is rethrown between the two steps, so no list is built from a failed pass.
 */
#include "app/housekeeping/HkValue.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <mutex>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketHandler/time/InstrumentTime.hpp"
#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {

namespace {

// Null stands for nothing to extract, and `extract` then returns its empty lists before it looks
// at a packet. Another instrument needs a case here and a matching test in `isHousekeepingPacket`.
const PacketDecoder::PacketItems* housekeepingItems(Shardmill::InstrumentType instrument,
                                                    const PacketDecoder::ContentDictionary& dictionary) {
    switch (instrument) {
    case Shardmill::InstrumentType::ruma:
        return dictionary.find(Shardmill::RumaPacketType::analogHK);
    case Shardmill::InstrumentType::tavo:
        return dictionary.find(Shardmill::TavoPacketType::status);
    default:
        return nullptr;
    }
}

// Every instrument but Ruma is tested as Tavo; this holds because `extract` has already returned
// for the others, for which `housekeepingItems` gives null.
bool isHousekeepingPacket(const Shardmill::Packet& packet, Shardmill::InstrumentType instrument) {
    if (instrument == Shardmill::InstrumentType::ruma)
        return dynamic_cast<const Shardmill::RumaAnalogHKPacket*>(&packet) != nullptr;
    return dynamic_cast<const Shardmill::TavoStatusPacket*>(&packet) != nullptr;
}

// The dates of instrument times as the time set-up gives them, with what
// does not change during one extraction read once: through SPICE when the
// project's set-up is loaded (the toolkit serialises those calls), otherwise
// from the clock settings, without touching the project again.
class PacketDates {
  public:
    struct Times {
        Support::Date date;
        std::optional<double> et;
        double julian;
    };

    // Reads the project once, so that the chunks can share one object through the const `times`.
    // The time set-up must have a project and must outlive this object, which keeps a reference to
    // it.
    explicit PacketDates(const TimeSetup& timeSetup) : timeSetup_(timeSetup) {
        const auto setup = timeSetup.project()->spiceSetup->value();
        spice_ = setup && setup->isLoaded();
        const auto instrument = timeSetup.project()->instrumentType();
        clock_ = instrument == Shardmill::InstrumentType::tavo || instrument == Shardmill::InstrumentType::ruma;
        start_ = timeSetup.instrumentStartTime();
        launch_ = timeSetup.instrumentLaunchTime();
        epoch_ = timeSetup.clockEpoch();
    }

    // Without SPICE the ephemeris time stays empty and only Tavo and Ruma get a date. No date, or
    // one without a Julian day, means that the packet gives no sample.
    std::optional<Times> times(double time) const {
        std::optional<Support::Date> date;
        std::optional<double> et;
        if (spice_) {
            date = timeSetup_.date(time);
            et = timeSetup_.ephemerisTime(time);
        } else if (clock_) {
            date = PacketHandler::instrumentDate(time, start_, launch_, epoch_);
        }
        if (!date) return std::nullopt;
        const auto julian = Spice::date2jd(*date);
        if (!julian) return std::nullopt;
        return Times{*date, et, *julian};
    }

  private:
    const TimeSetup& timeSetup_;
    bool spice_ = false, clock_ = false;
    std::optional<Support::Date> start_;
    std::optional<double> launch_;
    std::optional<Support::Date> epoch_;
};

} // namespace

std::vector<HkValue> HkValue::extract(const HKChannel& channel, const std::vector<Shardmill::PacketPointer>& packets,
                                      Shardmill::InstrumentType instrument, const TimeSetup* timeSetup,
                                      const PacketDecoder::ContentDictionary& packetDictionary,
                                      const PacketDecoder::PacketItemTypes& types,
                                      const PacketDecoder::PacketItemStates& states,
                                      const PacketDecoder::PacketItemConverters& converters, std::stop_token stop) {
    auto lists = extract(std::vector<HKChannel>{channel}, packets, instrument, timeSetup, packetDictionary, types,
                         states, converters, std::move(stop));
    // The front list exists even when nothing was extracted, because the result has one list per
    // channel from the start.
    return std::move(lists.front());
}

std::vector<std::vector<HkValue>>
HkValue::extract(const std::vector<HKChannel>& channels, const std::vector<Shardmill::PacketPointer>& packets,
                 Shardmill::InstrumentType instrument, const TimeSetup* timeSetup,
                 const PacketDecoder::ContentDictionary& packetDictionary, const PacketDecoder::PacketItemTypes& types,
                 const PacketDecoder::PacketItemStates& states, const PacketDecoder::PacketItemConverters& converters,
                 std::stop_token stop) {
    std::vector<std::vector<HkValue>> result(channels.size());
    const auto* items = housekeepingItems(instrument, packetDictionary);
    if (!items) return result;

    // The item of each channel that has one (none: nothing to extract), from
    // the housekeeping frame compiled once for these definitions.
    const PacketDecoder::FrameDecoder frame(*items, types, states, converters);
    std::vector<const PacketDecoder::CompiledItem*> compiled;
    compiled.reserve(channels.size());
    bool any = false;
    for (const auto& channel : channels) {
        const auto* item = PacketDecoder::PacketItem::first(channel.key, *items);
        // The item's offset in the definition list picks its compiled counterpart, so `frame` must
        // keep the order of `items`: a key matching the third item has offset 2 and takes
        // `frame.items()[2]`. The pointers lead into `frame`, which has to live until the last
        // packet is decoded.
        compiled.push_back(item ? &frame.items()[size_t(item - items->data())] : nullptr);
        any = any || item;
    }
    if (!any) return result;

    // First the packets, in chunks side by side: every channel's value of a
    // packet and the packet's times are worked out once, into tables of the
    // chunk. Then the channels side by side: each channel's list is made in
    // one go from those tables, in packet order. So every value is written
    // once, by one thread, to memory that list alone uses, and no table is
    // so large that the allocator would hand it back to the system.
    const size_t count = packets.size();
    const size_t channelCount = channels.size();
    struct PacketTimes {
        Support::UUID id = Support::UUID::nil();
        double time = 0;
        std::optional<PacketDates::Times> times;
    };
    struct Chunk {
        std::vector<PacketTimes> packets;
        // By channel, then packet: the channel's value, and whether the packet gave one.
        std::vector<double> values;
        std::vector<uint8_t> given;
    };
    // At least 256 packets a chunk and at most 64 chunks: 100000 packets give 100000 / 64 + 1 =
    // 1563 a chunk and 64 chunks, 1000 packets give 256 a chunk and 4 chunks, the last with 232.
    // No packets give no chunks, and the lists stay empty.
    const size_t chunkSize = std::max<size_t>(256, count / 64 + 1);
    const size_t chunkCount = (count + chunkSize - 1) / chunkSize;
    std::vector<Chunk> chunks(chunkCount);
    // Each list gets its room first, for every housekeeping packet: the
    // allocator then hands out the same blocks call after call, before the
    // chunks' tables take any memory.
    const size_t housekeeping = tbb::parallel_reduce(
        tbb::blocked_range<size_t>(0, count, 4096), size_t(0),
        [&](const tbb::blocked_range<size_t>& range, size_t n) {
            for (size_t index = range.begin(); index != range.end(); ++index)
                n += isHousekeepingPacket(*packets[index], instrument);
            return n;
        },
        std::plus<size_t>());
    // A packet gives a channel at most one value, so the count is an upper bound and the later
    // `push_back` calls never have to reallocate.
    for (size_t c = 0; c < channelCount; ++c)
        if (compiled[c]) result[c].reserve(housekeeping);

    std::atomic<size_t> firstFailure{std::numeric_limits<size_t>::max()};
    std::mutex failureMutex;
    std::exception_ptr failure;

    std::optional<PacketDates> dates;
    if (timeSetup) dates.emplace(*timeSetup);

    auto runChunk = [&](size_t chunk) {
        const size_t begin = chunk * chunkSize, end = std::min(count, begin + chunkSize), size = end - begin;
        auto& own = chunks[chunk];
        // The tables start zeroed, so a packet that is skipped below counts as having given
        // nothing. A channel's values lie together: with 256 packets in the chunk, channel 2 at
        // place 5 is entry 2 * 256 + 5 = 517.
        own.packets.resize(size);
        own.values.resize(channelCount * size);
        own.given.resize(channelCount * size);
        size_t index = begin;
        try {
            for (; index < end; ++index) {
                // Only chunks past the earliest failure give up; those before it go on, since they
                // may still meet an earlier one. If packet 900 has failed, a chunk at 1024
                // returns, while a failure at 300 replaces the recorded one. A stale read costs
                // only extra decoding, as the catch block compares again under the lock.
                if (index > firstFailure.load(std::memory_order_relaxed)) return;
                // A stop goes to the same handler as a decoding failure, so a failure recorded for
                // an earlier packet wins over it.
                if (stop.stop_requested()) throw Support::CancellationError();
                const auto& packet = *packets[index];
                if (!isHousekeepingPacket(packet, instrument)) continue;
                const auto data = packet.data();
                if (data.empty()) continue;
                const double time = double(packet.packetGenerationTimeSeconds()) +
                                    double(packet.packetGenerationTimeSubSeconds()) / 65535.0;
                const size_t place = index - begin;
                auto& packetTimes = own.packets[place];
                // The packet's times, worked out once for all its channels.
                bool timed = false;
                for (size_t c = 0; c < channelCount; ++c) {
                    if (!compiled[c]) continue;
                    // Decoding comes before the test for a time set-up, so a decoding failure is
                    // reported even when no sample could be dated.
                    const auto item = compiled[c]->decode(data);
                    if (item.kind != PacketDecoder::DecodedItem::Kind::converted &&
                        item.kind != PacketDecoder::DecodedItem::Kind::adcChannel)
                        continue;
                    if (!timeSetup) continue;
                    if (!timed) {
                        packetTimes.times = dates->times(time);
                        // Set even when no date came back, which spares the remaining channels a
                        // second attempt for the same packet.
                        timed = true;
                    }
                    if (!packetTimes.times) continue;
                    own.values[c * size + place] = item.physicalValue;
                    // Set only once the packet has its times, which is why the list step can
                    // dereference them without a test.
                    own.given[c * size + place] = 1;
                }
                if (packetTimes.times) {
                    packetTimes.id = packet.uuid();
                    packetTimes.time = time;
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
    if (chunkCount == 1)
        runChunk(0);
    else
        tbb::parallel_for(tbb::blocked_range<size_t>(0, chunkCount, 1), [&](const tbb::blocked_range<size_t>& range) {
            for (size_t chunk = range.begin(); chunk != range.end(); ++chunk)
                runChunk(chunk);
        });
    if (failure) std::rethrow_exception(failure);

    // Each task appends only to the lists of its own channels and just reads the chunks, so no
    // lock is needed. Going through chunks and places in ascending order gives packet order,
    // whichever chunk finished first.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, channelCount, 1), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t c = range.begin(); c != range.end(); ++c) {
            if (!compiled[c]) continue;
            auto& list = result[c];
            for (const auto& chunk : chunks) {
                const size_t size = chunk.packets.size();
                const uint8_t* given = chunk.given.data() + c * size;
                const double* value = chunk.values.data() + c * size;
                for (size_t place = 0; place < size; ++place) {
                    if (!given[place]) continue;
                    const auto& packetTimes = chunk.packets[place];
                    const auto& t = *packetTimes.times;
                    list.push_back(HkValue{packetTimes.id, value[place], packetTimes.time, t.date, t.et, t.julian});
                }
            }
        }
    });
    // Channels without an item are left out of the log, while one with an item but no samples is
    // logged with 0.
    auto log = Support::namedLogger<"HkValue">();
    for (size_t c = 0; c < channels.size(); ++c)
        if (compiled[c]) log->info("channel {}: {} values", channels[c].key, result[c].size());
    return result;
}

} // namespace Corvale
