/*
 * Opens the sample document in a real DocumentWindow and checks what the user sees: packet count,
 * control bar, side bar, field table and hex dump. Both tests build the same chain, from a file in
 * a temporary directory through the app model and the DocumentController to the window. Loading,
 * set-up and decoding finish while the event loop runs, so views are reached only after a wait for
 * the state they depend on. Each test ends by closing the window and waiting until it is
 * destroyed, before the objects it was built on leave scope.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "../SampleDocument.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/document/AnalyzerControlBarView.hpp"
#include "app/ui/document/AnalyzerNavigationView.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/document/DataSetInspectorView.hpp"
#include "app/ui/document/SideBarView.hpp"
#include "app/ui/loading/AnalyzerDocumentContentView.hpp"
#include "app/ui/loading/MainView.hpp"
#include "app/ui/packetdata/AnalyzerPacketDataView.hpp"
#include "app/ui/packetdata/DumpTextView.hpp"
#include "app/ui/packetdata/HexDumpView.hpp"
#include "app/ui/packetdata/PacketContentView.hpp"
#include "app/ui/packetdata/PacketContentViewModel.hpp"
#include "app/ui/packetdata/PacketDataContentView.hpp"

using namespace Corvale;

// The shipped sample opened as corvale-app opens a document, tried as a new
// user would: its packets, toolbar and side bar.
TEST(LoadedDocumentWindow, ShowsThePacketsTheToolbarAndTheSideBar) {
    // Declared first so that it is destroyed last: the sample and the controller's Recent.ini both
    // lie in this directory.
    QTemporaryDir directory;
    const auto file = SampleDocument::write(directory);
    // The set-up reads the sample's spectrometer definition.
    SampleImport::ReferenceDatabase database;
    // The app model takes the centre by reference, so the centre is declared before it and
    // outlives it.
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    DocumentController documents(model, directory.filePath("Recent.ini"));
    // A QPointer turns null when the window is deleted, which is how the end of the test sees that
    // it has gone.
    QPointer<DocumentWindow> window = documents.openDocument(file);
    ASSERT_TRUE(window);
    window->resize(1400, 800);
    // The order of the conditions matters, as mainView() may still be null while the wait polls.
    // The time set-up is awaited too, since being loaded does not imply that it is there.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->mainView() && window->mainView()->isLoaded() &&
               model.timeSetup.contains(window->document()->project()->id.read());
    }));
    auto& content = window->mainView()->contentView();
    auto* navigation = content.navigationView();
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(navigation->isVisible());
    EXPECT_FALSE(content.packetWindowAlert()) << "the sample sets up";

    EXPECT_EQ(content.viewModel()->packetCount(), 11989u);
    EXPECT_EQ(content.viewModel()->selectedPosition(), 0u);
    auto* bar = navigation->controlBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->control("packetsList")->isEnabled());
    EXPECT_TRUE(bar->control("catalog")->isVisible()) << "a Tavo project";

    bar->control("sideBar")->trigger();
    // The spy is created after the trigger and still catches the signal, because the side bar is
    // shown later, from the event loop.
    QSignalSpy shown(navigation, &AnalyzerNavigationView::sideBarShown);
    ASSERT_TRUE(shown.wait());
    auto* sideBar = navigation->sideBar();
    ASSERT_TRUE(sideBar);
    EXPECT_TRUE(sideBar->isVisible());
    // The cast gives null for another kind of inspector, so the next check also proves that the
    // side bar opens on the data set.
    const auto* dataSet = qobject_cast<DataSetInspectorView*>(sideBar->currentInspector());
    ASSERT_TRUE(dataSet);
    const auto& rows = dataSet->shownRows();
    // The inspector holds label and value as text; its total must agree with the packet count
    // checked above.
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::make_pair(QString("Total"), QString("11989"))), rows.end());
    // The references and pointers taken from the window above must not be used after this call.
    window->closeWithoutSaving();
    // The window goes, and with it the cache set-up still running on its worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
}

// The packet data window of the sample, with the hex dump switched on: the
// descriptions load after the set-up, the marked packet is decoded into the
// field table, its bytes are dumped, and a field's bits become the dump's
// selection.
TEST(LoadedDocumentWindow, ThePacketDataWindowDecodesAndDumpsTheMarkedPacket) {
    QTemporaryDir directory;
    const auto file = SampleDocument::write(directory);
    SampleImport::ReferenceDatabase database;
    // The preference manager is shared by the whole process. The panel is switched on before the
    // window opens and off again at the end, so that later tests do not inherit it.
    PreferenceManager::shared().set(Preferences::corvaleRawContentPanelIsShown, true);
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    DocumentController documents(model, directory.filePath("Recent.ini"));
    QPointer<DocumentWindow> window = documents.openDocument(file);
    ASSERT_TRUE(window);
    window->resize(1400, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->mainView() && window->mainView()->isLoaded(); }));
    auto* navigation = window->mainView()->contentView().navigationView();
    ASSERT_TRUE(navigation);
    auto* content = navigation->packetDataView()->contentView();
    auto& contentModel = content->model();
    // Rows appear only once the descriptions have loaded and the packet is decoded, hence a limit
    // of 60 seconds in place of the default five.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !contentModel.rows().empty(); }, 60000)) << "decoded once described";
    EXPECT_FALSE(contentModel.alert());
    ASSERT_TRUE(content->hexDump());
    const auto dump = content->hexDump()->textView()->toPlainText();
    EXPECT_EQ(dump.size(), qsizetype(HexDump::text(contentModel.packetData()).size()));
    EXPECT_TRUE(dump.startsWith(QString::fromLatin1(HexDump::text(contentModel.packetData()).substr(0, 8))));

    auto* table = content->fieldTable()->table();
    // Looks for the first row whose column 5 reads as a number above zero. Text that is not a
    // number converts to 0 and is passed over, and -1 remains if no row fits, which fails the
    // check below.
    int sized = -1;
    for (int row = 0; row < table->model()->rowCount() && sized < 0; ++row)
        if (table->model()->index(row, 5).data().toInt() > 0) sized = row;
    ASSERT_GE(sized, 0);
    // Selecting the row sets the highlighted data directly, so no wait is needed before reading
    // it.
    table->selectRow(sized);
    ASSERT_TRUE(contentModel.highLightData());
    const auto expected = HexDump::textRange(*contentModel.highLightData(), uint64_t(dump.size()));
    EXPECT_EQ(content->hexDump()->selectedRange(), expected);
    // Without this, two empty ranges would also pass the comparison above.
    EXPECT_GT(expected.length, 0u);
    PreferenceManager::shared().set(Preferences::corvaleRawContentPanelIsShown, false);
    window->closeWithoutSaving();
    // The window goes, and with it the cache set-up still running on its worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
}
