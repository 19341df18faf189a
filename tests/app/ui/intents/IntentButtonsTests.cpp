/*
 * Checks the actions that IntentButtons makes: the text, icon and tooltip each shows, and what
 * triggering it leads to. The fixture hands IntentButtons a service of its own, so a triggered
 * item leaves its intent there and posted() reads it back by type. Locator items take another way:
 * they go through the shared WindowRegistry, where the test puts its own openers and takes them
 * out again. The actions get the fixture's QObject as parent, which deletes them with the test.
 */
#include <gtest/gtest.h>

#include <QAction>

#include <memory>
#include <vector>

#include "app/appmodel/WindowRegistry.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/intents/IntentButtons.hpp"

using namespace Corvale;

namespace {

// Items post to a service of their own for the test.
struct Buttons : ::testing::Test {
    AppIntentService service;
    QObject parent;
    // IntentButtons keeps the service as a plain pointer shared by all its items, so it is set
    // before each test and reset afterwards, before the fixture's service is destroyed.
    void SetUp() override { IntentButtons::setService(&service); }
    void TearDown() override { IntentButtons::setService(nullptr); }

    // Null both when nothing was posted and when the last intent is of another type. The pointer
    // reaches into the service's current intent, so fetch it again after another trigger.
    template <typename Intent> const Intent* posted() const {
        return service.handledIntent() ? std::get_if<Intent>(&service.handledIntent()->intent) : nullptr;
    }
};

TEST_F(Buttons, DataViewerItemPostsTheViewerOfItsProject) {
    auto project = std::make_shared<Project>();
    // Without an icon name the item shows its title, and the tooltip adds "Viewer" to it.
    auto* text = IntentButtons::DataViewerButton(DataViewer::hkTrends, {}, project, &parent);
    EXPECT_EQ(text->text(), "HK Trends");
    EXPECT_EQ(text->toolTip(), "HK Trends Viewer");
    auto* icon = IntentButtons::DataViewerButton(DataViewer::waveforms, QString("waveform"), project, &parent);
    EXPECT_TRUE(icon->text().isEmpty()) << "the icon alone";
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_EQ(icon->toolTip(), "Waveforms Viewer");
    icon->trigger();
    const auto* intent = posted<OpenDataViewerIntent>();
    ASSERT_TRUE(intent && intent->locator);
    EXPECT_EQ(WindowLocators::window(*intent->locator), AppWindow::waveformsView);
    EXPECT_EQ(WindowLocators::id(*intent->locator), project->id.read());
    // Each click is a new posting.
    const auto first = service.handledIntent()->id;
    // The same item posts an equal intent again, so the id is what tells two clicks apart.
    icon->trigger();
    EXPECT_NE(service.handledIntent()->id, first);
}

TEST_F(Buttons, LabelsAndTooltipsOfTheOtherItems) {
    auto project = std::make_shared<Project>();
    struct Shown {
        QAction* action;
        QString text, toolTip;
    };
    // An empty text stands for an icon item, and an empty toolTip for an item that sets none of
    // its own.
    const Shown items[] = {
        {IntentButtons::OpenDialogButton(DialogType::filter, {}, project, &parent), "Data Filter...",
         "Presents the Data Filter setup dialog."},
        {IntentButtons::OpenDialogButton(DialogType::project, QString("gear"), project, &parent), "",
         "Presents the Project setup dialog."},
        {IntentButtons::HaldenDBButton(HaldenDBAction::uploadToHaldenDB, {}, project, &parent),
         "Upload Packets to Database...", ""},
        {IntentButtons::HaldenDBButton(HaldenDBAction::updateFromHaldenDB, QString("arrow.down"), project, &parent), "",
         "Pulls changes from the Halden database."},
        {IntentButtons::HaldenDBButton(HaldenDBAction::deleteInHaldenDB, QString("trash"), project, &parent), "", ""},
        {IntentButtons::OpenWindowButton(WindowType::about, {}, &parent), "About Corvale...", ""},
        {IntentButtons::OpenWindowButton(WindowType::settings, {}, &parent), "Settings...", ""},
        {IntentButtons::ImportDataButton(ImportDataSource::addCatalogData, project, &parent), "TAVO Catalog...", ""},
    };
    for (const auto& item : items) {
        EXPECT_EQ(item.action->text(), item.text);
        // Without a tooltip of its own an action answers its icon text.
        const auto own = item.action->toolTip() == item.action->iconText() ? QString() : item.action->toolTip();
        EXPECT_EQ(own, item.toolTip) << item.text.toStdString();
    }
}

TEST_F(Buttons, OnlyTheCatalogImportIsOffered) {
    auto project = std::make_shared<Project>();
    // A kind that is not offered gives a null action, so callers must check before adding it to a
    // menu.
    EXPECT_EQ(IntentButtons::ImportDataButton(ImportDataSource::addPacketData, project, &parent), nullptr);
    IntentButtons::ImportDataButton(ImportDataSource::addCatalogData, project, &parent)->trigger();
    ASSERT_TRUE(posted<ImportDataIntent>());
    EXPECT_FALSE(posted<ImportDataIntent>()->file) << "a catalog import names no file";
    EXPECT_EQ(posted<ImportDataIntent>()->project->id, project->id.read());
}

TEST_F(Buttons, LocatorItemOpensTheCurrentDocumentsViewer) {
    CorvaleAppModel appModel;
    std::vector<AnyWindowLocator> viewers;
    auto& registry = WindowRegistry::shared();
    // The openers capture local vectors by reference while the registry outlives the test, so both
    // are removed below before the vectors go.
    registry.setViewerOpener([&](const AnyWindowLocator& locator) { viewers.push_back(locator); });
    std::vector<AppWindow> opened;
    registry.add(AppWindow::instrumentsView, [&] { opened.push_back(AppWindow::instrumentsView); });

    // With neither a title nor an icon there is nothing to show, and no action is made.
    EXPECT_EQ(IntentButtons::LocatorButton({}, {}, AppWindow::waveformsView, appModel, &parent), nullptr);
    auto* instruments =
        IntentButtons::LocatorButton(QString("Instruments"), {}, AppWindow::instrumentsView, appModel, &parent);
    auto* waveforms =
        IntentButtons::LocatorButton(QString("Event Waveforms"), {}, AppWindow::waveformsView, appModel, &parent);
    auto* settings = IntentButtons::LocatorButton({}, QString("gear"), AppWindow::settingsView, appModel, &parent);
    instruments->trigger();
    EXPECT_TRUE(opened.empty()) << "no current document";

    auto other = CorvaleDocument::makeNew();
    auto current = CorvaleDocument::makeNew();
    appModel.addDocument(other);
    // The document added last is the current one; the other is there to show that the viewer does
    // not simply take the first.
    appModel.addDocument(current);
    instruments->trigger();
    waveforms->trigger(); // the title-only item opens the viewer as the icon item does
    // Settings goes to neither recorder, so the counts below stay at one each.
    settings->trigger();
    registry.setViewerOpener(nullptr);
    registry.remove(AppWindow::instrumentsView);
    // One entry from two clicks on Instruments: the first came before there was a document.
    EXPECT_EQ(opened, std::vector<AppWindow>{AppWindow::instrumentsView});
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(WindowLocators::window(viewers[0]), AppWindow::waveformsView);
    EXPECT_EQ(WindowLocators::id(viewers[0]), current->project()->id.read()) << "the current document's project";
    EXPECT_FALSE(service.handledIntent()) << "no intent";
}

} // namespace
