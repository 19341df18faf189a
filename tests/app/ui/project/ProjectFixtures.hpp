#pragma once
// Packets and projects for the project dialog's tests: Tavo science packets
// with an AID and status packets at a generation time, made by the project's
// own telemetry writer.

#include <memory>
#include <string>
#include <vector>

#include "StorePackets.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"
#include "app/project/Project.hpp"

namespace ProjectFixtures {

inline Shardmill::PacketPointer science(uint32_t aid) {
    TelemetryWriter::TavoEventSpec spec;
    spec.aid = aid;
    spec.channels = TelemetryWriter::tavoTestChannels(spec.header, 3);
    return TelemetryWriter::tavoEventRecords(spec).front();
}

inline Shardmill::PacketPointer status(uint32_t seconds) {
    return StorePackets::tavo(Shardmill::TavoPacketType::status, {seconds, 0});
}

// A project of the family's instrument holding the packets.
inline std::shared_ptr<Corvale::Project> projectWith(std::vector<Shardmill::PacketPointer> packets,
                                                     std::string family = "TAVO") {
    auto project = std::make_shared<Corvale::Project>();
    project->spectrometerFamily.write(std::move(family));
    auto store = std::make_shared<PacketHandler::PacketData>(project->instrumentType());
    store->setPackets(std::move(packets));
    project->packetData.write(store);
    return project;
}

} // namespace ProjectFixtures
