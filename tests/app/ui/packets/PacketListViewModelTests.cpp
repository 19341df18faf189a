/*
 * Checks the packet list's view model against small in-memory projects, without a window. The
 * helpers build numbered packets, wrap them in a store and a project, and run the model's
 * asynchronous reload to its end; a test then filters, sorts, marks or splits and reads the rows
 * back, mostly as lists of packet counts. Rows exist only after a reload, so a test that needs
 * them calls `reloaded` before acting on the model. The split tests also need an application model
 * that supplies the document for the moved packets, and they compare the old and new projects by
 * packet and spectrum identity. Packets are held by shared pointer, so a test's own list and the
 * project's store refer to the same objects.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "PacketHandler/store/PacketData.hpp"
#include "StorePackets.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/packets/PacketListViewModel.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;
using Shardmill::PacketPointer;
using Shardmill::RumaPacketType;
using Shardmill::TavoPacketType;

namespace {

// A Tavo project of the given packets, numbered 0, 1, ... in list order
// unless `counts` says otherwise.
std::shared_ptr<Project> tavoProject(const std::string& name, std::vector<PacketPointer> packets,
                                     const std::vector<int64_t>& counts = {}) {
    // `counts` must be empty or at least as long as `packets`, since it is indexed by packet
    // position. The numbers are written through the shared pointers, so the caller's packets
    // change too, and a packet listed twice keeps the number of its last position. The list is
    // moved into the store only after the loop has read it.
    auto project = std::make_shared<Project>();
    project->projectName.write(name);
    for (size_t i = 0; i < packets.size(); ++i) packets[i]->setPacketCount(counts.empty() ? int64_t(i) : counts[i]);
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    store->setPackets(std::move(packets));
    project->packetData.write(store);
    return project;
}

// Packet i carries generation time 1000 + i and sequence count i, so expected times and sort
// orders can be read straight from a row's position.
std::vector<PacketPointer> hardwarePackets(int n) {
    std::vector<PacketPointer> packets;
    for (int i = 0; i < n; ++i) packets.push_back(StorePackets::tavo(TavoPacketType::hw, {uint32_t(1000 + i), 0, uint16_t(i)}));
    return packets;
}

// The ID list is what ties a spectrum to packets. It may be empty, which the split test uses, and
// the event count is a value a row can be recognised by.
std::shared_ptr<Events::Spectrum> spectrum(std::vector<Support::UUID> packetIDs, int64_t eventCount) {
    auto s = Events::Spectrum::make();
    s->setPacketIDs(std::move(packetIDs));
    s->setEventCount(eventCount);
    return s;
}

// The model after its reload has run.
void reloaded(PacketListViewModel& model) {
    // Loading has to be true as soon as the call returns and turns false only while Qt's event
    // loop runs, which `qWaitFor` sees to; a plain loop on `isLoading` would never end. The ASSERT
    // macros need a function returning void, and a failure leaves only this helper, not the
    // calling test.
    model.reloadPackets(std::make_shared<TimeSetup>(model.project()));
    ASSERT_TRUE(model.isLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }));
}

// A template, so the same check serves both the full and the filtered rows. It keeps their order,
// which is what the sorting and filtering tests compare.
template <typename Rows>
std::vector<int64_t> counts(const Rows& rows) {
    std::vector<int64_t> result;
    for (const auto& row : rows) result.push_back(row.packetCount);
    return result;
}

// An application model whose new documents are kept here.
struct Documents {
    // Must stay declared before `appModel`, which is built from a reference to it: members are
    // initialised in declaration order and destroyed in reverse.
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel appModel{*center};
    std::vector<std::shared_ptr<CorvaleDocument>> made;
    Documents() {
        // The handler captures `this`, so a `Documents` object must stay where it was built and
        // must not be copied or moved. Storing the document before returning it lets a test both
        // count the documents made and open the new project.
        appModel.setNewDocumentHandler([this] {
            made.push_back(CorvaleDocument::makeNew());
            return made.back();
        });
    }
};

} // namespace

TEST(PacketListViewModel, ReloadOrdersByPacketCountMarksTheFirstAndFindsEachPacketsEvent) {
    auto science = StorePackets::tavo(TavoPacketType::sciData);
    auto status = StorePackets::tavo(TavoPacketType::status);
    auto fetch = StorePackets::tavo(TavoPacketType::sciFetch);
    // The counts disagree with the list order on purpose: the store holds 7, 3, 5 and the rows
    // must come out as 3, 5, 7.
    auto project = tavoProject("run", {science, status, fetch}, {7, 3, 5});
    // The first spectrum that lists a packet is its event; a status packet has none even when listed.
    const auto first = spectrum({science->uuid(), status->uuid()}, 11);
    project->spectra.write({first, spectrum({science->uuid(), fetch->uuid()}, 12)});
    PacketListViewModel model(project);
    QSignalSpy scrolls(&model, &PacketListViewModel::scrollToSubject);
    model.setPacketFilter("Health & Status"); // before the rows: reset by the reload
    reloaded(model);
    EXPECT_EQ(counts(model.packets()), (std::vector<int64_t>{3, 5, 7}));
    EXPECT_EQ(counts(model.filteredPackets()), (std::vector<int64_t>{3, 5, 7}));
    EXPECT_EQ(model.selectedPacketID(), status->uuid());
    EXPECT_EQ(model.packetFilter(), "All");
    // The reload marks the first row without asking the view to scroll; the spy was attached
    // before the reload, so a request would have been counted.
    EXPECT_EQ(scrolls.count(), 0);
    EXPECT_EQ(model.numberOfPacketsText(), "3 Packets");
    const auto& rows = model.packets();
    EXPECT_FALSE(rows[0].eventID);
    // The fetch packet is listed only by the second spectrum, hence 12, while the science packet
    // is in both and takes 11 from the first.
    EXPECT_EQ(rows[1].eventCountString, "12");
    EXPECT_EQ(rows[2].eventID, first->uuid());
    EXPECT_EQ(rows[2].eventCountString, "11");
    // `index` is the packet's position in the store, not in the sorted rows: the science packet is
    // the last row but was stored first.
    EXPECT_EQ(rows[2].index, 0);

    // No store: nothing shown, nothing marked; one row is "1 Packets".
    PacketListViewModel empty(std::make_shared<Project>());
    reloaded(empty);
    EXPECT_EQ(empty.numberOfPacketsText(), "0 Packets");
    EXPECT_FALSE(empty.selectedPacketID());
    PacketListViewModel one(tavoProject("one", hardwarePackets(1)));
    reloaded(one);
    EXPECT_EQ(one.numberOfPacketsText(), "1 Packets");
}

TEST(PacketListViewModel, FiltersByTypeNameForEveryFamilyAndTheLatestChoiceWins) {
    auto project = tavoProject("run", {StorePackets::tavo(TavoPacketType::hw), StorePackets::tavo(TavoPacketType::sciData),
                                       StorePackets::tavo(TavoPacketType::status), StorePackets::tavo(TavoPacketType::sciData)});
    PacketListViewModel model(project);
    reloaded(model);
    // Both spies start after the reload, so they count only what the filter choices cause.
    QSignalSpy shown(&model, &PacketListViewModel::filteredPacketsChanged);
    QSignalSpy scrolls(&model, &PacketListViewModel::scrollToSubject);
    struct Case {
        std::string name;
        std::vector<int64_t> rows;
        bool science;
    };
    // The order of the cases matters, as each starts from the filter and mark the previous one
    // left. A known type without packets shows no rows, while an unknown name shows them all, like
    // "All".
    const Case cases[] = {{"Science Transfer", {1, 3}, true},
                          {"Health & Status", {2}, false},
                          {"Science Catalog", {}, false},
                          {"no such type", {0, 1, 2, 3}, false},
                          {"All", {0, 1, 2, 3}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.setPacketFilter(c.name);
        EXPECT_EQ(counts(model.filteredPackets()), c.rows);
        EXPECT_EQ(model.isFilteringSciencePackets(), c.science);
        // Filtering is finished when `setPacketFilter` returns; unlike a reload it needs no event
        // loop.
        EXPECT_FALSE(model.isLoading());
        // The mark stays when shown, else the first shown row, else none.
        if (c.rows.empty())
            EXPECT_FALSE(model.selectedPacketID());
        else
            EXPECT_TRUE(model.selectedPacketID());
    }
    // "Science Catalog" showed nothing, so "no such type" marked the first row and "All" kept it.
    EXPECT_EQ(model.selectedPacketID(), model.packets()[0].id);
    // Five choices give four scroll requests: "Science Catalog" shows no row to scroll to. "All"
    // still counts although its mark did not move.
    EXPECT_EQ(scrolls.count(), 4);
    // One name chosen twice filters once; two choices in a row leave the latter.
    const int before = int(shown.count());
    model.setPacketFilter("Hardware");
    model.setPacketFilter("Hardware");
    EXPECT_EQ(shown.count(), before + 1);
    model.setPacketFilter("Science Transfer");
    model.setPacketFilter("Health & Status");
    EXPECT_EQ(counts(model.filteredPackets()), (std::vector<int64_t>{2}));

    // Ruma rows carry their own type and filter by it.
    auto ruma = std::make_shared<Project>();
    ruma->spectrometerFamily.write("RUMA");
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::ruma);
    store->setPackets(std::vector{StorePackets::ruma(RumaPacketType::analogHK), StorePackets::ruma(RumaPacketType::sciData),
                                  StorePackets::ruma(RumaPacketType::analogHK)});
    ruma->packetData.write(store);
    PacketListViewModel rumaModel(ruma);
    reloaded(rumaModel);
    EXPECT_EQ(rumaModel.packetFilterNames().size(), 15u);
    rumaModel.setPacketFilter("Analog HK");
    EXPECT_EQ(rumaModel.filteredPackets().size(), 2u);
    rumaModel.setPacketFilter("Science Transfer");
    EXPECT_EQ(rumaModel.filteredPackets().size(), 1u);
    EXPECT_TRUE(rumaModel.isFilteringSciencePackets());
}

TEST(PacketListViewModel, SortsShownRowsByTheFirstComparatorStably) {
    auto project = tavoProject("run", hardwarePackets(4));
    PacketListViewModel model(project);
    reloaded(model);
    // Only the first comparator decides. Descending sequence count gives 3, 2, 1, 0, whereas the
    // second, ascending packet count, would give 0, 1, 2, 3. The full list keeps its packet count
    // order.
    model.sortPackets({{PacketListColumn::sequenceCount, false}, {PacketListColumn::packetCount, true}});
    EXPECT_EQ(counts(model.filteredPackets()), (std::vector<int64_t>{3, 2, 1, 0}));
    EXPECT_EQ(counts(model.packets()), (std::vector<int64_t>{0, 1, 2, 3}));
    // Every type name is the same: the order stays.
    model.sortPackets({{PacketListColumn::packetType, true}});
    EXPECT_EQ(counts(model.filteredPackets()), (std::vector<int64_t>{3, 2, 1, 0}));
    // No packet here has an event, so this sort is all ties and must keep the order. An empty
    // comparator list also leaves the rows as they are instead of returning them to packet count
    // order.
    model.sortPackets({{PacketListColumn::eventCount, true}});
    model.sortPackets({});
    EXPECT_EQ(counts(model.filteredPackets()), (std::vector<int64_t>{3, 2, 1, 0}));
}

TEST(PacketListViewModel, ColumnsFollowTheScienceRowsAndTheProjectsSource) {
    for (const auto source : {ProjectSource::file, ProjectSource::dataBase}) {
        auto project = std::make_shared<Project>();
        project->source.write(source);
        PacketListViewModel model(project);
        const bool remote = source == ProjectSource::dataBase;
        // The sequence count column is hidden by zero width rather than through the visibility
        // map, which is why the map must not gain an entry for it below.
        EXPECT_EQ(model.sequenceCountColumnWidth(), remote ? 0 : 50);
        for (const bool science : {true, false}) {
            // The map starts with one choice of the user's. The update adds or sets the columns it
            // governs and leaves other entries alone.
            PacketListColumnVisibility visibility{{PacketListColumn::packetType, false}};
            model.updateColumnVisibility(science, visibility);
            EXPECT_EQ(visibility.at(PacketListColumn::packetCount), !remote);
            EXPECT_EQ(visibility.at(PacketListColumn::packetGenerationTime), !science);
            EXPECT_EQ(visibility.at(PacketListColumn::eventNumber), science);
            EXPECT_EQ(visibility.at(PacketListColumn::aid), science);
            EXPECT_EQ(visibility.at(PacketListColumn::eventCount), science);
            EXPECT_FALSE(visibility.at(PacketListColumn::packetType)); // the user's choice stays
            EXPECT_FALSE(visibility.contains(PacketListColumn::sequenceCount));
        }
    }
}

// Zero stands for "no part number". A number counts only when the name has a single "_part"
// followed directly by digits with at most one sign: "a_part-3" gives -3, but "a_part+-3", "a_part
// 1" and the doubled "a_part12_part3" give 0.
TEST(PacketListViewModel, PartNumbers) {
    const std::pair<const char*, int64_t> cases[] = {{"run", 0},          {"run_part2", 2},  {"run_part", 0},
                                                     {"x_partial", 0},    {"a_part-3", -3},  {"a_part+4", 4},
                                                     {"a_part12_part3", 0}, {"a_part 1", 0},
                                                     {"a_part+-3", 0},    {"a_part+", 0}};
    for (const auto& [name, part] : cases) EXPECT_EQ(PacketListViewModel::partNumber(name), part) << name;
}

// The marked row and those after it move to a new project; the rows before it stay. With 100 rows
// and mark 9, packets 0 to 8 stay and 91 move, with times 1009 to 1099. A name without a part
// number becomes part 1 and the new project part 2; "run_part2" keeps its name and the new one
// takes part 3.
TEST(PacketListViewModel, SplitsAtTheMarkedRow) {
    struct Case {
        const char* name;
        int rows;
        int mark; // position among the shown rows
        const char* keptName;
        const char* newName;
    };
    const Case cases[] = {{"run", 100, 9, "run_part1", "run_part2"},
                          {"run_part2", 10, 4, "run_part2", "run_part3"},
                          {"x_partial", 5, 2, "x_partial_part1", "x_partial_part2"},
                          {"all", 6, 0, "all_part1", "all_part2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Documents documents;
        auto project = tavoProject(c.name, hardwarePackets(c.rows));
        project->instrumentClockEpoch.write(Support::Date::fromTimeIntervalSince1970(946684800));
        PacketListViewModel model(project);
        reloaded(model);
        QSignalSpy reloads(&model, &PacketListViewModel::isLoadingChanged);
        int reloadSignals = 0;
        auto watch = project->reload->sink([&](const std::monostate&) { ++reloadSignals; });
        model.setSelectedPacketID(model.filteredPackets()[size_t(c.mark)].id);
        model.splitAtSelectedPacket(documents.appModel);
        EXPECT_EQ(reloadSignals, 1);
        EXPECT_TRUE(model.isLoading()); // until the reload has run
        ASSERT_EQ(documents.made.size(), 1u);
        const auto moved = documents.made[0]->project();
        EXPECT_EQ(project->projectName.read(), c.keptName);
        EXPECT_EQ(moved->projectName.read(), c.newName);
        EXPECT_EQ(project->packetData.read()->numberOfPackets(), size_t(c.mark));
        ASSERT_TRUE(moved->packetData.read());
        // The two projects must not share a store, or an edit to one would show in the other.
        EXPECT_NE(moved->packetData.read(), project->packetData.read());
        EXPECT_EQ(moved->packetData.read()->numberOfPackets(), size_t(c.rows - c.mark));
        EXPECT_EQ(moved->packetData.read()->packets()[0]->packetCount(), c.mark);
        // The new project's range covers its own packets, from the mark's generation time.
        EXPECT_EQ(moved->dataStartInstrumentTime.read(), 1000.0 + c.mark);
        EXPECT_EQ(moved->dataEndInstrumentTime.read(), 1000.0 + c.rows - 1);
        // With mark 0 every packet moves, so the old project has no last packet whose time could
        // be its end.
        if (c.mark > 0) EXPECT_EQ(project->dataEndInstrumentTime.read(), 1000.0 + c.mark - 1);
        // The split leaves the model loading with its rows out of date; this reload brings them in
        // line with the shortened store.
        reloaded(model);
        EXPECT_EQ(model.packets().size(), size_t(c.mark));
    }
}

TEST(PacketListViewModel, SplitMovesTheSpectraMadeOnlyOfMovedPacketsAndOnlyShownPackets) {
    Documents documents;
    std::vector<PacketPointer> packets;
    for (int i = 0; i < 6; ++i) packets.push_back(StorePackets::tavo(i % 2 ? TavoPacketType::status : TavoPacketType::sciData));
    auto project = tavoProject("run", packets);
    // This spectrum lists packet 0, which stays, and packet 4, which moves. One packet left behind
    // is enough to keep it in the old project.
    const auto straddling = spectrum({packets[0]->uuid(), packets[4]->uuid()}, 1);
    const auto after = spectrum({packets[2]->uuid(), packets[4]->uuid()}, 2);
    // With no packets there is none that stays, so this spectrum counts as made only of moved
    // packets and goes to the new project.
    const auto withoutPackets = spectrum({}, 3);
    const auto before = spectrum({packets[0]->uuid()}, 4);
    project->spectra.write({straddling, after, withoutPackets, before});
    project->catalogs.write({Project::CatalogPointer()});
    PacketListViewModel model(project);
    reloaded(model);
    model.setPacketFilter("Science Transfer");
    ASSERT_EQ(model.filteredPackets().size(), 3u);
    model.setSelectedPacketID(model.filteredPackets()[1].id); // packet 2
    model.splitAtSelectedPacket(documents.appModel);
    ASSERT_EQ(documents.made.size(), 1u);
    const auto moved = documents.made[0]->project();
    // Science packets 2 and 4 moved; every status packet stayed.
    std::vector<Support::UUID> movedIDs;
    for (const auto& p : moved->packetData.read()->packets()) movedIDs.push_back(p->uuid());
    EXPECT_EQ(movedIDs, (std::vector{packets[2]->uuid(), packets[4]->uuid()}));
    EXPECT_EQ(project->packetData.read()->numberOfPackets(), 4u);
    EXPECT_EQ(moved->spectra.read(), (std::vector<Project::SpectrumPointer>{after, withoutPackets}));
    EXPECT_EQ(project->spectra.read(), (std::vector<Project::SpectrumPointer>{straddling, before}));
    // Catalogs are not divided like spectra: the one entry is found in both projects afterwards.
    EXPECT_EQ(project->catalogs.read().size(), 1u);
    EXPECT_EQ(moved->catalogs.read().size(), 1u);

    // Nothing marked, or a mark not shown: nothing changes and the model is not loading.
    PacketListViewModel unmarked(tavoProject("other", hardwarePackets(3)));
    // Called before any reload, so there are no rows and no mark yet. After the reload the first
    // row is marked, and the next call replaces that with an ID that belongs to no row.
    unmarked.splitAtSelectedPacket(documents.appModel);
    reloaded(unmarked);
    unmarked.setSelectedPacketID(Support::UUID());
    unmarked.splitAtSelectedPacket(documents.appModel);
    EXPECT_FALSE(unmarked.isLoading());
    // The one document is still that of the first split above; neither of these calls asked for
    // another.
    EXPECT_EQ(documents.made.size(), 1u);
    EXPECT_EQ(unmarked.project()->projectName.read(), "other");
}

// Rows remember store positions from the reload, so a split has to find packets by identity. Once
// the first packet is gone, old position 3 holds packet 4 instead of packet 3, and old position 6
// lies past the end of the six remaining entries.
TEST(PacketListViewModel, SplitMovesEachPacketOnceWhenTheStoreChangedSinceTheReload) {
    Documents documents;
    auto packets = hardwarePackets(6);
    auto listed = packets;
    // Numbering runs over the whole list, so packet 4 is first given 4 and then 6. Both of its
    // rows show 6 and sort after packet 5.
    listed.push_back(packets[4]); // the same packet listed twice
    auto project = tavoProject("run", listed);
    PacketListViewModel model(project);
    reloaded(model);
    // The store loses its first packet after the rows were made.
    project->packetData.read()->editPackets([](auto& list) { list.erase(list.begin()); });
    model.setSelectedPacketID(packets[3]->uuid());
    model.splitAtSelectedPacket(documents.appModel);
    ASSERT_EQ(documents.made.size(), 1u);
    std::vector<Support::UUID> moved, kept;
    for (const auto& p : documents.made[0]->project()->packetData.read()->packets()) moved.push_back(p->uuid());
    for (const auto& p : project->packetData.read()->packets()) kept.push_back(p->uuid());
    // Rows by packet count: 3, 5, then both listings of 4 (count 6); each listing moves once, none stays behind.
    EXPECT_EQ(moved, (std::vector{packets[3]->uuid(), packets[5]->uuid(), packets[4]->uuid(), packets[4]->uuid()}));
    EXPECT_EQ(kept, (std::vector{packets[1]->uuid(), packets[2]->uuid()}));
}
