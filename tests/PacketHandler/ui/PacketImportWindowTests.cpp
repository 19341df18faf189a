/*
 * Drives the packet import window and its views through their widgets, with real telemetry files
 * on disk. A shared fixture opens windows and records what the completion callback hands over, and
 * the window tests change the model or the controls and then check the other side. Imports run in
 * the background and view updates may arrive through the event loop, so many checks wait for a
 * condition, or join the read and process events, before they look at the result. The reference,
 * progress and text views are tested on their own, without a window.
 */
#include <gtest/gtest.h>

#include <array>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "ImportFixture.hpp"
#include "PacketHandler/ui/PacketImportDataView.hpp"
#include "PacketHandler/ui/PacketImportInstrumentView.hpp"
#include "PacketHandler/ui/PacketImportReferenceView.hpp"
#include "PacketHandler/ui/PacketImportStatusView.hpp"
#include "PacketHandler/ui/PacketImportWindow.hpp"
#include "PacketHandler/ui/ProgressBarView.hpp"
#include "PacketHandler/ui/ScrollTextView.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using namespace PacketHandler;
using Shardmill::InstrumentType;
using Model = PacketImportViewModel;

namespace {

// Writes a file head, then packets that alternate between two APIDs, then three stray bytes. These
// are fewer than the six of a CCSDS primary header and cannot form a packet, so a read should find
// exactly `count` packets.
std::vector<uint8_t> tavoHousekeeping(size_t count) {
    TelemetryWriter::TelemetryFile file;
    file.head(6);
    for (size_t i = 0; i < count; ++i) {
        auto spec = TelemetryWriter::tavoPacketSpec(i % 2 ? 0x585 : 0x586, std::vector<uint8_t>(24, uint8_t(i)));
        // CCSDS sequence counts have 14 bits, so packet 16384 starts again at 0; the file of 40000
        // packets wraps twice.
        spec.sequenceCount = uint16_t(i % 16384);
        file.packet(TelemetryWriter::tavoPacket(spec));
    }
    file.bytes(std::vector<uint8_t>{0x0D, 0x85, 0xC0});
    return file.contents();
}

struct WindowFixture : testing::Test {
    ReferenceDatabase database;
    TelemetryWriter::TemporaryDirectory directory;
    int completions = 0;
    // The outer optional tells whether the callback ran at all, the inner one whether it brought a
    // result. A cancelled import sets the outer and leaves the inner empty.
    std::optional<std::optional<Model::Result>> handed;

    // Stores the instrument and version that the Tavo windows ask for; a test that imports for
    // another instrument adds its own entry.
    void SetUp() override { database.store("TAVO", 1); }

    // Opens a window for version 1 of the instrument with at most the line lists filled. The
    // callback writes into the fixture, so a window must not outlive it; the tests hold theirs in
    // local variables.
    std::unique_ptr<PacketImportWindow> window(InstrumentType instrument, Model::References lines = {}) {
        PacketImportSetup setup;
        setup.instrument = instrument;
        setup.instrumentVersion = 1;
        auto made = std::make_unique<PacketImportWindow>(
            setup, std::move(lines), Model::References{}, Model::References{}, Model::References{},
            [this](const PacketImportSetup&, const std::optional<Model::Result>& result) {
                // Counts every call instead of setting a flag, so a second handover shows up as 2.
                ++completions;
                handed = result;
            });
        made->show();
        return made;
    }
    std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = directory / name;
        TelemetryWriter::writeFile(path, bytes);
        return path;
    }
};

QStringList tabTitles(const QTabWidget& tabs) {
    QStringList titles;
    for (int i = 0; i < tabs.count(); ++i)
        titles << tabs.tabText(i);
    return titles;
}

} // namespace

TEST_F(WindowFixture, TabsAndTogglesFollowTheInstrument) {
    auto tavo = window(InstrumentType::tavo);
    EXPECT_EQ(tabTitles(*tavo->tabs()), (QStringList{"Packets", "Instrument", "Status"}));
    auto* data = tavo->dataView();
    // isHidden reports only whether the widget itself was hidden, so the answer does not depend on
    // which tab is in front, as isVisible would.
    EXPECT_FALSE(data->ums()->isHidden());
    EXPECT_FALSE(data->bds()->isHidden());
    EXPECT_TRUE(data->sfdu()->isHidden());
    EXPECT_TRUE(data->adp()->isHidden());
    EXPECT_EQ(data->adp()->text(), "TAVO ADP File");

    // This window gets one line list and shows a Reference tab; the Tavo window above got no
    // reference lists and has none.
    auto qor = window(InstrumentType::qor, {{"Lines", Support::UUID()}});
    EXPECT_EQ(tabTitles(*qor->tabs()), (QStringList{"Packets", "Instrument", "Reference", "Status"}));
    EXPECT_FALSE(qor->dataView()->sfdu()->isHidden());
    EXPECT_TRUE(qor->dataView()->ums()->isHidden());
    EXPECT_TRUE(qor->dataView()->bds()->isHidden());
}

TEST_F(WindowFixture, TheInstrumentTabNamesItsPickersAndTheirHelp) {
    auto shown = window(InstrumentType::tavo);
    auto* tab = shown->instrumentView();
    auto* form = qobject_cast<QFormLayout*>(tab->layout());
    ASSERT_TRUE(form);
    struct Case {
        QComboBox* picker;
        QString label, help;
    };
    const Case cases[] = {
        {tab->instrument(), "Instrument\nThe instrument that generated the CCSDS packets",
         "The Instrument family, e.g. TAVO"},
        {tab->version(), "Version", "The version (or generation) of the selected instrument."},
        {tab->fsw(),
         "FSW Version\nThe packet types and their content depends on the FSW version empoloyed by the instrument to "
         "generate the data.",
         "The FSW version executed on the instrument when generating the data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help.toStdString());
        // Looks the label up from its picker, so a text attached to the wrong control fails even
        // when all the texts are present.
        auto* label = qobject_cast<QLabel*>(form->labelForField(c.picker));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.label);
        EXPECT_EQ(c.picker->toolTip(), c.help);
    }
    QStringList families;
    for (int i = 0; i < tab->instrument()->count(); ++i)
        families << tab->instrument()->itemText(i);
    // The order is part of the check. The hek type, which the next test uses, is not offered for
    // choice.
    EXPECT_EQ(families, (QStringList{"QOR", "TAVO", "RUMA"}));
}

TEST_F(WindowFixture, TheDataTabShowsTheRowsOfTheInstrumentAndPhase) {
    struct Case {
        InstrumentType instrument;
        MissionPhase phase;
        bool adp;
        // SFDU, UMS, ADP, BDS, clock epoch, time zone, meta-kernel
        std::array<bool, 7> shown;
    };
    // For Tavo, flight swaps the BDS, clock epoch and time zone rows for the ADP toggle and the
    // meta-kernel. Turning ADP on in flight removes the UMS row but keeps the toggle, so it can be
    // turned off again. The flag set during simulation does not bring up the ADP row.
    const Case cases[] = {
        {InstrumentType::tavo, MissionPhase::development, false, {false, true, false, true, true, true, false}},
        {InstrumentType::tavo, MissionPhase::flight, false, {false, true, true, false, false, false, true}},
        {InstrumentType::tavo, MissionPhase::flight, true, {false, false, true, false, false, false, true}},
        {InstrumentType::tavo, MissionPhase::simulation, true, {false, false, false, true, true, true, false}},
        {InstrumentType::qor, MissionPhase::flight, false, {true, false, false, false, false, false, false}},
        {InstrumentType::ruma, MissionPhase::simulation, false, {false, false, false, false, true, true, false}},
        {InstrumentType::ruma, MissionPhase::flight, false, {false, false, false, false, false, false, false}},
        {InstrumentType::hek, MissionPhase::development, false, {false, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Shardmill::description(c.instrument)) + " " + std::string(Support::text(c.phase)) +
                     (c.adp ? " ADP" : ""));
        auto shown = window(c.instrument);
        shown->model()->setMissionPhase(c.phase);
        shown->model()->setIsADP(c.adp);
        auto* data = shown->dataView();
        // Updates the rows at once, so the check need not wait for the event loop to pass on the
        // model's change.
        data->refresh();
        // Must stay in the order of the flags in `shown`, because the two arrays are compared by
        // index.
        const QWidget* controls[] = {data->sfdu(),  data->ums(),      data->adp(),          data->bds(),
                                     data->epoch(), data->timeZone(), data->metaKernelRow()};
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(data->showsRow(const_cast<QWidget*>(controls[i])), c.shown[i]) << "row " << i;
        // The mission phase row stays for every instrument and phase, since the other rows depend
        // on it.
        EXPECT_TRUE(data->showsRow(data->missionPhase()));
    }
}

TEST_F(WindowFixture, TheClockEpochReadsAsDayOfYearInTheChosenZone) {
    auto shown = window(InstrumentType::tavo);
    auto* data = shown->dataView();
    shown->model()->setInstrumentEpoch(Support::Date(0)); // 2001-01-01 00:00 UTC
    data->refresh();
    EXPECT_EQ(data->epoch()->text(), "2001-001/00:00:00.000");
    data->timeZone()->setCurrentIndex(1); // MT, read in the zone abbreviated MDT
    ASSERT_EQ(shown->model()->instrumentTimezone(), InstrumentTimezone::mt);
    data->refresh();
    // Despite the abbreviation, the offset in January is seven hours: midnight UTC on 1 January
    // 2001 is 17:00 the day before, which is day 366 because 2000 was a leap year.
    EXPECT_EQ(data->epoch()->text(), "2000-366/17:00:00.000");
    struct Case {
        QString text;
        double epoch; // seconds since 2001-01-01 UTC; the text in MDT
    };
    // Day 32 lies 31 full days after the reference date, and 05:00 plus seven hours is 12:00 UTC.
    // The two texts after it are refused and leave the epoch as it was; had the one without
    // milliseconds been accepted, the quarter second would be gone.
    const Case cases[] = {
        {"2001-032/05:00:00.250", 31 * 86400 + 12 * 3600 + 0.25},
        {"not a date", 31 * 86400 + 12 * 3600 + 0.25},
        {"2001-032/05:00:00", 31 * 86400 + 12 * 3600 + 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        data->epoch()->setText(c.text);
        // Setting the text from code does not emit this signal, so the test sends what leaving the
        // field would.
        emit data->epoch()->editingFinished();
        EXPECT_NEAR(shown->model()->instrumentEpoch().timeIntervalSinceReferenceDate(), c.epoch, 1e-6);
        // After a refused text the field goes back to showing the stored epoch.
        EXPECT_EQ(data->epoch()->text(), "2001-032/05:00:00.250");
    }
    EXPECT_EQ(shown->undoStack().undoText(), "Clock Epoch");
    // One undo goes straight back to the first epoch, which also shows that the two refused texts
    // left no steps of their own on the stack.
    shown->undoStack().undo();
    EXPECT_NEAR(shown->model()->instrumentEpoch().timeIntervalSinceReferenceDate(), 0, 1e-6);
}

TEST_F(WindowFixture, EditsCanBeUndone) {
    auto shown = window(InstrumentType::tavo);
    // Index 2 is flight; a new window starts in development, which is where the undo below must
    // return.
    shown->dataView()->missionPhase()->setCurrentIndex(2);
    EXPECT_EQ(shown->model()->missionPhase(), MissionPhase::flight);
    EXPECT_EQ(shown->undoStack().undoText(), "Mission Phase");
    shown->undoStack().undo();
    EXPECT_EQ(shown->model()->missionPhase(), MissionPhase::development);
    shown->undoStack().redo();
    EXPECT_EQ(shown->model()->missionPhase(), MissionPhase::flight);
    // Flight data of Tavo offers the ADP toggle in place of the BDS one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->dataView()->adp()->isHidden(); }));
    EXPECT_TRUE(shown->dataView()->bds()->isHidden());
}

TEST_F(WindowFixture, ImportIsEnabledOnlyWithAReadableFile) {
    auto shown = window(InstrumentType::tavo);
    // Without a source file there is nothing to import, but the window can still be cancelled.
    EXPECT_FALSE(shown->importButton()->isEnabled());
    EXPECT_TRUE(shown->cancelButton()->isEnabled());
    shown->model()->setSourceFile(directory / "missing.dat");
    // The file is examined after the setter returns, so the alert has to be waited for. The button
    // must stay disabled once the file has proved unreadable.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->alertBox() != nullptr; }));
    EXPECT_FALSE(shown->importButton()->isEnabled());
    shown->alertBox()->button(QMessageBox::Ok)->click();
    // The model must forget the alert after it is dismissed; only then is a good file chosen, so
    // the last check is not mixed up with the first failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->model()->presentAlert(); }));
    shown->model()->setSourceFile(write("small.dat", tavoHousekeeping(4)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->importButton()->isEnabled(); }));
}

TEST_F(WindowFixture, AnImportShowsEachReportLineOnceAndHandsOverOnce) {
    auto shown = window(InstrumentType::tavo);
    shown->model()->setSourceFile(write("report.dat", tavoHousekeeping(30)));
    std::vector<std::string> heard;
    // Listens beside the status view. Comparing the two afterwards finds a line that the view
    // lost, repeated or put out of order.
    auto subscription = shown->model()->reportSubject.sink([&](const std::string& line) { heard.push_back(line); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->importButton()->isEnabled(); }));
    shown->importButton()->click();
    // The model selects the status tab during the click itself; the tab widget is checked only
    // after the wait below.
    EXPECT_EQ(shown->model()->selectedTab(), Model::Tab::status);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }));
    EXPECT_EQ(shown->tabs()->currentWidget(), shown->statusView());
    // Joining first means the read has ended, and processing events then delivers what it left
    // queued. A second handover would be counted before the check below.
    shown->model()->join();
    QCoreApplication::processEvents();
    ASSERT_TRUE(*handed);
    // The 30 packets written come back, and the stray bytes at the end of the file add none.
    EXPECT_EQ((*handed)->packets.size(), 30u);
    EXPECT_EQ(completions, 1);
    ASSERT_FALSE(heard.empty());
    QStringList expected;
    for (const auto& line : heard)
        expected << QString::fromStdString(line);
    EXPECT_EQ(shown->statusView()->report()->toPlainText(), expected.join('\n'));
    EXPECT_EQ(shown->statusView()->progressBar()->percentText(), "100%");
    // The window closes itself after handing over the result.
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(WindowFixture, CancelDuringARunStopsItAndHandsBackTheSetUpAlone) {
    auto shown = window(InstrumentType::tavo);
    // Large enough that the read should still be running when Cancel is clicked; the assertion
    // after the import click catches a run that has already ended.
    shown->model()->setSourceFile(write("large.dat", tavoHousekeeping(40000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->importButton()->isEnabled(); }));
    shown->importButton()->click();
    ASSERT_TRUE(shown->model()->isImporting());
    // What the read follows cannot change under it; the references can.
    // Only the window's own refresh, not the run's end, which goes to the application.
    QCoreApplication::sendPostedEvents(shown.get(), QEvent::MetaCall);
    EXPECT_FALSE(shown->instrumentView()->isEnabled());
    EXPECT_FALSE(shown->dataView()->isEnabled());
    EXPECT_FALSE(shown->importButton()->isEnabled());
    EXPECT_TRUE(shown->cancelButton()->isEnabled());
    shown->cancelButton()->click();
    // No events are processed between the click and this check, so Cancel must call back directly,
    // without waiting for the read to stop.
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(handed);
    EXPECT_FALSE(*handed);
    // The stopped read's end arrives and is dropped.
    shown->model()->join();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The count is checked again because the late end of the read must not hand over a second
    // time, nor leave packets or an alert in the model.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(shown->model()->isImporting());
    EXPECT_TRUE(shown->model()->packets().empty());
    EXPECT_FALSE(shown->model()->presentAlert());
}

TEST_F(WindowFixture, AnUnsupportedInstrumentIsRefusedWithAnAlert) {
    // With this entry stored, the import button becomes enabled, so the refusal is met on clicking
    // it and not before.
    database.store("QOR", 1);
    auto shown = window(InstrumentType::qor);
    shown->model()->setSourceFile(write("qor.dat", tavoHousekeeping(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->importButton()->isEnabled(); }));
    shown->importButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->alertBox() != nullptr; }));
    EXPECT_EQ(shown->alertBox()->text(), "QOR is not supported yet!");
    EXPECT_EQ(shown->alertBox()->informativeText(), "");
    // A refusal hands nothing over, so the callback must not have run.
    EXPECT_EQ(completions, 0);
}

TEST(PacketImportReferenceView, OffersTheListsThatHaveEntriesAndStoresTheChosenIdentifier) {
    OwnerQueue owner;
    const Support::UUID first, second, third, target;
    // Only the line lists and the targets have entries; the two empty lists between them must
    // produce no rows, which leaves two pickers. Two line lists share a name on purpose.
    auto model = Model::make({}, {{"Lines A", first}, {"Lines B", second}, {"Lines A", third}}, {}, {},
                             {{"Comet", target}}, owner.dispatch());
    PacketImportReferenceView view(model);
    auto* form = qobject_cast<QFormLayout*>(view.layout());
    ASSERT_TRUE(form);
    QStringList labels;
    std::vector<QComboBox*> pickers;
    for (int row = 0; row < form->rowCount(); ++row) {
        auto* label = form->itemAt(row, QFormLayout::LabelRole);
        auto* field = form->itemAt(row, QFormLayout::FieldRole);
        ASSERT_TRUE(label && field);
        labels << qobject_cast<QLabel*>(label->widget())->text();
        pickers.push_back(qobject_cast<QComboBox*>(field->widget()));
    }
    EXPECT_EQ(labels, (QStringList{"Line Types Catalog", "Target"}));
    ASSERT_EQ(pickers.size(), 2u);
    auto* lines = pickers[0];
    EXPECT_EQ(lines->currentText(), "Lines A");
    EXPECT_FALSE(model->importSetup().lineCatalog); // showing the first entry stores nothing
    // Choosing the entry already shown stores it.
    emit lines->activated(0);
    EXPECT_EQ(model->importSetup().lineCatalog, first);
    emit lines->activated(1);
    EXPECT_EQ(model->importSetup().lineCatalog, second);
    // Of two entries of one name, the first one's identifier.
    emit lines->activated(2);
    EXPECT_EQ(model->importSetup().lineCatalog, first);
    emit pickers[1]->activated(0);
    EXPECT_EQ(model->importSetup().target, target);
}

TEST(ProgressBarView, PercentRoundsHalvesAwayFromZero) {
    EXPECT_EQ(ProgressBarView::percentText(0.004), "0%");
    // 0.125 is exact in binary, so this is a true half: 12.5 goes to 13, where rounding to even
    // would give 12.
    EXPECT_EQ(ProgressBarView::percentText(0.125), "13%");
    EXPECT_EQ(ProgressBarView::percentText(1), "100%");
}

TEST(ScrollTextView, AppendsLinesResetsAndHandsBackOnlyTheUsersEdits) {
    // Appending and resetting must work in both modes, since a read-only view is still filled by
    // the program; only typing depends on the flag.
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        ScrollTextView view(nullptr, editable);
        std::vector<QString> edited;
        // Set before the first append, so a call caused by the program's own changes would be
        // recorded and fail the last check.
        view.textEdited = [&](const QString& text) { edited.push_back(text); };
        view.appendLine("first");
        view.appendLine("second");
        EXPECT_EQ(view.toPlainText(), "first\nsecond");
        view.reset();
        EXPECT_EQ(view.toPlainText(), "");
        view.show();
        view.setFocus();
        QTest::keyClicks(&view, "ab");
        EXPECT_EQ(view.toPlainText(), editable ? "ab" : "");
        // Each key press hands back the whole text so far, not just the new character: "a", then
        // "ab". A read-only view ignores the keys and reports nothing.
        EXPECT_EQ(edited, editable ? (std::vector<QString>{"a", "ab"}) : std::vector<QString>{});
    }
}
