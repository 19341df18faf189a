/*
 * Builds an instrument's dictionary of item types by running up to four definition documents
 * through one shared reader that fills the same map. Each step overwrites entries of the same
 * name, so the order of the steps decides which definition survives. An absent types document ends
 * the extraction with an empty result, while the other three are optional; a document that cannot
 * be read raises an error that aborts the whole extraction.
 */
#include "PacketDecoder/decoding/PacketItemType.hpp"

#include "PacketDecoder/definitions/InstrumentType+XML.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/PacketDecoderLogger.hpp"

namespace PacketDecoder::PacketItemTypeReader {

namespace {

constexpr std::string_view loaderName = "PacketItemType.getXML(with:assets:)";

std::optional<DefinitionDocument> getXML(const std::string& baseName, const DefinitionDirectory& assets) {
    // No base name means no document, which extractTypes handles like an absent one.
    if (baseName.empty()) return std::nullopt;
    try {
        return DefinitionDocument::load(baseName, assets, loaderName, __LINE__);
    } catch (const DefinitionDocument::ReadFailure& failure) {
        throw PacketDecoderError(PacketDecoderError::Case::extractionError, std::nullopt,
                                 "Failed to read content of XML " + failure.path.string());
    }
}

void readDefinitions(const DefinitionDocument& document, const char* element, bool isEU, PacketItemTypes& types) {
    for (const auto& definition : document.definitions(element)) {
        const auto name = attribute(definition, "name");
        if (!name) continue;
        const auto sizeText = attribute(definition, "size");
        const auto size = sizeText ? parseDecimal(*sizeText) : std::nullopt;
        if (!size) continue;
        PacketItemType type{*name, *size, std::nullopt, std::nullopt};
        // At most one of the two links is set: isEU picks the converter name, otherwise the state
        // table name is read. The link stays empty when the attribute is absent.
        if (isEU) type.conversion = attribute(definition, "eu");
        else type.states = attribute(definition, "dict");
        // The whole record is replaced, not merged: a later UINT16 without dict drops the states
        // of an earlier one.
        types.insert_or_assign(*name, std::move(type));
    }
}

} // namespace

void readTypes(const DefinitionDocument& document, const char* element, PacketItemTypes& types) {
    readDefinitions(document, element, false, types);
}

void readEUTypes(const DefinitionDocument& document, PacketItemTypes& types) {
    readDefinitions(document, "typeEU", true, types);
}

PacketItemTypes extractTypes(Shardmill::InstrumentType instrument, const DefinitionDirectory& assets) {
    PacketItemTypes types;
    const auto typesDocument = getXML(typesFileName(instrument), assets);
    if (!typesDocument) return types;
    readTypes(*typesDocument, "typeDN", types);

    if (const auto conversions = getXML(conversionFileName(instrument), assets)) readEUTypes(*conversions, types);

    // Losing "states" or "default_types" leaves those types out; everything
    // read before stays usable.
    if (const auto states = getXML("states", assets)) readTypes(*states, "typeState", types);
    else PacketDecoderLogger::logger()->warn("PacketItemType.extractTypes: the state types are missing");

    if (const auto defaults = getXML("default_types", assets)) readTypes(*defaults, "typeDN", types);
    else PacketDecoderLogger::logger()->warn("PacketItemType.extractTypes: the default types are missing");
    return types;
}

} // namespace PacketDecoder::PacketItemTypeReader
