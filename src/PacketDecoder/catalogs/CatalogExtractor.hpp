#pragma once
// Assembles the Tavo instrument's science catalogs from a run's packets: it
// picks out the catalog chunks, gathers them by catalog identifier (AID)
// until a catalog is complete, builds each complete catalog and publishes its
// content summary. A catalog is complete when its header chunk is there and
// the item counts of its chunks add up to the catalog's item count; a chunk
// received again (same chunk, block and first item) is counted once and
// never makes a second catalog. A failure while building ends the extraction
// and is reported; catalogs still incomplete when the input ends are
// reported too.
//
// Contents go out on `catalogSubject()` in completion order, followed by the
// extraction's completion (finished, or failed with a `PacketDecoderError`);
// texts about incomplete catalogs go out on `reportSubject()`. The subjects
// do not replay, and the catalog subject completes with the first extraction:
// a second publisher extraction is refused (`isAlreadyRunning`), and a second
// list extraction returns its catalogs without publishing them.
//
// Callbacks: subscribers run on the thread that feeds the extraction, never
// under the extractor's lock, one at a time and in publication order (a
// thread that finds another one delivering leaves its results to it); they
// may feed packets or cancel their subscription from inside a callback.
//
//   CatalogExtractor extractor;
//   auto run = extractor.extract(packets, items, types, states);
//   for (const auto& content : run.catalogs) ...;
//   for (const auto& missing : run.incomplete) log(missing.description());

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "PacketDecoder/catalogs/InstrumentCatalogContent.hpp"
#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketDecoder/decoding/PacketItem.hpp"
#include "Shardmill/packet/CatalogPacket.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/concurrency/Subject.hpp"

namespace PacketDecoder {

// A catalog whose chunks did not all arrive before the input ended.
struct IncompleteCatalog {
    int64_t aid = 0;
    int64_t itemsReceived = 0;
    int64_t itemsExpected = 0;
    int64_t chunks = 0;
    bool hasHeaderChunk = false;

    // "Incomplete catalog <aid>: <received> of <expected> items in <n>
    // chunk(s)[, no header chunk]"
    std::string description() const;
    friend bool operator==(const IncompleteCatalog&, const IncompleteCatalog&) = default;
};

// What one extraction over a list of packets gives.
struct CatalogExtraction {
    std::vector<CatalogContentPointer> catalogs;
    std::vector<IncompleteCatalog> incomplete;
};

class CatalogExtractor {
  public:
    using CatalogGroup = std::vector<std::shared_ptr<const Shardmill::CatalogPacket>>;

    explicit CatalogExtractor(Shardmill::InstrumentType instrument = Shardmill::InstrumentType::tavo);
    CatalogExtractor(const CatalogExtractor&) = delete;
    CatalogExtractor& operator=(const CatalogExtractor&) = delete;
    // Ends the subscriptions of the extractions it started.
    ~CatalogExtractor();

    Shardmill::InstrumentType instrument() const { return instrument_; }
    Support::Subject<CatalogContentPointer>& catalogSubject() { return *catalogSubject_; }
    Support::Subject<std::string>& reportSubject() { return *reportSubject_; }

    // Extracts from a packet publisher, whose failure (a `ShardmillError`)
    // arrives converted on the catalog subject. The pipeline runs on the
    // thread the publisher sends from; sends from several threads are taken
    // one at a time. The subscription lives as long as the extractor. Throws
    // `isAlreadyRunning` when a publisher extraction was started before or the
    // catalog subject has ended.
    void extract(Support::Subject<Shardmill::PacketPointer>& source, PacketItems items, PacketItemTypes types,
                 PacketItemStates states);

    // Extracts from a list of packets, in order, publishing as the publisher
    // form does, and returns the contents in completion order with the
    // catalogs left incomplete. Throws the `PacketDecoderError` that ended
    // the extraction (the contents built before it are published, not lost).
    CatalogExtraction extract(std::span<const Shardmill::PacketPointer> packets, const PacketItems& items,
                              const PacketItemTypes& types, const PacketItemStates& states);

    // Builds the content of one complete group: `unknownInstrument` for an
    // empty group or one of another instrument, else the catalog's errors.
    static CatalogContentPointer makeCatalogContent(const CatalogGroup& packets, const PacketItems& items,
                                                    const PacketItemTypes& types, const PacketItemStates& states,
                                                    std::function<void(const std::string&)> reportHandler = {});
    // The same through the catalog-header frame the caller keeps (`TavoCatalogHeader::frame`).
    static CatalogContentPointer makeCatalogContent(const CatalogGroup& packets, const FrameDecoder& headerFrame,
                                                    std::function<void(const std::string&)> reportHandler = {});

  private:
    class Pipeline;

    Shardmill::InstrumentType instrument_;
    std::shared_ptr<Support::Subject<CatalogContentPointer>> catalogSubject_;
    std::shared_ptr<Support::Subject<std::string>> reportSubject_;
    std::mutex mutex_;
    bool publisherStarted_ = false;
    std::vector<Support::Cancellable> cancellables_;
};

} // namespace PacketDecoder
