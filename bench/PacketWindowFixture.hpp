#pragma once
// What the document window's benchmarks share: a Tavo packet of a kind made
// by the project's writer, and a Tavo project of such packets with its packet
// window's model, the rows built.

#include <memory>
#include <vector>

#include "PacketHandler/store/PacketData.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"

namespace Bench {

// A packet of the kind with this payload, generation time and sequence count; packet count `count`.
inline Shardmill::PacketPointer tavoRecord(Shardmill::TavoPacketType type, const std::vector<uint8_t>& payload,
                                           uint32_t seconds, uint16_t subSeconds, uint16_t sequenceCount,
                                           int64_t count) {
    auto spec = TelemetryWriter::tavoPacketSpec(uint16_t(Support::rawValue(type)), payload);
    spec.seconds = seconds;
    spec.subSeconds = subSeconds;
    spec.sequenceCount = sequenceCount;
    Shardmill::PacketPointer packet(
        Shardmill::TavoRecordKinds::record(type, *Shardmill::CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec))));
    packet->setPacketCount(count);
    return packet;
}

struct PacketWindowProject {
    std::shared_ptr<Corvale::Project> project = std::make_shared<Corvale::Project>();
    std::shared_ptr<Corvale::TimeSetup> timeSetup;
    std::unique_ptr<Corvale::AnalyzerViewModel> model;

    explicit PacketWindowProject(std::vector<Shardmill::PacketPointer> packets) {
        auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
        store->setPackets(std::move(packets));
        project->spectrometerFamily.write("TAVO");
        project->packetData.write(store);
        timeSetup = std::make_shared<Corvale::TimeSetup>(project);
        model = std::make_unique<Corvale::AnalyzerViewModel>(project, Corvale::PreferenceManager::shared(), timeSetup);
        model->updatePackets(*timeSetup);
    }
};

} // namespace Bench
