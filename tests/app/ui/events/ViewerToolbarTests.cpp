/*
 * Opens the command history and the instrument events from the toolbar of a loaded sample and
 * checks that both show its data. Content factories are registered first, the document is loaded,
 * and each toolbar action is then followed to its viewer window. The row count of the command
 * history is compared with the history held by the project itself.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "../SampleDocument.hpp"
#include "../WiredApplication.hpp"
#include "app/commands/CommandHistory.hpp"
#include "app/project/Project.hpp"
#include "app/ui/loading/AnalyzerDocumentContentView.hpp"
#include "app/ui/commands/CommandHistoryView.hpp"
#include "app/ui/commands/CommandHistoryViewModel.hpp"
#include "app/ui/document/AnalyzerControlBarView.hpp"
#include "app/ui/document/AnalyzerNavigationView.hpp"
#include "app/ui/events/InstrumentEventsView.hpp"
#include "app/ui/events/InstrumentEventsViewModel.hpp"
#include "app/ui/events/InstrumentEventsWindow.hpp"

using namespace Corvale;

// The two table viewers of a loaded sample, opened from its window's toolbar
// as corvale-app wires them.
TEST(ViewerToolbar, TheTableViewersOpenFromTheToolbarWithTheSamplesRows) {
    // Declared first and so destroyed last: the files in it outlast the application and the
    // windows that use them.
    QTemporaryDir directory;
    const auto file = SampleDocument::write(directory);
    SampleImport::ReferenceDatabase database;
    WiredApplication app(directory);
    // A viewer gets its content from the factory registered for its kind, so both must be set
    // before the toolbar actions run.
    app.viewers.setContentFactory(WindowLocatorKind::commandHistory, &CommandHistoryView::make);
    app.viewers.setContentFactory(WindowLocatorKind::instrumentEvents, InstrumentEventsWindow::content);
    QPointer<DocumentWindow> window = app.openLoaded(file);
    ASSERT_TRUE(window);
    auto& content = window->mainView()->contentView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return content.navigationView() != nullptr; }));
    auto* bar = content.navigationView()->controlBar();
    const auto projectID = window->document()->project()->id.read();

    // Looks for a viewer of this project first and then for one tied to no project. The search is
    // repeated at each poll, because the window and its content may appear some time after the
    // action. On a timeout the result is null, which the qobject_cast at the callers passes on to
    // their assertion.
    const auto opened = [&](WindowLocatorKind kind) -> QWidget* {
        ViewerWindow* viewer = nullptr;
        if (!QTest::qWaitFor([&] {
                viewer = app.viewers.window(kind, projectID);
                if (!viewer) viewer = app.viewers.window(kind, std::nullopt);
                return viewer && viewer->isVisible() && viewer->content();
            }))
            return nullptr;
        return viewer->content();
    };

    // The viewers read what the document's set-up extracted: its command history.
    const auto project = window->document()->project();
    std::vector<CommandHistoryEntry> history;
    // The condition also stores the history it reads, so the value compared below is the one that
    // ended the wait. Extraction may take up to a minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(history = project->commandHistory->history()).empty(); }, 60000));
    ASSERT_TRUE(bar->control("commandHistory")->isEnabled());
    bar->control("commandHistory")->trigger();
    auto* commands = qobject_cast<CommandHistoryView*>(opened(WindowLocatorKind::commandHistory));
    ASSERT_TRUE(commands);
    EXPECT_EQ(commands->window()->windowTitle(), "Sample run: Executed Commands");
    EXPECT_EQ(commands->model().rows().size(), history.size());
    EXPECT_FALSE(commands->alertBox());

    ASSERT_TRUE(bar->control("instrumentEvents")->isEnabled());
    {
        bar->control("instrumentEvents")->trigger();
        auto* events = qobject_cast<InstrumentEventsView*>(opened(WindowLocatorKind::instrumentEvents));
        ASSERT_TRUE(events);
        EXPECT_EQ(events->window()->windowTitle(), "Sample run: Instrument Events");
        // Being idle is not enough, since a model without rows may simply not have started; the
        // rows have to be there too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events->model().isLoading() && !events->model().rows().empty(); },
                                    60000));
        EXPECT_FALSE(events->alertBox());
    }
}
