#pragma once
// A project's housekeeping values: for each housekeeping channel of the
// instrument, the channel's samples from the project's housekeeping packets
// (Tavo health and status, Ruma analogue housekeeping), extracted once on
// demand and kept until the next configuration or load. The document's cache
// set-up configures it and loads every channel; the trend viewer reads the
// values, the sample nearest to a click and the statistics around it.
//
// Thread-safe: one mutex guards the table, which holds one shared extraction
// per channel key. Requests for a key that is being extracted wait for the
// same extraction (run as a oneTBB task); a request that is stopped ends only
// its own wait, and an extraction whose last waiter left stops and leaves its
// key free to be extracted again. A running extraction keeps what it reads
// (and a copy of the time set-up) until it ends, also past the cache. A failed extraction stays failed until the
// table is cleared. `values` blocks its caller: call it from a thread of
// your own, not from inside a oneTBB task.
//
//   cache.configure(InstrumentType::tavo, channels, content, types, states, converters);
//   auto loaded = cache.load(packets, &timeSetup, 1, stop);  // a count or a CorvaleError
//   auto values = cache.values(channel, &timeSetup, stop);   // throws CorvaleError
//   auto nearest = cache.value(channel.key, jd, 0.01);

#include <cstdint>
#include <functional>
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
    // Mean, standard deviation, variance, skewness, excess kurtosis.
    using Statistics = std::vector<double>;

    HkCache();
    ~HkCache();
    HkCache(const HkCache&) = delete;
    HkCache& operator=(const HkCache&) = delete;

    // Forgets every channel's values and takes the instrument, its channels
    // and tables; for Tavo and Ruma the housekeeping packet's items are taken
    // from `content` (other instruments keep the packet dictionary they had).
    void configure(Shardmill::InstrumentType instrument, std::vector<HKChannel> channels,
                   const PacketDecoder::ContentDictionary& content, PacketDecoder::PacketItemTypes types,
                   PacketDecoder::PacketItemStates states, PacketDecoder::PacketItemConverters converters);

    // Sets the channel's values, replacing whatever the key held.
    void add(std::vector<HkValue> values, const HKChannel& channel);

    // Forgets every channel's values; the instrument, channels and tables stay.
    void reset();

    // The channel's values (by its key), from the table or from a new
    // extraction with the current packets and definitions. Throws
    // `channelExtractionFailed` (empty detail for a key that failed before,
    // the cause's text for the request that started the failing extraction),
    // and `Support::CancellationError` when `stop` ends the wait.
    std::vector<HkValue> values(const HKChannel& channel, const TimeSetup* timeSetup, std::stop_token stop = {});

    // Keeps the instrument's housekeeping packets (Tavo and Ruma; others keep
    // the packets held), forgets the values and requests every channel, at
    // most `firstBatchEnd` + 1 at a time, each once. The first failure ends
    // it (channels already extracted stay); a stop gives `cancellationError`.
    LoadResult load(const std::vector<Shardmill::PacketPointer>& packets, const TimeSetup* timeSetup,
                    int64_t firstBatchEnd = 1, std::stop_token stop = {});

    // The channel's extracted values; none while it is missing, being
    // extracted or failed. Never waits.
    std::optional<std::vector<HkValue>> values(const std::string& key) const;
    // The extracted sample nearest to `time` strictly within `tolerance`
    // (Julian days); of equally near samples the earlier in packet order.
    std::optional<HkValue> value(const std::string& key, double time, double tolerance) const;
    // The moments of the values strictly within half of `window` seconds of
    // `time`; none for fewer than 7 values.
    std::optional<Statistics> statistics(const std::string& key, double time, double window) const;

    Shardmill::InstrumentType instrument() const;
    std::vector<HKChannel> channels() const;
    size_t packetCount() const;
    PacketDecoder::ContentDictionary packetDictionary() const;

    // Diagnostics: told the key of every extraction as it starts (outside
    // the cache's lock, on the requesting thread, before the extraction runs).
    void setExtractionObserver(std::function<void(const std::string& key)> observer);

  private:
    // What a configuration gives, shared by the extractions that run with it.
    struct Definitions {
        Shardmill::InstrumentType instrument = Shardmill::InstrumentType::unknown;
        std::vector<HKChannel> channels;
        PacketDecoder::ContentDictionary packetDictionary;
        PacketDecoder::PacketItemTypes types;
        PacketDecoder::PacketItemStates states;
        PacketDecoder::PacketItemConverters converters;
    };
    // A channel's values with their order by Julian day.
    struct Completed {
        std::vector<HkValue> values;
        std::vector<double> days;        // generationJD in ascending order
        std::vector<uint32_t> positions; // the packet-order position of each entry of `days`
        explicit Completed(std::vector<HkValue> values);
    };
    struct Extraction;

    static void launch(std::shared_ptr<Extraction> extraction, HKChannel channel,
                       std::shared_ptr<const Definitions> definitions,
                       std::shared_ptr<const std::vector<Shardmill::PacketPointer>> packets);
    std::shared_ptr<const Completed> completed(const std::string& key) const;

    mutable std::mutex mutex_;
    std::shared_ptr<const Definitions> definitions_ = std::make_shared<const Definitions>();
    std::shared_ptr<const std::vector<Shardmill::PacketPointer>> packets_ =
        std::make_shared<const std::vector<Shardmill::PacketPointer>>();
    std::map<std::string, std::shared_ptr<Extraction>> cache_;
    std::function<void(const std::string&)> observer_;
};

} // namespace Corvale
