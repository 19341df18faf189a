/*
 * Runs the instrument events window on a small in-memory project and checks what a user would see:
 * rows, search, filter, date format, columns and load failures. The tests build an EventsProject,
 * take a view from it and then work its widgets or its model. Time setup, preferences and settings
 * file sit in the fixture, so one view can be checked against what another one left behind. Loads
 * deliver their rows later, which is why the tests wait on a condition or a signal spy before they
 * compare.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "../ViewerProject.hpp"
#include "Extraction/InstrumentEventsFixtures.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/commands/CommandHistoryView.hpp"
#include "app/ui/events/InstrumentEventsTableModel.hpp"
#include "app/ui/events/InstrumentEventsView.hpp"
#include "app/ui/events/InstrumentEventsViewModel.hpp"
#include "app/ui/events/ViewerStatusBar.hpp"
#include "viewkit/text/SearchTextField.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;

namespace {

// A Tavo project whose store holds `count` event messages (EXEC_CMD of op
// code 0x0110 at even positions, "RESET" events at odd ones) one second
// apart from 1000 s on a clock of epoch 2001-01-01, with its resources
// registered in the application model.
struct EventsProject : ViewerProject {
    // The resources are filed under the project's own identifier, and a load that finds no entry
    // ends in the "undefined state" alert instead of rows.
    explicit EventsProject(int count = 6) {
        setPackets(messages(count));
        appModel.resources[project->id.read()] = InstrumentEventsFixtures::resources();
    }
    // Times are whole consecutive seconds: messages(3, 5000) gives 5000, 5001 and 5002. A count of
    // 0 passes on an empty list.
    static std::vector<Shardmill::PacketPointer> messages(int count, uint32_t first = 1000) {
        std::vector<uint32_t> seconds;
        for (int i = 0; i < count; ++i) seconds.push_back(first + uint32_t(i));
        // Odd and even positions get different codes, so the kinds alternate. With six messages,
        // positions 0, 2 and 4 are EXEC_CMD, which is where the three rows left by the search and
        // by the filter come from.
        return InstrumentEventsFixtures::messages(
            seconds, [](size_t i) { return uint16_t(i % 2 == 0 ? 1 : 2); }, [](size_t) { return uint16_t(0); });
    }
    // Puts a new store in place of the former one instead of changing it, so whoever still shares
    // the old store keeps its old packets.
    void setPackets(std::vector<Shardmill::PacketPointer> packets) {
        auto store = std::make_shared<PacketHandler::PacketData>(InstrumentType::tavo);
        store->setPackets(std::move(packets));
        project->packetData.write(store);
    }
    // Each call makes a separate view over the same project, preferences and settings file. The
    // view receives a plain pointer to the preferences, so it has to go before the fixture does;
    // the tests declare it after the fixture for that.
    std::unique_ptr<InstrumentEventsView> view() {
        return std::make_unique<InstrumentEventsView>(project, timeSetup, appModel, &preferences, settingsFile);
    }
};

// An invalid QVariant turns into an empty string, so a cell without data and a cell with empty
// text look the same to the checks.
QString cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.data(model.index(row, column), role).toString();
}

// Gives false on a timeout instead of asserting, so callers wrap it in ASSERT_TRUE. The row count
// is part of the condition because "not loading" alone would also be true of a table that is still
// empty.
bool shownWithRows(InstrumentEventsView& view, int rows) {
    view.show();
    return QTest::qWaitForWindowExposed(&view) &&
           QTest::qWaitFor([&] { return !view.model().isLoading() && view.table()->model()->rowCount() == rows; });
}

} // namespace

TEST(InstrumentEventsView, ShowsTheProjectsEventsAsANewUserSeesThem) {
    EventsProject f;
    auto view = f.view();
    ASSERT_TRUE(shownWithRows(*view, 6));
    EXPECT_EQ(view->windowTitle(), "Run 7: Instrument Events");
    const auto& table = *view->table()->model();
    QStringList titles;
    for (int c = 0; c < table.columnCount(); ++c) titles << table.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Run Time", "UTC", "ID", "Command", "Instrument Time"}));
    EXPECT_EQ(cell(table, 0, InstrumentEventsTableModel::instrumentTime), "1000.0000 s");
    EXPECT_EQ(cell(table, 0, InstrumentEventsTableModel::type), "EXEC_CMD");
    // The expected text comes from the same time setup the view was given, so the check does not
    // depend on which date format is set.
    EXPECT_EQ(cell(table, 0, InstrumentEventsTableModel::utc),
              QString::fromStdString(f.timeSetup->dateString(1000.0, "")));
    EXPECT_FALSE(cell(table, 0, InstrumentEventsTableModel::commandName).isEmpty());
    EXPECT_FALSE(cell(table, 0, InstrumentEventsTableModel::commandName, Qt::ToolTipRole).isEmpty());
    // Row 1 is a "RESET" event, which has no command: both the name and its tooltip must be empty,
    // not a placeholder.
    EXPECT_EQ(cell(table, 1, InstrumentEventsTableModel::commandName), "");
    EXPECT_EQ(cell(table, 1, InstrumentEventsTableModel::commandName, Qt::ToolTipRole), "");

    // Typing narrows the rows by their identifier, in its own letter case.
    auto* field = view->statusBar()->searchField()->textField();
    QTest::keyClicks(field, "EXEC");
    // Rows 0, 2 and 4 match. The count is read without waiting, so the search has to narrow the
    // table within the key event itself.
    EXPECT_EQ(table.rowCount(), 3);
    // The field has to be emptied first, or "exec" would be added to the "EXEC" already there.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, "exec");
    EXPECT_EQ(table.rowCount(), 0);
    QTest::mouseClick(view->statusBar()->searchField()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(table.rowCount(), 6);

    // The filter keeps the executed commands and reaches the shared setting.
    auto* filter = view->statusBar()->filterButton();
    EXPECT_EQ(filter->property("symbol").toString(), "line.3.horizontal.decrease.circle");
    // Rows and symbol change with the click, while the preference is written only later. The spy
    // tells when that later moment has passed.
    QSignalSpy settled(&view->model().filterSetting(), &ViewerFilterSetting::settled);
    QTest::mouseClick(filter, Qt::LeftButton);
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(filter->property("symbol").toString(), "line.3.horizontal.decrease.circle.fill");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.preferences.get(Preferences::instrumentEventsViewerIsFiltering); }));

    // Two clicks in one go leave the setting as it was.
    settled.clear();
    // On, off and on again. Waiting for the signal before reading the preference matters: read at
    // once, it would still hold the old value and the check would pass whatever was written later.
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::mouseClick(filter, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() > 0; }));
    EXPECT_TRUE(f.preferences.get(Preferences::instrumentEventsViewerIsFiltering));

    // Sorting by ID puts "EXEC_CMD" before "RESET" or after it.
    view->table()->sortByColumn(InstrumentEventsTableModel::type, Qt::DescendingOrder);
    // Switching the filter off brings back all six rows with the sort still in force. Descending
    // order puts the three "RESET" rows first and the EXEC_CMD rows at 3 to 5, hence the checks on
    // rows 0 and 5.
    QTest::mouseClick(filter, Qt::LeftButton);
    ASSERT_EQ(table.rowCount(), 6);
    EXPECT_NE(cell(table, 0, InstrumentEventsTableModel::type), "EXEC_CMD");
    EXPECT_EQ(cell(table, 5, InstrumentEventsTableModel::type), "EXEC_CMD");
}

TEST(InstrumentEventsView, TheDateButtonRedrawsOnlyTheUTCColumn) {
    EventsProject f;
    // Fixes the starting format, since the button toggles and the expected symbols and formats
    // depend on where it starts.
    f.timeSetup->setDateFormat(DateFormat::dayMonthShort);
    auto view = f.view();
    ASSERT_TRUE(shownWithRows(*view, 6));
    const auto& table = *view->table()->model();
    const auto before = cell(table, 0, InstrumentEventsTableModel::utc);
    const auto seconds = cell(table, 0, InstrumentEventsTableModel::instrumentTime);
    auto* button = view->statusBar()->dateFormatButton();
    EXPECT_EQ(button->property("symbol").toString(), "calendar.circle");
    // Made only after the rows have loaded, so that it counts nothing but the changes caused by
    // the button.
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.timeSetup->dateFormat(), DateFormat::doyShort);
    EXPECT_EQ(button->property("symbol").toString(), "calendar.circle.fill");
    // One signal whose two corners both lie in the UTC column means the other columns were not
    // announced as changed.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().column(), InstrumentEventsTableModel::utc);
    EXPECT_EQ(changed[0][1].toModelIndex().column(), InstrumentEventsTableModel::utc);
    EXPECT_NE(cell(table, 0, InstrumentEventsTableModel::utc), before);
    EXPECT_EQ(cell(table, 0, InstrumentEventsTableModel::instrumentTime), seconds);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(cell(table, 0, InstrumentEventsTableModel::utc), before);
    // Another window of the document toggles it: this one follows at once.
    changed.clear();
    // Two clicks have led back to the first format, so this toggle gives the filled symbol again.
    // It goes through the shared time setup and not through the button, so the view has to be
    // listening to that setup.
    f.timeSetup->toggleDateFormat();
    EXPECT_EQ(button->property("symbol").toString(), "calendar.circle.fill");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_NE(cell(table, 0, InstrumentEventsTableModel::utc), before);
}

TEST(InstrumentEventsView, FailedLoadsShowTheirAlertAndKeepTheRows) {
    EventsProject f;
    auto view = f.view();
    ASSERT_TRUE(shownWithRows(*view, 6));
    const auto rowID = view->model().rows()[0].id;

    // A reload gives the same rows the same identities, in ascending
    // instrument time whatever the table was sorted by.
    view->table()->sortByColumn(InstrumentEventsTableModel::instrumentTime, Qt::DescendingOrder);
    // Descending order puts the 1005 s event first. Without this check, finding the old identity
    // in row 0 after the reload would prove nothing.
    ASSERT_NE(view->model().rows()[0].id, rowID);
    QSignalSpy finished(&view->model(), &InstrumentEventsViewModel::loadFinished);
    f.project->reload->send({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(view->model().rows()[0].id, rowID);
    EXPECT_LT(view->model().rows()[0].instrumentTime, view->model().rows()[5].instrumentTime);

    // No resources.
    const auto resources = f.appModel.resources;
    f.appModel.resources.clear();
    // Missing resources are noticed within the call, so the alert is there without waiting, unlike
    // the extraction failure below.
    view->model().load(f.appModel);
    ASSERT_TRUE(view->alertBox());
    EXPECT_EQ(view->alertBox()->windowTitle(), "The App is in an undefined state!");
    EXPECT_EQ(view->alertBox()->text(), "The project has no assigned resources!");
    view->alertBox()->accept();
    // Closing the box has to clear the model's alert as well; waiting for that keeps the next
    // alert from being mistaken for this one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().alert(); }));
    EXPECT_EQ(view->table()->model()->rowCount(), 6);

    // One packet the definitions cannot read fails the whole load.
    f.appModel.resources = resources;
    auto content = ExtractionFixtures::tavo().content;
    auto items = *content.find(Shardmill::TavoPacketType::evtmsg);
    auto wide = items.back();
    wide.name = "WIDE";
    // The field begins at bit 480 and is 48 bits long, so it covers bytes 60 to 65, which lie
    // inside the 80 bytes packet 3 is given below.
    wide.bitPosition = 8 * 60;
    wide.size = 48;
    items.push_back(wide);
    content.assign(Shardmill::TavoPacketType::evtmsg, items);
    resources.begin()->second->packets.write(content);
    auto packets = EventsProject::messages(6);
    // Works on a clone, so the packet first made stays as it was. Its bytes are copied out,
    // extended with zeros to 80 and set back.
    auto longer = std::shared_ptr<Shardmill::Packet>(packets[3]->clone());
    std::vector<uint8_t> data(longer->data().begin(), longer->data().end());
    data.resize(80, 0);
    longer->setData(data);
    packets[3] = longer;
    f.setPackets(packets);
    view->model().load(f.appModel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->alertBox() != nullptr; }));
    EXPECT_EQ(view->alertBox()->windowTitle(), "Failed to extract instrument events from log packets!");
    EXPECT_EQ(view->table()->model()->rowCount(), 6);
    EXPECT_EQ(view->model().rows()[0].id, rowID);
}

TEST(InstrumentEventsView, TheNewestOfOverlappingLoadsDecidesTheRows) {
    // The first load gets 20000 messages to keep it busy while the second one, with three, is
    // started.
    EventsProject f(20000);
    auto view = f.view();
    QSignalSpy finished(&view->model(), &InstrumentEventsViewModel::loadFinished);
    view->model().load(f.appModel);
    f.setPackets(EventsProject::messages(3, 5000));
    view->model().load(f.appModel);
    // A superseded load reports its end too. Only after both signals is it certain that the older
    // load can no longer put its rows in place, so the check must not stop at the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }));
    ASSERT_EQ(view->model().rows().size(), 3u);
    EXPECT_EQ(view->model().rows()[0].instrumentTime, 5000);

    // A window closed during its load shows nothing afterwards.
    f.setPackets(EventsProject::messages(20000));
    view->model().load(f.appModel);
    view.reset();
    // Lets events already queued run, so that a result arriving after the window has gone gets its
    // chance to open a message box.
    QTest::qWait(0);
    for (auto* widget : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<QMessageBox*>(widget));
}

TEST(InstrumentEventsView, EachViewerKeepsItsOwnColumns) {
    EventsProject f;
    {
        // This block destroys the first window before the others are built, so what they show can
        // only come from stored settings.
        auto events = f.view();
        ASSERT_TRUE(shownWithRows(*events, 6));
        events->table()->sortByColumn(InstrumentEventsTableModel::type, Qt::DescendingOrder);
        auto* menu = events->table()->findChild<QMenu*>("columnsMenu");
        ASSERT_TRUE(menu);
        // Emitted by hand in place of opening the menu, and the actions are read only afterwards.
        // Triggering the first one hides column 0.
        emit menu->aboutToShow();
        menu->actions()[0]->trigger();
        EXPECT_TRUE(events->table()->horizontalHeader()->isSectionHidden(0));
    }
    // Uses the same preferences and settings file; if both viewers stored their columns under one
    // key, column 0 would be hidden here as well.
    CommandHistoryView commands(f.project, f.timeSetup, f.appModel, &f.preferences, f.settingsFile);
    EXPECT_FALSE(commands.table()->horizontalHeader()->isSectionHidden(0));
    auto events = f.view();
    EXPECT_TRUE(events->table()->horizontalHeader()->isSectionHidden(0));
    // The stored columns bring back no sort order: the window starts by run time.
    const std::vector<InstrumentEventsViewModel::SortComparator> byRunTime{{InstrumentEventsTable::SortKey::runTime, true}};
    // The first window was left sorted by type in descending order; neither the model's order nor
    // the header's indicator may bring that back.
    EXPECT_EQ(events->model().sortOrder(), byRunTime);
    EXPECT_EQ(events->table()->horizontalHeader()->sortIndicatorSection(), InstrumentEventsTableModel::runTime);
}
