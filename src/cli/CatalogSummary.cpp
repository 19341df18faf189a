#include "cli/CatalogSummary.hpp"

#include <fmt/format.h>

#include "PacketDecoder/catalogs/CatalogExtractor.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/definitions/PacketStore.hpp"
#include "PacketDecoder/catalogs/TavoCatalogContent.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"

namespace Cli {

CatalogSummary CatalogSummary::of(const std::vector<Shardmill::PacketPointer>& packets,
                                  Shardmill::InstrumentType instrument, const std::string& fsw) {
    CatalogSummary summary;
    const auto version = Support::fromText<Shardmill::TavoFSW>(fsw);
    if (packets.empty() || instrument != Shardmill::InstrumentType::tavo || !version) return summary;
    try {
        using namespace PacketDecoder;
        const auto types = PacketStore::typesDictionary(instrument);
        const auto states = PacketStore::statesDictionary(instrument);
        const auto dictionary = PacketStore::contentDictionary(instrument, *version, types);
        const auto* frame = dictionary.find(Shardmill::TavoPacketType::sciCatalog);
        if (!frame) {
            summary.issues.push_back("Catalogs not assembled: " + fsw + " defines no catalog header frame");
            return summary;
        }
        CatalogExtractor extractor(instrument);
        const auto extraction = extractor.extract(packets, *frame, types, states);
        for (const auto& content : extraction.catalogs)
            if (const auto* tavo = dynamic_cast<const TavoCatalogContent*>(content.get()))
                summary.catalogs.push_back(fmt::format("AID {}: {} events ({} processed, {} noise)", tavo->aid,
                                                       tavo->numberOfEvents, tavo->numberOfProcessedEvents,
                                                       tavo->numberOfNoiseEvents));
        for (const auto& incomplete : extraction.incomplete) summary.issues.push_back(incomplete.description());
    } catch (...) {
        summary.issues.push_back(std::string("Catalogs not assembled: ") +
                                 PacketDecoder::PacketDecoderError::from(std::current_exception()).what());
    }
    return summary;
}

} // namespace Cli
