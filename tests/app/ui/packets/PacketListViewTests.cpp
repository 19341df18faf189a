// The Packets window's content offscreen, tried as a new user would.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

#include "PacketHandler/store/PacketData.hpp"
#include "StorePackets.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/packets/PacketListView.hpp"
#include "app/ui/packets/PacketListViewModel.hpp"

using namespace Corvale;
using Shardmill::TavoPacketType;

namespace {

// Makes packets whose place in the list can be worked out from i: generation time 86400 + i
// seconds, sequence count i. With the epoch at 2000-01-01, packet 1 falls on 2000-01-02T00:00:01.
// Each i divisible by 3 becomes a science packet and the rest hw, so five or six packets both hold
// two science ones, 0 and 3. The tests' expected counts and cells rest on this arithmetic.
std::shared_ptr<Project> projectOf(int n, ProjectSource source = ProjectSource::file) {
    auto project = std::make_shared<Project>();
    project->projectName.write("run");
    project->source.write(source);
    project->instrumentClockEpoch.write(Support::Date::fromTimeIntervalSince1970(946684800)); // 2000-01-01
    std::vector<Shardmill::PacketPointer> packets;
    for (int i = 0; i < n; ++i) {
        auto packet = StorePackets::tavo(i % 3 ? TavoPacketType::hw : TavoPacketType::sciData,
                                         {uint32_t(86400 + i), 0, uint16_t(i)});
        packet->setPacketCount(i);
        packets.push_back(packet);
    }
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    store->setPackets(std::move(packets));
    project->packetData.write(store);
    return project;
}

// Member order matters: appModel is built from center, timeSetup from the project member (the
// parameter p has been moved from by then), and view, declared last, is destroyed first, while the
// objects it was given still exist.
struct Window {
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel appModel{*center};
    std::shared_ptr<Project> project;
    std::shared_ptr<TimeSetup> timeSetup;
    std::unique_ptr<PacketListView> view;

    Window(std::shared_ptr<Project> p, const QString& settings) : project(std::move(p)), timeSetup(std::make_shared<TimeSetup>(project)) {
        open(settings);
    }
    // Call view.reset() before opening a second time. The assignment builds the new view before it
    // destroys the old one, so without the reset both would exist at once while the new one is set
    // up.
    void open(const QString& settings) {
        view = std::make_unique<PacketListView>(project, timeSetup, appModel, settings);
        view->resize(800, 400);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Rows arrive after the window is shown, so reading cells earlier would race the load. The
        // wait also demands at least one packet: an empty project would run into the timeout and
        // fail here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->model().isLoading() && !view->model().packets().empty(); }));
    }
    // Reads the display text through the table's own model, so row counts in the order the user
    // sees after sorting and filtering. The enum's value serves directly as the column index, here
    // and in hidden().
    QString cell(int row, PacketListColumn column) const {
        return view->table()->model()->index(row, int(column)).data().toString();
    }
    bool hidden(PacketListColumn column) const { return view->table()->horizontalHeader()->isSectionHidden(int(column)); }
};

// Finds the menu entry by its exact shown title and gives nullptr if there is none, so a renamed
// column shows up as a missing action.
QAction* columnAction(const PacketListView& view, const QString& title) {
    for (auto* action : view.columnsMenu()->actions())
        if (action->text() == title) return action;
    return nullptr;
}

} // namespace

TEST(PacketListView, AHiddenColumnStaysHiddenWhenTheWindowOpensAgain) {
    QTemporaryDir directory;
    const auto settings = directory.filePath("Corvale.ini");
    Window window(projectOf(5), settings);
    EXPECT_EQ(window.view->window()->windowTitle(), "run: Packets");
    EXPECT_EQ(window.view->numberOfPacketsLabel()->text(), "5 Packets");
    EXPECT_FALSE(window.hidden(PacketListColumn::packetType));
    // The columns the shown rows need: no science filter, so the event columns are hidden.
    EXPECT_FALSE(window.hidden(PacketListColumn::packetGenerationTime));
    EXPECT_TRUE(window.hidden(PacketListColumn::aid));
    // Emitting the signal stands in for a right click on the header. The menu may appear only once
    // events run, hence the wait before its actions are looked up.
    emit window.view->table()->horizontalHeader()->customContextMenuRequested(QPoint(10, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.view->columnsMenu()->isVisible(); }));
    auto* type = columnAction(*window.view, "Type");
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->isChecked());
    // Triggering a checked action unchecks it, which hides the column. It doesn't close the popup
    // as a mouse click would, so the test closes it itself.
    type->trigger();
    window.view->columnsMenu()->close();
    EXPECT_TRUE(window.hidden(PacketListColumn::packetType));

    // The first view is gone before the second is built with the same settings path, so the hidden
    // column can only come back through the stored state.
    window.view.reset();
    window.open(settings);
    EXPECT_TRUE(window.hidden(PacketListColumn::packetType));
    // The science filter still decides its own columns; the user's choice stays.
    window.view->packetFilterPicker()->setCurrentText("Science Transfer");
    // Of packets 0 to 4, only 0 and 3 are science packets.
    EXPECT_EQ(window.view->numberOfPacketsLabel()->text(), "2 Packets");
    EXPECT_TRUE(window.hidden(PacketListColumn::packetGenerationTime));
    EXPECT_FALSE(window.hidden(PacketListColumn::aid));
    EXPECT_FALSE(window.hidden(PacketListColumn::eventNumber));
    EXPECT_TRUE(window.hidden(PacketListColumn::packetType));
    EXPECT_EQ(window.cell(0, PacketListColumn::aid), "0x00000001");
}

TEST(PacketListView, ARowSentForScrollingIsSelectedAtOnceAndCentredLater) {
    QTemporaryDir directory;
    Window window(projectOf(400), directory.filePath("Corvale.ini"));
    auto& model = window.view->model();
    // Generation time rises with i, so row 300 holds packet 300. The id is copied because the
    // selection and the scroll request name a packet, not a row.
    const auto id = model.filteredPackets()[300].id;
    model.setSelectedPacketID(id);
    emit model.scrollToSubject(id);
    auto* table = window.view->table();
    EXPECT_EQ(table->selectionModel()->currentIndex().row(), 300);
    const auto index = table->model()->index(300, int(PacketListColumn::sequenceCount));
    // Not yet in view: the scroll comes half a second later.
    EXPECT_FALSE(table->viewport()->rect().contains(table->visualRect(index).center()));
    // The wait keeps events running, so the delayed scroll can happen. One row height of tolerance
    // is allowed, as rows need not line up exactly with the middle of the viewport.
    const bool centred = QTest::qWaitFor([&] {
        const int centre = table->viewport()->height() / 2;
        return std::abs(table->visualRect(index).center().y() - centre) <= table->rowHeight(300);
    });
    ASSERT_TRUE(centred) << table->visualRect(index).center().y() << " of " << table->viewport()->height();
    // A click in the table marks that packet in the model.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index.siblingAtRow(301)).center());
    EXPECT_EQ(model.selectedPacketID(), model.filteredPackets()[301].id);
}

TEST(PacketListView, TheDateButtonCyclesTheDateFormatOfTheDateColumn) {
    QTemporaryDir directory;
    Window window(projectOf(3), directory.filePath("Corvale.ini"));
    // Row 1 is 86401 seconds after the epoch: one day and one second, so day 002 of 2000.
    EXPECT_EQ(window.cell(1, PacketListColumn::packetGenerationTimeUTC), "2000-002/00:00:01");
    struct Step {
        DateFormat before, after;
        const char* text;
    };
    // The button isn't a plain cycle through four formats. Both long formats and doyShort lead to
    // dayMonthShort, and only dayMonthShort leads to doyShort, so a click never ends on a long
    // one. Each step sets its own starting format and doesn't depend on the step before.
    const Step steps[] = {{DateFormat::doyShort, DateFormat::dayMonthShort, "2000-01-02T00:00:01"},
                          {DateFormat::dayMonthShort, DateFormat::doyShort, "2000-002/00:00:01"},
                          {DateFormat::doyLong, DateFormat::dayMonthShort, "2000-01-02T00:00:01"},
                          {DateFormat::dayMonthLong, DateFormat::dayMonthShort, "2000-01-02T00:00:01"}};
    for (const auto& step : steps) {
        window.timeSetup->setDateFormat(step.before);
        window.view->dateFormatButton()->click();
        EXPECT_EQ(window.timeSetup->dateFormat(), step.after);
        EXPECT_EQ(window.cell(1, PacketListColumn::packetGenerationTimeUTC), step.text);
    }
    // The column of plain seconds keeps its text whatever date format was chosen: 86400 + 1.
    EXPECT_EQ(window.cell(1, PacketListColumn::packetGenerationTime), "86401.000s");
}

TEST(PacketListView, ThePickerWaitsForTheRowsAndTheEventColumnDoesNotSort) {
    QTemporaryDir directory;
    Window window(projectOf(6, ProjectSource::dataBase), directory.filePath("Corvale.ini"));
    auto* picker = window.view->packetFilterPicker();
    EXPECT_EQ(picker->count(), 18); // "All" and the seventeen Tavo types
    EXPECT_EQ(picker->width(), 250);
    EXPECT_TRUE(window.hidden(PacketListColumn::packetCount));
    // The rows load again when the project says so: the picker waits meanwhile.
    window.project->reload->send(std::monostate());
    // Waiting for the disabled state first matters: the picker is still enabled right after the
    // send, so a lone wait for "enabled" could succeed before the reload had begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isEnabled(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isEnabled(); }));

    // Sorted by generation time first; a click on "Seq. Count" sorts by it, one on "Extr. Event" changes nothing.
    auto* header = window.view->table()->horizontalHeader();
    // Mouse events of a header go to its viewport, and the position is taken in viewport
    // coordinates so that sideways scrolling is accounted for. Ten pixels in keeps the click off
    // the section's edge, where a press would start a resize.
    const auto click = [&](PacketListColumn column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(int(column)) + 10, header->height() / 2));
    };
    window.view->packetFilterPicker()->setCurrentText("Science Transfer");
    ASSERT_FALSE(window.hidden(PacketListColumn::eventCount));
    click(PacketListColumn::sequenceCount);
    EXPECT_EQ(header->sortIndicatorSection(), int(PacketListColumn::sequenceCount));
    // The first click may sort either way. If it sorts ascending, the science packets 0 and 3 show
    // 0 on top and a second click turns the order round, so both paths arrive at descending with 3
    // on top.
    if (header->sortIndicatorOrder() == Qt::AscendingOrder) {
        EXPECT_EQ(window.cell(0, PacketListColumn::sequenceCount), "0");
        click(PacketListColumn::sequenceCount);
    }
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(window.cell(0, PacketListColumn::sequenceCount), "3");
    // Both the top row and the indicator must stay as they were: an indicator that moved without a
    // sort would mislead the user.
    click(PacketListColumn::eventCount);
    EXPECT_EQ(window.cell(0, PacketListColumn::sequenceCount), "3");
    EXPECT_EQ(header->sortIndicatorSection(), int(PacketListColumn::sequenceCount));
}

TEST(PacketListView, AStoredColumnStateWithoutASortColumnOpensSortedByGenerationTime) {
    QTemporaryDir directory;
    const auto settings = directory.filePath("Corvale.ini");
    {
        // A column state as a header without a sort column saves it.
        std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
        CorvaleAppModel appModel{*center};
        auto project = projectOf(1);
        // This helper view gets a settings file of its own, so that the state written below is the
        // only one the tested window finds.
        PacketListView view(project, std::make_shared<TimeSetup>(project), appModel, directory.filePath("Other.ini"));
        auto* header = view.table()->horizontalHeader();
        header->setSortIndicatorClearable(true);
        // Section -1 means no sort column. The temporary QSettings in the next line writes its
        // file when it is destroyed at the end of that statement, before the tested window opens.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        QSettings(settings, QSettings::IniFormat).setValue(PacketListView::tableConfigKey, header->saveState());
    }
    Window window(projectOf(4), settings);
    EXPECT_EQ(window.view->model().filteredPackets().size(), 4u);
    EXPECT_EQ(window.view->table()->horizontalHeader()->sortIndicatorSection(),
              int(PacketListColumn::packetGenerationTime));
}

TEST(PacketListView, AReopenedWindowSortsByGenerationTimeWhateverTheLastWindowSortedBy) {
    QTemporaryDir directory;
    const auto settings = directory.filePath("Corvale.ini");
    // Generation times run against the sequence counts.
    auto project = projectOf(0);
    std::vector<Shardmill::PacketPointer> packets;
    for (int i = 0; i < 4; ++i) {
        // Times fall as counts rise: count 3 has 86397 seconds, the earliest, and count 0 has
        // 86400. The top row therefore tells the two sort orders apart, 3 by generation time and 0
        // by sequence count.
        auto packet = StorePackets::tavo(TavoPacketType::hw, {uint32_t(86400 - i), 0, uint16_t(i)});
        packet->setPacketCount(i);
        packets.push_back(packet);
    }
    // The packets are put in before the window opens, since open() waits for a non-empty list.
    project->packetData.read()->setPackets(std::move(packets));
    Window window(project, settings);
    EXPECT_EQ(window.cell(0, PacketListColumn::sequenceCount), "3");
    auto* header = window.view->table()->horizontalHeader();
    header->setSortIndicator(int(PacketListColumn::sequenceCount), Qt::AscendingOrder);
    EXPECT_EQ(window.cell(0, PacketListColumn::sequenceCount), "0");
    // Hiding a column keeps the column state.
    emit header->customContextMenuRequested(QPoint(10, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.view->columnsMenu()->isVisible(); }));
    columnAction(*window.view, "Type")->trigger();
    window.view->columnsMenu()->close();

    window.view.reset();
    window.open(settings);
    // The hidden column proves that the stored state was read, so the sort checks below can't pass
    // merely because nothing was restored.
    EXPECT_TRUE(window.hidden(PacketListColumn::packetType));
    // The old header was destroyed with its view, so the pointer must be fetched again.
    header = window.view->table()->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), int(PacketListColumn::packetGenerationTime));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(window.cell(0, PacketListColumn::sequenceCount), "3");
}
