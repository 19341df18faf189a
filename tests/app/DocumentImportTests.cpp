/*
 * Checks what happens to an open document when an import or a query ends, and which intents a
 * document's window accepts. The window is a set of callbacks that append a word to a shared list,
 * so a test can compare the exact sequence of steps. Each completion takes a result holding either
 * a project or an exception, changes the document or leaves it alone, and returns an alert if
 * something failed. The intent test needs none of this and calls a static function with a table of
 * cases.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestLog/LogCapture.hpp"
#include "app/import/DocumentImport.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"

using namespace Corvale;
using D = DocumentImport;

namespace {

class DocumentImportTest : public ::testing::Test {
  protected:
    std::shared_ptr<Project> document = std::make_shared<Project>();
    // Starts out with a project other than the document, so a test can tell that an import has
    // switched it over.
    TimeSetup timeSetup{std::make_shared<Project>()};
    std::vector<std::string> steps;
    // Read when the Spice step runs, not when the window is built, so a test may set it at any
    // point before the completion call.
    bool spiceFails = false;

    D::Window window() {
        D::Window w;
        // A project other than the open document is recorded as "?", which makes the expected
        // sequence fail to match.
        w.loadPacketDescriptions = [this](const auto& p) { steps.push_back(p == document ? "descriptions" : "?"); };
        w.updatePackets = [this] { steps.push_back("packets"); };
        w.setTitle = [this](const std::string& title) { steps.push_back("title " + title); };
        w.updateSpice = [this](const auto&) {
            // Recorded before the throw, so a failed load still appears in the sequence.
            steps.push_back("spice");
            if (spiceFails) throw std::runtime_error("no kernels");
        };
        w.setUpCaches = [this](const auto&) { steps.push_back("caches"); };
        w.presentFirstPacket = [this] { steps.push_back("first packet"); };
        w.closeWindow = [this] { steps.push_back("close"); };
        return w;
    }
    std::shared_ptr<Project> imported(const std::string& name) {
        auto p = std::make_shared<Project>();
        p->projectName.write(name);
        return p;
    }
};

} // namespace

TEST_F(DocumentImportTest, ATelemetryImportIsMergedKeepingTheDocumentsIdentity) {
    D actions(document, timeSetup, window());
    // Taken before the merge, because the document object stays the same while its contents are
    // replaced.
    const auto id = document->id.read();
    const auto run = imported("Run_7");
    // Set on the imported project alone, so finding it in the time setup later shows that it
    // travelled through the document.
    run->projectDateFormat.write(DateFormat::doyLong);
    EXPECT_FALSE(actions.importCompleted(run));
    EXPECT_EQ(document->id.read(), id);
    EXPECT_EQ(document->projectName.read(), "Run_7");
    EXPECT_EQ(timeSetup.project(), document);
    EXPECT_EQ(timeSetup.dateFormat(), DateFormat::doyLong);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"descriptions", "packets", "title Run_7", "spice", "caches", "first packet"}));
}

TEST_F(DocumentImportTest, AFailedSpiceLoadIsShownAndTheOtherStepsStillRun) {
    spiceFails = true;
    D actions(document, timeSetup, window());
    TestLog::LogCapture log("AnalyzerViewModel+Import");
    const auto alert = actions.queryCompleted(imported("Query"));
    // Stops the test here when there is no alert, since the following lines dereference it.
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Failed to load Spice kernels!");
    EXPECT_EQ(alert->message, "no kernels");
    EXPECT_FALSE(alert->dismiss);
    EXPECT_EQ(steps, (std::vector<std::string>{"packets", "title Query", "spice", "caches", "first packet"}))
        << "a query reloads no packet descriptions";
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Failed to load Spice kernels!: no kernels"}));
}

TEST_F(DocumentImportTest, FailuresAndEmptyResultsAsEachWindowReportsThem) {
    D actions(document, timeSetup, window());
    // The failure is passed as a stored exception, and its what() text becomes the message of the
    // alert.
    const D::Result failed = std::make_exception_ptr(std::runtime_error("bad file"));
    struct Case {
        // A pointer to a member function lets one loop drive all three completions, which share
        // this signature.
        std::optional<D::Alert> (D::*completed)(const D::Result&);
        std::string title;
        bool dismiss;
        // The steps expected when the operation succeeds but delivers no project: the catalog
        // import does nothing, the other two close the window.
        std::vector<std::string> emptySteps;
    };
    const Case cases[] = {
        {&D::importCompleted, "Failed to import CCSDS data!", true, {"close"}},
        {&D::catalogImportCompleted, "Failed to import Catalog data!", false, {}},
        {&D::queryCompleted, "Failed to import Catalog data!", false, {"close"}},
    };
    // Compared again after the loop, to show that neither a failure nor an empty result touches
    // the document.
    const auto name = document->projectName.read();
    for (const auto& c : cases) {
        const auto alert = (actions.*c.completed)(failed);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, c.title);
        EXPECT_EQ(alert->message, "bad file");
        EXPECT_EQ(alert->dismiss, c.dismiss);
        // Drops whatever the failed call or the previous case recorded, so that only the empty
        // result is measured.
        steps.clear();
        EXPECT_FALSE((actions.*c.completed)(std::shared_ptr<Project>()));
        EXPECT_EQ(steps, c.emptySteps) << c.title;
    }
    EXPECT_EQ(document->projectName.read(), name);
}

TEST_F(DocumentImportTest, ACatalogImportReplacesTheCatalogsOnly) {
    D actions(document, timeSetup, window());
    // A single null entry serves as a marker: the size of 1 shows below whether the list was left
    // alone.
    document->catalogs.write({nullptr});
    const auto none = imported("Catalogs");
    EXPECT_FALSE(actions.catalogImportCompleted(none));
    EXPECT_TRUE(steps.empty()) << "a project without catalogs changes nothing";
    EXPECT_EQ(document->catalogs.read().size(), 1u);

    const auto withCatalogs = imported("Catalogs");
    auto catalog = std::make_shared<PacketHandler::CatalogData>(
        Shardmill::InstrumentType::tavo, Support::UUID(), PacketHandler::CatalogData::Parameters{},
        std::vector<PacketHandler::ProcessedEvent>{}, 0, 0, 0, std::map<int64_t, int64_t>{},
        std::vector<Support::UUID>{});
    // Two entries against the one already there: replacing gives 2, whereas appending would give
    // 3.
    withCatalogs->catalogs.write({catalog, catalog});
    EXPECT_FALSE(actions.catalogImportCompleted(withCatalogs));
    EXPECT_EQ(document->catalogs.read().size(), 2u);
    EXPECT_EQ(document->catalogs.read()[0], catalog);
    // The import was named "Catalogs", so the unchanged default name shows that only the catalogs
    // were taken over.
    EXPECT_EQ(document->projectName.read(), "Untitled");
    EXPECT_EQ(steps, (std::vector<std::string>{"packets", "caches"}));
}

TEST(DocumentIntents, AreTakenOverOnlyForTheirDocument) {
    const Support::UUID mine, other;
    struct Case {
        D::Intent intent;
        // Empty means that the intent is accepted but opens no dialog, which differs from an
        // intent that is refused and yields no action at all.
        std::optional<D::PresentedDialog> dialog;
    };
    using P = D::PresentedDialog;
    const Case cases[] = {
        {D::ImportDataIntent{mine, D::ImportDataSource::addCatalogData}, P::presentCatalogImportDialog},
        {D::ImportDataIntent{mine, D::ImportDataSource::addPacketData}, std::nullopt},
        {D::CreateProjectIntent{mine, D::NewProjectSource::ccsdsFile}, P::presentCCSDSImportDialog},
        {D::CreateProjectIntent{mine, D::NewProjectSource::ccsdsSocket}, P::presentCCSDSSocketDialog},
        {D::CreateProjectIntent{mine, D::NewProjectSource::haldenQuery}, P::presentHaldenQueryDialog},
        {D::HaldenDBIntent{mine, D::HaldenDBAction::uploadToHaldenDB}, P::presentHaldenUploadDialog},
        {D::HaldenDBIntent{mine, D::HaldenDBAction::other}, std::nullopt},
        {D::OpenDialogIntent{mine, D::DialogType::project}, P::presentProjectDialog},
        {D::OpenDialogIntent{mine, D::DialogType::filter}, P::presentFilterDialog},
    };
    for (const auto& c : cases) {
        const auto action = D::handle(c.intent, mine);
        ASSERT_TRUE(action) << c.intent.index();
        EXPECT_EQ(action->dialog, c.dialog) << c.intent.index();
        // The same intent offered to a document with another id has to be refused.
        EXPECT_FALSE(D::handle(c.intent, other)) << c.intent.index();
    }
    // An intent that names no document is refused too, rather than matching whichever one is
    // asked.
    EXPECT_FALSE(D::handle(D::OpenDialogIntent{std::nullopt, D::DialogType::project}, mine));
    EXPECT_EQ(D::handle(D::OpenDataViewerIntent{mine, std::string("hk-trends")}, mine)->openWindow, "hk-trends");
}
