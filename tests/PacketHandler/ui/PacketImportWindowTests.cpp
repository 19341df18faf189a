#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "ImportFixture.hpp"
#include "PacketHandler/ui/PacketImportDataView.hpp"
#include "PacketHandler/ui/PacketImportStatusView.hpp"
#include "PacketHandler/ui/PacketImportWindow.hpp"
#include "PacketHandler/ui/ProgressBarView.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using namespace PacketHandler;
using Shardmill::InstrumentType;
using Model = PacketImportViewModel;

namespace {

std::vector<uint8_t> tavoHousekeeping(size_t count) {
    TelemetryWriter::TelemetryFile file;
    file.head(6);
    for (size_t i = 0; i < count; ++i) {
        auto spec = TelemetryWriter::tavoPacketSpec(i % 2 ? 0x585 : 0x586, std::vector<uint8_t>(24, uint8_t(i)));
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
    std::optional<std::optional<Model::Result>> handed;

    void SetUp() override { database.store("TAVO", 1); }

    std::unique_ptr<PacketImportWindow> window(InstrumentType instrument, Model::References lines = {}) {
        PacketImportSetup setup;
        setup.instrument = instrument;
        setup.instrumentVersion = 1;
        auto made = std::make_unique<PacketImportWindow>(
            setup, std::move(lines), Model::References{}, Model::References{}, Model::References{},
            [this](const PacketImportSetup&, const std::optional<Model::Result>& result) {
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
    EXPECT_FALSE(data->ums()->isHidden());
    EXPECT_FALSE(data->bds()->isHidden());
    EXPECT_TRUE(data->sfdu()->isHidden());
    EXPECT_TRUE(data->adp()->isHidden());
    EXPECT_EQ(data->adp()->text(), "TAVO ADP File");

    auto qor = window(InstrumentType::qor, {{"Lines", Support::UUID()}});
    EXPECT_EQ(tabTitles(*qor->tabs()), (QStringList{"Packets", "Instrument", "Reference", "Status"}));
    EXPECT_FALSE(qor->dataView()->sfdu()->isHidden());
    EXPECT_TRUE(qor->dataView()->ums()->isHidden());
    EXPECT_TRUE(qor->dataView()->bds()->isHidden());
}

TEST_F(WindowFixture, EditsCanBeUndone) {
    auto shown = window(InstrumentType::tavo);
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
    EXPECT_FALSE(shown->importButton()->isEnabled());
    EXPECT_TRUE(shown->cancelButton()->isEnabled());
    shown->model()->setSourceFile(directory / "missing.dat");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->alertBox() != nullptr; }));
    EXPECT_FALSE(shown->importButton()->isEnabled());
    shown->alertBox()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->model()->presentAlert(); }));
    shown->model()->setSourceFile(write("small.dat", tavoHousekeeping(4)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->importButton()->isEnabled(); }));
}

TEST_F(WindowFixture, AnImportShowsEachReportLineOnceAndHandsOverOnce) {
    auto shown = window(InstrumentType::tavo);
    shown->model()->setSourceFile(write("report.dat", tavoHousekeeping(30)));
    std::vector<std::string> heard;
    auto subscription = shown->model()->reportSubject.sink([&](const std::string& line) { heard.push_back(line); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->importButton()->isEnabled(); }));
    shown->importButton()->click();
    EXPECT_EQ(shown->model()->selectedTab(), Model::Tab::status);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }));
    EXPECT_EQ(shown->tabs()->currentWidget(), shown->statusView());
    shown->model()->join();
    QCoreApplication::processEvents();
    ASSERT_TRUE(*handed);
    EXPECT_EQ((*handed)->packets.size(), 30u);
    EXPECT_EQ(completions, 1);
    ASSERT_FALSE(heard.empty());
    QStringList expected;
    for (const auto& line : heard)
        expected << QString::fromStdString(line);
    EXPECT_EQ(shown->statusView()->report()->toPlainText(), expected.join('\n'));
    EXPECT_EQ(shown->statusView()->progressBar()->percentText(), "100%");
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(WindowFixture, CancelDuringARunStopsItAndHandsBackTheSetUpAlone) {
    auto shown = window(InstrumentType::tavo);
    shown->model()->setSourceFile(write("large.dat", tavoHousekeeping(40000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->importButton()->isEnabled(); }));
    shown->importButton()->click();
    ASSERT_TRUE(shown->model()->isImporting());
    shown->cancelButton()->click();
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(handed);
    EXPECT_FALSE(*handed);
    // The stopped read's end arrives and is dropped.
    shown->model()->join();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(shown->model()->isImporting());
    EXPECT_TRUE(shown->model()->packets().empty());
    EXPECT_FALSE(shown->model()->presentAlert());
}

TEST_F(WindowFixture, AnUnsupportedInstrumentIsRefusedWithAnAlert) {
    database.store("QOR", 1);
    auto shown = window(InstrumentType::qor);
    shown->model()->setSourceFile(write("qor.dat", tavoHousekeeping(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->importButton()->isEnabled(); }));
    shown->importButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->alertBox() != nullptr; }));
    EXPECT_EQ(shown->alertBox()->text(), "QOR is not supported yet!");
    EXPECT_EQ(shown->alertBox()->informativeText(), "");
    EXPECT_EQ(completions, 0);
}

TEST(ProgressBarView, PercentRoundsHalvesAwayFromZero) {
    EXPECT_EQ(ProgressBarView::percentText(0.004), "0%");
    EXPECT_EQ(ProgressBarView::percentText(0.125), "13%");
    EXPECT_EQ(ProgressBarView::percentText(1), "100%");
}
