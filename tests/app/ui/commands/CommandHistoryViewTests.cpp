/*
 * Feeds status packets through a project's command history and checks what its window then shows:
 * cell texts, tool tips, colours, sorting, search and alerts. HistoryProject decodes and loads the
 * packets on construction and registers the project's resources, and its view() then builds the
 * window over that project. Each test makes its own fixture, so changes to the history, the
 * resources or the time set-up stay within it. Whatever a test wants in place from the start, such
 * as an emptied history or a replaced TimeSetup, has to be set before view() is called.
 */
#include <gtest/gtest.h>

#include <QBrush>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <set>

#include "../ViewerProject.hpp"
#include "Extraction/ExtractionFixtures.hpp"
#include "app/commands/CommandHistory.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/commands/CommandHistoryTableModel.hpp"
#include "app/ui/commands/CommandHistoryView.hpp"
#include "app/ui/commands/CommandHistoryViewModel.hpp"
#include "app/ui/events/ViewerStatusBar.hpp"
#include "viewkit/text/SearchTextField.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;
using C = CommandHistoryTableModel;

namespace {

// A Tavo project whose command history comes from three status packets:
// at 12.5 s (a known and an unknown opcode, counters overflowing), and two
// at 20 s (the same generation time), with its resources registered.
struct HistoryProject : ViewerProject {
    HistoryProject() {
        // Static, so the definitions are built once and reused by each later fixture.
        static const ExtractionFixtures::StatusDefinitions definitions;
        PacketDecoder::ContentDictionary packets;
        // Only the status entry is copied, so the history is configured to decode just that packet
        // type. The dereference needs the definitions to hold such an entry.
        packets.assign(Shardmill::TavoPacketType::status, *definitions.content.find(Shardmill::TavoPacketType::status));
        project->commandHistory->configure({InstrumentType::tavo, ExtractionFixtures::tavo().commands, packets,
                                            definitions.types, ExtractionFixtures::tavo().states, Support::Date(0.0),
                                            false});
        ExtractionFixtures::Status first;
        first.seconds = 12;
        // Half of 65536, which makes 12 s into the 12.5 s that the first row must show as "12.5000
        // s".
        first.subSeconds = 32768;
        first.sequences = {3, 2, 1};
        const auto known = uint16_t(ExtractionFixtures::tavo().commands.begin()->first);
        // The middle opcode must stay absent from the command dictionary: it gives the one row of
        // the nine without a command, on which the counts of 8 after searching and filtering rest.
        first.opcodes = {known, 0x7FFF, known};
        first.overflows = {1, 1, 1};
        // A copy, so any field not set again below keeps the value of the first packet. The third
        // packet is copied from the second in the same way and so shares its 20 s; only its
        // sequences and accepted count tell the two apart.
        ExtractionFixtures::Status second = first;
        second.seconds = 20;
        second.subSeconds = 0;
        second.sequences = {6, 5, 4};
        second.opcodes = {known, known, known};
        second.overflows = {0, 0, 0};
        second.accepted = 15;
        ExtractionFixtures::Status third = second;
        third.sequences = {9, 8, 7};
        third.accepted = 18;
        // The result is a variant, and holding an int64_t is what counts as success. EXPECT lets
        // construction go on after a failure; the row counts asserted in the tests then stop them.
        const auto loaded = project->commandHistory->load({ExtractionFixtures::statusPacket(first),
                                                           ExtractionFixtures::statusPacket(second),
                                                           ExtractionFixtures::statusPacket(third)});
        EXPECT_TRUE(std::holds_alternative<int64_t>(loaded));
        // Registered under the project's id. Without this entry the view model's update ends in an
        // alert instead of new rows, which the update test provokes by clearing the map.
        appModel.resources[project->id.read()] = std::make_shared<Resources>(Resources::Loaders{});
    }
    std::unique_ptr<CommandHistoryView> view() {
        return std::make_unique<CommandHistoryView>(project, timeSetup, appModel, &preferences, settingsFile);
    }
};

QVariant cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.data(model.index(row, column), role);
}

} // namespace

TEST(CommandHistoryView, ShowsTheHistoryWithTimesCommandsAndCounters) {
    HistoryProject f;
    const auto history = f.project->commandHistory->history();
    // Three packets with three commands each. Asserted first because the rows are compared with
    // this list index by index.
    ASSERT_EQ(history.size(), 9u);
    auto view = f.view();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const auto& table = *view->table()->model();
    ASSERT_EQ(table.rowCount(), 9);
    EXPECT_EQ(view->windowTitle(), "Run 7: Executed Commands");
    QStringList titles;
    for (int c = 0; c < table.columnCount(); ++c) titles << table.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"UTC", "Command", "Instrument Time", "Accepted", "Executed", "Rejected"}));

    const auto& rows = view->model().rows();
    // Rows in time order; equal generation times keep the history's order.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].acceptedCount, history[i].acceptedCount) << i;
    EXPECT_EQ(cell(table, 0, C::instrumentTime).toString(), "12.5000 s");
    EXPECT_EQ(cell(table, 0, C::acceptedCount).toString(), "12");
    // The expected text comes from the same TimeSetup that the view was given, so this checks that
    // the cell passes the row's time through it and not how a date is written.
    EXPECT_EQ(cell(table, 0, C::utc).toString(), QString::fromStdString(f.timeSetup->dateString(rows[0].instrumentTime, "")));
    // Gathers the flag values met. The set reaches size 2 only if both true and false came up, so
    // the colour check cannot pass on rows of one kind alone.
    std::set<bool> overflows;
    for (int r = 0; r < table.rowCount(); ++r)
        for (const auto& [column, flag] : {std::pair{C::acceptedCount, rows[size_t(r)].acceptedCountOverflow},
                                           std::pair{C::executedCount, rows[size_t(r)].executedCountOverflow},
                                           std::pair{C::rejectedCount, rows[size_t(r)].rejectedCountOverflow}}) {
            overflows.insert(flag);
            // A cell without a foreground gives an invalid variant, which converts to a default
            // brush. Its colour is black, so it counts as not red.
            const bool red = cell(table, r, column, Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
            EXPECT_EQ(red, flag) << r << " " << column;
        }
    EXPECT_EQ(overflows.size(), 2u) << "the fixture has counts with and without overflow";

    // A command without a dictionary entry shows nothing; a known one its alias and description.
    int unknown = -1, known = -1;
    // Keeps the last row of each kind; -1 means that none was found, and the assertions below stop
    // the test before it is used as an index.
    for (int r = 0; r < table.rowCount(); ++r) (rows[size_t(r)].command ? known : unknown) = r;
    ASSERT_GE(unknown, 0);
    ASSERT_GE(known, 0);
    EXPECT_EQ(cell(table, unknown, C::commandName).toString(), "");
    EXPECT_EQ(cell(table, unknown, C::commandName, Qt::ToolTipRole).toString(), "");
    const auto& command = *rows[size_t(known)].command;
    // The alias is optional: a command without one is expected to have an empty cell.
    EXPECT_EQ(cell(table, known, C::commandName).toString(), QString::fromStdString(command.alias.value_or("")));
    EXPECT_EQ(cell(table, known, C::commandName, Qt::ToolTipRole).toString(),
              QString::fromStdString(command.description));

    // The search keeps the rows whose command's alias or name holds the text; the filter the known commands.
    auto* field = view->statusBar()->searchField()->textField();
    // Types the name, though the cell shows the alias, so the search must look at both. The eight
    // known rows share one opcode and therefore all match.
    QTest::keyClicks(field, QString::fromStdString(command.name));
    EXPECT_EQ(table.rowCount(), 8);
    // The search has to be cleared before the filter is switched on. Both leave 8 rows, so a
    // search still active would hide a filter that does nothing.
    QTest::mouseClick(view->statusBar()->searchField()->clearButton(), Qt::LeftButton);
    QTest::mouseClick(view->statusBar()->filterButton(), Qt::LeftButton);
    EXPECT_EQ(table.rowCount(), 8);
    QTest::mouseClick(view->statusBar()->filterButton(), Qt::LeftButton);
    EXPECT_EQ(table.rowCount(), 9);
}

TEST(CommandHistoryView, UpdatesSortByTimeAndFailuresKeepTheRows) {
    HistoryProject f;
    auto view = f.view();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto& model = view->model();
    ASSERT_EQ(model.rows().size(), 9u);

    // Descending by the header, then an update: ascending again, with new identities.
    view->table()->sortByColumn(C::instrumentTime, Qt::DescendingOrder);
    // The first row is now one from 20 s and the last the one from 12.5 s.
    EXPECT_GT(model.rows().front().instrumentTime, model.rows().back().instrumentTime);
    const auto id = model.rows().front().id;
    f.project->reload->send({});
    // Waits because the reload need not reach the rows at once. The first row being earlier than
    // the last, 12.5 s before 20 s, is the sign that the update has replaced the descending order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rows().front().instrumentTime < model.rows().back().instrumentTime; }));
    for (const auto& row : model.rows()) EXPECT_NE(row.id, id);

    // Sorting by UTC and by Instrument Time give one order.
    view->table()->sortByColumn(C::utc, Qt::DescendingOrder);
    // Six rows share the time of 20 s, so getting the same first row from both columns also needs
    // ties to be broken alike.
    const auto byUTC = model.rows().front().id;
    view->table()->sortByColumn(C::instrumentTime, Qt::DescendingOrder);
    EXPECT_EQ(model.rows().front().id, byUTC);
    // The Command column does not sort.
    view->table()->sortByColumn(C::commandName, Qt::AscendingOrder);
    EXPECT_EQ(model.rows().front().id, byUTC);

    f.appModel.resources.clear();
    model.update(f.appModel);
    // Asserted, since the next lines dereference the box.
    ASSERT_TRUE(view->alertBox());
    EXPECT_EQ(view->alertBox()->windowTitle(), "The App is in an undefined state!");
    EXPECT_EQ(view->alertBox()->text(), "The project has no assigned resources!");
    EXPECT_EQ(view->table()->model()->rowCount(), 9);
}

TEST(CommandHistoryView, AnEmptyHistoryOrAFailedDateShowsEmptyCells) {
    HistoryProject f;
    f.project->commandHistory->clearHistory();
    auto view = f.view();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_EQ(view->table()->model()->rowCount(), 0);
    // No commands is a valid state and not a failure, so no alert appears.
    EXPECT_FALSE(view->alertBox());

    // Without an epoch no date results: the UTC cell is empty, the seconds stay.
    HistoryProject g;
    g.project->instrumentClockEpoch.write(std::nullopt);
    // The order matters: the epoch is removed first, the new TimeSetup is made from the changed
    // project, and only then does view() hand it to the window.
    g.timeSetup = std::make_shared<TimeSetup>(g.project);
    auto dateless = g.view();
    dateless->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dateless.get()));
    const auto& table = *dateless->table()->model();
    ASSERT_EQ(table.rowCount(), 9);
    EXPECT_EQ(cell(table, 0, C::utc).toString(), "");
    EXPECT_EQ(cell(table, 0, C::instrumentTime).toString(), "12.5000 s");
}
