/*
 * Holds one processed catalog as a keyed table of integers, a list of events and the counts that
 * go with them. Packets read from a file by catalogPackets can be handed to catalogs, which
 * extracts the catalog contents and turns each Tavo one into an object through the content
 * constructor. The accessors work out times and waveform types on demand from the parameter table,
 * so an absent key shows up as nullopt or undefined. encode and decode carry the same fields under
 * one set of key names.
 */
#include "PacketHandler/catalogs/CatalogData.hpp"

#include <algorithm>

#include "PacketDecoder/catalogs/CatalogExtractor.hpp"
#include "PacketHandler/processed/ChannelMask.hpp"
#include "Shardmill/framing/AccountabilityDataProduct.hpp"
#include "Shardmill/extraction/PacketExtractor.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"

namespace PacketHandler {

using C = CatalogParameter;

// Takes each field as given: the three counts are not compared with the number of events. decode
// relies on this to rebuild a stored catalog unchanged.
CatalogData::CatalogData(Shardmill::InstrumentType instrument, Support::UUID uuid, Parameters parameters,
                         std::vector<ProcessedEvent> events, int64_t numberOfEvents, int64_t numberOfNoiseEvents,
                         int64_t numberOfProcessedEvents, std::map<int64_t, int64_t> eventsPerCategory,
                         std::vector<Support::UUID> packetIDs)
    : instrument_(instrument),
      uuid_(uuid),
      parameters_(std::move(parameters)),
      events_(std::move(events)),
      numberOfEvents_(numberOfEvents),
      numberOfNoiseEvents_(numberOfNoiseEvents),
      numberOfProcessedEvents_(numberOfProcessedEvents),
      eventsPerCategory_(std::move(eventsPerCategory)),
      packetIDs_(std::move(packetIDs)) {}

CatalogData::CatalogData(const PacketDecoder::TavoCatalogContent& content)
    : instrument_(Shardmill::InstrumentType::tavo),
      uuid_(content.uuid),
      numberOfEvents_(content.numberOfEvents),
      numberOfNoiseEvents_(content.numberOfNoiseEvents),
      numberOfProcessedEvents_(content.numberOfProcessedEvents),
      eventsPerCategory_(content.eventsPerCategory),
      packetIDs_(content.packetIDs) {
    // The channels are folded into one mask, which is both stored as a parameter and used below to
    // choose the TOF waveform type. That way tofWaveformType() later gives the same type the
    // events were built with.
    const int64_t mask = channelMask(content.processedChannels);
    // Each key listed here is stored even when its value is zero, so a later lookup can tell a
    // zero from a parameter that was never there.
    parameters_ = {
        {C::aid, content.aid},
        {C::numberOfCatalogItems, content.numberOfCatalogItems},
        {C::blockCount, content.blockCount},
        {C::processedChannels, mask},
        {C::tofPeakWidth, content.tofPeakWidth},
        {C::tofPeakMin, content.tofPeakMin},
        {C::tofSamplesForMean, content.tofSamplesForMean},
        {C::csaSamplesForMean, content.csaSamplesForMean},
        {C::tofSkipBlocksForMean, content.tofSkipBlocksForMean},
        {C::csaSkipBlocksForMean, content.csaSkipBlocksForMean},
        {C::minTofSampleNumberForClipping, content.minTofSampleNumberForClipping},
        {C::minCSASampleNumberForClipping, content.minCSASampleNumberForClipping},
        {C::minTofPretriggerBlocks, content.minTofPretriggerBlocks},
        {C::minTofPosttriggerBlocks, content.minTofPosttriggerBlocks},
        {C::minCsaPretriggerBlocks, content.minCsaPretriggerBlocks},
        {C::minCsaPosttriggerBlocks, content.minCsaPosttriggerBlocks},
        {C::minTofMaxAmplitudeOffset, content.minTofMaxAmplitudeOffset},
        {C::minCsaMaxAmplitudeOffset, content.minCsaMaxAmplitudeOffset},
        {C::fswVersion, int64_t(Support::rawValue(content.fswVersion))},
        {C::fpgaVersion, content.fpgaVersion},
        {C::noiseCategory, content.noiseCategory},
        {C::firstEventNumber, content.firstEventNumber},
        {C::firstEventSeconds, content.firstEventSeconds},
        {C::firstEventTicks, content.firstEventTicks},
        {C::lastEventNumber, content.lastEventNumber},
        {C::lastEventSeconds, content.lastEventSeconds},
        {C::lastEventSubseconds, content.lastEventSubseconds},
        {C::overflowEventNumber, content.overflowEventNumber},
        {C::overflowEventSeconds, content.overflowEventSeconds},
        {C::overflowEventSubseconds, content.overflowEventSubseconds},
        {C::outOfOrderEventNumber, content.outOfOrderEventNumber},
        {C::outOfOrderEventSeconds, content.outOfOrderEventSeconds},
        {C::outOfOrderEventSubseconds, content.outOfOrderEventSubseconds},
    };
    // Chosen once for the whole catalog, because the processed channels belong to the catalog and
    // not to the single event.
    const auto tof = tofWaveformType(mask);
    events_.reserve(content.events.size());
    for (const auto& event : content.events) events_.push_back(PacketHandler::processedEvent(event, tof));
}

std::optional<int64_t> CatalogData::parameter(CatalogParameter key) const {
    // Uses find because operator[] would insert a zero for a missing key, and does not compile on
    // a const map.
    const auto found = parameters_.find(key);
    if (found == parameters_.end()) return std::nullopt;
    return found->second;
}

std::optional<int64_t> CatalogData::aid() const { return parameter(C::aid); }

std::optional<double> CatalogData::firstEventTime() const {
    const auto seconds = parameter(C::firstEventSeconds), ticks = parameter(C::firstEventTicks);
    if (!seconds || !ticks) return std::nullopt;
    // A tick counts as 20 microseconds: 100 seconds and 25000 ticks give 100 + 0.5 = 100.5.
    return double(*seconds) + double(*ticks) * 0.00002;
}

std::optional<double> CatalogData::lastEventTime() const {
    // The last event's fraction sits under a subseconds key but is scaled as ticks, just like the
    // first event's: 12 seconds and 500 ticks give 12.01.
    const auto seconds = parameter(C::lastEventSeconds), ticks = parameter(C::lastEventSubseconds);
    if (!seconds || !ticks) return std::nullopt;
    return double(*seconds) + double(*ticks) * 0.00002;
}

std::optional<std::set<WaveformType>> CatalogData::processedWaveformTypes() const {
    const auto mask = parameter(C::processedChannels);
    // A missing mask gives nullopt, which is distinct from a stored mask that happens to select no
    // waveform type.
    if (!mask) return std::nullopt;
    return waveformTypes(*mask);
}

// The order of the list is the order of preference: high gain, then mid, then low. A mask with mid
// and low gain gives midGainWaveform, and one with none of the three gives undefined.
WaveformType CatalogData::tofWaveformType(int64_t processedChannels) {
    const auto types = waveformTypes(processedChannels);
    for (const auto gain : {WaveformType::highGainWaveform, WaveformType::midGainWaveform, WaveformType::lowGainWaveform})
        if (types.count(gain)) return gain;
    return WaveformType::undefined;
}

// Here undefined covers two cases: no mask is stored, or the mask has none of the three gains.
WaveformType CatalogData::tofWaveformType() const {
    const auto mask = parameter(C::processedChannels);
    return mask ? tofWaveformType(*mask) : WaveformType::undefined;
}

// Scans the events in order. The pointer refers into events_, so it holds only while this catalog
// lives and its event list is not changed.
const ProcessedEvent* CatalogData::processedEvent(const std::optional<Support::UUID>& id) const {
    if (!id) return nullptr;
    for (const auto& event : events_)
        if (event.id() == *id) return &event;
    return nullptr;
}

// Asks the catalogs in order, so the first one wins if an id occurs in several. The entries must
// not be null, and the caller has to keep the owning catalog alive for as long as it uses the
// pointer.
const ProcessedEvent* CatalogData::processedEvent(const std::optional<Support::UUID>& id,
                                                  const std::vector<std::shared_ptr<CatalogData>>& catalogs) {
    for (const auto& catalog : catalogs)
        if (const auto* event = catalog->processedEvent(id)) return event;
    return nullptr;
}

// The key names must match those in decode. Renaming one on this side alone would keep decode from
// finding the value, also in text written earlier.
void CatalogData::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("instrument", instrument_);
    c.encode("uuid", uuid_);
    // The map's order is the raw values' order, so one catalog always writes one text.
    c.encode("parameters", parameters_);
    c.encode("events", events_);
    c.encode("numberOfEvents", numberOfEvents_);
    c.encode("numberOfNoiseEvents", numberOfNoiseEvents_);
    c.encode("numberOfProcessedEvents", numberOfProcessedEvents_);
    c.encode("eventsPerCategory", eventsPerCategory_);
    c.encode("packetIDs", packetIDs_);
}

CatalogData CatalogData::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    auto instrument = c.decode<Shardmill::InstrumentType>("instrument");
    auto uuid = c.decode<Support::UUID>("uuid");
    auto parameters = c.decode<Parameters>("parameters");
    auto events = c.decode<std::vector<ProcessedEvent>>("events");
    const auto numberOfEvents = c.decode<int64_t>("numberOfEvents");
    const auto numberOfNoiseEvents = c.decode<int64_t>("numberOfNoiseEvents");
    const auto numberOfProcessedEvents = c.decode<int64_t>("numberOfProcessedEvents");
    auto eventsPerCategory = c.decode<std::map<int64_t, int64_t>>("eventsPerCategory");
    auto packetIDs = c.decode<std::vector<Support::UUID>>("packetIDs");
    // The three counts are neighbouring int64_t arguments, so swapping two of them would still
    // compile and quietly mix up the values. Keep the constructor's order.
    return CatalogData(instrument, uuid, std::move(parameters), std::move(events), numberOfEvents,
                       numberOfNoiseEvents, numberOfProcessedEvents, std::move(eventsPerCategory),
                       std::move(packetIDs));
}

std::vector<std::shared_ptr<CatalogData>> CatalogData::catalogs(const std::vector<Shardmill::PacketPointer>& packets,
                                                                Shardmill::InstrumentType instrument,
                                                                const PacketDecoder::ContentDictionary& content,
                                                                const PacketDecoder::PacketItemTypes& types,
                                                                const PacketDecoder::PacketItemStates& states) {
    PacketDecoder::CatalogExtractor extractor(instrument);
    const auto* items = content.find(Shardmill::TavoPacketType::sciCatalog);
    // Used when the dictionary has no sciCatalog entry: extraction then runs with an empty item
    // list instead of dereferencing a null pointer.
    const PacketDecoder::PacketItems none;
    const auto extraction = extractor.extract(packets, items ? *items : none, types, states);
    std::vector<std::shared_ptr<CatalogData>> catalogs;
    // Keeps the extractor's order but drops contents that are not TavoCatalogContent, so the
    // result can be shorter than extraction.catalogs, or empty.
    for (const auto& made : extraction.catalogs)
        if (const auto* tavo = dynamic_cast<const PacketDecoder::TavoCatalogContent*>(made.get()))
            catalogs.push_back(std::make_shared<CatalogData>(*tavo));
    return catalogs;
}

std::vector<Shardmill::PacketPointer> CatalogData::catalogPackets(const std::filesystem::path& file,
                                                                  Shardmill::InstrumentType instrument,
                                                                  bool isBDSEmulator, bool hasUMS, bool isADP,
                                                                  std::function<void(const std::string&)> reportHandler) {
    int64_t skip = 0;
    // An ADP file starts with metadata, and extraction begins one past its reported length: a
    // length of 200 gives a skip of 201. For such a file the caller's hasUMS is overridden with
    // false.
    if (isADP) {
        skip = Shardmill::AccountabilityDataProduct::metadataLength(file) + 1;
        hasUMS = false;
    }
    using T = Shardmill::TavoPacketType;
    Shardmill::PacketExtractor extractor(instrument);
    auto result = extractor.extractAsync(file, skip, {T::hw, T::sciData, T::sciCatalog}, false, hasUMS,
                                         isBDSEmulator, std::move(reportHandler));
    // Waits for the extraction to finish, so the method is synchronous for its caller and the
    // local extractor outlives the work it started.
    return result.get().packets;
}

} // namespace PacketHandler
