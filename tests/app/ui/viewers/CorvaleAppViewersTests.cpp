/*
 * Opens viewer windows against a sample and an untitled document and checks what they show as the
 * current document changes, first in one process and then, when CORVALE_APP is defined, through
 * the built executable. In process, the document controller and the viewer windows share one
 * application model, so activating or closing a document window reaches the viewers through it.
 * Since that happens in the event loop, each step waits for the model to settle before asserting.
 * The second test sees only the program's output, so it follows progress by matching log text.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include "../SampleDocument.hpp"
#include "app/appmodel/WindowRegistry.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/import/TelemetryFileImport.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/loading/MainView.hpp"
#include "app/ui/viewers/ViewerWindows.hpp"

using namespace Corvale;
using Form = ViewerDocumentChoice::Form;

namespace {

QString sampleDocument(const QTemporaryDir& directory) { return SampleDocument::write(directory); }

// The text of a label, or else the content's object name, stands for what the viewer shows. The
// content must exist, as the fallback dereferences it.
QString shown(const ViewerWindow& window) {
    const auto* label = qobject_cast<QLabel*>(window.content());
    return label ? label->text() : window.content()->objectName();
}

// The Instruments window is left out because both tests open it separately and it has no locator
// in this test.
const AppWindow viewerWindows[] = {AppWindow::packetListView,       AppWindow::hkTrendsView,
                                   AppWindow::instrumentEventsView, AppWindow::commandHistoryView,
                                   AppWindow::waveformsView,        AppWindow::catalogView};

// The application as corvale-app wires it (the process's model and window
// registry), tried as a new user would.
TEST(CorvaleAppViewers, TheSamplesViewersOpenFromTheRegistryAndFallBackWhenItCloses) {
    QTemporaryDir directory;
    const auto file = sampleDocument(directory);
    // Declared before the model, which is built on a reference to it, so that it is destroyed
    // after the model.
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    DocumentController documents(model, directory.filePath("Recent.ini"));
    ViewerWindows viewers(model);

    QPointer<DocumentWindow> untitled = documents.newDocument();
    // The time setup may arrive after newDocument returns, so the event loop runs until the model
    // has an entry for the project.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.timeSetup.contains(untitled->document()->project()->id.read()); }));
    QPointer<DocumentWindow> sample = documents.openDocument(file);
    ASSERT_TRUE(sample);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return sample->mainView()->isLoaded() && model.timeSetup.contains(sample->document()->project()->id.read());
    }));
    EXPECT_TRUE(sample->mainView()->shownText().startsWith("Sample run\n11989 packets"))
        << sample->mainView()->shownText().toStdString();
    // The open file, however it is named, is brought forward and not read
    // again: its project's identifier names one open document.
    const auto linked = directory.filePath("Linked.pack");
    ASSERT_TRUE(QFile::link(file, linked));
    for (const auto& name : {file, QDir(directory.path() + "/.").filePath("Sample run.pack"), linked})
        EXPECT_EQ(documents.openDocument(name), sample.data()) << name.toStdString();
    // The untitled and the sample window: three more opens of the same file added none.
    EXPECT_EQ(documents.windows().size(), 2);
    // Viewers opened by identifier follow the current document, so the sample must be current
    // before they open.
    sample->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.currentDocument() == sample->document(); }));
    const auto projectID = sample->document()->project()->id.read();

    // Each viewer by its identifier (following the current document) and by a locator of the sample's project.
    for (const auto window : viewerWindows) {
        SCOPED_TRACE(std::string(AppWindows::rawValue(window)));
        ASSERT_TRUE(AppWindows::open(window));
        // Opens the same viewer a second time, tied to the project. The search result is
        // dereferenced directly, so each entry of viewerWindows needs a locator kind that maps to
        // it.
        ASSERT_TRUE(WindowRegistry::shared().openViewer(WindowLocators::make(
            *std::find_if(WindowLocators::allKinds().begin(), WindowLocators::allKinds().end(),
                          [&](WindowLocatorKind kind) { return WindowLocators::window(kind) == window; }),
            projectID)));
    }
    ASSERT_TRUE(AppWindows::open(AppWindow::instrumentsView));
    // Six viewers opened in two ways make 12. The Instruments window is not among them and is
    // reached through instrumentsWindow().
    ASSERT_EQ(viewers.windows().size(), 12);
    for (auto* window : viewers.windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(shown(*window), "Sample run");
        EXPECT_EQ(window->form(), window->locator() ? Form::located : Form::current);
    }
    ASSERT_TRUE(viewers.instrumentsWindow());
    EXPECT_EQ(viewers.instrumentsWindow()->spectrometerID(), *sample->document()->project()->spectrometerUUID.read());

    // The sample closes: nothing to show until another window is current.
    sample->close();
    // The QPointer turns null once the window is destroyed, which shows that closing also deletes
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sample.isNull(); }));
    // Both forms empty out, those following the current document and those located by the closed
    // project, and the windows stay open.
    for (auto* window : viewers.windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(window->form(), Form::empty);
        EXPECT_TRUE(window->isVisible());
    }
    untitled->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.currentDocument() == untitled->document(); }));
    // The located viewers change form too: with their project closed they follow the current
    // document like the others.
    for (auto* window : viewers.windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(window->form(), Form::current);
        EXPECT_EQ(shown(*window), "Untitled");
    }
}

#ifdef CORVALE_APP
// corvale-app itself, offscreen, in a home of its own: the document given on
// its command line opens, and each viewer window and the Instruments window
// opens from a later start's window address.
TEST(CorvaleAppViewers, CorvaleAppOpensEachViewerWindowFromItsAddress) {
    QTemporaryDir home;
    const auto file = sampleDocument(home);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVALE_HOME", home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("CORVALE_LOG_LEVEL", "debug");
    QProcess app;
    app.setProcessEnvironment(environment);
    // Standard error is merged into standard output, so one buffer holds the log whichever channel
    // it is written to.
    app.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QObject::connect(&app, &QProcess::readyRead, [&] { output += app.readAll(); });
    app.start(CORVALE_APP, {file});
    ASSERT_TRUE(app.waitForStarted());
    // The later start needs a running instance to hand its addresses to, so it waits for this
    // line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.contains("listening as"); }, 60000)) << output.toStdString();

    EXPECT_FALSE(output.contains("[ViewerWindows]")) << "no viewer window comes back at launch";

    QStringList addresses;
    for (const auto window : viewerWindows)
        addresses << QString::fromStdString(AppWindows::url(window));
    addresses << QString::fromStdString(AppWindows::url(AppWindow::instrumentsView));
    QProcess second;
    // The same environment gives the second process the same home as the first.
    second.setProcessEnvironment(environment);
    second.start(CORVALE_APP, addresses);
    // This blocks without running the event loop, so what the first process prints meanwhile is
    // collected by the waits that follow.
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    for (const auto window : viewerWindows) {
        const auto raw = QByteArray::fromStdString(std::string(AppWindows::rawValue(window)));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return output.contains("open " + raw + " for the current document"); }, 60000))
            << raw.toStdString() << "\n"
            << output.toStdString();
        // Opening and showing are logged separately, so a window that opens but gets no content
        // fails here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return output.contains(raw + " shows "); }, 60000)) << raw.toStdString();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return output.contains("opening InstrumentsView"); }, 60000));
    // Checked after the waits, when the log covers the handling of the addresses.
    EXPECT_FALSE(output.contains("No window is named by")) << output.toStdString();
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(60000));
}
#endif

} // namespace
