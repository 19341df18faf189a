// The query and upload sheets offscreen, used as a new user would, against
// the loopback server: Query is off while a query runs, Cancel brings the
// form back and then the alert, Stop ends an upload at once, and a finished
// upload closes its sheet.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "HubApplication.hpp"
#include "HubTestSupport.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "StorePackets.hpp"
#include "app/project/Project.hpp"
#include "app/ui/halden/HaldenQueryDefinitionView.hpp"
#include "app/ui/halden/HaldenQueryStatusView.hpp"
#include "app/ui/halden/HaldenQueryView.hpp"
#include "app/ui/halden/HaldenUploadView.hpp"
#include "viewkit/text/ScrollTextView.hpp"
#include "viewkit/windows/UndoProvider.hpp"

using namespace HubTests;
using Corvale::HaldenQueryView;
using Corvale::HaldenUploadView;

namespace {

// Conditions are waited for; the bound only ends a test that hangs.
constexpr int hang = 60000;

// The projects of the sheet tests carry data set 26, which the AID field shows in hexadecimal as
// 0000001A, and a clock epoch, so that packet times can become dates. The store and its packets
// are TAVO whatever the family says. The QOR test can live with that, as it only looks at the form
// and cancels.
std::shared_ptr<Corvale::Project> project(const std::string& family, size_t count) {
    auto made = std::make_shared<Corvale::Project>();
    made->spectrometerFamily.write(family);
    made->datasetIdentifier.write(26);
    made->instrumentClockEpoch.write(Support::Date::fromTimeIntervalSince1970(1.6e9));
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    std::vector<Shardmill::PacketPointer> packets;
    for (size_t i = 0; i < count; ++i)
        packets.push_back(StorePackets::tavo(Shardmill::TavoPacketType::status, {uint32_t(10 + i), 0, uint16_t(i)}));
    store->setPackets(std::move(packets));
    made->packetData.write(store);
    return made;
}

class Sheets : public HubTest {
  protected:
    void SetUp() override {
        HubTest::SetUp();
        // A QWidget cannot be made without a QApplication, so this has to run before a test builds
        // its sheet. Later calls return the same instance.
        application();
        account = serverAccount(server.password);
        hub = hubWith({account}, account->id());
        hub->accessToken(account); // at hand: the held answers are the sheets' own requests
        server.setInsertAnswers({});
    }
    std::shared_ptr<AccountData> account;
    std::shared_ptr<Corvale::AppHalden> hub;
};

} // namespace

TEST_F(Sheets, QueryIsOffWhileAQueryRunsAndCancelBringsTheFormBackThenTheAlert) {
    server.setPacketCount(200, "10");
    // Held before the query starts, so the count request stays unanswered and the sheet is still
    // querying while the checks below run.
    server.holdAnswers();
    HaldenQueryView sheet(*settings, *hub, {});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // QPushButton::click() does nothing on a disabled button, so a click sent too early would be
    // lost without a trace.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.queryButton()->isEnabled(); }, hang));

    sheet.queryButton()->click();
    // No events are processed between the click and this check: the sheet has to switch over
    // within the click itself.
    EXPECT_FALSE(sheet.queryButton()->isEnabled());
    ASSERT_NE(sheet.statusView(), nullptr);
    EXPECT_TRUE(sheet.statusView()->isVisible());
    // With the request at the server, the cancel below meets a query that is really under way.
    server.waitForPacketCountRequests(1);
    sheet.queryButton()->click(); // no second query beside the first
    // Gives a second query that was wrongly queued the chance to start before the counts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.model().status(), Corvale::HaldenQueryViewModel::Status::querying);

    sheet.cancelButton()->click();
    // The form is checked at once but the alert is waited for, which is the order the sheet keeps:
    // form first, then alert.
    EXPECT_TRUE(sheet.definitionView()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.alertBox() != nullptr; }, hang));
    EXPECT_EQ(sheet.alertBox()->text(), "Query failed");
    EXPECT_TRUE(sheet.isVisible());
    // Released only after the alert has been seen, so the cancelled query ended without an answer
    // from the server.
    server.releaseAnswers();
    // Both counts stay at one: neither the second click nor the cancel sent anything more.
    EXPECT_EQ(server.packetCountRequests(), 1);
    EXPECT_TRUE(server.packetQueries().size() == 1);

    sheet.alertBox()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.alertBox() == nullptr; }, hang));
    // Closing the box is not enough. The model must drop both its flag and its alert, or it would
    // still ask for an alert that the user has dismissed.
    EXPECT_FALSE(sheet.model().presentAlert());
    EXPECT_FALSE(sheet.model().alert());
}

TEST_F(Sheets, AnEmptyAnswerShowsItsAlertAndTheForm) {
    server.setPacketCount(200, "0");
    server.setPacketPages({});
    // Declared before the sheet because the sheet's callback refers to it and must not outlive it.
    // An empty answer ends in an alert and never reaches this callback.
    bool completed = false;
    HaldenQueryView sheet(*settings, *hub, [&](const auto&) { completed = true; });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.queryButton()->isEnabled(); }, hang));
    sheet.queryButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.alertBox() != nullptr; }, hang));
    EXPECT_EQ(sheet.alertBox()->text(), "No data matching the query found.");
    EXPECT_TRUE(sheet.alertBox()->informativeText().isEmpty());
    EXPECT_TRUE(sheet.definitionView()->isVisible());
    EXPECT_TRUE(sheet.queryButton()->isEnabled());
    EXPECT_FALSE(completed);
}

TEST_F(Sheets, TheFormKeepsItsChoicesInTheSettings) {
    HaldenQueryView sheet(*settings, *hub, {});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    auto* form = sheet.definitionView();
    // The fixture's settings are new and empty for each test, so these are the defaults and not
    // choices left by another test.
    EXPECT_EQ(form->instrumentPicker()->currentText(), "TAVO");
    EXPECT_EQ(form->fswPicker()->currentText(), "FSW version 9");
    // isVisible() is also false for a child of a hidden window, so this only says something
    // because the sheet is already on screen.
    EXPECT_FALSE(form->aidField()->isVisible());
    EXPECT_FALSE(form->fromField()->isVisible());
    EXPECT_EQ(form->instrumentPicker()->count(), 3);

    form->selectAidToggle()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->aidField()->isVisible(); }, hang));
    form->aidField()->setText("1a");
    // setText() does not emit editingFinished(), so the end of typing is signalled by hand. The
    // text is read as hexadecimal: 1a is 1 * 16 + 10 = 26, and the field then rewrites itself as
    // eight capital digits.
    emit form->aidField()->editingFinished();
    EXPECT_EQ(settings->haldenQueryAid(), 26);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->aidField()->text() == "0000001A"; }, hang));

    // Choosing QOR keeps the stored version number; undo brings TAVO back.
    form->instrumentPicker()->activated(2);
    EXPECT_EQ(settings->haldenQueryinstrument(), Shardmill::InstrumentType::qor);
    EXPECT_EQ(settings->haldenQueryFSW(), 9);
    // A combo box without a current entry has index -1 and an empty currentText(). The name of a
    // stored number that the list does not hold is then found in the placeholder.
    auto shownVersion = [&] {
        auto* picker = form->fswPicker();
        return picker->currentIndex() >= 0 ? picker->currentText() : picker->placeholderText();
    };
    // The picker lists QOR's versions and shows the name of the stored number.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->fswPicker()->findText("FSW 10.0") >= 0; }, hang));
    EXPECT_EQ(shownVersion().toStdString(), sheet.model().fsw());
    // One undo takes back the latest change, which is the instrument, and not the AID entered
    // before it.
    ViewKit::undoStack(form)->undo();
    EXPECT_EQ(settings->haldenQueryinstrument(), Shardmill::InstrumentType::tavo);
}

TEST_F(Sheets, StopEndsAnUploadAtOnce) {
    HaldenUploadView sheet(project("TAVO", 40), *settings, *hub);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The footer shows the account once the connection check has answered. Waiting for it keeps
    // the check apart from the upload, whose answers are held from here on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.footer()->text() == QString::fromStdString(hub->description()); },
                                hang));
    EXPECT_TRUE(sheet.aidField()->isVisible());
    EXPECT_EQ(sheet.aidField()->text(), "0000001A");
    EXPECT_EQ(sheet.compressionPicker()->count(), 4); // no LZFSE
    server.holdAnswers();
    sheet.uploadButton()->click();
    EXPECT_EQ(sheet.uploadButton()->text(), "Stop");
    EXPECT_FALSE(sheet.cancelButton()->isEnabled());
    EXPECT_FALSE(sheet.compressionPicker()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.insertRequests() >= 1; }, hang));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.reportView()->content().contains("Will upload 40 packets..."); },
                                hang));

    sheet.uploadButton()->click();
    // The answers are still held here and nothing is waited for, so Stop cannot depend on the
    // requests in flight being answered.
    EXPECT_EQ(sheet.uploadButton()->text(), "Upload");
    EXPECT_TRUE(sheet.cancelButton()->isEnabled());
    EXPECT_TRUE(sheet.compressionPicker()->isVisible());
    EXPECT_FALSE(sheet.reportView()->isVisible());
    EXPECT_FALSE(sheet.progressBar()->isVisible());
    server.releaseAnswers();
    // No answer came before Stop, so no place became free for a further request: of the 40 packets
    // at most one full set in flight was sent.
    EXPECT_LE(server.insertRequests(), int(Corvale::HaldenUploadViewModel::maximumInFlight));
}

TEST_F(Sheets, EachShowingOfTheUploadSheetChecksTheConnectionAgain) {
    HaldenUploadView sheet(project("TAVO", 1), *settings, *hub);
    // The check the sheet starts when it is made has answered: the account and
    // the project's AID arrive together.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sheet.model().databaseInfo() == hub->description(); }, hang));
    EXPECT_EQ(sheet.model().dataSetIdentifier(), 26);
    // A value that only a new check replaces with the project's AID.
    sheet.model().setDataSetIdentifier(5);
    // The first check is over by now, so its answer cannot be mistaken for that of the second.
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.model().dataSetIdentifier() == 26; }, hang));
}

TEST_F(Sheets, AFinishedUploadClosesItsSheet) {
    HaldenUploadView sheet(project("TAVO", 3), *settings, *hub);
    // The sheet stays open for this pause after a finished upload; zero lets it close without a
    // delay.
    sheet.model().setFinishPause(std::chrono::milliseconds(0));
    QSignalSpy dismissed(&sheet, &HaldenUploadView::dismissed);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The signal is emitted by hand because changing the index from code does not emit
    // activated(), which stands for a choice by the user.
    sheet.compressionPicker()->activated(sheet.compressionPicker()->findText("LZ4"));
    EXPECT_EQ(settings->get(Corvale::Preferences::databaseCompression), HaldenModels::CompressionAlgorithm::lz4);
    sheet.uploadButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed.count() == 1; }, hang));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(server.insertRequests(), 3);
}

TEST_F(Sheets, AQorUploadHasNoAidField) {
    HaldenUploadView sheet(project("QOR", 1), *settings, *hub);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_FALSE(sheet.aidField()->isVisible());
    // The picker being visible shows that the form is on screen, so the AID field is hidden for
    // QOR itself and not along with its window.
    EXPECT_TRUE(sheet.compressionPicker()->isVisible());
    sheet.cancelButton()->click();
    EXPECT_FALSE(sheet.isVisible());
}
