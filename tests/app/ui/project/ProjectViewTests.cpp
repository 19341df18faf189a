/*
 * Drives the project dialog with synthetic clicks and keys and checks what it shows, what its
 * model holds and what OK hands back. The Dialog helper builds the view on a document and collects
 * the projects passed to the completion; type and choose then act on its fields and pickers. An
 * edit travels from a widget to the view model and its copy, and the widget shows the model's
 * value again in its own format. The document keeps its old values throughout, which several tests
 * confirm after OK or Cancel.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <ctime>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "SpiceUI/SpiceSetupView.hpp"
#include "ProjectFixtures.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/project/AdpTimeView.hpp"
#include "app/ui/project/AidValidator.hpp"
#include "app/ui/project/ProjectAdpView.hpp"
#include "app/ui/project/ProjectGeneralView.hpp"
#include "app/ui/project/ProjectInstrumentView.hpp"
#include "app/ui/project/ProjectSpaceView.hpp"
#include "app/ui/project/ProjectView.hpp"
#include "app/ui/project/ProjectViewModel.hpp"
#include "viewkit/windows/UndoProvider.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;
using ProjectFixtures::projectWith;
using ProjectFixtures::science;
using ProjectFixtures::status;
using Tabs = ProjectView::Tabs;

namespace {

// The dialog on screen, as the document window shows it.
struct Dialog {
    // The constructor uses EXPECT because the ASSERT macros return from the function they stand
    // in, which a constructor does not allow. A window that never appears is therefore reported,
    // but the test goes on.
    explicit Dialog(std::shared_ptr<Project> document)
        : project(std::move(document)), timeSetup(std::make_shared<TimeSetup>(project)),
          view(project, timeSetup, [this](std::shared_ptr<Project> copy) { returned.push_back(copy); }) {
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    ProjectGeneralView& general() { return *view.generalView(); }
    ProjectInstrumentView& instrument() { return *view.instrumentView(); }
    QUndoStack& undo() { return *ViewKit::undoStack(&view); }
    // Tabs come and go with the project's settings, so the index is looked up by title on each
    // call. A failed ASSERT in here ends only this helper, not the test that called it.
    void clickTab(Tabs tab) {
        auto* bar = view.tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == ProjectView::title(tab)) {
                // A tab that has just appeared is laid out first.
                ASSERT_TRUE(QTest::qWaitFor([&] { return bar->tabAt(bar->tabRect(i).center()) == i; }));
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            }
        // This also catches a tab that is not in the bar, as the loop then clicks nothing and the
        // selection stays where it was.
        ASSERT_EQ(view.selectedTab(), tab);
    }

    std::shared_ptr<Project> project;
    std::shared_ptr<TimeSetup> timeSetup;
    std::vector<std::shared_ptr<Project>> returned;
    // The view comes last because members are built in declaration order and destroyed in reverse.
    // Its constructor needs project and timeSetup, and its completion writes into returned, which
    // has to outlive it.
    ProjectView view;
};

// Types into a field as a user does, then Return.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    // Backspace removes the selected text on its own, so an empty text leaves a truly empty field
    // for Return to submit.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Steps a closed picker with the arrow keys to the entry with the text.
void choose(QComboBox* picker, const QString& text) {
    const int target = picker->findText(text);
    // Without this stop a missing entry would give the target -1, which the arrow keys never
    // reach, and the loop below would not end.
    ASSERT_GE(target, 0) << text.toStdString();
    // Each key press moves one entry, so the entries in between become current on the way.
    while (picker->currentIndex() != target)
        QTest::keyClick(picker, picker->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

} // namespace

TEST(ProjectView, FileProjectWithOneAid) {
    // Two science packets share one AID and the status packet adds none, so the project counts as
    // one data set.
    Dialog dialog(projectWith({science(0x1234), status(5), science(0x1234)}));
    auto& general = dialog.general();
    EXPECT_EQ(dialog.view.selectedTab(), Tabs::general);
    EXPECT_TRUE(dialog.view.showsTab(Tabs::general) && dialog.view.showsTab(Tabs::instrument));
    EXPECT_FALSE(dialog.view.showsTab(Tabs::adp));
    EXPECT_FALSE(dialog.view.showsTab(Tabs::space)) << "development";
    EXPECT_FALSE(general.multipleDataSetsToggle()->isVisible());
    ASSERT_TRUE(general.identifierRow()->isVisible());
    EXPECT_EQ(general.identifierLabel()->text(), "Identifier");
    EXPECT_TRUE(general.identifierField()->isEnabled());
    EXPECT_TRUE(general.wandButton()->isVisible());
    EXPECT_EQ(general.identifierField()->text(), "00000000") << "no identifier yet";

    general.wandButton()->click();
    EXPECT_EQ(general.identifierField()->text(), "00001234");
    // The text is read as hexadecimal, 1A being 1 * 16 + 10 = 26, and Return rewrites it padded to
    // eight digits.
    type(general.identifierField(), "1A");
    EXPECT_EQ(dialog.view.model().dataSetIdentifier(), 26);
    EXPECT_EQ(general.identifierField()->text(), "0000001A");
    general.wandButton()->click();
    EXPECT_EQ(general.identifierField()->text(), "00001234") << "the wand puts the packets' AID back";

    // Text the field cannot hold is refused while typing.
    type(general.identifierField(), "100000000");
    EXPECT_EQ(dialog.view.model().dataSetIdentifier(), 0x10000000) << "the ninth digit is refused";
    type(general.identifierField(), "-1");
    EXPECT_EQ(dialog.view.model().dataSetIdentifier(), 1) << "the sign is refused";
    // The model still holds 1 from the text before, and the field falls back to showing it.
    type(general.identifierField(), "");
    EXPECT_EQ(dialog.view.model().dataSetIdentifier(), 1) << "an empty field keeps the identifier";
    EXPECT_EQ(general.identifierField()->text(), "00000001");
    // The validator may change the text and the position it is given, so both have to be
    // variables, and each pass works on a copy. Signs, a 0x prefix, a letter beyond F and a ninth
    // digit are Invalid rather than Intermediate, which is what makes a line edit refuse the key
    // press.
    for (QString text : {"100000000", "-1", "+1", "0x1", "G"}) {
        int position = 0;
        EXPECT_EQ(AidValidator().validate(text, position), QValidator::Invalid) << text.toStdString();
    }
    // Eight digits of F are the largest value that fits the field.
    QString full("FFFFFFFF");
    int position = 0;
    EXPECT_EQ(AidValidator().validate(full, position), QValidator::Acceptable);

    dialog.view.okButton()->click();
    ASSERT_EQ(dialog.returned.size(), 1u);
    // The last accepted entry was 1. The document never had an identifier and still has none.
    EXPECT_EQ(dialog.returned[0]->datasetIdentifier.read(), 1);
    EXPECT_EQ(dialog.project->datasetIdentifier.read(), std::nullopt);
}

TEST(ProjectView, RemoteDatabaseAndAdpProjects) {
    {
        auto project = projectWith({science(7)});
        // The source alone decides here: a project from the database shows the toggle and hides
        // the identifier row, although its packets carry a single AID.
        project->source.write(ProjectSource::dataBase);
        Dialog dialog(project);
        auto& general = dialog.general();
        EXPECT_TRUE(general.multipleDataSetsToggle()->isVisible());
        EXPECT_FALSE(general.identifierRow()->isVisible());
        general.multipleDataSetsToggle()->click();
        EXPECT_TRUE(dialog.view.model().multipleDataSets());
        EXPECT_FALSE(general.identifierRow()->isVisible()) << "whatever the toggle's state";
        general.multipleDataSetsToggle()->click();
        EXPECT_FALSE(general.identifierRow()->isVisible());
    }
    {
        auto project = projectWith({science(0x10), science(0x11)});
        Dialog dialog(project);
        // With two AIDs the wand has none to fill in. It marks the project as several data sets
        // instead, and the row disappears.
        dialog.general().wandButton()->click();
        EXPECT_FALSE(dialog.general().identifierRow()->isVisible()) << "two AIDs: several data sets";
    }
    auto project = projectWith({science(0x2A)});
    Shardmill::AccountabilityDataProduct adp;
    adp.aidHex = "0000002A";
    adp.status = Shardmill::AccountabilityDataProduct::Status::partial;
    // Clock values arrive as named texts. The start parses to 1000.5, while the end is no number
    // and is shown as 0 below.
    adp.startSclk = {{"acquired_start_sclk", "1000.5"}};
    adp.endSclk = {{"acquired_end_sclk", "no number"}};
    project->adp.write(adp);
    project->datasetIdentifier.write(0x2A);
    Dialog dialog(project);
    auto& general = dialog.general();
    EXPECT_EQ(general.identifierLabel()->text(), "AID");
    EXPECT_FALSE(general.identifierField()->isEnabled());
    EXPECT_FALSE(general.wandButton()->isVisible());
    EXPECT_EQ(general.identifierField()->text(), "0000002A");
    ASSERT_TRUE(dialog.view.showsTab(Tabs::adp));
    dialog.clickTab(Tabs::adp);
    auto& tab = *dialog.view.adpView();
    EXPECT_TRUE(tab.isVisible());
    EXPECT_EQ(tab.aidText(), "0000002A");
    EXPECT_EQ(tab.statusText(), "PARTIAL");
    // Each block has four rows, read here in order: seconds, date, seconds, date.
    const auto rows = [](AdpTimeView* block) {
        return std::vector<QString>{block->rowText(0), block->rowText(1), block->rowText(2), block->rowText(3)};
    };
    // The dates count from the start of 2010. 1000.5 seconds are 16 minutes and 40.5 seconds, and
    // this date format leaves the half second out.
    EXPECT_EQ(rows(tab.startBlock()), (std::vector<QString>{"1000.50000s", "2010-001/00:16:40", "1000.50000s",
                                                             "2010-001/00:16:40"}));
    EXPECT_EQ(rows(tab.endBlock()),
              (std::vector<QString>{"0.00000s", "2010-001/00:00:00", "0.00000s", "2010-001/00:00:00"}));
    // The document's zone moves the instants only, at once, from whichever window it is set.
    dialog.timeSetup->setTimeZone(InstrumentTimezone::met);
    dialog.timeSetup->setDateFormat(DateFormat::dayMonthLong);
    // MET is an hour ahead, so 00:16:40.5 becomes 01:16:40.500, now with milliseconds because of
    // the long format. The rows in seconds stay as they were.
    EXPECT_EQ(rows(tab.startBlock()), (std::vector<QString>{"1000.50000s", "2010-01-01T01:16:40.500", "1000.50000s",
                                                             "2010-01-01T01:16:40.500"}));
}

TEST(ProjectView, FlightShowsTheSpaceTabAndHidesTheClockRows) {
    auto project = projectWith({status(10)});
    // Flight alone would not bring up the space tab; the spectrometer has to need SPICE data as
    // well.
    project->spectrometer.read()->needsSpiceData.write(true);
    project->instrumentStartTime.write(Support::Date(100.0));
    project->instrumentClockEpoch.write(Support::Date(50.0));
    project->instrumentLaunchTime.write(12.5);
    Dialog dialog(project);
    dialog.clickTab(Tabs::instrument);
    auto& tab = dialog.instrument();
    EXPECT_EQ(tab.instrumentSection()->title(), "TAVO");
    EXPECT_EQ(tab.launchTimeField()->text(), "12.500s");
    // Both texts are kept from before the phase changes and compared once the rows are back, so
    // hiding the rows must not touch their values.
    const QString start = tab.startTimeField()->text(), epoch = tab.clockEpochField()->text();
    // Support::Date counts seconds from the start of 2001, so 50.0 falls 50 seconds into day 001.
    EXPECT_EQ(epoch, "2001-001/00:00:50.000");

    choose(tab.missionPhasePicker(), "Flight");
    EXPECT_EQ(dialog.view.model().missionPhase(), MissionPhase::flight);
    EXPECT_TRUE(dialog.view.showsTab(Tabs::space));
    for (QWidget* row : {tab.startTimeRow(), tab.launchTimeRow(), tab.clockEpochRow()})
        EXPECT_FALSE(row->isVisible());
    EXPECT_TRUE(tab.timeZonePicker()->isVisible());
    // The space tab edits the set-up OK returns in flight.
    dialog.clickTab(Tabs::space);
    ASSERT_TRUE(dialog.view.spaceView()->isVisible());
    ASSERT_TRUE(dialog.view.model().spiceSetup().useMetaKernel);
    dialog.view.spaceView()->setupView()->model()->setUseMetaKernel(false);
    // The change has to travel from the set-up view's own model to the dialog's model, so the test
    // waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.view.model().spiceSetup().useMetaKernel; }));
    dialog.clickTab(Tabs::instrument);
    // Leaving flight removes the space tab, but the model keeps the edited set-up. That is why the
    // switch back to flight further down still returns it with the meta kernel turned off.
    choose(tab.missionPhasePicker(), "Simulation");
    EXPECT_FALSE(dialog.view.showsTab(Tabs::space));
    for (QWidget* row : {tab.startTimeRow(), tab.launchTimeRow(), tab.clockEpochRow()})
        EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(tab.startTimeField()->text(), start);
    EXPECT_EQ(tab.launchTimeField()->text(), "12.500s");
    EXPECT_EQ(tab.clockEpochField()->text(), epoch);
    // The phase at the moment of OK counts: in any other phase commit would drop the set-up.
    choose(tab.missionPhasePicker(), "Flight");
    dialog.view.okButton()->click();
    ASSERT_EQ(dialog.returned.size(), 1u);
    const auto setup = dialog.returned[0]->spiceSetup->value();
    ASSERT_TRUE(setup);
    EXPECT_FALSE(setup->useMetaKernel);
    EXPECT_EQ(dialog.project->spiceSetup->value(), std::nullopt);
}

TEST(ProjectView, EachEditIsOneUndoStepUnderItsName) {
    auto project = projectWith({science(0x1234)});
    // The starting value A is what undo has to bring back, as distinct from an empty field.
    project->projectExperimenter.write("A");
    Dialog dialog(project);
    auto& general = dialog.general();
    auto& undo = dialog.undo();
    QTest::keyClicks(general.nameField(), "X");
    EXPECT_EQ(undo.count(), 0) << "the name is not undoable";
    EXPECT_EQ(dialog.view.model().projectName(), "UntitledX");
    general.operatorField()->setFocus();
    // The letter joins the existing A, so the operator becomes AB. No Return follows, yet the step
    // must stand in the stack ahead of the identifier's.
    QTest::keyClicks(general.operatorField(), "B");
    type(general.identifierField(), "FF");
    dialog.clickTab(Tabs::instrument);
    auto& tab = dialog.instrument();
    choose(tab.missionPhasePicker(), "Simulation");
    choose(tab.timeZonePicker(), "MT");
    type(tab.launchTimeField(), "3.25");
    std::vector<QString> names;
    for (int i = 0; i < undo.count(); ++i) names.push_back(undo.text(i));
    EXPECT_EQ(names, (std::vector<QString>{"Operator", "Identifier", "Mission Phase", "Time Zone", "Launch Time"}));

    // Undo runs from the newest step to the oldest, so all five are needed to get back to the
    // operator's A.
    for (int i = 0; i < 5; ++i) undo.undo();
    auto& model = dialog.view.model();
    EXPECT_EQ(model.experimenter(), "A");
    // The model shows 0 for an absent identifier. Only the project returned by OK, checked at the
    // end, tells this from a stored 0.
    EXPECT_EQ(model.dataSetIdentifier(), 0);
    EXPECT_EQ(model.missionPhase(), MissionPhase::development);
    EXPECT_EQ(model.timeZone(), InstrumentTimezone::utc);
    EXPECT_EQ(model.instrumentLaunchTime(), 0.0);
    EXPECT_EQ(general.operatorField()->text(), "A");
    EXPECT_EQ(model.projectName(), "UntitledX");
    // One redo brings back the oldest step alone, so the operator is AB again while the identifier
    // stays undone.
    undo.redo();
    EXPECT_EQ(model.experimenter(), "AB");
    EXPECT_EQ(general.identifierField()->text(), "00000000");
    dialog.view.okButton()->click();
    ASSERT_EQ(dialog.returned.size(), 1u);
    EXPECT_EQ(dialog.returned[0]->datasetIdentifier.read(), std::nullopt) << "the undone identifier stays absent";
}

TEST(ProjectView, EstimatesTheStartTime) {
    const Support::Date epoch(1000.0);
    struct Case {
        const char* name;
        std::string family;
        std::vector<uint32_t> times;
        std::optional<Support::Date> start;
        double launch;
    };
    // Without a step the first packet's time counts: the launch time is 10 and the start lies 10
    // seconds after the epoch. With a step, the last time before it, 20, becomes the launch time,
    // and the first one after it, 100021, gives the start. For Qor the button leaves both values
    // alone.
    const Case cases[] = {
        {"Tavo without a step", "TAVO", {10, 20, 30}, epoch.addingTimeInterval(10), 10},
        {"Tavo with a 100000 s step", "TAVO", {10, 20, 100021}, epoch.addingTimeInterval(100021), 20},
        {"Qor", "QOR", {10, 20, 30}, Support::Date(5.0), 7},
    };
    for (const auto& c : cases) {
        std::vector<Shardmill::PacketPointer> packets;
        for (const auto t : c.times) packets.push_back(status(t));
        auto project = projectWith(packets, c.family);
        project->instrumentClockEpoch.write(epoch);
        // 5.0 and 7 match no Tavo estimate, so finding them again in the Qor case means that
        // nothing was written.
        project->instrumentStartTime.write(Support::Date(5.0));
        project->instrumentLaunchTime.write(7);
        Dialog dialog(project);
        dialog.clickTab(Tabs::instrument);
        dialog.instrument().estimateButton()->click();
        EXPECT_EQ(dialog.view.model().instrumentStartTime(), c.start) << c.name;
        EXPECT_EQ(dialog.view.model().instrumentLaunchTime(), c.launch) << c.name;
        EXPECT_EQ(dialog.instrument().launchTimeField()->text(), ProjectInstrumentView::launchTimeText(c.launch));
    }
}

TEST(ProjectView, DatesAreTypedInTheChosenZone) {
    auto project = projectWith({status(10)});
    Dialog dialog(project);
    dialog.clickTab(Tabs::instrument);
    auto& tab = dialog.instrument();
    // The zone has to be chosen before the date is typed, because the text is read in the zone
    // current at that time.
    choose(tab.timeZonePicker(), "MET");
    type(tab.clockEpochField(), "2024-032/12:00:00.000");
    // 1 February 2024 is day 32; MET is an hour ahead of UTC in winter.
    std::tm utc{};
    // std::tm counts years from 1900 and months from 0, so 124 and 1 stand for February 2024.
    utc.tm_year = 124;
    utc.tm_mon = 1;
    utc.tm_mday = 1;
    utc.tm_hour = 11;
    // timegm reads the fields as UTC whatever the machine's zone; mktime would use the local one
    // and shift the expected date.
    const auto expected = Support::Date::fromTimeIntervalSince1970(double(timegm(&utc)));
    EXPECT_EQ(dialog.view.model().clockEpoch(), expected);
    choose(tab.timeZonePicker(), "UTC");
    EXPECT_EQ(tab.clockEpochField()->text(), "2024-032/11:00:00.000");
    EXPECT_EQ(dialog.view.model().clockEpoch(), expected) << "switching the zone re-reads nothing";
    choose(tab.timeZonePicker(), "MT");
    // Mountain time is seven hours behind UTC in winter, so 11:00 is shown as 04:00.
    EXPECT_EQ(tab.clockEpochField()->text(), "2024-032/04:00:00.000") << "America/Denver";

    type(tab.clockEpochField(), "tomorrow");
    EXPECT_EQ(dialog.view.model().clockEpoch(), expected) << "unreadable text keeps the date";
    EXPECT_EQ(tab.clockEpochField()->text(), "2024-032/04:00:00.000");
    type(tab.launchTimeField(), "12.5");
    EXPECT_EQ(tab.launchTimeField()->text(), "12.500s");
    type(tab.launchTimeField(), "");
    EXPECT_EQ(dialog.view.model().instrumentLaunchTime(), std::nullopt);
    EXPECT_EQ(dialog.view.model().project()->instrumentLaunchTime.read(), 12.5) << "clearing keeps the last one";
    // The text has three decimals, rounded, and drops a zero before the point: 0.25 gives .250s
    // and 1234.56789 gives 1234.568s.
    for (const auto& [seconds, text] : {std::pair{12.5, "12.500s"}, std::pair{0.25, ".250s"},
                                        std::pair{1234.56789, "1234.568s"}, std::pair{-3.0, "-3.000s"}})
        EXPECT_EQ(ProjectInstrumentView::launchTimeText(seconds), text);
    // Reading accepts the trailing s that the field itself writes, so its own text can be
    // submitted again. A decimal comma gives no value.
    EXPECT_EQ(ProjectInstrumentView::launchTime("12.5s"), 12.5);
    EXPECT_EQ(ProjectInstrumentView::launchTime("1,5"), std::nullopt);
}

TEST(ProjectView, CancelPassesNothing) {
    auto project = projectWith({status(10)});
    Dialog dialog(project);
    QTest::keyClicks(dialog.general().nameField(), "Y");
    QSignalSpy rejected(&dialog.view, &QDialog::rejected);
    dialog.view.cancelButton()->click();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_TRUE(dialog.returned.empty());
    // The typed Y went to the model's copy, which is never handed over.
    EXPECT_EQ(project->projectName.read(), "Untitled");
}
