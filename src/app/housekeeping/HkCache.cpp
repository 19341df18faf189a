#include "app/housekeeping/HkCache.hpp"

#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Support/core/concurrency/CancellationError.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

void HkCache::configure(InstrumentType instrument, std::vector<HKChannel> channels,
                        const PacketDecoder::ContentDictionary& content, PacketDecoder::PacketItemTypes types,
                        PacketDecoder::PacketItemStates states, PacketDecoder::PacketItemConverters converters) {
    std::lock_guard lock(mutex_);
    cache_.clear();
    instrument_ = instrument;
    channels_ = std::move(channels);
    types_ = std::move(types);
    states_ = std::move(states);
    converters_ = std::move(converters);
    if (instrument == InstrumentType::tavo) {
        const auto* items = content.find(Shardmill::TavoPacketType::status);
        packetDictionary_.assign(Shardmill::TavoPacketType::status,
                                 items ? std::optional<PacketDecoder::PacketItems>(*items) : std::nullopt);
    } else if (instrument == InstrumentType::ruma) {
        const auto* items = content.find(Shardmill::RumaPacketType::analogHK);
        packetDictionary_.assign(Shardmill::RumaPacketType::analogHK,
                                 items ? std::optional<PacketDecoder::PacketItems>(*items) : std::nullopt);
    }
}

HkCache::LoadResult HkCache::load(const std::vector<Shardmill::PacketPointer>& packets, const TimeSetup* timeSetup,
                                  std::stop_token stop) {
    InstrumentType instrument;
    std::vector<HKChannel> channels;
    std::vector<Shardmill::PacketPointer> kept;
    PacketDecoder::ContentDictionary dictionary;
    PacketDecoder::PacketItemTypes types;
    PacketDecoder::PacketItemStates states;
    PacketDecoder::PacketItemConverters converters;
    {
        std::lock_guard lock(mutex_);
        if (instrument_ == InstrumentType::tavo || instrument_ == InstrumentType::ruma) {
            packets_.clear();
            for (const auto& packet : packets) {
                const bool housekeeping =
                    instrument_ == InstrumentType::tavo
                        ? dynamic_cast<const Shardmill::TavoStatusPacket*>(packet.get()) != nullptr
                        : dynamic_cast<const Shardmill::RumaAnalogHKPacket*>(packet.get()) != nullptr;
                if (housekeeping) packets_.push_back(packet);
            }
        }
        cache_.clear();
        instrument = instrument_;
        channels = channels_;
        kept = packets_;
        dictionary = packetDictionary_;
        types = types_;
        states = states_;
        converters = converters_;
    }
    std::vector<std::vector<HkValue>> values;
    try {
        if (stop.stop_requested()) throw Support::CancellationError();
        values = HkValue::extract(channels, kept, instrument, timeSetup, dictionary, types, states, converters, stop);
    } catch (const Support::CancellationError&) {
        return CorvaleError(CorvaleError::Case::cancellationError);
    } catch (...) {
        return CorvaleError::from(std::current_exception());
    }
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
    return instrument_;
}

std::vector<HKChannel> HkCache::channels() const {
    std::lock_guard lock(mutex_);
    return channels_;
}

size_t HkCache::packetCount() const {
    std::lock_guard lock(mutex_);
    return packets_.size();
}

PacketDecoder::ContentDictionary HkCache::packetDictionary() const {
    std::lock_guard lock(mutex_);
    return packetDictionary_;
}

} // namespace Corvale
