/*
 * Drives the document controller as a user would, through menus, file dialogs, window addresses
 * and start arguments, and checks the windows, the registry and the files that result. The fixture
 * replaces the dialogs with answers a test sets beforehand and records the prompts and error
 * titles. Each controller keeps its list of recent documents in a file in the fixture's folder, so
 * destroying one and making another acts as a restart. Loading and the deletion of windows go
 * through the event loop, so the tests wait for them before looking at the result.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include "Support/documents/KeyedArchiver.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/loading/MainView.hpp"

using namespace Corvale;
using Case = CorvaleLoadingModel::LoadingState::Case;

namespace {

// Finds an item by its visible text, with the "&" of keyboard shortcuts removed. The menu is
// announced as about to show first, because items may be filled in or enabled at that moment.
// Submenus passed on the way are announced too but not searched, so an item inside one is not
// found.
QAction* action(QMenuBar& bar, const QString& menuTitle, const QString& text) {
    for (auto* menuAction : bar.actions()) {
        auto* menu = menuAction->menu();
        if (!menu || menu->title().remove('&') != menuTitle) continue;
        emit menu->aboutToShow();
        for (auto* item : menu->actions()) {
            if (item->text().remove('&') == text) return item;
            if (auto* sub = item->menu()) emit sub->aboutToShow();
        }
    }
    return nullptr;
}

// The entries of Open Recent are looked up after the submenu has been announced, so that the list
// is current. They are matched by bare file name, so two files of the same name in different
// folders could not be told apart here.
QAction* recentItem(QMenuBar& bar, const QString& fileName) {
    for (auto* menuAction : bar.actions())
        if (auto* menu = menuAction->menu())
            for (auto* item : menu->actions())
                if (auto* sub = item->menu(); sub && sub->title().remove('&') == "Open Recent") {
                    emit sub->aboutToShow();
                    for (auto* entry : sub->actions())
                        if (entry->text() == fileName) return entry;
                }
    return nullptr;
}

// A missing window or main view counts as not loaded, so this can be polled while a window is
// being set up or has just gone.
bool loaded(DocumentWindow* window, Case state = Case::success) {
    return window && window->mainView() && window->mainView()->loadingModel().loadingState().state == state;
}

// A controller whose dialogs answer from the test's script.
struct ControllerTest : ::testing::Test {
    QTemporaryDir directory;
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    QString saveAnswer;
    QString openAnswer;
    std::vector<QMessageBox::StandardButton> promptAnswers;
    std::vector<QString> prompts, errors;

    // The dialogs are replaced before any document is opened, since a real one would block the
    // test. They refer to the fixture, which therefore has to outlive the controller.
    std::unique_ptr<DocumentController> makeController() {
        auto controller = std::make_unique<DocumentController>(model, directory.filePath("Recent.ini"));
        DocumentController::Dialogs dialogs;
        dialogs.openFile = [this](QWidget*) { return openAnswer; };
        dialogs.saveFile = [this](QWidget*, const QString&) { return saveAnswer; };
        dialogs.askToSave = [this](QWidget*, const QString& name) {
            prompts.push_back(name);
            // Answers are used up in order, one for each prompt. A test must queue at least as
            // many as it expects, because taking the front of an empty list is undefined.
            auto answer = promptAnswers.front();
            promptAnswers.erase(promptAnswers.begin());
            return answer;
        };
        dialogs.showError = [this](QWidget*, const QString& title, const QString&) { errors.push_back(title); };
        controller->setDialogs(dialogs);
        return controller;
    }
};

// The inner block is the first session. Its end destroys the controller, so what the second
// session finds must come from the saved files.
TEST_F(ControllerTest, ANewUserMakesSavesClosesAndReopensADocument) {
    TestLog::LogCapture log({"CorvaleAppModel", "MainView"}, spdlog::level::info);
    Support::UUID projectID;
    const QString file = directory.filePath("Run 1.pack");
    {
        auto controller = makeController();
        // The guarded pointer turns null when the window is deleted, which is how the closing is
        // observed further down.
        QPointer<DocumentWindow> window = controller->newDocument();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(window); }));
        // This keeps the document alive after its window is gone, so its identifier can still be
        // looked up in the registry.
        const auto document = window->document();
        projectID = document->project()->id.read();
        document->project()->projectName.write("Run 1");
        EXPECT_TRUE(model.registry().contains(document->id()));
        // "[*]" is Qt's placeholder for the mark of unsaved changes and stays in windowTitle().
        // The title follows the file and not the project, so it reads "Untitled" although the
        // project was just named.
        EXPECT_EQ(window->windowTitle(), "Untitled[*]");

        saveAnswer = file;
        auto* saveAs = action(*window->menuBar(), "File", "Save As...");
        ASSERT_TRUE(saveAs);
        saveAs->trigger();
        EXPECT_TRUE(std::filesystem::exists(file.toStdString()));
        EXPECT_EQ(window->windowTitle(), "Run 1.pack[*]");
        EXPECT_EQ(controller->recentDocuments(), QStringList{file});

        // A change not saved yet: Cancel keeps the window, Don't Save closes it.
        window->setHasUnsavedChanges(true);
        // One answer for each of the two closes: the first is called off, the second gives up the
        // changes.
        promptAnswers = {QMessageBox::Cancel, QMessageBox::Discard};
        auto* close = action(*window->menuBar(), "File", "Close");
        ASSERT_TRUE(close);
        close->trigger();
        EXPECT_TRUE(window && window->isVisible());
        EXPECT_TRUE(model.registry().contains(document->id()));
        close->trigger();
        // The deletion may be deferred to the event loop, so it is awaited; the registry is
        // checked after that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(prompts, (std::vector<QString>{"Run 1.pack", "Run 1.pack"}));
        EXPECT_FALSE(model.registry().contains(document->id()));
    }
    // The cancelled close must not have removed the document, so exactly one removal is logged for
    // two attempts.
    const auto lines = log.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("remove document: ("); }), 1)
        << log.text();

    // The next start: a new window, and the document from Open Recent.
    auto controller = makeController();
    QPointer<DocumentWindow> untitled = controller->newDocument();
    auto* recent = recentItem(*untitled->menuBar(), "Run 1.pack");
    ASSERT_TRUE(recent);
    recent->trigger();
    // The recent file opens in a window of its own and does not take the place of the untitled
    // one. The newest window is the last in the list.
    ASSERT_EQ(controller->windows().size(), 2);
    QPointer<DocumentWindow> reopened = controller->windows().back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(reopened); }));
    EXPECT_EQ(reopened->document()->project()->id.read(), projectID);
    EXPECT_EQ(reopened->document()->project()->projectName.read(), "Run 1");
    EXPECT_FALSE(reopened->document()->data()) << "the decoded project became the document's";
    EXPECT_TRUE(model.registry().contains(reopened->document()->id()));
    EXPECT_EQ(controller->openDocument(file), reopened.data()) << "an open file is brought to the front";
    EXPECT_TRUE(errors.empty());
}

// Two kinds of bad file are told apart. Plain text is no archive: opening it gives an error and no
// window. A proper archive with the wrong content does get a window, and the failure shows there
// once decoding is tried.
TEST_F(ControllerTest, AFileWhoseProjectDoesNotDecodeOpensOnTheFailureView) {
    const auto file = directory.filePath("Damaged.pack").toStdString();
    // The bytes are a valid archive around data that is no project record, so they pass the first
    // check and fail only in the decoding.
    const auto bytes = Support::KeyedArchiver::archivedData(Support::Data(std::string_view("not a record")));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(directory.filePath("Text.pack").toStdString()) << "text";
    auto controller = makeController();
    EXPECT_FALSE(controller->openDocument(directory.filePath("Text.pack")));
    EXPECT_EQ(errors, (std::vector<QString>{"The document “Text.pack” could not be opened."}));
    QPointer<DocumentWindow> window = controller->openDocument(QString::fromStdString(file));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(window, Case::failure); }));
    EXPECT_TRUE(window->mainView()->shownText().startsWith("Unable to load project"));
}

TEST_F(ControllerTest, TheFetchWindowOpensWheneverTheResourcesAreNeeded) {
    auto controller = makeController();
    QPointer<DocumentWindow> window = controller->newDocument();
    ASSERT_TRUE(window->mainView());
    const auto file = directory.filePath("Stored.pack");
    CorvaleDocument::makeNew()->save(file.toStdString());
    QPointer<DocumentWindow> stored = controller->openDocument(file);
    // The stored document must be decoded before the first round, since the test is about showing
    // it again afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(stored); }));
    // The second round shows that the fetch window can be made again after it was closed and
    // deleted.
    for (int round = 0; round < 2; ++round) {
        model.setNeedsToFetchResources(true);
        auto* fetch = controller->singleWindow(AppWindow::fetchRessources);
        ASSERT_TRUE(fetch) << round;
        EXPECT_TRUE(fetch->isVisible()) << round;
        EXPECT_EQ(fetch->objectName(), "fetchRessources");
        EXPECT_FALSE(window->mainView()) << "document windows stay empty meanwhile";
        // The raw pointer is no longer usable once the window is deleted, so the wait looks at a
        // guarded one.
        QPointer<QWidget> closing = fetch;
        fetch->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
        // Withdrawing the need gives the document windows their main views back at once; what
        // loads inside them may take longer.
        model.setNeedsToFetchResources(false);
        ASSERT_TRUE(window->mainView()) << round;
        // The document decoded before shows again, without decoding anew.
        ASSERT_TRUE(stored->mainView());
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored->mainView()->isLoaded(); })) << round;
    }
}

TEST_F(ControllerTest, WindowAddressesOpenTheirSingleWindowOnce) {
    auto controller = makeController();
    controller->handleArguments({"viewCorvaleWindow://AboutView", "viewCorvaleWindow://AboutView"});
    auto* about = controller->singleWindow(AppWindow::aboutView);
    ASSERT_TRUE(about);
    EXPECT_EQ(about->objectName(), "AboutView");
    EXPECT_EQ(about->windowTitle(), "About Corvale");
    // The controller reports just one window of a kind, so a duplicate would not show there.
    // Counting the visible top-level widgets by object name finds it: two addresses, one window.
    int visible = 0;
    for (auto* widget : QApplication::topLevelWidgets())
        visible += widget->objectName() == "AboutView" && widget->isVisible();
    EXPECT_EQ(visible, 1);
    controller->handleArguments({"viewCorvaleWindow://ReleaseNotesView"});
    ASSERT_TRUE(controller->singleWindow(AppWindow::releaseNotesView));
    EXPECT_EQ(controller->singleWindow(AppWindow::releaseNotesView)->windowTitle(), "Corvale Release Notes");
    EXPECT_TRUE(errors.empty());
}

} // namespace

namespace {

TEST_F(ControllerTest, TheCurrentDocumentIsTheActiveWindowsAndNoMenuChecksForUpdates) {
    auto controller = makeController();
    QPointer<DocumentWindow> first = controller->newDocument();
    QPointer<DocumentWindow> second = controller->newDocument();
    // The first window is visited twice, so the current document must follow the activation and
    // not simply the order in which the windows were made.
    for (DocumentWindow* window : {first.data(), second.data(), first.data()}) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The model may learn of the activation slightly after the window system reports it, hence
        // a second wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.currentDocument() == window->document(); }));
    }
    for (auto* menuAction : first->menuBar()->actions())
        if (auto* menu = menuAction->menu())
            for (auto* item : menu->actions())
                EXPECT_FALSE(item->text().contains("Check for Updates"));
}

} // namespace

namespace {

// A start must end with one visible document window. The missing file gives one error and a new
// document in its place; the stored file opens without an error, and no extra untitled window
// comes with it.
TEST_F(ControllerTest, AStartWhoseDocumentsCannotBeOpenedStillLeavesADocumentWindow) {
    const auto stored = directory.filePath("Stored.pack");
    CorvaleDocument::makeNew()->save(stored.toStdString());
    struct Start {
        QStringList arguments;
        bool newDocument; // besides the files that open
        int errors;
    };
    const Start starts[] = {
        {{directory.filePath("Missing.pack")}, true, 1},
        {{stored}, false, 0},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.arguments.join(' ').toStdString());
        // The recorded errors belong to the fixture and would carry over from the start before,
        // whereas the controller is made anew each time and begins without windows.
        errors.clear();
        auto controller = makeController();
        controller->handleArguments(start.arguments);
        EXPECT_EQ(int(errors.size()), start.errors);
        ASSERT_EQ(controller->windows().size(), 1);
        EXPECT_EQ(controller->windows().front()->document()->isNew(), start.newDocument);
        EXPECT_TRUE(controller->windows().front()->isVisible());
    }
}

} // namespace

namespace {

// The request goes to the model, which has the controller make the window. The given project
// exists in no file yet, so closing without a question would lose it.
TEST_F(ControllerTest, ADocumentFilledWithAGivenProjectAsksBeforeItCloses) {
    auto controller = makeController();
    auto given = std::make_shared<Project>();
    given->projectName.write("Moved packets");
    model.createDocument(given);
    ASSERT_EQ(controller->windows().size(), 1);
    QPointer<DocumentWindow> window = controller->windows().front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(window); }));
    EXPECT_EQ(window->document()->project()->projectName.read(), "Moved packets");
    // The window counts as changed although the user has edited nothing, and that is what brings
    // up the prompt.
    EXPECT_TRUE(window->hasUnsavedChanges());
    promptAnswers = {QMessageBox::Cancel};
    // A false result means that the user called the closing off, so the window and its document
    // must stay.
    EXPECT_FALSE(controller->close(*window));
    // The prompt uses the window's name for a document without a file, not the project name "Moved
    // packets".
    EXPECT_EQ(prompts, std::vector<QString>{"Untitled"});
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
