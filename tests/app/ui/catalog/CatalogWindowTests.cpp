/*
 * Runs the event catalogue window as a user would, with shown widgets, mouse clicks and header
 * sorting, and compares labels and table cells with the model behind them. A fixture registers
 * documents and their time set-ups with an application model, from which the viewer windows draw
 * their content. Rows load in the background, so each window is first waited for until it is
 * exposed and its rows have arrived. Other tests build the view directly, to keep column settings
 * in a temporary file or to provoke a conversion alert. The last test feeds the details panel by
 * hand.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "../../catalog/CatalogSky.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "StorePackets.hpp"
#include "app/appmodel/WindowRegistry.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/viewers/ViewerWindows.hpp"
#include "app/ui/catalog/CatalogEventTableModel.hpp"
#include "app/ui/catalog/CatalogEventTableView.hpp"
#include "app/ui/catalog/CatalogSelectionView.hpp"
#include "app/ui/catalog/CatalogView.hpp"
#include "app/ui/catalog/CatalogViewModel.hpp"
#include "app/ui/catalog/CatalogWindow.hpp"
#include "app/ui/catalog/EventCatalogDetailsView.hpp"
#include "app/ui/catalog/EventCatalogRatePlot.hpp"
#include "app/ui/catalog/EventCatatalogEventDetailsView.hpp"
#include "app/ui/catalog/EventCatatalogEventPlot.hpp"
#include "app/ui/packets/PacketListColumn.hpp"
#include "app/ui/packets/PacketListView.hpp"
#include "app/ui/packets/PacketListViewModel.hpp"

using namespace Corvale;
using namespace CatalogFixtures;

namespace {

constexpr int patience = 120000;
template <typename Condition> bool waitFor(Condition condition) { return QTest::qWaitFor(condition, patience); }

using CP = PacketHandler::CatalogParameter;

// Builds a catalogue whose first and last event lie 86400 and 172800 seconds after the clock
// epoch, which is exactly one and two days. The header dates are therefore easy to predict,
// whatever events are passed in.
std::shared_ptr<PacketHandler::CatalogData> catalogOf(int64_t aid, std::vector<Events::ProcessedEvent> events) {
    return catalog(std::move(events), {{1, 1}, {3, 2}}, std::nullopt,
                   {{CP::aid, aid}, {CP::firstEventSeconds, 86400}, {CP::firstEventTicks, 0},
                    {CP::lastEventSeconds, 172800}, {CP::lastEventSubseconds, 0}});
}

// Holds what the windows need to live in. The notification centre is declared before the model,
// which is constructed with a reference to it, so it is also destroyed after the model.
struct CatalogWindowTest : ::testing::Test {
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    WindowRegistry registry;
    QTemporaryDir settings;

    // Makes a document that the windows can find: its project is filled first, then the document
    // joins the model, and last its time set-up is stored under the project's id. Tests use the
    // same id to open windows and to look up the set-up.
    std::shared_ptr<CorvaleDocument> document(const std::string& name,
                                              std::vector<std::shared_ptr<PacketHandler::CatalogData>> catalogs) {
        auto document = CorvaleDocument::makeNew();
        auto project = document->project();
        project->projectName.write(name);
        // Amplitudes are divided by this factor, so 4 becomes 2e-12, which the details show as
        // 2pC.
        project->spectrometer.write(spectrometer(2e12f, 2e12f, 2e12f));
        // The clock counts from the reference date, so event times can be read as seconds since
        // then.
        project->instrumentClockEpoch.write(Support::Date(0));
        project->catalogs.write(std::move(catalogs));
        model.addDocument(document);
        model.timeSetup[project->id.read()] = std::make_shared<TimeSetup>(project);
        // The map is written directly, so the change has to be announced here.
        emit model.timeSetupChanged();
        return document;
    }
    // Gives null when the window holds some other content, so callers check the result before use.
    static CatalogView* view(ViewerWindow& window) { return dynamic_cast<CatalogView*>(window.content()); }
};

TEST_F(CatalogWindowTest, OneCatalogShowsItsDetailsAndTableWithoutStepper) {
    ViewerWindows viewers(model, registry);
    // The factory must be known before a window of this kind is opened, since it supplies the
    // content.
    viewers.setContentFactory(WindowLocatorKind::catalog, CatalogWindow::content);
    // The events are given in descending order and differ in amplitude and in being full, so
    // order, charge and colour each tell them apart.
    const auto doc = document("Run_2031_045",
                              {catalogOf(255, {event(2, 86500, qiMaximum(8) + Parameters{{P::isFullEvent, boolean(false)}}),
                                               event(1, 86400, qiMaximum(4) + Parameters{{P::isFullEvent, boolean(true)}})})});
    // The guarded pointer turns null when the window is deleted, which a plain pointer would not
    // show.
    QPointer<ViewerWindow> window = viewers.open(CatalogWindowLocator(doc->project()->id.read()));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, patience));
    CatalogView* shown = view(*window);
    ASSERT_TRUE(shown);
    // The row count is checked as well, because isLoading is also false before a load has begun.
    ASSERT_TRUE(waitFor([&] { return !shown->model().isLoading() && shown->model().rows().size() == 2; }));
    EXPECT_EQ(window->windowTitle(), "Run_2031_045");
    // With a single catalogue there is nothing to step through, so the selection view is not
    // created.
    EXPECT_FALSE(shown->selectionView());
    // The identifier is written as eight hexadecimal digits: 255 becomes 000000FF.
    EXPECT_EQ(shown->findChild<QLabel*>("catalogID")->text(), "000000FF");
    EXPECT_EQ(shown->findChild<QLabel*>("catalogEvents")->text(), "2");
    EXPECT_FALSE(shown->findChild<QLabel*>("catalogFrom")->text().isEmpty());
    // The first row (event 1, ascending) is the selected one and fills the event details.
    EXPECT_EQ(shown->model().selectedRow()->eventNumber(), 1);
    EXPECT_EQ(shown->findChild<QLabel*>("qiCharge")->text(), "2pC");

    auto* table = shown->tableView()->table();
    const auto* tableModel = table->model();
    // The count includes hidden columns, so the distance columns belong to it even without SPICE.
    EXPECT_EQ(tableModel->columnCount(), 11);
    EXPECT_EQ(tableModel->headerData(0, Qt::Horizontal).toString(), "Event #");
    EXPECT_TRUE(table->isColumnHidden(CatalogEventTableModel::distance1)); // no SPICE: no distance columns
    EXPECT_EQ(tableModel->index(0, CatalogEventTableModel::instrumentTime).data().toString(), "86400.0");
    // Event 2 is not a full event: its number and category are orange, the rest is not.
    EXPECT_FALSE(tableModel->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(tableModel->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 149, 0));
    EXPECT_EQ(tableModel->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 149, 0));
    EXPECT_EQ(tableModel->index(1, 1).data().toString(), "-1");
    EXPECT_FALSE(tableModel->index(1, 2).data(Qt::ForegroundRole).isValid());

    // Selecting the second row shows its event.
    table->selectRow(1);
    ASSERT_TRUE(waitFor([&] { return shown->model().selectedRow()->eventNumber() == 2; }));
    // The second event's amplitude is 8, and 8 / 2e12 gives 4pC.
    EXPECT_EQ(shown->findChild<QLabel*>("qiCharge")->text(), "4pC");
    // Sorting by a header re-sorts the model, the selection stays.
    table->sortByColumn(CatalogEventTableModel::eventNumber, Qt::DescendingOrder);
    EXPECT_EQ(shown->model().rows()[0]->eventNumber(), 2);
    EXPECT_EQ(shown->model().selectedRow()->eventNumber(), 2);
    // Event 2 moved from row 1 to row 0, and the table's current row has to move with it.
    EXPECT_EQ(table->currentIndex().row(), 0);

    // The user hides a column; a distance column the model does not flag
    // is hidden again at the next distance-column update.
    auto* menu = shown->tableView()->columnsMenu();
    ASSERT_TRUE(menu);
    // The menu is not really opened. Emitting its signal runs what is tied to opening, after which
    // the actions can be indexed by column number.
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions()[CatalogEventTableModel::qtMax]->text(), "QT");
    menu->actions()[CatalogEventTableModel::qtMax]->setChecked(false);
    menu->actions()[CatalogEventTableModel::distance2]->setChecked(true);
    EXPECT_TRUE(table->isColumnHidden(CatalogEventTableModel::qtMax));
    EXPECT_FALSE(table->isColumnHidden(CatalogEventTableModel::distance2));
    shown->tableView()->updateDistanceColumns();
    EXPECT_TRUE(table->isColumnHidden(CatalogEventTableModel::qtMax));
    EXPECT_TRUE(table->isColumnHidden(CatalogEventTableModel::distance2));

    // The date button switches every date of the window to the other format.
    const QString before = tableModel->index(0, CatalogEventTableModel::eventTime).data().toString();
    const QString from = shown->findChild<QLabel*>("catalogFrom")->text();
    QTest::mouseClick(shown->tableView()->dateFormatButton(), Qt::LeftButton);
    EXPECT_NE(tableModel->index(0, CatalogEventTableModel::eventTime).data().toString(), before);
    EXPECT_NE(shown->findChild<QLabel*>("catalogFrom")->text(), from);
    window->close();
}

TEST_F(CatalogWindowTest, TwoCatalogsAreSteppedThrough) {
    ViewerWindows viewers(model, registry);
    viewers.setContentFactory(WindowLocatorKind::catalog, CatalogWindow::content);
    const auto first = catalogOf(1, {event(1, 86400)});
    // Three events against one in the first catalogue: a row count of 3 shows that the second
    // catalogue has arrived.
    const auto second = catalogOf(2, {event(7, 86400), event(8, 86401), event(9, 86402)});
    const auto doc = document("Two", {first, second});
    QPointer<ViewerWindow> window = viewers.open(CatalogWindowLocator(doc->project()->id.read()));
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window, patience));
    CatalogView* shown = view(*window);
    ASSERT_TRUE(shown && waitFor([&] { return !shown->model().isLoading(); }));
    auto* stepper = shown->selectionView();
    ASSERT_TRUE(stepper);
    EXPECT_TRUE(stepper->isVisible());
    EXPECT_EQ(stepper->maximumLabel()->text(), "2");
    EXPECT_FALSE(stepper->previousButton()->isEnabled());
    EXPECT_TRUE(stepper->nextButton()->isEnabled());
    QTest::mouseClick(stepper->nextButton(), Qt::LeftButton);
    // The selection changes within the click, while the rows follow later and are waited for
    // below.
    EXPECT_EQ(shown->model().selectedCatalog(), second);
    // With two catalogues the last index is 1, so the second one sits at position 1 / 1.
    EXPECT_EQ(stepper->position(), 1.0);
    EXPECT_TRUE(stepper->previousButton()->isEnabled());
    EXPECT_FALSE(stepper->nextButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !shown->model().isLoading() && shown->model().rows().size() == 3; }));
    EXPECT_EQ(shown->findChild<QLabel*>("catalogID")->text(), "00000002");
    EXPECT_EQ(shown->findChild<QLabel*>("catalogEvents")->text(), "3");
    // Slider positions below one half select the first catalog.
    stepper->slider()->setValue(CatalogSelectionView::sliderSteps / 2 - 1);
    EXPECT_EQ(shown->model().selectedCatalog(), first);
    stepper->slider()->setValue(CatalogSelectionView::sliderSteps / 2);
    EXPECT_EQ(shown->model().selectedCatalog(), second);
    window->close();
}

// The column arrangement outlives the window: a moved and a hidden column
// are as the user left them in the next window.
TEST_F(CatalogWindowTest, ColumnArrangementIsKept) {
    const auto doc = document("Columns", {catalogOf(1, {event(1, 10)})});
    const auto project = doc->project();
    const QString file = settings.filePath("settings.ini");
    {
        // The block destroys this view before the next one is made, so the second must get the
        // arrangement from the file they share.
        CatalogView view(project, model.timeSetup[project->id.read()], file);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, patience));
        auto* table = view.tableView()->table();
        emit view.tableView()->columnsMenu()->aboutToShow();
        view.tableView()->columnsMenu()->actions()[CatalogEventTableModel::category]->setChecked(false);
        // moveSection takes visual positions. Nothing has been moved yet, so the column's own
        // number is still its position.
        table->horizontalHeader()->moveSection(CatalogEventTableModel::qiMax, 0);
    }
    CatalogView again(project, model.timeSetup[project->id.read()], file);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again, patience));
    auto* table = again.tableView()->table();
    EXPECT_TRUE(table->isColumnHidden(CatalogEventTableModel::category));
    // The position is asked for by logical column, which stays the same wherever the header shows
    // it.
    EXPECT_EQ(table->horizontalHeader()->visualIndex(CatalogEventTableModel::qiMax), 0);
    // The width of a column the test never touched must also be right after restoring.
    EXPECT_EQ(table->horizontalHeader()->sectionSize(CatalogEventTableModel::eventTime), 135);
    QSettings stored(file, QSettings::IniFormat);
    // Looks into the file itself to see that the arrangement was stored there under this key.
    EXPECT_TRUE(stored.contains("CatalogEventTableViewTableConfig"));
}

// Two windows of one document share its date format: a toggle in either
// redraws the dates of the other at once, without a repaint of its own, and
// a window closed before a toggle is not called.
TEST_F(CatalogWindowTest, TheDocumentsWindowsShowTheDateFormatAnyOfThemToggles) {
    ViewerWindows viewers(model, registry);
    viewers.setContentFactory(WindowLocatorKind::catalog, CatalogWindow::content);
    viewers.setContentFactory(WindowLocatorKind::packetList, &PacketListView::make);
    const auto doc = document("Shared", {catalogOf(1, {event(1, 86400), event(2, 86500)})});
    const auto project = doc->project();
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    std::vector<Shardmill::PacketPointer> packets;
    // The two packets carry the seconds 86401 and 86402, and the counts 0 and 1 keep them in that
    // order.
    for (uint16_t i = 0; i < 2; ++i) {
        packets.push_back(StorePackets::tavo(Shardmill::TavoPacketType::hw, {uint32_t(86401 + i), 0, i}));
        packets.back()->setPacketCount(i);
    }
    store->setPackets(std::move(packets));
    // The store is handed to the project once its packets are in place, and before the packet
    // window opens.
    project->packetData.write(store);
    const auto id = project->id.read();

    QPointer<ViewerWindow> catalogWindow = viewers.open(CatalogWindowLocator(id));
    ASSERT_TRUE(catalogWindow && QTest::qWaitForWindowExposed(catalogWindow, patience));
    CatalogView* catalog = view(*catalogWindow);
    ASSERT_TRUE(catalog && waitFor([&] { return !catalog->model().isLoading() && catalog->model().rows().size() == 2; }));
    QPointer<ViewerWindow> packetsWindow = viewers.open(PacketListWindowLocator(id));
    ASSERT_TRUE(packetsWindow && QTest::qWaitForWindowExposed(packetsWindow, patience));
    auto* packetList = qobject_cast<PacketListView*>(packetsWindow->content());
    // As for the catalogue, the number of packets is part of the condition, so an unstarted load
    // does not pass for a finished one.
    ASSERT_TRUE(packetList && waitFor([&] {
        return !packetList->model().isLoading() && packetList->model().filteredPackets().size() == 2;
    }));

    // The clock epoch is the reference date 2001-01-01T00:00:00Z; the clock counts seconds from it.
    const auto* events = catalog->tableView()->table()->model();
    // These small functions read the cell or label anew at each call, so the same expression can
    // be compared before and after a toggle.
    const auto eventTime = [&] { return events->index(0, CatalogEventTableModel::eventTime).data().toString(); };
    const auto from = [&] { return catalog->findChild<QLabel*>("catalogFrom")->text(); };
    const auto* rows = packetList->table()->model();
    const int utc = int(PacketListColumn::packetGenerationTimeUTC);
    const auto packetTime = [&] { return rows->index(1, utc).data().toString(); };
    // 86400 seconds are one full day, which leads to the start of the second day of the year:
    // 2001-002/00:00:00.
    EXPECT_EQ(eventTime(), "2001-002/00:00:00");
    EXPECT_EQ(from(), "2001-002/00:00:00");
    // Row 1 is the packet at 86402 seconds, two seconds into that day.
    EXPECT_EQ(packetTime(), "2001-002/00:00:02");

    // Toggled in the Packets window: the catalog's table is told, its labels are written anew.
    QSignalSpy eventCells(events, &QAbstractItemModel::dataChanged);
    // An icon's cache key changes when the icon is replaced, so it can be compared where the
    // pictures themselves cannot easily be.
    const auto catalogIcon = catalog->tableView()->dateFormatButton()->icon().cacheKey();
    QTest::mouseClick(packetList->dateFormatButton(), Qt::LeftButton);
    ASSERT_EQ(eventCells.count(), 1);
    const auto topLeft = eventCells[0][0].value<QModelIndex>(), bottomRight = eventCells[0][1].value<QModelIndex>();
    // The announced range may be wider than the date column but has to include it, and the rows
    // must run from the first to the last.
    EXPECT_LE(topLeft.column(), CatalogEventTableModel::eventTime);
    EXPECT_GE(bottomRight.column(), CatalogEventTableModel::eventTime);
    EXPECT_EQ(topLeft.row(), 0);
    EXPECT_EQ(bottomRight.row(), 1);
    EXPECT_EQ(eventTime(), "2001-01-02T00:00:00");
    EXPECT_EQ(from(), "2001-01-02T00:00:00");
    // The last event lies 172800 seconds, two days, after the epoch: the third of January.
    EXPECT_EQ(catalog->findChild<QLabel*>("catalogTo")->text(), "2001-01-03T00:00:00");
    EXPECT_NE(catalog->tableView()->dateFormatButton()->icon().cacheKey(), catalogIcon) << "its button shows the format";

    // And back from the Event Catalog window.
    QSignalSpy packetCells(rows, &QAbstractItemModel::dataChanged);
    QTest::mouseClick(catalog->tableView()->dateFormatButton(), Qt::LeftButton);
    ASSERT_EQ(packetCells.count(), 1);
    EXPECT_LE(packetCells[0][0].value<QModelIndex>().column(), utc);
    EXPECT_GE(packetCells[0][1].value<QModelIndex>().column(), utc);
    EXPECT_EQ(packetTime(), "2001-002/00:00:02");
    EXPECT_EQ(eventTime(), "2001-002/00:00:00");

    // The Packets window goes; a toggle afterwards reaches only what is left.
    packetsWindow->close();
    // Closing deletes the window later, through the event loop, so the test waits for the pointer
    // to clear before it toggles again.
    ASSERT_TRUE(waitFor([&] { return packetsWindow.isNull(); }));
    // Toggled on the shared set-up and not by a button, this would reach the closed window's view
    // if that were still subscribed.
    model.timeSetup.at(id)->toggleDateFormat();
    EXPECT_EQ(from(), "2001-01-02T00:00:00");
    catalogWindow->close();
    ASSERT_TRUE(waitFor([&] { return catalogWindow.isNull(); }));
    model.timeSetup.at(id)->toggleDateFormat();
    // Both views have to end their subscription when they go, or the set-up would call into
    // deleted objects.
    EXPECT_EQ(model.timeSetup.at(id)->changes().subscriberCount(), 0u) << "every closed view left";
}

using CatalogWindowWithSpice = WithLoadedSky<CatalogWindowTest>;

// The set-up's spacecraft has no clock: the rows stay, without distances,
// and one alert with a single Cancel button tells of it.
TEST_F(CatalogWindowWithSpice, AFailedConversionShowsOneAlert) {
    const auto doc = document("Spice", {catalogOf(1, {event(1, 10), event(2, 20)})});
    auto project = doc->project();
    // Replaces the spectrometer set by the fixture before the view is made. Its one observable is
    // what makes the view flag a distance column.
    project->spectrometer.write(spectrometer(2, 2, 2, std::vector{distance("dE", 1, "km", "%.0f")}));
    auto onTavoClock = *setup();
    onTavoClock.spacecraft = Spice::SpiceObject::tavoHost;
    project->spiceSetup->send(onTavoClock);
    // The view is built without a viewer window around it, so its settings go to the temporary
    // file.
    CatalogView view(project, model.timeSetup[project->id.read()], settings.filePath("settings.ini"));
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, patience));
    // The alert box may be null until an alert is raised, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(waitFor([&] { return view.alertBox() && view.alertBox()->isVisible(); }));
    EXPECT_EQ(view.model().rows().size(), 2u);
    // The column belongs to the observable and not to its values, so it stays visible with its
    // name although the conversion failed.
    EXPECT_FALSE(view.tableView()->table()->isColumnHidden(CatalogEventTableModel::distance1));
    EXPECT_EQ(view.tableView()->table()->model()->headerData(CatalogEventTableModel::distance1, Qt::Horizontal).toString(),
              "dE");
    EXPECT_EQ(view.alertBox()->text(), "An Spice issue occured!");
    EXPECT_EQ(view.alertBox()->buttons().size(), 1);
    EXPECT_EQ(view.alertBox()->standardButtons(), QMessageBox::Cancel);
    QTest::mouseClick(view.alertBox()->button(QMessageBox::Cancel), Qt::LeftButton);
    // Dismissing the box must also clear the alert in the model, otherwise the two would disagree.
    ASSERT_TRUE(waitFor([&] { return !view.model().alert(); }));
}

} // namespace

namespace {

// The selected event's panel: the second and third columns only for full
// events; a clipped channel's values in red, the others secondary.
TEST(CatalogEventDetailsPanel, FullEventColumnsAndClipColours) {
    using P = Events::ProcessedEventParameter;
    EventCatatalogEventDetailsView view;
    view.resize(600, 140);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, patience));
    const auto label = [&](const char* name) { return view.findChild<QLabel*>(name); };
    // Looks the label up by object name and uses it without a check, so the name has to exist in
    // the panel.
    const auto isRed = [&](const char* name) { return label(name)->palette().color(QPalette::WindowText) == QColor(Qt::red); };
    // The factor 1e15 turns the amplitude 200 into 2e-13, shown as 0.2pC.
    view.updateChargeConversions(spectrometer(1e15f, 1e15f, 1e15f).get());
    // QI, TOF and QV are marked as clipped and QT is not, so the panel has to colour each channel
    // by its own flag.
    const auto p = qiMaximum(200) + Parameters{{P::isFullEvent, boolean(true)}, {P::isQIClipped, boolean(true)},
                                               {P::isTofClipped, boolean(true)}, {P::isQVClipped, boolean(true)},
                                               {P::qiS2N, integer(7)}, {P::qvS2N, integer(3)}};
    view.setCatalogEvent(std::make_shared<const CatalogEventRow>(event(1, 10, p), ChargeConversions{}, nullptr));
    // The widget two levels above this label holds the additional columns, so its visibility
    // stands for theirs.
    const auto* columns = label("tofS2N")->parentWidget()->parentWidget();
    EXPECT_TRUE(columns->isVisible());
    EXPECT_EQ(label("qiCharge")->text(), "0.2pC");
    EXPECT_EQ(label("qtCharge")->text(), ""); // nothing to show is an empty text, not "-"
    EXPECT_EQ(label("qiS2N")->text(), "7");
    // Not each value of a clipped channel turns red: the lists here are the rule, with tofPeaks
    // and qvS2N staying plain.
    for (const char* red : {"qiCharge", "qiS2N", "qiRiseTime", "tofS2N", "qvCharge"}) EXPECT_TRUE(isRed(red)) << red;
    for (const char* plain : {"tofPeaks", "qtCharge", "qtS2N", "qvS2N", "qtRiseTime"}) EXPECT_FALSE(isRed(plain)) << plain;
    // Not a full event: only the first column.
    view.setCatalogEvent(std::make_shared<const CatalogEventRow>(event(2, 10, qiMaximum(200)), ChargeConversions{}, nullptr));
    EXPECT_FALSE(columns->isVisible());
    // This event carries no clip flags, so the red left by the event before has to be taken back.
    EXPECT_FALSE(isRed("qiCharge"));
    // Without an event the panel empties its texts and keeps the additional columns hidden.
    view.setCatalogEvent(nullptr);
    EXPECT_EQ(label("qiCharge")->text(), "");
    EXPECT_FALSE(columns->isVisible());
}

} // namespace
