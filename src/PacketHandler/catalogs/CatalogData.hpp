#pragma once
// One on-board science catalog of a Tavo instrument as a project keeps it:
// the header values, the processed events the catalog lists, its event
// counts and the identifiers of the packets it was assembled from. The event
// catalogue viewer reads catalogs; the event waveform viewer looks processed
// events up by identifier through them. Two catalogs are equal when their
// identifiers are. Only `events` changes after creation; no lock.
//
// Stored form: "instrument", "uuid", "parameters" (a list alternating a
// parameter's raw value and its value, written in raw-value order),
// "events", "numberOfEvents", "numberOfNoiseEvents",
// "numberOfProcessedEvents", "eventsPerCategory" (counts under the category
// numbers as decimal text), "packetIDs"; all nine required on reading.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PacketDecoder/catalogs/TavoCatalogContent.hpp"
#include "PacketDecoder/definitions/PacketStore.hpp"
#include "PacketHandler/catalogs/CatalogParameter.hpp"
#include "PacketHandler/processed/StoreProcessedEvent.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace PacketHandler {

class CatalogData {
public:
    using Parameters = std::map<CatalogParameter, int64_t>;

    CatalogData(Shardmill::InstrumentType instrument, Support::UUID uuid, Parameters parameters,
                std::vector<ProcessedEvent> events, int64_t numberOfEvents, int64_t numberOfNoiseEvents,
                int64_t numberOfProcessedEvents, std::map<int64_t, int64_t> eventsPerCategory,
                std::vector<Support::UUID> packetIDs);
    // The catalog of an assembled catalog content: instrument `tavo`, every
    // parameter, and each listed event built for the catalog's
    // time-of-flight channel.
    explicit CatalogData(const PacketDecoder::TavoCatalogContent& content);

    Shardmill::InstrumentType instrument() const { return instrument_; }
    const Support::UUID& uuid() const { return uuid_; }
    const Parameters& parameters() const { return parameters_; }
    const std::vector<ProcessedEvent>& events() const { return events_; }
    std::vector<ProcessedEvent>& events() { return events_; }
    int64_t numberOfEvents() const { return numberOfEvents_; }
    int64_t numberOfNoiseEvents() const { return numberOfNoiseEvents_; }
    int64_t numberOfProcessedEvents() const { return numberOfProcessedEvents_; }
    const std::map<int64_t, int64_t>& eventsPerCategory() const { return eventsPerCategory_; }
    const std::vector<Support::UUID>& packetIDs() const { return packetIDs_; }

    // Derived values; none when a parameter they need is missing.
    std::optional<int64_t> aid() const;
    // Seconds plus ticks of 20 µs.
    std::optional<double> firstEventTime() const;
    std::optional<double> lastEventTime() const;
    std::optional<std::set<WaveformType>> processedWaveformTypes() const;
    // The time-of-flight channel: the first of high, mid and low gain that the
    // processed channels name; undefined when they name none.
    WaveformType tofWaveformType() const;
    bool isEmpty() const { return events_.empty(); }

    // The first event with that identifier; none for no identifier.
    const ProcessedEvent* processedEvent(const std::optional<Support::UUID>& id) const;
    static const ProcessedEvent* processedEvent(const std::optional<Support::UUID>& id,
                                                const std::vector<std::shared_ptr<CatalogData>>& catalogs);

    // The time-of-flight channel a processed-channel mask names.
    static WaveformType tofWaveformType(int64_t processedChannels);

    friend bool operator==(const CatalogData& a, const CatalogData& b) { return a.uuid_ == b.uuid_; }

    void encode(Support::Encoder& encoder) const;
    static CatalogData decode(const Support::Decoder& decoder);

    // The catalogs the science-catalog packets among `packets` make, in the
    // order the catalog extractor completes them, read with the instrument's
    // definitions of the version. Contents of other kinds are passed over.
    // Throws the definition loaders' PacketDecoderError or the extractor's
    // error; no partial list.
    template <Shardmill::InstrumentFSW Version>
    static std::vector<std::shared_ptr<CatalogData>> catalogs(const std::vector<Shardmill::PacketPointer>& packets,
                                                              Shardmill::InstrumentType instrument, Version fsw) {
        auto types = PacketDecoder::PacketStore::typesDictionary(instrument, fsw);
        auto states = PacketDecoder::PacketStore::statesDictionary(instrument, fsw);
        const auto content = PacketDecoder::PacketStore::contentDictionary(instrument, fsw, types);
        return catalogs(packets, instrument, content, types, states);
    }
    static std::vector<std::shared_ptr<CatalogData>> catalogs(const std::vector<Shardmill::PacketPointer>& packets,
                                                              Shardmill::InstrumentType instrument,
                                                              const PacketDecoder::ContentDictionary& content,
                                                              const PacketDecoder::PacketItemTypes& types,
                                                              const PacketDecoder::PacketItemStates& states);

    // The packets of a telemetry file (after the metadata block of an
    // accountability data product, whose packets have no UMS header), then
    // their catalogs. Throws the packet library's error of the read.
    static std::vector<Shardmill::PacketPointer> catalogPackets(const std::filesystem::path& file,
                                                                Shardmill::InstrumentType instrument,
                                                                bool isBDSEmulator, bool hasUMS, bool isADP,
                                                                std::function<void(const std::string&)> reportHandler);
    template <Shardmill::InstrumentFSW Version>
    static std::vector<std::shared_ptr<CatalogData>> catalogs(const std::filesystem::path& file,
                                                              Shardmill::InstrumentType instrument, Version fsw,
                                                              bool isBDSEmulator, bool hasUMS, bool isADP,
                                                              std::function<void(const std::string&)> reportHandler) {
        return catalogs(catalogPackets(file, instrument, isBDSEmulator, hasUMS, isADP, std::move(reportHandler)),
                        instrument, fsw);
    }

private:
    std::optional<int64_t> parameter(CatalogParameter key) const;

    Shardmill::InstrumentType instrument_;
    Support::UUID uuid_;
    Parameters parameters_;
    std::vector<ProcessedEvent> events_;
    int64_t numberOfEvents_;
    int64_t numberOfNoiseEvents_;
    int64_t numberOfProcessedEvents_;
    std::map<int64_t, int64_t> eventsPerCategory_;
    std::vector<Support::UUID> packetIDs_;
};

} // namespace PacketHandler
