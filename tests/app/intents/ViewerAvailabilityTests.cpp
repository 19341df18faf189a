/*
 * Builds projects with chosen packets and spectra and checks which viewers
 * DataViewers::isAvailable offers for them. The table test fills in the packet store and the
 * spectra first and then compares the whole list of viewers. The second test keeps one project and
 * changes its packets between questions, so an answer remembered from earlier packets would be
 * noticed. In the table the waveforms viewer follows the spectra alone, while the others follow
 * the packets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StorePackets.hpp"
#include "app/intents/ViewerAvailability.hpp"
#include "app/project/Project.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;
using Shardmill::QORPacketType;
using Shardmill::RumaPacketType;
using Shardmill::TavoPacketType;

namespace {

std::shared_ptr<PacketHandler::PacketData> storeOf(Shardmill::InstrumentType instrument,
                                                   std::vector<Shardmill::PacketPointer> packets) {
    auto store = std::make_shared<PacketHandler::PacketData>(instrument);
    store->setPackets(std::move(packets));
    return store;
}

// The viewers available, in declaration order.
std::vector<std::string> available(const Project& project) {
    // Going through the enumeration's rows includes a newly declared viewer without a change here.
    // The expected lists must keep the same order, waveforms before catalog, because vectors are
    // compared element by element.
    std::vector<std::string> names;
    for (const auto& row : IntentEnumeration::rows<DataViewer>())
        if (DataViewers::isAvailable(row.value, project)) names.emplace_back(row.raw);
    return names;
}

struct AvailabilityCase {
    std::string name;
    // A function rather than a store, so each row builds its own when its turn comes. A null
    // result stands for a project without a store.
    std::function<std::shared_ptr<PacketHandler::PacketData>()> store;
    bool spectra;
    std::vector<std::string> viewers;
};

TEST(ViewerAvailability, EachViewerNeedsItsData) {
    using Shardmill::InstrumentType;
    // The first and third rows expect the same empty list: a store without packets offers no more
    // than no store, not even the packets list.
    const AvailabilityCase cases[] = {
        {"no packet store", [] { return nullptr; }, false, {}},
        {"no packet store, spectra", [] { return nullptr; }, true, {"waveforms"}},
        {"empty store", [] { return storeOf(InstrumentType::tavo, {}); }, false, {}},
        {"Qor housekeeping only",
         [] {
             // commandHistory is offered for housekeeping alone. The Tavo catalog row lacks it, so
             // a store that merely holds packets is not enough for that viewer.
             return storeOf(InstrumentType::qor,
                            {StorePackets::qor(QORPacketType::hk), StorePackets::qor(QORPacketType::hkhist)});
         },
         false,
         {"packetsList", "hkTrends", "commandHistory"}},
        {"Qor housekeeping, spectra",
         [] { return storeOf(InstrumentType::qor, {StorePackets::qor(QORPacketType::hk)}); },
         true,
         {"packetsList", "hkTrends", "commandHistory", "waveforms"}},
        {"Tavo log last",
         [] {
             // The event log comes second, so a search that stopped at the first packet could miss
             // instrumentEvents.
             return storeOf(InstrumentType::tavo,
                            {StorePackets::tavo(TavoPacketType::status), StorePackets::tavo(TavoPacketType::evtlog)});
         },
         false,
         {"packetsList", "hkTrends", "instrumentEvents", "commandHistory"}},
        {"Tavo catalog",
         [] { return storeOf(InstrumentType::tavo, {StorePackets::tavo(TavoPacketType::sciCatalog)}); },
         false,
         {"packetsList", "catalog"}},
        {"Ruma analog housekeeping and command log",
         [] {
             // Here the log comes first and the housekeeping last, the reverse of the Tavo row
             // above. The same viewers are expected, so position must not matter.
             return storeOf(InstrumentType::ruma,
                            {StorePackets::ruma(RumaPacketType::cmdlog), StorePackets::ruma(RumaPacketType::analogHK)});
         },
         false,
         {"packetsList", "hkTrends", "instrumentEvents", "commandHistory"}},
        {"every record type",
         [] { return storeOf(InstrumentType::tavo, StorePackets::everyRecordType()); },
         false,
         {"packetsList", "hkTrends", "instrumentEvents", "commandHistory", "catalog"}},
    };
    for (const auto& c : cases) {
        Project project;
        project.packetData.write(c.store());
        if (c.spectra) project.spectra.write({Events::Spectrum::make()});
        EXPECT_EQ(available(project), c.viewers) << c.name;
    }
}

TEST(ViewerAvailability, KindsFollowANewStoreAndChangedPackets) {
    Project project;
    project.packetData.write(storeOf(Shardmill::InstrumentType::tavo, {StorePackets::tavo(TavoPacketType::status)}));
    EXPECT_FALSE(DataViewers::isAvailable(DataViewer::catalog, project));
    // An appended packet, a replaced list and a new store are each seen.
    project.packetData.read()->append(StorePackets::tavo(TavoPacketType::catalogList));
    EXPECT_TRUE(DataViewers::isAvailable(DataViewer::catalog, project));
    project.packetData.read()->setPackets(
        std::vector<Shardmill::PacketPointer>{StorePackets::tavo(TavoPacketType::evtlog)});
    // The catalog packet went with the old list, so the viewer has to be withdrawn again; an
    // answer that could only switch from false to true would fail.
    EXPECT_FALSE(DataViewers::isAvailable(DataViewer::catalog, project));
    EXPECT_TRUE(DataViewers::isAvailable(DataViewer::instrumentEvents, project));
    project.packetData.write(storeOf(Shardmill::InstrumentType::tavo, {StorePackets::tavo(TavoPacketType::sw)}));
    // The sw packet gives housekeeping trends but no events, so the answer for the previous store
    // must not survive the new one.
    EXPECT_FALSE(DataViewers::isAvailable(DataViewer::instrumentEvents, project));
    EXPECT_TRUE(DataViewers::isAvailable(DataViewer::hkTrends, project));
    project.packetData.write(nullptr);
    EXPECT_FALSE(DataViewers::isAvailable(DataViewer::packetsList, project));
}

} // namespace
