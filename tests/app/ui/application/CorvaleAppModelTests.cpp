/*
 * Checks how the application model keeps track of open documents, hands out empty or filled ones
 * and passes spectrometer changes on to projects. Asking for a document calls the fixture's
 * handler, which makes one but does not register it; the tests then play the part of the loading
 * and the window by calling addDocument, setPendingEmptyDocumentLoading and documentDidAppear
 * themselves. That lets them hold a request in each intermediate state and check that its
 * completion comes neither early nor twice.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <thread>

#include "Instruments/spectrometer/Spectrometer+Notifications.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectFile.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"

using namespace Corvale;

namespace {

// A model on a notification centre of its own, whose new documents are
// made here and reported as a loading would report them.
struct AppModelTest : ::testing::Test {
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    std::vector<std::shared_ptr<CorvaleDocument>> made;

    void SetUp() override {
        // The handler stores what it makes, so that a test can tell from the size of made whether
        // the model asked for a new document or reused an old one.
        model.setNewDocumentHandler([this] {
            made.push_back(CorvaleDocument::makeNew());
            return made.back();
        });
    }
    // Writing a project and reading it back gives a document that counts as coming from a file.
    // This matters because the model reuses such a document when it is empty, but not one from
    // makeNew().
    static std::shared_ptr<CorvaleDocument> fromFile(const std::shared_ptr<Project>& project) {
        return CorvaleDocument::read(ProjectFile::data(*project));
    }
};

TEST_F(AppModelTest, ASecondAddOfTheSameDocumentChangesNothing) {
    auto first = CorvaleDocument::makeNew();
    auto second = CorvaleDocument::makeNew();
    std::vector<std::shared_ptr<CorvaleDocument>> replayed;
    model.subscribeLastAddedDocument(&model, [&](const auto& document) { replayed.push_back(document); });
    EXPECT_EQ(replayed, (std::vector<std::shared_ptr<CorvaleDocument>>{nullptr})) << "the start value first";
    model.addDocument(first);
    model.addDocument(second);
    // The spy is made after the first two additions, so its count covers the repeated one alone.
    QSignalSpy changed(&model, &CorvaleAppModel::documentsChanged);
    model.addDocument(first);
    EXPECT_EQ(changed.count(), 0);
    // Adding the first document again does not make it current either; the second stays in place.
    EXPECT_EQ(model.currentDocument(), second);
    EXPECT_EQ(model.property("currentDocumentID").toString().toStdString(), second->id().uuidString());
    EXPECT_EQ(replayed, (std::vector<std::shared_ptr<CorvaleDocument>>{nullptr, first, second}));
    EXPECT_EQ(model.registry().documents().size(), 2u);

    // A late subscriber gets the last one at once.
    std::vector<std::shared_ptr<CorvaleDocument>> late;
    model.subscribeLastAddedDocument(&model, [&](const auto& document) { late.push_back(document); });
    // A new subscriber is given the latest document and not the history: one entry here, against
    // three for the early subscriber.
    EXPECT_EQ(late, (std::vector<std::shared_ptr<CorvaleDocument>>{second}));

    // Removing the current document leaves it current.
    model.removeDocument(*second);
    // The registry and the current document are separate: removal affects the first and leaves the
    // second pointing at a document that is no longer registered.
    EXPECT_FALSE(model.registry().contains(second->id()));
    EXPECT_EQ(model.currentDocument(), second);
}

TEST_F(AppModelTest, AnEmptyDocumentReadFromAFileIsReused) {
    auto empty = fromFile(std::make_shared<Project>());
    model.addDocument(empty);
    std::optional<Support::UUID> result;
    int calls = 0;
    model.openEmptyDocument([&](std::optional<Support::UUID> id) {
        result = id;
        ++calls;
    });
    EXPECT_EQ(calls, 1) << "at once";
    // The completion carries the identifier of the project, not that of the document, which the
    // registry uses.
    EXPECT_EQ(result, empty->project()->id.read());
    EXPECT_TRUE(made.empty());
}

// Completion needs two things in order: the loading must have been reported as loaded for this
// project, and then a window with the same identifier must appear.
TEST_F(AppModelTest, ANewEmptyDocumentCompletesWhenItsWindowAppeared) {
    model.addDocument(CorvaleDocument::makeNew()); // new documents are never reused
    std::vector<std::optional<Support::UUID>> results;
    model.openEmptyDocument([&](std::optional<Support::UUID> id) { results.push_back(id); });
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(model.pendingEmptyDocumentLoading(), LoadingAction::created());
    const auto id = made[0]->project()->id.read();
    // The window appears while the state is still created. This does not complete the request and
    // is not remembered, so the window has to be reported again after loading.
    model.documentDidAppear(id);
    EXPECT_EQ(model.pendingEmptyDocumentLoading(), LoadingAction::created()) << "not loaded yet";
    model.setPendingEmptyDocumentLoading(LoadingAction::loaded(id));
    model.documentDidAppear(Support::UUID());
    EXPECT_TRUE(results.empty()) << "another window completes nothing";
    model.documentDidAppear(id);
    EXPECT_EQ(results, (std::vector<std::optional<Support::UUID>>{id}));
    // Clearing the state afterwards must not run the completion a second time.
    model.setPendingEmptyDocumentLoading(LoadingAction::none());
    EXPECT_EQ(results.size(), 1u) << "completed once";

    // A wait that replaces a pending one finishes the pending one with none.
    std::vector<std::optional<Support::UUID>> earlier, later;
    // One request can wait at a time. The second call therefore answers the first with an empty
    // result, so that its caller is not left waiting, and stays open itself.
    model.openEmptyDocument([&](auto result) { earlier.push_back(result); });
    model.openEmptyDocument([&](auto result) { later.push_back(result); });
    EXPECT_EQ(earlier, (std::vector<std::optional<Support::UUID>>{std::nullopt}));
    EXPECT_TRUE(later.empty());
}

// A subscriber to the last added document is first given the one already there. This test guards
// against the given project being written into that older document instead of the one made for the
// request.
TEST_F(AppModelTest, CreateDocumentFillsTheDocumentMadeForTheRequest) {
    auto older = fromFile(std::make_shared<Project>());
    model.addDocument(older);
    ASSERT_EQ(model.lastAddedDocument(), older);
    const auto olderProject = older->project()->id.read();

    auto given = std::make_shared<Project>();
    given->projectName.write("Moved packets");
    QSignalSpy created(&model, &CorvaleAppModel::newDocument);
    model.createDocument(given);
    ASSERT_EQ(made.size(), 1u);
    // The new document takes over the given project's identifier as well as its name.
    EXPECT_EQ(made[0]->project()->id.read(), given->id.read());
    EXPECT_EQ(made[0]->project()->projectName.read(), "Moved packets");
    EXPECT_EQ(older->project()->id.read(), olderProject) << "the replayed document stays as it was";
    EXPECT_EQ(older->project()->projectName.read(), "Untitled");
    // The made document is filled at once, but newDocument is held back until addDocument
    // registers it, so a receiver can look the identifier up.
    EXPECT_EQ(created.count(), 0) << "announced once registered";
    model.addDocument(made[0]);
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created[0][0].toString().toStdString(), made[0]->id().uuidString());
}

// Posts from a plain thread and checks that the model does its work later, on the GUI thread. The
// alert serves as the visible sign that the project was found and its reload tried.
TEST_F(AppModelTest, SpectrometerNotificationsFromAWorkerReachTheProjectsOnTheGuiThread) {
    auto document = CorvaleDocument::makeNew();
    document->project()->projectName.write("Run 9");
    const auto spectrometer = document->project()->spectrometer.read();
    ASSERT_TRUE(spectrometer);
    model.addDocument(document);
    QThread* alertThread = nullptr;
    // The direct connection records the thread that really changes the alert.
    QObject::connect(
        &model, &CorvaleAppModel::alertChanged, &model, [&] { alertThread = QThread::currentThread(); },
        Qt::DirectConnection);

    namespace N = Instruments::SpectrometerNotification;
    std::thread worker([&] {
        // The identifier as text is no identifier: dropped.
        center->post(
            {std::string(N::didChange), nullptr, {{std::string(N::uuidKey), spectrometer->uuid.read().uuidString()}}});
        // The same identifier with its proper type is the post that gets through.
        center->post({std::string(N::didChange), nullptr, {{std::string(N::uuidKey), spectrometer->uuid.read()}}});
    });
    // After the join both posts are complete, but this thread has not returned to its event loop.
    // An alert already present would therefore have been set by the worker.
    worker.join();
    EXPECT_FALSE(model.presentAlert()) << "nothing is done on the posting thread";
    // Without a reference database the reload fails: the alert tells so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.presentAlert(); }));
    EXPECT_EQ(alertThread, QThread::currentThread());
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Failed to upate project Run 9!");
    EXPECT_FALSE(model.alert()->message.empty());
}

TEST(AppModel, ANotificationAfterTheModelIsGoneQueuesNothing) {
    auto center = Support::NotificationCenter::make();
    auto model = std::make_unique<CorvaleAppModel>(*center);
    // The centre outlives the model here, so the post below reaches it with no model left. The
    // model has to have ended its subscription when it was destroyed.
    model.reset();
    namespace N = Instruments::SpectrometerNotification;
    center->post({std::string(N::didChange), nullptr, {{std::string(N::uuidKey), Support::UUID()}}});
    // Running the events gives a wrongly queued call the chance to touch the destroyed model.
    // There is no expectation to check: the test passes by getting through.
    QCoreApplication::processEvents();
}

} // namespace
