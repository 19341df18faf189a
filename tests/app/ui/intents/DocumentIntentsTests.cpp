/*
 * Runs intents through real document windows: a posted intent has to reach the window of the
 * project it names and end as a dialog request on that window's target. The fixture wires the
 * controller, the service and the application's observer together, and the tests enter by posting,
 * by a button or by the command line. Documents load asynchronously, so requests are waited for.
 * The last test covers the translated texts alone.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectFile.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/intents/ApplicationIntents.hpp"
#include "app/ui/intents/DocumentIntentTarget.hpp"
#include "app/ui/intents/IntentButtons.hpp"
#include "app/ui/intents/IntentCommandLine.hpp"
#include "app/ui/intents/IntentTexts.hpp"
#include "app/ui/loading/AnalyzerDocumentContentView.hpp"
#include "app/ui/loading/MainView.hpp"

using namespace Corvale;

namespace {

constexpr int patience = 60000; // ms a loaded machine may take to load a document

// The members depend on those above them: the model refers to the notification center, and the
// controller refers to the model and keeps its recent list in the temporary directory.
struct DocumentIntents : ::testing::Test {
    QTemporaryDir directory;
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    AppIntentService service;
    std::unique_ptr<DocumentController> documents;
    std::unique_ptr<ApplicationIntents> application;

    void SetUp() override {
        documents = std::make_unique<DocumentController>(model, directory.filePath("Recent.ini"));
        application = std::make_unique<ApplicationIntents>(service);
        // Connects the observer with the controller, so both must exist before this call.
        application->attach(*documents);
    }
    void TearDown() override {
        // The observer is attached to the controller, so it goes first.
        application.reset();
        documents.reset();
    }

    // A project document on disk; its project's identifier.
    QString documentFile(const QString& name, Support::UUID& projectID) {
        Project project;
        projectID = project.id.read();
        const auto bytes = ProjectFile::data(project);
        QFile file(directory.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        return file.fileName();
    }
    // Accepts a null window and one without a main view yet, which makes it usable as a polling
    // condition from the start.
    static bool loaded(DocumentWindow* window) {
        return window && window->mainView() && window->mainView()->isLoaded();
    }
    static DocumentIntentTarget* targetOf(DocumentWindow* window) { return window->findChild<DocumentIntentTarget*>(); }
};

TEST_F(DocumentIntents, TheWindowOfTheNamedProjectPresentsTheDialog) {
    auto* first = documents->newDocument();
    Support::UUID secondID;
    auto* second = documents->openDocument(documentFile("Second.pack", secondID));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(first) && loaded(second); }, patience));
    // Attached once both windows are loaded and before the posting, so each count covers this
    // intent alone.
    QSignalSpy firstAsked(targetOf(first), &DocumentIntentTarget::dialogRequested);
    QSignalSpy secondAsked(targetOf(second), &DocumentIntentTarget::dialogRequested);
    service.post(OpenDialogIntent::make(DialogType::filter, second->document()->project()));
    ASSERT_TRUE(secondAsked.wait(patience));
    EXPECT_EQ(secondAsked[0][0].value<PresentedDialog>(), PresentedDialog::presentFilterDialog);
    // The packet window's model holds the dialog to present.
    ASSERT_TRUE(second->mainView()->contentView().viewModel());
    EXPECT_EQ(second->mainView()->contentView().viewModel()->presentDialog(), PresentedDialog::presentFilterDialog);
    // The first window has to stay untouched in its model as well as in its signals.
    EXPECT_FALSE(first->mainView()->contentView().viewModel()->presentDialog());
    EXPECT_EQ(firstAsked.count(), 0);
    EXPECT_FALSE(service.handledIntent());
    EXPECT_EQ(second->document()->project()->id.read(), secondID) << "the project the file holds";
}

TEST_F(DocumentIntents, AWindowOpenedAfterThePostingReceivesItOnceLoaded) {
    auto* first = documents->newDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(first); }, patience));
    Support::UUID laterID;
    const auto file = documentFile("Later.pack", laterID);
    // A second project object given the identifier from the file. The two share nothing else, so a
    // match shows that the identifier alone decides.
    Project named;
    named.id.write(laterID);
    service.post(HaldenDBIntent{HaldenDBAction::uploadToHaldenDB, ProjectEntity::make(&named)});
    auto* later = documents->openDocument(file);
    ASSERT_TRUE(later);
    // The intent was posted before the window existed. The spy can still be attached after
    // opening, because the request comes only once the document has loaded.
    QSignalSpy asked(targetOf(later), &DocumentIntentTarget::dialogRequested);
    ASSERT_TRUE(asked.wait(patience));
    EXPECT_EQ(asked[0][0].value<PresentedDialog>(), PresentedDialog::presentHaldenUploadDialog);
    EXPECT_FALSE(service.handledIntent());
}

TEST_F(DocumentIntents, CreateProjectReusesTheEmptyDocumentsWindow) {
    IntentButtons::setService(&service);
    Support::UUID emptyID;
    auto* window = documents->openDocument(documentFile("Empty.pack", emptyID));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded(window) && model.currentDocument() == window->document(); }, patience));
    QSignalSpy asked(targetOf(window), &DocumentIntentTarget::dialogRequested);
    auto* create = IntentButtons::CreateProjectButton(NewProjectSource::haldenQuery, model, window);
    EXPECT_EQ(create->text(), "Halden Query...");
    create->trigger();
    // The result is kept in a variable so that the shared service pointer is cleared before the
    // assertion, which would leave the test at once and with the pointer still set.
    const bool presented = asked.wait(patience);
    IntentButtons::setService(nullptr);
    ASSERT_TRUE(presented);
    EXPECT_EQ(asked[0][0].value<PresentedDialog>(), PresentedDialog::presentHaldenQueryDialog);
    EXPECT_EQ(documents->windows().size(), 1) << "no second window";
}

TEST_F(DocumentIntents, ACommandLineRequestGoesToTheNamedDocumentOrToNone) {
    std::vector<QString> errors;
    auto dialogs = DocumentController::standardDialogs();
    // Replaces the error dialog with a record of its title; the other dialogs keep their standard
    // behaviour.
    dialogs.showError = [&](QWidget*, const QString& title, const QString&) { errors.push_back(title); };
    documents->setDialogs(dialogs);
    auto* current = documents->newDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(current); }, patience));
    std::vector<std::optional<Support::UUID>> posted; // the projects the posted intents name
    QObject watching;
    service.observe(&watching, [&](const std::optional<HandledIntent>& value) {
        // Yields null both for an emptied slot and for intents of another type, so only dialog
        // intents are recorded. A dialog intent without a project is recorded as an empty
        // optional, which tells it from no posting at all.
        if (const auto* dialog = value ? std::get_if<OpenDialogIntent>(&value->intent) : nullptr)
            posted.push_back(dialog->project ? std::optional(dialog->project->id) : std::nullopt);
    });

    // A file that cannot be opened: one error, and no other window is asked.
    QFile bad(directory.filePath("Bad.pack"));
    // Plain text is no project document, so opening it has to fail although the file exists and
    // can be read.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("plain text");
    bad.close();
    IntentCommandLine::handle({"--dialog", "project", bad.fileName()}, *documents, model, service);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(posted.empty()) << "the current document is not the one named";

    // A readable file: its own window, once loaded.
    Support::UUID namedID;
    IntentCommandLine::handle({"--dialog", "filter", documentFile("Named.pack", namedID)}, *documents, model, service);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posted.empty(); }, patience));
    // Exactly one entry with the identifier from the file: the request went neither to the current
    // document nor out twice.
    EXPECT_EQ(posted, (std::vector<std::optional<Support::UUID>>{namedID}));
    EXPECT_EQ(errors.size(), 1u);
}

// A translation of one key of the "Intents" table.
struct GermanIntents : QTranslator {
    QString translate(const char* context, const char* source, const char*, int) const override {
        // A null string tells Qt that there is no translation here, which lets the lookup go on to
        // the default text.
        return QByteArray(context) == "Intents" && QByteArray(source) == "DialogIntent.project.label" ? "Projekt..."
                                                                                                      : QString();
    }
    // No translation file is loaded, so the base class would call this translator empty.
    bool isEmpty() const override { return false; }
};

TEST(IntentTexts, TranslationsComeFromTheIntentsTableWithEnglishDefaults) {
    GermanIntents german;
    QCoreApplication::installTranslator(&german);
    // All texts are fetched while the translator is installed, and compared after it is removed,
    // so it does not stay behind for other tests.
    const auto project = IntentTexts::label(DialogType::project);
    const auto filter = IntentTexts::label(DialogType::filter);
    const auto deleteHelp = IntentTexts::help(HaldenDBAction::deleteInHaldenDB);
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(project, "Projekt...");
    EXPECT_EQ(filter, "Data Filter...");
    EXPECT_EQ(deleteHelp, "");
    // The same key gives English again, so the label is looked up at each call and not kept from
    // the first one.
    EXPECT_EQ(IntentTexts::label(DialogType::project), "Project...");
}

} // namespace
