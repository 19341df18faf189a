#include "app/housekeeping/HkValue.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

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

    explicit PacketDates(const TimeSetup& timeSetup) : timeSetup_(timeSetup) {
        const auto setup = timeSetup.project()->spiceSetup->value();
        spice_ = setup && setup->isLoaded();
        const auto instrument = timeSetup.project()->instrumentType();
        clock_ = instrument == Shardmill::InstrumentType::tavo || instrument == Shardmill::InstrumentType::ruma;
        start_ = timeSetup.instrumentStartTime();
        launch_ = timeSetup.instrumentLaunchTime();
        epoch_ = timeSetup.clockEpoch();
    }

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

    // The compiled item of each channel that has one (none: nothing to extract).
    std::vector<std::optional<PacketDecoder::CompiledItem>> compiled;
    compiled.reserve(channels.size());
    bool any = false;
    for (const auto& channel : channels) {
        const auto* item = PacketDecoder::PacketItem::first(channel.key, *items);
        if (item)
            compiled.push_back(PacketDecoder::CompiledItem::compile(*item, types, states, converters)), any = true;
        else
            compiled.emplace_back();
    }
    if (!any) return result;

    // Chunks of packets in order. Each channel's list first gets a place for
    // every housekeeping packet; a chunk writes its values from the place of
    // its first housekeeping packet on, and the lists are closed up after.
    const size_t count = packets.size();
    const size_t chunkSize = std::max<size_t>(256, count / 256 + 1);
    const size_t chunks = (count + chunkSize - 1) / chunkSize;
    std::vector<size_t> firstPlace(chunks + 1, 0);
    auto chunkRange = [&](size_t chunk) {
        return std::pair{chunk * chunkSize, std::min(count, chunk * chunkSize + chunkSize)};
    };
    tbb::parallel_for(size_t(0), chunks, [&](size_t chunk) {
        const auto [begin, end] = chunkRange(chunk);
        size_t n = 0;
        for (size_t index = begin; index < end; ++index)
            n += isHousekeepingPacket(*packets[index], instrument);
        firstPlace[chunk + 1] = n;
    });
    for (size_t chunk = 0; chunk < chunks; ++chunk)
        firstPlace[chunk + 1] += firstPlace[chunk];
    tbb::parallel_for(size_t(0), channels.size(), [&](size_t c) {
        if (compiled[c]) result[c].resize(firstPlace[chunks]);
    });
    // The number of values each chunk wrote for each channel.
    std::vector<size_t> written(chunks * channels.size(), 0);

    std::atomic<size_t> firstFailure{std::numeric_limits<size_t>::max()};
    std::mutex failureMutex;
    std::exception_ptr failure;

    std::optional<PacketDates> dates;
    if (timeSetup) dates.emplace(*timeSetup);

    auto runChunk = [&](size_t chunk) {
        const auto [begin, end] = chunkRange(chunk);
        size_t* counts = written.data() + chunk * channels.size();
        size_t index = begin;
        try {
            for (; index < end; ++index) {
                if (index > firstFailure.load(std::memory_order_relaxed)) return;
                if (stop.stop_requested()) throw Support::CancellationError();
                const auto& packet = *packets[index];
                if (!isHousekeepingPacket(packet, instrument)) continue;
                const auto data = packet.data();
                if (data.empty()) continue;
                const double time = double(packet.packetGenerationTimeSeconds()) +
                                    double(packet.packetGenerationTimeSubSeconds()) / 65535.0;
                // The packet's times, worked out once for all its channels.
                std::optional<std::optional<PacketDates::Times>> times;
                for (size_t c = 0; c < compiled.size(); ++c) {
                    if (!compiled[c]) continue;
                    const auto decoded = compiled[c]->decode(data);
                    if (decoded.kind != PacketDecoder::DecodedItem::Kind::converted &&
                        decoded.kind != PacketDecoder::DecodedItem::Kind::adcChannel)
                        continue;
                    if (!timeSetup) continue;
                    if (!times) times.emplace(dates->times(time));
                    if (!*times) continue;
                    const auto& t = **times;
                    result[c][firstPlace[chunk] + counts[c]++] =
                        HkValue{packet.uuid(), decoded.physicalValue, time, t.date, t.et, t.julian};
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
    if (chunks == 1)
        runChunk(0);
    else
        tbb::parallel_for(tbb::blocked_range<size_t>(0, chunks, 1), [&](const tbb::blocked_range<size_t>& range) {
            for (size_t chunk = range.begin(); chunk != range.end(); ++chunk)
                runChunk(chunk);
        });
    if (failure) std::rethrow_exception(failure);

    // Close up each list, the channels in parallel.
    tbb::parallel_for(size_t(0), channels.size(), [&](size_t c) {
        if (!compiled[c]) return;
        auto& list = result[c];
        size_t total = 0;
        for (size_t chunk = 0; chunk < chunks; ++chunk) {
            const size_t n = written[chunk * channels.size() + c];
            if (total != firstPlace[chunk])
                std::move(list.begin() + ptrdiff_t(firstPlace[chunk]), list.begin() + ptrdiff_t(firstPlace[chunk] + n),
                          list.begin() + ptrdiff_t(total));
            total += n;
        }
        list.resize(total);
    });
    auto log = Support::logger("HkValue");
    for (size_t c = 0; c < channels.size(); ++c)
        if (compiled[c]) log->info("channel {}: {} values", channels[c].key, result[c].size());
    return result;
}

} // namespace Corvale
