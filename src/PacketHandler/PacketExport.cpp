#include "PacketHandler/PacketExport.hpp"

#include <typeinfo>

#include "Shardmill/Packet.hpp"
#include "Support/Coding.hpp"
#include "Support/JSONEncoder.hpp"

namespace PacketHandler {

namespace {

// Lets a list of contents of any concrete kind be encoded as one array.
struct EncodableContent {
    const Shardmill::InstrumentEventContent* content;
    void encode(Support::Encoder& encoder) const { content->encode(encoder); }
};

struct EncodableList {
    const std::vector<Shardmill::InstrumentEventContentPointer>* events;
    void encode(Support::Encoder& encoder) const {
        auto list = encoder.unkeyedContainer();
        list.reserve(events->size());
        for (const auto& event : *events) list.encode(EncodableContent{event.get()});
    }
};

} // namespace

std::string packetsJSON(const std::vector<std::shared_ptr<Shardmill::Packet>>& packets) {
    std::string text;
    for (const auto& packet : packets)
        if (packet)
            if (auto json = packet->jsonString()) text += *json;
    return text;
}

std::optional<std::string> scienceEventsJSON(const std::vector<Shardmill::InstrumentEventContentPointer>& events,
                                             Shardmill::InstrumentType instrument) {
    using Shardmill::InstrumentType;
    if (instrument != InstrumentType::tavo && instrument != InstrumentType::ruma) return std::nullopt;
    // All of one record kind, of the project's instrument, or nothing.
    const std::type_info* kind = nullptr;
    for (const auto& event : events) {
        if (!event || event->instrumentType() != instrument) throw ExportError("Undefined event DTO");
        const std::type_info& eventKind = typeid(*event);
        if (kind && *kind != eventKind) throw ExportError("Undefined event DTO");
        kind = &eventKind;
    }
    return Support::JSONEncoder().encode(EncodableList{&events});
}

} // namespace PacketHandler
