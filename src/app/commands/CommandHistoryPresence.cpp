/*
 * Answers three yes-or-no questions about a project's packets by running one shared search with a
 * different test for each, so a new packet kind needs just another one-line function.
 */
#include "app/commands/CommandHistoryPresence.hpp"

#include <algorithm>

#include "app/project/Project.hpp"

namespace Corvale {

namespace {

// Each list element is dereferenced as it stands, so the store must hold no null packets.
template <typename Flag> bool hasPacket(const Project& project, Flag flag) {
    const auto store = project.packetData.read();
    if (!store) return false;
    const auto list = store->packets();
    return std::any_of(list.begin(), list.end(), [&](const auto& packet) { return flag(*packet); });
}

} // namespace

bool hasHousekeepingPackets(const Project& project) {
    return hasPacket(project, [](const Shardmill::Packet& p) { return p.isHousekeeping(); });
}

bool hasEventRecordPackets(const Project& project) {
    return hasPacket(project, [](const Shardmill::Packet& p) { return p.isLog(); });
}

bool hasCatalogPackets(const Project& project) {
    return hasPacket(project, [](const Shardmill::Packet& p) { return p.isCatalog(); });
}

} // namespace Corvale
