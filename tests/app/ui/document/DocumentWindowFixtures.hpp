#pragma once
// Projects for the document window's tests: Tavo, Ruma or Hek projects with
// packets of the given types, numbered and timed in receiving order, and a
// packet window's model over one with its rows built.

#include <memory>
#include <vector>

#include "StorePackets.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"

namespace DocumentWindowFixtures {

struct Timed {
    Shardmill::TavoPacketType type;
    uint32_t seconds = 0;
};

// Packet i has packet count i; the generation times are given.
inline std::shared_ptr<Corvale::Project> tavoProject(const std::vector<Timed>& packets,
                                                     std::string family = "TAVO") {
    auto project = std::make_shared<Corvale::Project>();
    project->spectrometerFamily.write(std::move(family));
    std::vector<Shardmill::PacketPointer> list;
    for (size_t i = 0; i < packets.size(); ++i) {
        auto packet = StorePackets::tavo(packets[i].type, {packets[i].seconds, 0, uint16_t(i)});
        packet->setPacketCount(int64_t(i));
        list.push_back(std::move(packet));
    }
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    store->setPackets(std::move(list));
    project->packetData.write(store);
    return project;
}

inline std::shared_ptr<Corvale::Project> tavoProject(size_t count, Shardmill::TavoPacketType type) {
    std::vector<Timed> packets;
    for (size_t i = 0; i < count; ++i)
        packets.push_back({type, uint32_t(1000 + i)});
    return tavoProject(packets);
}

// A packet window's model over the project, its rows built.
struct PacketWindowModel {
    std::shared_ptr<Corvale::Project> project;
    std::shared_ptr<Corvale::TimeSetup> timeSetup = std::make_shared<Corvale::TimeSetup>(project);
    Corvale::AnalyzerViewModel model{project, Corvale::PreferenceManager::shared(), timeSetup};

    explicit PacketWindowModel(std::shared_ptr<Corvale::Project> p) : project(std::move(p)) {
        model.updatePackets(*timeSetup);
    }
};

} // namespace DocumentWindowFixtures
