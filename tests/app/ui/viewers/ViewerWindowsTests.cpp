/*
 * Checks how viewer windows are opened, shared, filled and emptied as documents come and go in an
 * application model. The fixture supplies the model and a window registry; a test builds
 * ViewerWindows on both, opens windows through the registry or directly, then loads, switches or
 * closes documents and looks at the same windows again. Window identity is compared by pointer,
 * content by the string that `shown` returns. The registry belongs to the fixture and so outlives
 * a test's ViewerWindows.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "app/appmodel/WindowRegistry.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/viewers/ViewerWindows.hpp"

using namespace Corvale;
using Form = ViewerDocumentChoice::Form;

namespace {

// An application model with documents entered as loaded windows enter them.
struct ViewerWindowsTest : ::testing::Test {
    // Declared before the model, since members are built in declaration order and the model's
    // constructor takes the center.
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    WindowRegistry registry;

    // Enters a named document with a time setup keyed by its project's id. The signal follows the
    // map entry, so a listener that reads the map finds it there.
    std::shared_ptr<CorvaleDocument> loaded(const std::string& name) {
        auto document = CorvaleDocument::makeNew();
        document->project()->projectName.write(name);
        model.addDocument(document);
        const auto projectID = document->project()->id.read();
        model.timeSetup[projectID] = std::make_shared<TimeSetup>(document->project());
        emit model.timeSetupChanged();
        return document;
    }
    // Takes back what `loaded` did: the time setup goes first and is announced while the document
    // is still in the model. The caller's shared pointer keeps the document itself alive.
    void close(const std::shared_ptr<CorvaleDocument>& document) {
        model.timeSetup.erase(document->project()->id.read());
        emit model.timeSetupChanged();
        model.removeDocument(*document);
    }
    // Gives the label's text, or the object name of content that is no label, which is how an
    // empty window reads as "emptyViewer". The content must not be null, because the fallback
    // dereferences it.
    static QString shown(ViewerWindow& window) {
        const auto* label = qobject_cast<QLabel*>(window.content());
        return label ? label->text() : window.content()->objectName();
    }
};

TEST_F(ViewerWindowsTest, EachKindOpensItsNamedWindowAndEqualLocatorsShareOne) {
    ViewerWindows viewers(model, registry);
    const auto document = loaded("Run 1");
    const auto id = document->project()->id.read();
    struct Kind {
        WindowLocatorKind kind;
        const char* identifier;
        const char* title;
    };
    const Kind kinds[] = {
        {WindowLocatorKind::packetList, "packetListView", "Packets"},
        {WindowLocatorKind::hkTrends, "HKkTrendsView", "Housekeeping Trends"},
        {WindowLocatorKind::instrumentEvents, "InstrumentEventsView", "Instrument Events"},
        {WindowLocatorKind::commandHistory, "CommandHistoryView", "Executed Commands"},
        {WindowLocatorKind::waveforms, "WaveformsView", "Event Waveforms"},
        {WindowLocatorKind::catalog, "CatalogView", "Event Catalog"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.identifier);
        ASSERT_TRUE(registry.openViewer(WindowLocators::make(k.kind, id)));
        auto* window = viewers.window(k.kind, id);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->objectName(), k.identifier);
        EXPECT_EQ(window->windowTitle(), k.title);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(shown(*window), "Run 1");
        // One comparison covers both cases: the waveforms window must measure 721 by 585, and the
        // other five kinds must not.
        EXPECT_EQ(window->size() == QSize(721, 585), k.kind == WindowLocatorKind::waveforms);
        registry.openViewer(WindowLocators::make(k.kind, id));
        EXPECT_EQ(viewers.window(k.kind, id), window) << "an equal locator brings its window forward";
    }
    EXPECT_EQ(viewers.windows().size(), 6) << "one id, six kinds: six windows";
    // The fresh UUID belongs to no loaded document, yet a window opens: a locator need not lead to
    // a project.
    ASSERT_TRUE(registry.openViewer(PacketListWindowLocator(Support::UUID())));
    EXPECT_EQ(viewers.windows().size(), 7) << "another id opens a further window";
}

TEST_F(ViewerWindowsTest, AWindowFollowsItsDocumentAndFallsBackToTheCurrentOne) {
    ViewerWindows viewers(model, registry);
    const auto first = loaded("First");
    const auto second = loaded("Second");
    model.setCurrentDocument(first);
    auto* catalog = viewers.open(CatalogWindowLocator(second->project()->id.read()));
    EXPECT_EQ(catalog->form(), Form::located);
    EXPECT_EQ(shown(*catalog), "Second");
    // By identifier alone: the current document.
    ASSERT_TRUE(registry.open(AppWindow::packetListView));
    // A viewer opened by identifier is found under its kind and no id. The QPointer turns null if
    // the window is deleted, which a raw pointer would not show.
    QPointer<ViewerWindow> packets = viewers.window(WindowLocatorKind::packetList, std::nullopt);
    ASSERT_TRUE(packets);
    EXPECT_EQ(packets->form(), Form::current);
    EXPECT_EQ(shown(*packets), "First");
    // Event Waveforms shows the document it names, like the other viewers.
    auto* waveforms = viewers.open(WaveformsWindowLocator(second->project()->id.read()));
    EXPECT_EQ(shown(*waveforms), "Second");
    // The second switch leaves the first document current again, so a waveforms window that
    // followed the current document would now read "First".
    model.setCurrentDocument(second);
    model.setCurrentDocument(first);
    EXPECT_EQ(shown(*waveforms), "Second") << "another current document does not take it over";

    model.setCurrentDocument(second);
    EXPECT_EQ(shown(*catalog), "Second") << "the located document stays";
    EXPECT_EQ(shown(*packets), "Second");
    EXPECT_EQ(shown(*waveforms), "Second");

    // The second document is both the current one and the one the catalog names, so this close
    // empties both windows. The first is still in the model but is not made current until the call
    // further down.
    close(second);
    EXPECT_EQ(catalog->form(), Form::empty) << "its document closed and no other is current";
    EXPECT_EQ(shown(*catalog), "emptyViewer");
    EXPECT_EQ(shown(*packets), "emptyViewer");
    model.setCurrentDocument(first);
    // The id the catalog was opened with no longer leads to a document, so it shows the current
    // one; its form has gone from located through empty to current.
    EXPECT_EQ(catalog->form(), Form::current);
    EXPECT_EQ(shown(*catalog), "First");
    EXPECT_EQ(shown(*packets), "First");
    EXPECT_TRUE(packets->isVisible()) << "a viewer window never closes itself";
}

TEST_F(ViewerWindowsTest, AWindowWithNothingToShowStillComesUpAsAWindow) {
    ViewerWindows viewers(model, registry);
    for (const auto kind : WindowLocators::allKinds()) {
        SCOPED_TRACE(AppWindows::rawValue(WindowLocators::window(kind)));
        ASSERT_TRUE(registry.open(WindowLocators::window(kind)));
        auto* window = viewers.window(kind, std::nullopt);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->form(), Form::empty);
        // Waiting runs the event loop until the window system exposes the window; isVisible would
        // be true as soon as it is shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << "an empty window is still one to see";
        EXPECT_FALSE(window->size().isEmpty());
    }
}

TEST_F(ViewerWindowsTest, AKindsContentComesFromItsFactoryAndIsMadeAgainOnlyForAnotherChoice) {
    ViewerWindows viewers(model, registry);
    std::vector<ViewerContext> made;
    // Recording the context makes the size of `made` the number of times content was built, and
    // the returned label lets `shown` read the result.
    viewers.setContentFactory(WindowLocatorKind::hkTrends, [&](const ViewerContext& context) {
        made.push_back(context);
        return new QLabel("trends of " + QString::fromStdString(context.project->projectName.read()));
    });
    const auto first = loaded("First");
    const auto second = loaded("Second");
    model.setCurrentDocument(first);
    auto* trends = viewers.open(WindowLocatorKind::hkTrends, std::nullopt);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, WindowLocatorKind::hkTrends);
    EXPECT_EQ(made[0].document, first);
    EXPECT_EQ(made[0].project, first->project());
    EXPECT_EQ(made[0].timeSetup, model.timeSetup.at(first->project()->id.read()));
    EXPECT_EQ(&made[0].appModel, &model);
    EXPECT_EQ(shown(*trends), "trends of First");
    // Neither step alters the choice: the time setups are untouched and the first document is
    // already current. Rebuilding on both would bring the count to 3.
    emit model.timeSetupChanged();
    model.setCurrentDocument(first);
    EXPECT_EQ(made.size(), 1u) << "the same choice keeps its content";
    model.setCurrentDocument(second);
    ASSERT_EQ(made.size(), 2u) << "another project, another content";
    EXPECT_EQ(shown(*trends), "trends of Second");
    EXPECT_EQ(shown(*viewers.open(WindowLocatorKind::packetList, std::nullopt)), "Second")
        << "other kinds keep the label";
}

TEST_F(ViewerWindowsTest, TheInstrumentsWindowIsSingleAndOpensTheCurrentSpectrometer) {
    ViewerWindows viewers(model, registry);
    ASSERT_TRUE(registry.open(AppWindow::instrumentsView));
    QPointer<InstrumentsWindow> window = viewers.instrumentsWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), "InstrumentsView");
    EXPECT_EQ(window->windowTitle(), "Instruments");
    EXPECT_EQ(window->spectrometerID(), Instruments::BuiltInIdentifier::tavo());
    EXPECT_TRUE(qobject_cast<QLabel*>(window->content())->text().startsWith("Tavo"));

    const auto document = loaded("Ruma run");
    document->project()->spectrometerUUID.write(Instruments::BuiltInIdentifier::ruma());
    ASSERT_TRUE(registry.open(AppWindow::instrumentsView));
    EXPECT_EQ(viewers.instrumentsWindow(), window.data()) << "one window";
    EXPECT_EQ(window->spectrometerID(), Instruments::BuiltInIdentifier::ruma());
    // The document object lives on through this test's pointer, so the return to Tavo comes from
    // its leaving the model.
    close(document);
    registry.open(AppWindow::instrumentsView);
    EXPECT_EQ(window->spectrometerID(), Instruments::BuiltInIdentifier::tavo()) << "a closed document names none";
}

TEST_F(ViewerWindowsTest, TheRegistryOpensViewersOnlyWhileTheWindowsLive) {
    {
        // Construction registers the viewer kinds and the instruments window. The end of this
        // inner scope destroys the object, after which the registry must answer the same requests
        // with false.
        ViewerWindows viewers(model, registry);
        for (const auto kind : WindowLocators::allKinds())
            EXPECT_TRUE(registry.contains(WindowLocators::window(kind)));
        EXPECT_TRUE(registry.contains(AppWindow::instrumentsView));
    }
    EXPECT_FALSE(registry.openViewer(PacketListWindowLocator(Support::UUID())));
    EXPECT_FALSE(registry.open(AppWindow::catalogView));
    EXPECT_FALSE(registry.open(AppWindow::instrumentsView));
}

} // namespace
