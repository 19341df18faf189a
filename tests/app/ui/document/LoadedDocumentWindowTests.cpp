#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "../SampleDocument.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/ui/AnalyzerDocumentContentView.hpp"
#include "app/ui/CorvaleAppModel.hpp"
#include "app/ui/DocumentController.hpp"
#include "app/ui/DocumentWindow.hpp"
#include "app/ui/MainView.hpp"
#include "app/ui/document/AnalyzerControlBarView.hpp"
#include "app/ui/document/AnalyzerNavigationView.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/document/DataSetInspectorView.hpp"
#include "app/ui/document/SideBarView.hpp"

using namespace Corvale;

// The shipped sample opened as corvale-app opens a document, tried as a new
// user would: its packets, toolbar and side bar.
TEST(LoadedDocumentWindow, ShowsThePacketsTheToolbarAndTheSideBar) {
    QTemporaryDir directory;
    const auto file = SampleDocument::write(directory);
    // The set-up reads the sample's spectrometer definition.
    SampleImport::ReferenceDatabase database;
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    DocumentController documents(model, directory.filePath("Recent.ini"));
    QPointer<DocumentWindow> window = documents.openDocument(file);
    ASSERT_TRUE(window);
    window->resize(1400, 800);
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
    QSignalSpy shown(navigation, &AnalyzerNavigationView::sideBarShown);
    ASSERT_TRUE(shown.wait());
    auto* sideBar = navigation->sideBar();
    ASSERT_TRUE(sideBar);
    EXPECT_TRUE(sideBar->isVisible());
    const auto* dataSet = qobject_cast<DataSetInspectorView*>(sideBar->currentInspector());
    ASSERT_TRUE(dataSet);
    const auto& rows = dataSet->shownRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::make_pair(QString("Total"), QString("11989"))), rows.end());
    window->closeWithoutSaving();
}
