#pragma once
// A project's housekeeping values: for each housekeeping channel of the
// instrument, the channel's samples from the project's housekeeping packets
// (Tavo health and status, Ruma analogue housekeeping), extracted once and
// kept until the next configuration or load. The document's cache set-up
// configures it and loads every channel; the trend viewer reads the values.
//
// Thread-safe: one mutex guards the fields, the definitions are one
// immutable snapshot a load takes at its start, and no lock is held while
// packets are sorted out or decode. A load picks the housekeeping packets
// and extracts all channels in one pass over them, both in parallel chunks
// (HkValue::extract).
//
//   cache.configure(InstrumentType::tavo, channels, content, types, states, converters);
//   auto loaded = cache.load(packets, &timeSetup, stop);   // a count or a CorvaleError

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/housekeeping/HkValue.hpp"
#include "app/project/CorvaleError.hpp"

namespace Corvale {

class TimeSetup;

class HkCache {
  public:
    // The number of channels whose values were obtained, or the failure.
    using LoadResult = std::variant<int64_t, CorvaleError>;

    HkCache() = default;
    HkCache(const HkCache&) = delete;
    HkCache& operator=(const HkCache&) = delete;

    // Forgets every channel's values and takes the instrument, its channels
    // and tables; for Tavo and Ruma the housekeeping packet's items are taken
    // from `content` (other instruments keep the packet dictionary they had).
    void configure(Shardmill::InstrumentType instrument, std::vector<HKChannel> channels,
                   const PacketDecoder::ContentDictionary& content, PacketDecoder::PacketItemTypes types,
                   PacketDecoder::PacketItemStates states, PacketDecoder::PacketItemConverters converters);

    // Keeps the instrument's housekeeping packets (Tavo and Ruma; others keep
    // the packets held), forgets the values and extracts every channel. A
    // stop gives `cancellationError` and keeps no values; a decoding failure
    // is that error as a CorvaleError.
    LoadResult load(const std::vector<Shardmill::PacketPointer>& packets, const TimeSetup* timeSetup,
                    std::stop_token stop = {});

    // Forgets every channel's values; the instrument, channels and tables stay.
    void reset();

    // The channel's values, when extracted.
    std::optional<std::vector<HkValue>> values(const std::string& key) const;

    Shardmill::InstrumentType instrument() const;
    std::vector<HKChannel> channels() const;
    size_t packetCount() const;
    PacketDecoder::ContentDictionary packetDictionary() const;

  private:
    // What a configuration gives, shared by the loads that run with it.
    struct Definitions {
        Shardmill::InstrumentType instrument = Shardmill::InstrumentType::unknown;
        std::vector<HKChannel> channels;
        PacketDecoder::ContentDictionary packetDictionary;
        PacketDecoder::PacketItemTypes types;
        PacketDecoder::PacketItemStates states;
        PacketDecoder::PacketItemConverters converters;
    };

    mutable std::mutex mutex_;
    std::shared_ptr<const Definitions> definitions_ = std::make_shared<const Definitions>();
    std::shared_ptr<const std::vector<Shardmill::PacketPointer>> packets_ =
        std::make_shared<const std::vector<Shardmill::PacketPointer>>();
    std::map<std::string, std::vector<HkValue>> cache_;
};

} // namespace Corvale
