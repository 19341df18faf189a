/*
 * Drives the content view of a document window from its welcome page to the loaded or the failure
 * page, with real documents written to a temporary directory. Loading and project set-up finish
 * asynchronously, so the tests start a view with show() and then wait on its page, its signals or
 * its alerts. A project's time set-up and resources are entered in the application model under the
 * project's id after set-up has ended, and leave it when the view disappears or its window closes.
 * Other tests cover the alerts for failed loading, failed set-up and resources, and the look of
 * the two waiting pages.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <latch>

#include "Support/documents/KeyedArchiver.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/loading/AnalyzerDocumentContentView.hpp"
#include "app/ui/loading/CorvaleAppHeader.hpp"
#include "app/ui/loading/CorvaleLoadingView.hpp"
#include "app/ui/loading/CorvaleWelcomeView.hpp"
#include "app/ui/loading/FailureView.hpp"
#include "app/ui/loading/MainView.hpp"

using namespace Corvale;
using Page = AnalyzerDocumentContentView::Page;

namespace {

// Counts lines equal to the whole message; a line that merely contains it does not count.
size_t count(const TestLog::LogCapture& log, std::string_view message) {
    const auto lines = log.lines();
    return size_t(std::count(lines.begin(), lines.end(), message));
}

// The button of a message box with this text.
QAbstractButton* button(QMessageBox& box, const QString& text) {
    // The comparison is exact, mnemonic included, and null means that the box has no such button.
    for (auto* b : box.buttons())
        if (b->text() == text) return b;
    return nullptr;
}

struct ContentViewTest : ::testing::Test {
    QTemporaryDir directory;
    // Declared before the model, which takes a reference to it on construction and so must be
    // destroyed first.
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};

    // Saving and opening again matters: a document from makeNew() goes straight to the loaded
    // page, while one opened from a file still has its project to decode and passes through the
    // loading page.
    std::shared_ptr<CorvaleDocument> stored(const char* name) {
        const auto file = directory.filePath(name).toStdString();
        auto made = CorvaleDocument::makeNew();
        made->project()->projectName.write("Stored run");
        made->save(file);
        return CorvaleDocument::open(file);
    }
    // The bytes are a proper archive of something that is not a project. Opening therefore yields
    // a document, and the failure comes later, when the view decodes the project.
    std::shared_ptr<CorvaleDocument> damaged() {
        const auto file = directory.filePath("Damaged.pack").toStdString();
        const auto bytes = Support::KeyedArchiver::archivedData(Support::Data(std::string_view("not a record")));
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when it is opened below.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return CorvaleDocument::open(file);
    }
    // The failure alerts presented over the view, still up.
    static QMessageBox* alert(AnalyzerDocumentContentView& view) {
        // A box that was dismissed but not yet deleted is hidden, and counts as no alert.
        auto* shown = view.failureAlert();
        return shown && shown->isVisible() ? shown : nullptr;
    }
};

TEST_F(ContentViewTest, EachDocumentGoesThroughItsPages) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<CorvaleDocument>(ContentViewTest&)> document;
        std::vector<Page> pages; // after the welcome page it starts on
        int welcomeGone;         // "CorvaleWelcomeView disappeared" lines
        int alerts;              // "Loading failed; presenting warning dialog" lines
        bool published;          // in the application model's tables
    };
    // A file shows one page more than a new document and logs one more disappearance of the
    // welcome view, 2 against 1, whether or not its loading then succeeds.
    const Case cases[] = {
        {"a new document", [](ContentViewTest&) { return CorvaleDocument::makeNew(); }, {Page::loaded}, 1, 0, true},
        {"a file", [](ContentViewTest& t) { return t.stored("Run.pack"); }, {Page::loading, Page::loaded}, 2, 0, true},
        {"a file whose project does not decode",
         [](ContentViewTest& t) { return t.damaged(); },
         {Page::loading, Page::failure},
         2,
         1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Capturing begins before the view exists, and afresh for each case, so the counts below
        // belong to this view alone.
        TestLog::LogCapture log({"AnalyzerDocumentContentView"}, spdlog::level::debug);
        const auto document = c.document(*this);
        AnalyzerDocumentContentView view(document, model);
        EXPECT_EQ(view.page(), Page::welcome);
        std::vector<Page> pages;
        // Connected before show(), which starts the loading; otherwise the first page changes
        // could be missed.
        QObject::connect(&view, &AnalyzerDocumentContentView::pageChanged, [&](Page page) { pages.push_back(page); });
        view.show();
        // Waits for the last expected page, then compares the whole sequence, so a skipped or
        // repeated page on the way fails too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.page() == c.pages.back(); }));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(count(log, "CorvaleWelcomeView disappeared"), size_t(c.welcomeGone)) << log.text();
        EXPECT_EQ(count(log, "Loading failed; presenting warning dialog"), size_t(c.alerts)) << log.text();
        if (c.alerts) {
            EXPECT_NE(log.text().find("error|Loading failed; presenting warning dialog"), std::string::npos);
        }
        EXPECT_EQ(bool(alert(view)), c.alerts > 0);
        const auto projectID = document->project()->id.read();
        if (c.published) {
            // The loaded page appears before the set-up has ended, and the model's entries are
            // made after that, hence a second wait.
            ASSERT_TRUE(QTest::qWaitFor([&] { return model.timeSetup.contains(projectID); }));
        }
        EXPECT_EQ(model.timeSetup.contains(projectID), c.published);
        EXPECT_EQ(model.resources.contains(projectID), c.published);
        if (c.published) {
            // The model holds the view's own objects and not copies, so other users of the tables
            // see the same state as this window.
            EXPECT_EQ(model.timeSetup.at(projectID), view.timeSetup());
            EXPECT_EQ(view.timeSetup()->project(), document->project()) << "bound to the loaded project";
            EXPECT_EQ(model.resources.at(projectID), view.resources());
            EXPECT_FALSE(document->data()) << "the decoded project is the document's";
        } else {
            EXPECT_TRUE(view.shownText().startsWith("Unable to load project\n")) << view.shownText().toStdString();
        }
        // The model is shared by all cases of the loop, so each view has to take its entries back.
        // For the damaged file there are none, and disappear() must cope with that.
        view.disappear();
        EXPECT_FALSE(model.timeSetup.contains(projectID));
        EXPECT_FALSE(model.resources.contains(projectID));
        model.removeDocument(*document);
    }
}

TEST_F(ContentViewTest, TheLoadedProjectIsEnteredOnlyOnceItsSetUpHasRun) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a failing set-up" : "a set-up");
        // Holds the set-up until the test has looked at the state in between: page loaded, nothing
        // entered yet.
        std::latch release(1);
        // Written on the set-up's thread, hence atomic. It starts as true so that a set-up that
        // never ran fails the check below as well.
        std::atomic<bool> ranOnTheGuiThread = true;
        std::shared_ptr<Project> setUpProject;
        AnalyzerDocumentContentView view(stored("Run.pack"), model);
        // Must be replaced before show(). The function refers to locals of this loop pass, so the
        // pass waits for setUpFinished before it ends.
        view.setSetUp([&](const std::shared_ptr<Project>& project, const SpiceMetaKernels&) {
            ranOnTheGuiThread = QThread::currentThread() == qApp->thread();
            setUpProject = project;
            // Blocks the calling thread; on the GUI thread this would stop the event loop that the
            // test itself waits in.
            release.wait();
            if (fails) throw std::runtime_error("no spectrometer");
        });
        QSignalSpy finished(&view, &AnalyzerDocumentContentView::setUpFinished);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.page() == Page::loaded; }));
        const auto projectID = view.timeSetup()->project()->id.read();
        EXPECT_FALSE(model.timeSetup.contains(projectID)) << "not before its set-up";
        release.count_down();
        // Once the signal has arrived the set-up has returned, so setUpProject can be read here
        // without a lock.
        ASSERT_TRUE(finished.wait());
        EXPECT_FALSE(ranOnTheGuiThread);
        EXPECT_EQ(setUpProject, view.timeSetup()->project());
        EXPECT_TRUE(model.timeSetup.contains(projectID)) << "a failed set-up still shows the project";
        EXPECT_TRUE(model.resources.contains(projectID));
        // Exactly one alert for a failed set-up, none for one that ran.
        ASSERT_TRUE(view.viewModel());
        // The alert follows from the exception: its what() text becomes the informative text,
        // under a fixed title.
        EXPECT_EQ(bool(view.packetWindowAlert()), fails);
        if (fails) {
            EXPECT_EQ(view.packetWindowAlert()->text(), "Failed to setup project properly!");
            EXPECT_EQ(view.packetWindowAlert()->informativeText(), "no spectrometer");
            EXPECT_EQ(view.findChildren<QMessageBox*>("packetWindowAlert").size(), 1);
            // Accepting the box also clears the alert in the view model, so the same failure is
            // not shown again.
            view.packetWindowAlert()->accept();
            EXPECT_FALSE(view.viewModel()->alert());
        }
        // Takes this pass's entries out of the model, which the next pass shares.
        view.disappear();
    }
}

TEST_F(ContentViewTest, AWindowClosedWhileItsProjectIsSetUpEntersNothing) {
    std::latch release(1);
    AnalyzerDocumentContentView view(stored("Run.pack"), model);
    view.setSetUp([&](const std::shared_ptr<Project>&, const SpiceMetaKernels&) { release.wait(); });
    QSignalSpy finished(&view, &AnalyzerDocumentContentView::setUpFinished);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.page() == Page::loaded; }));
    // The order is the point here: the view disappears while the set-up is still held at the
    // latch, and the set-up ends afterwards.
    view.disappear();
    release.count_down();
    // Without this wait the empty tables would prove nothing, as the set-up might not have ended
    // yet.
    ASSERT_TRUE(finished.wait());
    EXPECT_TRUE(model.timeSetup.empty());
    EXPECT_TRUE(model.resources.empty());
}

TEST_F(ContentViewTest, RetryLoadsAgainAndEachNewFailureAlertsOnce) {
    TestLog::LogCapture log({"AnalyzerDocumentContentView"}, spdlog::level::debug);
    AnalyzerDocumentContentView view(damaged(), model);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert(view); }));
    auto* first = alert(view);
    EXPECT_EQ(first->text(), "Something went wrong while opening this document. You can try again.");
    EXPECT_FALSE(first->informativeText().isEmpty()) << "the error's description";

    // The failure view's Retry while the alert is still up: no second alert.
    std::vector<Page> pages;
    // Connected after the first failure, so the list begins with the pages of the retry.
    QObject::connect(&view, &AnalyzerDocumentContentView::pageChanged, [&](Page page) { pages.push_back(page); });
    view.failureView().retryButton().click();
    // Two page changes make a full retry, loading and then failure again, since the file is still
    // damaged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.size() == 2; }));
    EXPECT_EQ(pages, (std::vector<Page>{Page::loading, Page::failure}));
    EXPECT_EQ(count(log, "Failure state re-appeared; alert already presented"), 1u) << log.text();
    EXPECT_EQ(count(log, "Loading failed; presenting warning dialog"), 1u);
    // The very same box is still up; the second failure neither replaced it nor put another on
    // top.
    EXPECT_EQ(alert(view), first);

    // The alert's Retry: loading again, and one new alert for the new failure.
    QPointer<QMessageBox> gone = first;
    button(*first, "Retry")->click();
    // The old box must be gone before the new one counts. QPointer turns null when the box is
    // deleted, so the new alert cannot be mistaken for the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull() && alert(view); }));
    EXPECT_EQ(count(log, "Loading failed; presenting warning dialog"), 2u) << log.text();

    // Cancel in the alert leaves the failure view.
    button(*alert(view), "Cancel")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alert(view); }));
    EXPECT_EQ(view.page(), Page::failure);
    // Still two: dismissing an alert while staying on the failure page does not raise another.
    EXPECT_EQ(count(log, "Loading failed; presenting warning dialog"), 2u);
}

TEST_F(ContentViewTest, CancelOnTheFailureViewClosesTheWindowWithoutAskingToSave) {
    int asked = 0;
    // The window deletes itself on closing, so it lives on the heap and a QPointer tells when it
    // is gone. The callback counts how often it is asked; the expected number is 0.
    QPointer<DocumentWindow> window = new DocumentWindow(damaged(), model, [&](DocumentWindow&) {
        ++asked;
        return false;
    });
    // Gives the window a reason to ask, so that a count of zero says something about Cancel and
    // not about an unchanged document.
    window->setHasUnsavedChanges(true);
    window->show();
    ASSERT_TRUE(window->mainView());
    auto& view = window->mainView()->contentView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.page() == Page::failure && alert(view); }));
    const auto documentID = window->document()->id();
    EXPECT_TRUE(model.registry().contains(documentID));
    // Cancel in the alert merely dismisses it; closing the window takes the failure view's own
    // Cancel.
    button(*alert(view), "Cancel")->click();
    view.failureView().cancelButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(asked, 0);
    // Closing also takes the document out of the model's registry, where it was while the window
    // was open.
    EXPECT_FALSE(model.registry().contains(documentID));
}

TEST_F(ContentViewTest, ClosingALoadedWindowRemovesItsResourcesAndTimeSetUp) {
    QPointer<DocumentWindow> window = new DocumentWindow(stored("Run.pack"), model, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->mainView()->isLoaded(); }));
    const auto projectID = window->document()->project()->id.read();
    // A loaded page does not yet mean that the entries exist, so the test waits for them;
    // otherwise their absence at the end would be trivial.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.timeSetup.contains(projectID); }));
    // Another window's entries for another project stay.
    const auto other = CorvaleDocument::makeNew();
    const auto otherID = other->project()->id.read();
    // Put straight into the tables, as there is no second window; its project id differs from the
    // window's.
    model.timeSetup[otherID] = std::make_shared<TimeSetup>(other->project());
    model.resources[otherID] = std::make_shared<Resources>();
    ASSERT_TRUE(model.timeSetup.contains(projectID));
    ASSERT_TRUE(model.resources.contains(projectID));
    int announced = 0;
    // Connected after the entries are in place, so what is counted is the announcement of the
    // removal: exactly one, though two tables change.
    QObject::connect(&model, &CorvaleAppModel::timeSetupChanged, [&] { ++announced; });
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    EXPECT_FALSE(model.timeSetup.contains(projectID));
    EXPECT_FALSE(model.resources.contains(projectID));
    EXPECT_TRUE(model.timeSetup.contains(otherID));
    EXPECT_TRUE(model.resources.contains(otherID));
    EXPECT_EQ(announced, 1);
}

TEST_F(ContentViewTest, AResourcesAlertShowsItsTitleAndOKClearsIt) {
    AnalyzerDocumentContentView view(CorvaleDocument::makeNew(), model);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.page() == Page::loaded; }));
    auto& resources = *view.resources();
    const CorvaleAlert raised{Support::UUID(), "Failed to load packet descriptions", ""};
    // The alert and its flag are stored before the alert is sent, so that whoever receives it
    // finds matching state. OK must clear both again.
    resources.alert.write(raised);
    resources.presentAlert.write(true);
    resources.alerts->send(raised);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The box is made in response to the alert, so it is looked up by object name on each turn
        // until it shows.
        box = view.findChild<QMessageBox*>("resourcesAlert");
        return box && box->isVisible();
    }));
    EXPECT_EQ(box->text(), "Failed to load packet descriptions");
    EXPECT_TRUE(box->informativeText().isEmpty());
    ASSERT_EQ(box->buttons().size(), 1);
    // A platform style may put a mnemonic into a standard button's text, such as "&OK", so the
    // ampersand is removed before comparing.
    EXPECT_EQ(box->buttons().front()->text().remove('&'), "OK");
    box->buttons().front()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !resources.presentAlert.read(); }));
    EXPECT_FALSE(resources.alert.read());
}

TEST_F(ContentViewTest, TwoResourcesFailuresInARowEachShowTheirAlert) {
    const auto document = CorvaleDocument::makeNew();
    AnalyzerDocumentContentView view(document, model);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.page() == Page::loaded; }));
    // A project of no known instrument: each cache set-up fails with an alert,
    // and the second toggles the resources' flag back to false.
    auto& resources = *view.resources();
    document->project()->spectrometerFamily.write("Other");
    // Two failures raised without returning to the event loop. The flag alone would lose them,
    // being false again after the second, so the view has to follow the sent alerts.
    resources.setUpCaches(document->project());
    resources.setUpCaches(document->project());
    ASSERT_FALSE(resources.presentAlert.read());
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown);
        QMessageBox* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            box = view.findChild<QMessageBox*>("resourcesAlert");
            return box && box->isVisible();
        }));
        EXPECT_EQ(box->text(), "Failed to load Unknown command and HK data");
        EXPECT_EQ(box->informativeText(), "Instrument Unknown not supported");
        // The boxes share one object name. Waiting until this one is deleted keeps the next pass
        // from finding it again.
        QPointer<QMessageBox> gone = box;
        box->buttons().front()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
    }
    // Gives a surplus third alert the chance to appear before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.findChild<QMessageBox*>("resourcesAlert")) << "one alert per failure";
    EXPECT_FALSE(resources.presentAlert.read());
    EXPECT_FALSE(resources.alert.read());
}

TEST_F(ContentViewTest, TheWelcomeAndLoadingPagesShareTheHeaderAndKeepAMinimumWidthOf500) {
    CorvaleWelcomeView welcome;
    CorvaleLoadingView loading;
    for (QWidget* page : {static_cast<QWidget*>(&welcome), static_cast<QWidget*>(&loading)}) {
        SCOPED_TRACE(page->objectName().toStdString());
        // Asks for less than the minimum, so the width measured after showing is the page's own
        // lower bound.
        page->resize(200, 300);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
        EXPECT_GE(page->grab().width(), 500) << "never narrower than 500";
        auto* header = page->findChild<CorvaleAppHeader*>();
        ASSERT_TRUE(header);
        const auto* symbol = header->findChild<QLabel*>("CorvaleSymbol");
        ASSERT_TRUE(symbol);
        EXPECT_FALSE(symbol->pixmap().isNull()) << "the symbol is among the resources";
        // The version label must match as a whole: text such as "Version 1.2 Build 7" passes,
        // while one without a build number does not.
        EXPECT_EQ(header->findChild<QLabel*>("appName")->text(), "Corvale");
        EXPECT_TRUE(
            header->findChild<QLabel*>("appVersion")->text().contains(QRegularExpression("^Version .+ Build \\d+$")));
        EXPECT_EQ(page->palette().color(QPalette::Window), Qt::black);
        page->resize(900, 300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->width() == 900; }));
        EXPECT_EQ(page->grab().width(), 900) << "wider proposals are filled";
    }
    // Lists the texts of the labels in the order of the page's children. Labels with a picture
    // have no text and are left out.
    const auto texts = [](QWidget& page) {
        QStringList all;
        for (auto* label : page.findChildren<QLabel*>())
            if (!label->text().isEmpty()) all << label->text();
        return all;
    };
    // The expected list is the welcome page's texts with one line appended, so the loading page
    // may differ from it in that last line alone.
    EXPECT_EQ(texts(loading), texts(welcome) << "Loading project...");
    welcome.resize(600, 300);
    loading.resize(600, 300);
    // Both pages get the same width first, because the headers are compared pixel by pixel and
    // their layout depends on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcome.width() == 600 && loading.width() == 600; }));
    EXPECT_EQ(welcome.findChild<CorvaleAppHeader*>()->grab().toImage(),
              loading.findChild<CorvaleAppHeader*>()->grab().toImage())
        << "identical headers";
}

} // namespace
