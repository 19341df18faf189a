/*
 * Both entry-point overloads go through one template, which checks the pair and reduces its enums
 * to raw-value strings. The string-based packetItems then loads the document and lets a
 * FrameDefinitionReader fill the item list. Read failures, and whatever is thrown while the frame
 * is read, reach the caller as PacketDecoderError.
 */
#include "PacketDecoder/decoding/FrameLookup.hpp"

#include <algorithm>

#include "PacketDecoder/definitions/FrameDefinitionReader.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"

namespace PacketDecoder::FrameLookup {

using Shardmill::InstrumentType;

std::optional<DefinitionDocument> getXML(InstrumentType instrument, const std::string& name,
                                         const DefinitionDirectory& assets) {
    // Any instrument other than tavo, unknown included, takes the Ruma label and number.
    const bool isTavo = instrument == InstrumentType::tavo;
    try {
        return DefinitionDocument::load(name, assets,
                                        isTavo ? "TAVOPacket.getXML(with:assets:)" : "RumaPacket.getXML(with:assets:)",
                                        isTavo ? 203 : 212);
    } catch (const DefinitionDocument::ReadFailure& failure) {
        // Only ReadFailure is translated here; any other exception from load passes through
        // unchanged.
        throw PacketDecoderError(PacketDecoderError::Case::extractionError, std::nullopt,
                                 "Failed to read content of XML " + failure.path.string());
    }
}

PacketItems packetItems(InstrumentType instrument, const std::string& xmlName, const std::string& frameName,
                        const DefinitionDirectory& assets, const PacketItemTypes& types, std::stop_token stop) {
    const auto document = getXML(instrument, xmlName, assets);
    // A missing document is a normal, empty result rather than an error.
    if (!document) return {};
    PacketItems items;
    int64_t bitPosition = 0;
    try {
        FrameDefinitionReader(instrument, *document, types, stop).readFrameDef(frameName, bitPosition, items);
    } catch (...) {
        // items is local, so whatever was gathered before the failure is dropped as the exception
        // leaves.
        throw PacketDecoderError::from(std::current_exception());
    }
    return items;
}

namespace {
template <typename File, typename EntryPoint>
PacketItems lookUp(InstrumentType instrument, File xml, EntryPoint entryPoint, const DefinitionDirectory& assets,
                   const PacketItemTypes& types, std::stop_token stop) {
    const auto& listed = entryPoints(xml);
    // Checked before the file is touched, so a mismatched pair throws even when no directory is
    // available.
    if (std::find(listed.begin(), listed.end(), entryPoint) == listed.end())
        throw PacketDecoderError(PacketDecoderError::Case::packetXMLError, std::nullopt,
                                 "XML " + std::string(Support::text(xml)) + " does not contain entry point " +
                                     std::string(Support::text(entryPoint)));
    // The lookup uses the raw values, while the error message above shows the texts.
    return packetItems(instrument, std::string(Support::rawValue(xml)), std::string(Support::rawValue(entryPoint)),
                       assets, types, stop);
}
} // namespace

PacketItems packetItems(RumaXML xml, RumaXMLEntryPoint entryPoint, const DefinitionDirectory& assets,
                        const PacketItemTypes& types, std::stop_token stop) {
    return lookUp(InstrumentType::ruma, xml, entryPoint, assets, types, stop);
}

PacketItems packetItems(TavoXML xml, TavoXMLEntryPoint entryPoint, const DefinitionDirectory& assets,
                        const PacketItemTypes& types, std::stop_token stop) {
    return lookUp(InstrumentType::tavo, xml, entryPoint, assets, types, stop);
}

} // namespace PacketDecoder::FrameLookup
