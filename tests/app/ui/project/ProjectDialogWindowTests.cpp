/*
 * Drives the project dialog through a whole application, from the click that opens it to the
 * project's values afterwards. Both ways of opening, toolbar control and menu item, end in the
 * same presenter, whose dialog the test edits with simulated keys. The steps build on each other:
 * the first round renames the project, and the second expects that new name in its fresh dialog
 * before it cancels. Opening and closing run through the event loop, so each is waited for before
 * the next step.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "../SampleDocument.hpp"
#include "../WiredApplication.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/models/HaldenSynchronize.hpp"
#include "app/project/Project.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/document/AnalyzerControlBarView.hpp"
#include "app/ui/document/AnalyzerNavigationView.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/intents/ApplicationIntents.hpp"
#include "app/ui/intents/IntentButtons.hpp"
#include "app/ui/loading/AnalyzerDocumentContentView.hpp"
#include "app/ui/loading/MainView.hpp"
#include "app/ui/menu/MainMenu.hpp"
#include "app/ui/project/ProjectDialogPresenter.hpp"
#include "app/ui/project/ProjectGeneralView.hpp"
#include "app/ui/project/ProjectView.hpp"

using namespace Corvale;

// The project dialog of a loaded sample's window, opened from the toolbar and
// from the Product menu as corvale-app wires them: OK applies the edits to
// the document's project, Cancel leaves it as it was.
TEST(ProjectDialogWindow, OpensFromTheToolbarAndTheMenuAndAppliesOrCancels) {
    QTemporaryDir directory;
    const auto file = SampleDocument::write(directory);
    SampleImport::ReferenceDatabase database;
    WiredApplication app(directory);
    QPointer<DocumentWindow> window = app.openLoaded(file);
    ASSERT_TRUE(window);
    auto& content = window->mainView()->contentView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return content.navigationView() != nullptr; }));
    auto* viewModel = content.viewModel();
    auto* presenter = content.findChild<ProjectDialogPresenter*>();
    ASSERT_TRUE(presenter);
    const auto project = window->document()->project();

    // Gives nullptr when no visible dialog turns up within the wait, so callers assert on the
    // result before using it. The explicit return type is needed because the two returns, nullptr
    // and a pointer, have different types.
    const auto opened = [&]() -> ProjectView* {
        if (!QTest::qWaitFor([&] { return presenter->dialog() && presenter->dialog()->isVisible(); })) return nullptr;
        return presenter->dialog();
    };
    // Waits for both sides to let go, the presenter's dialog and the view model's request. If only
    // one were checked, the second round could start on leftovers of the first, and opened() might
    // hand back the old dialog.
    const auto closed = [&] {
        return QTest::qWaitFor([&] { return !presenter->dialog() && !viewModel->presentDialog(); });
    };

    // The toolbar's project button; OK applies the new name.
    content.navigationView()->controlBar()->control("projectDialog")->trigger();
    auto* dialog = opened();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), window.data());
    EXPECT_EQ(viewModel->presentDialog(), PresentedDialog::presentProjectDialog);
    auto* name = dialog->generalView()->nameField();
    EXPECT_EQ(name->text(), "Sample run");
    // With the old text selected, typing replaces it; otherwise the name would become a mix of
    // "Sample run" and "Renamed".
    name->selectAll();
    QTest::keyClicks(name, "Renamed");
    dialog->okButton()->click();
    ASSERT_TRUE(closed());
    // The new name is waited for in the project and then in the window title, as neither has to be
    // there the moment the dialog closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->projectName.read() == "Renamed"; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewModel->windowTitle() == "Renamed"; }));
    EXPECT_FALSE(content.packetWindowAlert());

    // The Product menu's item; Cancel leaves the project alone.
    QAction* item = WiredApplication::menuItem(*window->menuBar(), "Product", "Project...");
    ASSERT_TRUE(item);
    // Read before the dialog opens, so that the comparison at the end is with a value the typing
    // can't have touched.
    const auto experimenter = project->projectExperimenter.read();
    item->trigger();
    // The earlier pointer belongs to the dialog that closed() saw go, so it is replaced here.
    dialog = opened();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->generalView()->nameField()->text(), "Renamed") << "a new dialog reads the project anew";
    // Both fields are really edited before Cancel; an untouched dialog would leave the project
    // alone even if Cancel applied its contents.
    QTest::keyClicks(dialog->generalView()->nameField(), " again");
    QTest::keyClicks(dialog->generalView()->operatorField(), "Someone");
    dialog->cancelButton()->click();
    ASSERT_TRUE(closed());
    EXPECT_EQ(project->projectName.read(), "Renamed");
    EXPECT_EQ(project->projectExperimenter.read(), experimenter);
}
