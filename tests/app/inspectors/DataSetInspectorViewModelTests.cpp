/*
 * Fills a project field by field, makes the inspector's model from it and compares the texts the
 * model shows. One table covers the packet counts, which depend on the project's instrument family
 * and on the packets in its store; the other covers the name, size and dates of the project file.
 * Each case gets a new project, written before the model is made, and the model is then read
 * without any refresh.
 */
#include <gtest/gtest.h>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "StorePackets.hpp"
#include "app/inspectors/DataSetInspectorViewModel.hpp"
#include "app/project/Project.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;
using Shardmill::TavoPacketType;
using Pairs = std::vector<std::pair<std::string, std::string>>;

namespace {

// Takes the instrument apart from the packets, so a case can put packets of one family into a
// store of another.
std::shared_ptr<PacketHandler::PacketData> store(InstrumentType instrument,
                                                 std::vector<Shardmill::PacketPointer> packets) {
    auto data = std::make_shared<PacketHandler::PacketData>(instrument);
    data->setPackets(std::move(packets));
    return data;
}

// Makes the packets type by type in the order given, so a case can list its types in an order
// other than the one expected in the result.
std::vector<Shardmill::PacketPointer> tavoPackets(std::initializer_list<std::pair<TavoPacketType, int>> counts) {
    std::vector<Shardmill::PacketPointer> packets;
    // Runs on across the types. A braced list is evaluated from left to right, so 100 + sequence
    // is read before the increment: the packets get 100 with 0, 101 with 1, and so on.
    uint16_t sequence = 0;
    for (const auto& [type, n] : counts)
        for (int i = 0; i < n; ++i)
            packets.push_back(StorePackets::tavo(type, {uint32_t(100 + sequence), 0, sequence++}));
    return packets;
}

} // namespace

// The total counts everything in the store, while the list by type depends on the family. Types
// without packets are left out of the list.
TEST(DataSetInspectorViewModel, CountsThePacketsOfTheInstrumentFamily) {
    const struct {
        const char* name;
        std::string family;
        // A function rather than a ready store, so each case builds its own when it runs and one
        // of them can return null.
        std::function<std::shared_ptr<PacketHandler::PacketData>()> packets;
        // Tells whether there is a store at all, not whether it holds anything: an empty store
        // gives true and the total 0, a missing one gives false and a dash.
        bool hasPackets;
        std::string total;
        Pairs types;
    } cases[] = {
        {"no store", "TAVO", [] { return nullptr; }, false, "-", {}},
        {"empty store", "TAVO", [] { return store(InstrumentType::tavo, {}); }, true, "0", {}},
        // Declaration order, not the order of the counts or of the packets.
        {"Tavo",
         "TAVO",
         [] {
             // 3 and 12 packets give the total 15. The 12 come first in the result although they
             // were added last.
             return store(InstrumentType::tavo, tavoPackets({{TavoPacketType::adp, 3}, {TavoPacketType::status, 12}}));
         },
         true,
         "15",
         {{"Health & Status", "12"}, {"Accountability Data", "3"}}},
        {"Hek", "HEK", [] { return store(InstrumentType::tavo, tavoPackets({{TavoPacketType::status, 2}})); }, true,
         "2", {}},
        // Packets of another family are in the total but in no type.
        {"Ruma project with a Tavo packet",
         "RUMA",
         [] {
             // One packet of each family: the total is 2, the list has only the Ruma one.
             return store(InstrumentType::ruma,
                          {StorePackets::ruma(Shardmill::RumaPacketType::hw), StorePackets::tavo(TavoPacketType::hw)});
         },
         true,
         "2",
         {{std::string(Shardmill::shortName(Shardmill::RumaPacketType::hw)), "1"}}},
    };
    for (const auto& c : cases) {
        auto project = std::make_shared<Project>();
        project->spectrometerFamily.write(c.family);
        project->packetData.write(c.packets());
        const DataSetInspectorViewModel model(project);
        EXPECT_EQ(model.hasPackets, c.hasPackets) << c.name;
        EXPECT_EQ(model.numberOfPackets, c.total) << c.name;
        EXPECT_EQ(model.numberOfPacketTypes, c.types) << c.name;
    }
}

// Every text has a fallback: a dash for a missing name and 0 bytes for a size that is missing or
// not a number.
TEST(DataSetInspectorViewModel, DescribesTheProjectFile) {
    const struct {
        const char* name;
        std::optional<std::filesystem::path> url;
        // Missing attributes and an empty map are separate cases with the same result.
        std::optional<std::map<std::string, Support::CodingValue>> attributes;
        std::string fileName;
        std::string fileSize;
    } cases[] = {
        {"never saved", std::nullopt, std::nullopt, "-", "0 bytes"},
        {"cut before the first dot", "/data/orbit.test.pack", std::map<std::string, Support::CodingValue>{},
         "orbit", "0 bytes"},
        {"recorded size", "/data/Run 4.pack",
         std::map<std::string, Support::CodingValue>{{"NSFileSize", Support::CodingValue(int64_t(2500))}}, "Run 4",
         "2.5 KB"},
        {"size of another kind", "/data/plain",
         std::map<std::string, Support::CodingValue>{{"NSFileSize", Support::CodingValue(std::string("12"))}},
         "plain", "0 bytes"},
    };
    for (const auto& c : cases) {
        auto project = std::make_shared<Project>();
        project->projectURL.write(c.url);
        project->fileAttributes.write(c.attributes);
        // 2024-05-01T08:15:00Z, shown in UTC whatever the document's settings.
        project->projectGenerated.write(Support::Date::fromTimeIntervalSince1970(1714551300));
        // One day, one minute and one second later, so a modified text that repeated the created
        // one would fail in the day, the minute and the second.
        project->projectLastChanged.write(Support::Date::fromTimeIntervalSince1970(1714551300 + 86400 + 61));
        // Denver time and a day-of-year format are set so that a model which followed them would
        // show other texts than the ones expected below.
        project->projectTimeZone.write(InstrumentTimezone::mt);
        project->projectDateFormat.write(DateFormat::doyLong);
        const DataSetInspectorViewModel model(project);
        // The name ends at the first dot, not the last: orbit.test.pack gives orbit. A name
        // without a dot is kept whole.
        EXPECT_EQ(model.fileName, c.fileName) << c.name;
        // Units are decimal: 2500 bytes are 2.5 KB. A size stored as the string 12 is not
        // converted and counts as 0.
        EXPECT_EQ(model.fileSize, c.fileSize) << c.name;
        EXPECT_EQ(model.created, "2024-05-01T08:15:00") << c.name;
        EXPECT_EQ(model.modified, "2024-05-02T08:16:01") << c.name;
        EXPECT_EQ(model.aid, "") << c.name;
    }
}
