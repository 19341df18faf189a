// Feeds arbitrary text to the readers of XML packet definitions as one
// definition file: item types, states, converters and configurations, then
// every frame the file defines, read into item lists, and the converters run
// over a few raw values. Damaged definitions may fail with a
// PacketDecoderError, never otherwise.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <pugixml.hpp>

#include "PacketDecoder/definitions/DefinitionDocument.hpp"
#include "PacketDecoder/definitions/FrameDefinitionReader.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/PacketDecoderLogger.hpp"
#include "PacketDecoder/decoding/PacketItemConfig.hpp"
#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"

using namespace PacketDecoder;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PacketDecoderLogger::logger()->set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto xml = std::make_unique<pugi::xml_document>();
    if (!xml->load_buffer(data, size)) return 0;
    const DefinitionDocument document(std::move(xml));
    try {
        PacketItemTypes types;
        PacketItemTypeReader::readTypes(document, "typeDN", types);
        PacketItemTypeReader::readTypes(document, "typeState", types);
        PacketItemTypeReader::readEUTypes(document, types);
        (void)PacketItemState::readStates(document);
        (void)PacketItemConfig::readConfigs(document);
        for (const auto& [name, converter] : PacketItemConverter::readConverters(document))
            for (int64_t dn : {int64_t(0), int64_t(1), int64_t(4095), int64_t(-1), INT64_MAX}) {
                try {
                    (void)converter.convert(dn);
                } catch (const PacketDecoderError&) {
                }
            }
        for (const auto instrument : {Shardmill::InstrumentType::tavo, Shardmill::InstrumentType::ruma}) {
            FrameDefinitionReader reader(instrument, document, types);
            for (const auto& frame : document.definitions("frameDef")) {
                const auto name = attribute(frame, "name");
                if (!name) continue;
                int64_t position = 0;
                PacketItems items;
                try {
                    reader.readFrameDef(*name, position, items);
                } catch (const PacketDecoderError&) {
                }
            }
        }
    } catch (const PacketDecoderError&) {
    }
    return 0;
}
