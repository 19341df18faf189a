#pragma once
// What the instrument-events tests and benchmark decode: Tavo event messages
// of the telemetry writer, and the Tavo definitions (fsw 9) as the
// extraction and a document's resources hold them.

#include <functional>
#include <memory>
#include <vector>

#include "Extraction/ExtractionFixtures.hpp"
#include "app/events/InstrumentEventsExtraction.hpp"
#include "app/project/Resources.hpp"

namespace InstrumentEventsFixtures {

// Event messages at the given seconds; `eventId(i)` of the i-th (1 is EXEC_CMD).
inline std::vector<Shardmill::PacketPointer> messages(const std::vector<uint32_t>& seconds,
                                                      const std::function<uint16_t(size_t)>& eventId,
                                                      const std::function<uint16_t(size_t)>& ticks) {
    std::vector<Shardmill::PacketPointer> packets;
    packets.reserve(seconds.size());
    for (size_t i = 0; i < seconds.size(); ++i) {
        ExtractionFixtures::EventMessage m;
        m.seconds = seconds[i];
        m.ticks = ticks(i);
        m.eventId = eventId(i);
        packets.push_back(ExtractionFixtures::eventMessagePacket(m));
    }
    return packets;
}

// The extraction's definitions of the packets with the Tavo tables and an epoch of 2001-01-01.
inline Corvale::InstrumentEventsExtraction::Definitions
definitions(std::vector<Shardmill::PacketPointer> packets,
            Shardmill::InstrumentType instrument = Shardmill::InstrumentType::tavo) {
    const auto& d = ExtractionFixtures::tavo();
    Corvale::InstrumentEventsExtraction::Definitions definitions;
    definitions.instrument = instrument;
    definitions.packets = std::move(packets);
    definitions.content = d.content;
    definitions.types = d.types;
    definitions.states = d.states;
    definitions.converters = d.converters;
    definitions.commands = d.commands;
    definitions.epoch = Support::Date(0.0);
    return definitions;
}

// A document's resources holding the Tavo tables.
inline std::shared_ptr<Corvale::Resources> resources() {
    const auto& d = ExtractionFixtures::tavo();
    auto resources = std::make_shared<Corvale::Resources>(Corvale::Resources::Loaders{});
    resources->packets.write(d.content);
    resources->types.write(d.types);
    resources->states.write(d.states);
    resources->converters.write(d.converters);
    resources->commands.write(d.commands);
    return resources;
}

} // namespace InstrumentEventsFixtures
