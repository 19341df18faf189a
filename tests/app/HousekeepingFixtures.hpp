#pragma once
// Shared pieces of the housekeeping tests: a channel by key, a Tavo project
// whose clock epoch is 2001-01-01 with its time set-up, and the shipped Tavo
// status definitions with an item "WIDE" too wide to decode.

#include <memory>
#include <string>

#include "Extraction/ExtractionFixtures.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"

namespace HousekeepingFixtures {

inline Corvale::HKChannel channel(const std::string& key) {
    Corvale::HKChannel c;
    c.key = key;
    return c;
}

struct TavoTime {
    std::shared_ptr<Corvale::Project> project = [] {
        auto p = std::make_shared<Corvale::Project>();
        p->instrumentClockEpoch.write(Support::Date(0.0));
        return p;
    }();
    Corvale::TimeSetup timeSetup{project};
};

struct WideDefinitions {
    PacketDecoder::PacketItemTypes types = ExtractionFixtures::tavo().types;
    PacketDecoder::ContentDictionary content = ExtractionFixtures::tavo().content;
    WideDefinitions() {
        types["WIDE"] = {"WIDE", 48, std::nullopt, std::nullopt};
        auto items = *content.find(Shardmill::TavoPacketType::status);
        auto wide = items.front();
        wide.name = "WIDE";
        wide.type = "WIDE";
        wide.size = 48;
        items.push_back(wide);
        content.assign(Shardmill::TavoPacketType::status, items);
    }
};

} // namespace HousekeepingFixtures
