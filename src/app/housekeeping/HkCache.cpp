#include "app/housekeeping/HkCache.hpp"

#include <algorithm>
#include <utility>

#include <tbb/parallel_for.h>

#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Support/core/concurrency/CancellationError.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

namespace {

bool isHousekeepingPacket(const Shardmill::Packet& packet, InstrumentType instrument) {
    return instrument == InstrumentType::tavo ? dynamic_cast<const Shardmill::TavoStatusPacket*>(&packet) != nullptr
                                              : dynamic_cast<const Shardmill::RumaAnalogHKPacket*>(&packet) != nullptr;
}

// The instrument's housekeeping packets in list order, sorted out in chunks
// side by side: each chunk counts its own, then copies them to its place.
std::vector<Shardmill::PacketPointer> housekeepingPackets(const std::vector<Shardmill::PacketPointer>& packets,
                                                          InstrumentType instrument) {
    const size_t count = packets.size();
    const size_t chunkSize = std::max<size_t>(1024, count / 256 + 1);
    const size_t chunks = (count + chunkSize - 1) / chunkSize;
    std::vector<uint8_t> kept(count, 0);
    std::vector<size_t> firstPlace(chunks + 1, 0);
    tbb::parallel_for(size_t(0), chunks, [&](size_t chunk) {
        size_t n = 0;
        for (size_t i = chunk * chunkSize, end = std::min(count, i + chunkSize); i < end; ++i)
            n += kept[i] = isHousekeepingPacket(*packets[i], instrument);
        firstPlace[chunk + 1] = n;
    });
    for (size_t chunk = 0; chunk < chunks; ++chunk)
        firstPlace[chunk + 1] += firstPlace[chunk];
    std::vector<Shardmill::PacketPointer> result(firstPlace[chunks]);
    tbb::parallel_for(size_t(0), chunks, [&](size_t chunk) {
        size_t place = firstPlace[chunk];
        for (size_t i = chunk * chunkSize, end = std::min(count, i + chunkSize); i < end; ++i)
            if (kept[i]) result[place++] = packets[i];
    });
    return result;
}

} // namespace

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
    std::map<std::string, std::vector<HkValue>> old;
    std::shared_ptr<const Definitions> replaced;
    std::lock_guard lock(mutex_);
    if (instrument != InstrumentType::tavo && instrument != InstrumentType::ruma)
        definitions->packetDictionary = definitions_->packetDictionary;
    old.swap(cache_);
    replaced = std::exchange(definitions_, std::move(definitions));
}

HkCache::LoadResult HkCache::load(const std::vector<Shardmill::PacketPointer>& packets, const TimeSetup* timeSetup,
                                  std::stop_token stop) {
    std::shared_ptr<const Definitions> definitions;
    {
        std::lock_guard lock(mutex_);
        definitions = definitions_;
    }
    const auto instrument = definitions->instrument;
    std::shared_ptr<const std::vector<Shardmill::PacketPointer>> kept;
    if (instrument == InstrumentType::tavo || instrument == InstrumentType::ruma)
        kept = std::make_shared<const std::vector<Shardmill::PacketPointer>>(housekeepingPackets(packets, instrument));
    {
        // The values of the previous load are let go after the lock.
        std::map<std::string, std::vector<HkValue>> old;
        std::lock_guard lock(mutex_);
        if (kept)
            packets_ = kept;
        else
            kept = packets_;
        old.swap(cache_);
    }
    std::vector<std::vector<HkValue>> values;
    try {
        if (stop.stop_requested()) throw Support::CancellationError();
        values = HkValue::extract(definitions->channels, *kept, instrument, timeSetup, definitions->packetDictionary,
                                  definitions->types, definitions->states, definitions->converters, stop);
    } catch (const Support::CancellationError&) {
        return CorvaleError(CorvaleError::Case::cancellationError);
    } catch (...) {
        return CorvaleError::from(std::current_exception());
    }
    const auto& channels = definitions->channels;
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < channels.size() && i < values.size(); ++i)
        cache_.insert_or_assign(channels[i].key, std::move(values[i]));
    return int64_t(channels.size());
}

std::optional<std::vector<HkValue>> HkCache::values(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = cache_.find(key);
    if (found == cache_.end()) return std::nullopt;
    return found->second;
}

InstrumentType HkCache::instrument() const {
    std::lock_guard lock(mutex_);
    return definitions_->instrument;
}

std::vector<HKChannel> HkCache::channels() const {
    std::lock_guard lock(mutex_);
    return definitions_->channels;
}

size_t HkCache::packetCount() const {
    std::lock_guard lock(mutex_);
    return packets_->size();
}

PacketDecoder::ContentDictionary HkCache::packetDictionary() const {
    std::lock_guard lock(mutex_);
    return definitions_->packetDictionary;
}

void HkCache::reset() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

} // namespace Corvale
