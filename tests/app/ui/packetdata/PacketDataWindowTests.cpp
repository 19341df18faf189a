/*
 * Drives the packet-data widgets and their models in a running Qt event loop and compares what
 * they show with the decoder's own output. A test builds a small project, hands one of its packets
 * and a set of descriptions to a model or view, waits until the decode or the start-up work is
 * over, and then reads rows, selections, labels or sheets. Results arrive through the event loop,
 * so most checks follow a qWaitFor or a signal spy that was created before the action. Preferences
 * are shared by the whole process, so tests that depend on one set it first. The socket tests run
 * in one process against a loopback server and store their choices in those same preferences.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <atomic>
#include <future>

#include "../SampleDocument.hpp"
#include "../document/DocumentWindowFixtures.hpp"
#include "Network/LoopbackServer.hpp"
#include "PacketHandler/ui/PacketImportWindow.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/import/SocketImport.hpp"
#include "app/packetdata/PacketContent.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/import/PacketFileImportView.hpp"
#include "app/ui/packetdata/AnalyzerPacketDataView.hpp"
#include "app/ui/packetdata/AnalyzerParametersView.hpp"
#include "app/ui/packetdata/AnalyzerSelectionBarView.hpp"
#include "app/ui/packetdata/DumpTextView.hpp"
#include "app/ui/packetdata/HexDumpView.hpp"
#include "app/ui/packetdata/LineNumberView.hpp"
#include "app/ui/packetdata/PacketContentView.hpp"
#include "app/ui/packetdata/PacketContentViewModel.hpp"
#include "app/ui/packetdata/PacketDataContentView.hpp"
#include "app/ui/packetdata/PacketFieldTableModel.hpp"
#include "app/ui/packetdata/SocketImportView.hpp"

using namespace Corvale;
using namespace DocumentWindowFixtures;
using T = Shardmill::TavoPacketType;

namespace {

using Rows = PacketWindowModel;

// The project's own packet descriptions, loaded once for these tests.
std::shared_ptr<Resources> tavoResources(const std::shared_ptr<Project>& project) {
    // Each call makes and fills a new object, so a test that rewrites its descriptions or starts
    // with none works on its own Resources. The tests compare decoded rows straight after this
    // returns, so the descriptions must be in place by then.
    auto resources = std::make_shared<Resources>();
    resources->loadPacketDescriptions(project);
    return resources;
}

// Spins the event loop until the model reports that it has stopped loading, because a finished
// decode is delivered to the model's thread as an event. The assertion returns from this helper
// alone, so a time-out marks the test as failed but the caller's next lines still run.
void waitForDecode(PacketContentViewModel& model) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }));
}

// Reduces rows to their names in the order given, so that comparing two lists checks both which
// rows there are and how they are ordered.
std::vector<std::string> names(const std::vector<PacketDataItem>& rows) {
    std::vector<std::string> list;
    for (const auto& row : rows)
        list.push_back(row.name());
    return list;
}

} // namespace

// Checks the model against PacketContent::unpack, which serves as the reference for both content
// and order. The selection part shows that highlighted bits come from the selected row's position
// and size, and that an id without a row gives no bits.
TEST(PacketContentViewModel, DecodesTheShownPacketAndGivesTheSelectedFieldsBits) {
    Rows w(tavoProject(3, T::status));
    const auto resources = tavoResources(w.project);
    PacketContentViewModel model;
    model.load(w.model.packet(0), resources);
    waitForDecode(model);
    ASSERT_FALSE(model.rows().empty());
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(model.packetData().size(), w.model.packet(0).packet()->data().size());
    // The decoder's own rows, in its order.
    EXPECT_EQ(names(model.rows()), names(PacketContent::unpack(*w.model.packet(0).packet(), *resources)));

    // The row needs a size, as only such a row has bits to highlight, and a position above 0, so
    // that a range that wrongly starts at the beginning of the packet would be noticed. The
    // iterator points into the model's rows, so it is used only before the sort and the next load
    // rearrange them.
    const auto sized = std::find_if(model.rows().begin(), model.rows().end(),
                                    [](const PacketDataItem& row) { return row.hasSize() && row.bitPosition() > 0; });
    ASSERT_NE(sized, model.rows().end());
    model.selectRow(sized->id);
    ASSERT_TRUE(model.highLightData());
    EXPECT_EQ(*model.highLightData(), (HexDump::Range{uint64_t(sized->bitPosition()), uint64_t(sized->size())}));
    model.selectRow(std::nullopt);
    EXPECT_FALSE(model.highLightData());
    // A new id matches no row, which has to clear the highlight in the same way as no selection
    // does.
    model.selectRow(Support::UUID());
    EXPECT_FALSE(model.highLightData());

    // Sorted by name descending, then another packet: the decoder's order until the order changes.
    model.setSortOrder({{PacketContent::Column::name, false}});
    // Walking the rows backwards and asking for ascending names is the same as asking for
    // descending names forwards. Rows with equal names pass in either order, since the comparison
    // is strict.
    EXPECT_TRUE(std::is_sorted(model.rows().rbegin(), model.rows().rend(),
                               [](const auto& a, const auto& b) { return a.name() < b.name(); }));
    // The sort order set above stays in the model, but a newly decoded packet is not sorted by it.
    // The expected list is therefore the plain decoder order of packet 1, not its names in
    // descending order.
    model.load(w.model.packet(1), resources);
    waitForDecode(model);
    EXPECT_EQ(names(model.rows()), names(PacketContent::unpack(*w.model.packet(1).packet(), *resources)));
}

// Three ways to end up without rows, and none of them is an error: no descriptions, a packet of
// another instrument, and no packet at all. Only the last one also clears the bytes, so an
// undecoded packet can still be dumped.
TEST(PacketContentViewModel, ShowsNoRowsWithoutAnItemListOrForQor) {
    Rows tavo(tavoProject(1, T::status));
    PacketContentViewModel model;
    // No descriptions loaded: no item list for the packet's kind.
    model.load(tavo.model.packet(0), std::make_shared<Resources>());
    // The wait is needed even though no rows are expected, because the empty result is only final
    // once loading has ended.
    waitForDecode(model);
    EXPECT_TRUE(model.rows().empty());
    EXPECT_FALSE(model.alert());
    EXPECT_FALSE(model.packetData().empty()) << "the bytes are still dumped";

    auto qor = StorePackets::qor(Shardmill::QORPacketType::science);
    const DataPacket row(qor, 0, std::nullopt, std::nullopt, tavo.project);
    model.load(row, tavoResources(tavo.project));
    waitForDecode(model);
    EXPECT_TRUE(model.rows().empty());
    EXPECT_FALSE(model.alert());

    // Loading no packet takes effect within the call, so the checks follow without a wait. The
    // resources may be null here because there is nothing to decode.
    model.load(std::nullopt, nullptr);
    EXPECT_TRUE(model.rows().empty());
    EXPECT_TRUE(model.packetData().empty());
}

TEST(PacketContentViewModel, ANewerSelectionOvertakesADecodeUnderWay) {
    Rows w(tavoProject(40, T::status));
    const auto resources = tavoResources(w.project);
    PacketContentViewModel model;
    // Created before the first load, so it counts every rowsChanged that the forty loads cause.
    QSignalSpy rows(&model, &PacketContentViewModel::rowsChanged);
    // The user moves through the packets faster than they decode.
    for (size_t i = 0; i < 40; ++i)
        model.load(w.model.packet(i), resources);
    // Three steps make the count below reliable. The first waits for the newest packet's result,
    // the second for decodes that were overtaken and may still be running, and processEvents then
    // delivers whatever those left in the queue. Without the last two, a late result from an older
    // packet could arrive after the check and go unnoticed.
    waitForDecode(model);
    model.waitForDecodes();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.packet()->id, w.model.packet(39).id);
    EXPECT_EQ(rows.count(), 1) << "only the last packet's rows arrive";
    EXPECT_EQ(names(model.rows()), names(PacketContent::unpack(*w.model.packet(39).packet(), *resources)));
}

// Follows a bit range through the dump's text. A line shows 32 bytes in 72 characters: 64 hex
// digits, the separators between groups and a line end. The ranges given to the dump count bits,
// while those read back count characters of the text.
TEST(HexDumpView, SelectsTheFieldsDigitsAndLabelsItsLines) {
    HexDumpView dump;
    dump.resize(700, 300);
    dump.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dump));
    std::vector<uint8_t> bytes(96);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    dump.display(bytes);
    // 96 bytes fill three lines of 32, so the text has 3 * 72 = 216 characters. The ruler counts
    // four lines, because the line end after the third leaves an empty fourth one.
    EXPECT_EQ(dump.textView()->toPlainText().size(), 3 * 72);
    EXPECT_EQ(dump.lineNumberView()->numberOfLines(), 4);

    // Bit 8 is the start of byte 1, whose two digits are characters 2 and 3 of the first line,
    // which gives location 2 and length 2.
    dump.setHighLightData(HexDump::Range{8, 8});
    EXPECT_EQ(dump.selectedRange(), (HexDump::Range{2, 2}));
    // None keeps the selection; a range past the data is clipped.
    dump.setHighLightData(std::nullopt);
    EXPECT_EQ(dump.selectedRange(), (HexDump::Range{2, 2}));
    // Bit 760 is the start of byte 95, the last one. It is byte 31 of the third line, which begins
    // at character 144, and 62 digits and 7 separators precede it there: 144 + 62 + 7 = 213. The
    // requested 100 bits run past the data, so the range is cut at the end of the text, 216, which
    // leaves two digits and the line end.
    dump.setHighLightData(HexDump::Range{760, 100});
    EXPECT_EQ(dump.selectedRange(), (HexDump::Range{213, 3}));

    auto* ruler = dump.lineNumberView();
    // The labels are recorded while painting. repaint() paints at once, whereas update() would
    // only queue it and the list could still be old. Labels rise by 16 for each line of 32 bytes,
    // so they count units of two bytes, and "48" belongs to the empty last line.
    ruler->repaint();
    std::vector<QString> labels;
    for (const auto& label : ruler->drawnLabels())
        labels.push_back(label.text);
    EXPECT_EQ(labels, (std::vector<QString>{"0", "16", "32", "48"}));
    // The selected line's label is drawn bold.
    EXPECT_FALSE(ruler->drawnLabels()[0].selected);
    // The selection starts at character 213, and 213 / 72 is 2 in whole numbers, so the third
    // label is the marked one.
    EXPECT_TRUE(ruler->drawnLabels()[2].selected);
}

// Sends mouse events straight to the ruler and reads back character ranges. With 128 bytes the
// text has four lines of 72 characters, so line n starts at 72 * n and each whole line adds 72 to
// a length. The steps build on each other: a drag with a modifier changes the ranges that the drag
// before it left.
TEST(LineNumberView, DragsSelectWholeLines) {
    HexDumpView dump;
    dump.resize(700, 300);
    dump.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dump));
    dump.display(std::vector<uint8_t>(128, 0xAB));
    auto* ruler = dump.lineNumberView();
    auto* text = dump.textView();
    // Finds the ruler's y coordinate for the middle of a text line. The block's geometry is
    // relative to the text's viewport, so it goes through global coordinates to reach the ruler,
    // which has its own origin. Aiming at the middle keeps the point away from the border with a
    // neighbouring line.
    auto lineY = [&](int line) {
        const auto block = text->document()->findBlockByNumber(line);
        const QRectF geometry = text->shownGeometry(block);
        const QPoint global = text->viewport()->mapToGlobal(QPoint(0, int(geometry.center().y())));
        return ruler->mapFromGlobal(global).y();
    };
    // Plays a full drag as press, move and release. The move has no button of its own but lists
    // the left one as held, and the release lists none as held, as Qt reports real drags. With
    // equal start and end lines it works as a click on that line.
    auto drag = [&](int from, int to, Qt::KeyboardModifiers modifiers) {
        const QPoint start(5, lineY(from));
        const QPoint end(5, lineY(to));
        QMouseEvent press(QEvent::MouseButtonPress, start, ruler->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(ruler, &press);
        QMouseEvent move(QEvent::MouseMove, end, ruler->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(ruler, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, ruler->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                            modifiers);
        QApplication::sendEvent(ruler, &release);
    };
    using R = HexDump::Range;
    drag(0, 2, Qt::NoModifier);
    EXPECT_EQ(ruler->selectedRanges(), (std::vector<R>{R{0, 216}}));
    // Shift inside the first half: from the mouse's line start to the selection's end.
    drag(1, 1, Qt::ShiftModifier);
    EXPECT_EQ(ruler->selectedRanges(), (std::vector<R>{R{72, 144}}));
    // Shift inside the second half: trimmed to end at the current line.
    drag(0, 2, Qt::NoModifier);
    drag(2, 2, Qt::ShiftModifier);
    EXPECT_EQ(ruler->selectedRanges(), (std::vector<R>{R{0, 216}}));
    // Ctrl inside the selection takes the dragged line out; outside it adds one.
    drag(1, 1, Qt::ControlModifier);
    EXPECT_EQ(ruler->selectedRanges(), (std::vector<R>{R{0, 72}, R{144, 72}}));
    drag(3, 3, Qt::ControlModifier);
    EXPECT_EQ(ruler->selectedRanges(), (std::vector<R>{R{0, 72}, R{144, 72}, R{216, 72}}));
    // A selected field, or a click in the text, replaces all of them.
    dump.setHighLightData(R{8, 8});
    EXPECT_EQ(ruler->selectedRanges(), (std::vector<R>{R{2, 2}}));
    // With several ranges the text view needs extra selections to show them, so going back to one
    // range must also clear those, or the old lines would stay marked.
    EXPECT_TRUE(text->extraSelections().isEmpty());
    // Builds a second range again, so that the click in the text below has something to replace.
    drag(1, 1, Qt::ControlModifier);
    ASSERT_EQ(ruler->selectedRanges().size(), 2u);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(ruler->selectedRanges().size(), 1u);
    EXPECT_TRUE(text->extraSelections().isEmpty());
}

// Covers the panel before and after it gets a packet. Without one, labelled rows show "-", and a
// row whose label is empty shows an empty value.
TEST(AnalyzerParametersView, ShowsTheHeaderContentAndMetadata) {
    auto project = tavoProject(2, T::status);
    // The identifiers are set before the window model is built from the project. The panel prints
    // them as three hexadecimal digits: 5 becomes "005", and 1425 = 5 * 256 + 9 * 16 + 1 becomes
    // "591".
    project->packetData.read()->packets()[0]->setApid(5);
    project->packetData.read()->packets()[1]->setApid(1425);
    Rows w(project);
    AnalyzerParametersView panel(w.timeSetup);
    EXPECT_EQ(panel.columnCount(), 2);
    EXPECT_EQ(panel.value(0, "APID"), "-");
    EXPECT_EQ(panel.value(1, "Instrument"), "-");
    EXPECT_EQ(panel.value(1, ""), "");
    panel.setItem(w.model.packet(0));
    EXPECT_EQ(panel.value(0, "APID"), "005");
    EXPECT_EQ(panel.value(1, "Instrument"), "TAVO");
    EXPECT_EQ(panel.value(0, "Sequence Flag"), "Unsegmented");
    panel.setItem(w.model.packet(1));
    EXPECT_EQ(panel.value(0, "APID"), "591");
    // The value labels keep one fixed width whatever they show, so the panel does not shift from
    // packet to packet.
    EXPECT_EQ(panel.valueLabel(0, "APID")->width(), AnalyzerParametersView::valueWidth);
    EXPECT_FALSE(panel.valueLabel(0, "APID")->toolTip().isEmpty());
}

// A science packet adds the two metadata columns, their "Empty" rows
// without a value; the footnote font is made without a font warning
// whether the font is sized in points or pixels.
TEST(AnalyzerParametersView, ShowsTheMetadataColumnsOfASciencePacket) {
    // The counter is static because Qt takes the message handler as a plain function pointer, and
    // only a lambda without captures converts to one. The handler is process-wide, so the previous
    // one is kept and put back before the count is checked.
    static int fontWarnings = 0;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (message.contains("setPointSizeF")) ++fontWarnings;
    });
    Rows w(tavoProject(1, T::sciData));
    // The two extra columns depend on this flag, so the test stops here if the sample packet does
    // not carry metadata.
    ASSERT_TRUE(w.model.packet(0).hasMetaData);
    AnalyzerParametersView panel(w.timeSetup);
    panel.setItem(w.model.packet(0));
    EXPECT_EQ(panel.columnCount(), 4);
    EXPECT_EQ(panel.value(2, "Empty"), "");
    EXPECT_EQ(panel.value(3, "Empty"), "");
    // Only asks that the row exists in the fourth column; its text is not compared.
    EXPECT_TRUE(panel.value(3, "Compressed"));
    // Removing the packet takes the metadata columns away again, so the column count follows the
    // current packet and not the widest one shown so far.
    panel.setItem(std::nullopt);
    EXPECT_EQ(panel.columnCount(), 2);
    qInstallMessageHandler(previous);
    EXPECT_EQ(fontWarnings, 0);
}

// Checks the bar's mapping between slider and packet in both directions, and its limits with
// eleven packets, one packet and none.
TEST(AnalyzerSelectionBarView, StepsThroughTheFilteredPackets) {
    // A slider position from 0 to 1, and the zero-based packet it should mark.
    struct Case {
        double position;
        size_t marked;
    };
    Rows eleven(tavoProject(11, T::status));
    AnalyzerSelectionBarView bar(eleven.model);
    EXPECT_EQ(bar.minimumLabel()->text(), "1");
    EXPECT_EQ(bar.maximumLabel()->text(), "11");
    // With eleven packets the position is scaled by 10 and rounded: 0.5 gives 5, 0.04 gives 0.4
    // and so 0, and 0.05 gives 0.5, which rounds up to 1. Each case marks another packet than the
    // one before it, so there is a selection change to wait for each time.
    for (const auto& c : {Case{0.5, 5}, Case{0.04, 0}, Case{0.05, 1}}) {
        QSignalSpy selected(&eleven.model, &AnalyzerViewModel::selectionChanged);
        bar.setPosition(c.position);
        ASSERT_TRUE(selected.wait());
        EXPECT_EQ(eleven.model.selectedPosition(), c.marked) << c.position;
    }
    // Next on the second-to-last packet marks the last, moves the slider to 1 and disables it.
    eleven.model.selectPacket(int64_t(9));
    QSignalSpy selected(&eleven.model, &AnalyzerViewModel::selectionChanged);
    QTest::mouseClick(bar.nextButton(), Qt::LeftButton);
    ASSERT_TRUE(selected.wait());
    EXPECT_EQ(eleven.model.selectedPosition(), 10u);
    EXPECT_EQ(bar.position(), 1.0);
    EXPECT_FALSE(bar.nextButton()->isEnabled());
    // The project holds status packets only, so they still pass this filter, but setting it puts
    // the slider back to the start.
    eleven.model.setPacketFilter(PacketFilter::status());
    EXPECT_EQ(bar.position(), 0.0);

    // With a single packet both ends of the scale read "1" and there is nowhere to step to.
    Rows one(tavoProject(1, T::status));
    AnalyzerSelectionBarView single(one.model);
    EXPECT_EQ(single.minimumLabel()->text(), "1");
    EXPECT_EQ(single.maximumLabel()->text(), "1");
    EXPECT_FALSE(single.nextButton()->isEnabled());
    EXPECT_FALSE(single.previousButton()->isEnabled());

    // Without packets there is no first number to show, so the label is empty and the slider is
    // disabled along with both buttons.
    Rows none(tavoProject(0, T::status));
    AnalyzerSelectionBarView empty(none.model);
    EXPECT_EQ(empty.minimumLabel()->text(), "");
    EXPECT_FALSE(empty.slider()->isEnabled());
    EXPECT_FALSE(empty.nextButton()->isEnabled());
    EXPECT_FALSE(empty.previousButton()->isEnabled());
}

// Holds the start-up back while descriptions load, asks for a reload in that gap, and counts how
// often the command cache is set up. The early reload must be absorbed by the start-up's own work,
// while one that comes after it runs in full.
TEST(AnalyzerPacketDataView, AReloadDuringStartUpSetsTheCachesUpOnce) {
    Rows w(tavoProject(3, T::status));
    // Starts from the real loaders and wraps two of them, so the work is genuine and only observed
    // or delayed. The counters are shared and atomic because the wrappers are copied into
    // Resources and may run on another thread.
    auto loaders = Resources::Loaders::packetStore();
    auto cacheSetUps = std::make_shared<std::atomic<int>>(0);
    auto concurrent = std::make_shared<std::atomic<int>>(0);
    auto overlapped = std::make_shared<std::atomic<bool>>(false);
    // The original loader is copied out first. The wrapper captures this copy, since calling
    // through loaders.cacheCommands would call the wrapper itself.
    auto commands = loaders.cacheCommands;
    loaders.cacheCommands = [=](Shardmill::InstrumentType instrument, Project::FlightSoftware fsw) {
        // fetch_add returns the count before the addition, so a value above 0 means that another
        // call is still between its entry and its exit.
        if (concurrent->fetch_add(1) > 0) overlapped->store(true);
        ++*cacheSetUps;
        auto dictionary = commands(instrument, fsw);
        --*concurrent;
        return dictionary;
    };
    // The descriptions go on loading until the reload has been asked for.
    auto gate = std::make_shared<std::promise<void>>();
    // A shared future, because the wrapper must be copyable and may be called more than once;
    // every call waits for the same gate and passes freely once it is open.
    auto opened = gate->get_future().share();
    loaders.types = [opened, types = loaders.types](Shardmill::InstrumentType instrument,
                                                    Resources::DescriptionsFSW fsw) {
        opened.wait();
        return types(instrument, fsw);
    };
    auto resources = std::make_shared<Resources>(loaders);
    AnalyzerPacketDataView view(w.model, resources, w.timeSetup, false);
    // Connected before initialize(), so that an idle signal from the start-up cannot be missed.
    QSignalSpy idle(&view, &AnalyzerPacketDataView::chainIdle);
    view.initialize();
    // The project asks for a reload while its descriptions still load.
    w.project->reload->send(std::monostate());
    // Opened only after the reload was sent, which guarantees that the request arrives while
    // loading is still held up. Otherwise the order would depend on how fast the descriptions
    // load.
    gate->set_value();
    // Being idle alone is not enough, as the view could report it between two pieces of work; the
    // signal must have come as well. The minute allows for reading the real descriptions.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isIdle() && idle.count() > 0; }, 60000));
    EXPECT_EQ(cacheSetUps->load(), 1);
    EXPECT_FALSE(overlapped->load());
    EXPECT_FALSE(resources->packets.read().entries.empty()) << "the descriptions loaded";
    // A later reload sets them up again.
    w.project->reload->send(std::monostate());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cacheSetUps->load() == 2 && view.isIdle(); }, 60000));
}

// First checks how the stored socket enters the import set-up, then that cancelling in one window
// asks only that window's model to close.
TEST(SocketImportView, OpensOnTheStoredSocketAndAnEmptyImportClosesOnlyItsOwnWindow) {
    auto& preferences = PreferenceManager::shared();
    // Clears whatever an earlier test or run stored, so the first set-up is seen without a socket.
    preferences.set(Preferences::packetImportSocket, std::optional<PacketHandler::SocketDefinition>());
    const auto setup = SocketImport::importSetup(preferences);
    EXPECT_EQ(setup.source, PacketHandler::PacketImportSetup::Source::socket);
    EXPECT_FALSE(setup.socket);
    PacketHandler::SocketDefinition socket;
    socket.name = "Loopback";
    socket.onSite = "127.0.0.1";
    socket.port = 4000;
    preferences.set(Preferences::packetImportSocket, std::optional(socket));
    EXPECT_EQ(SocketImport::importSetup(preferences).socket, socket);

    // Two document windows; the first presents the socket sheet and leaves it without data.
    Rows first(tavoProject(2, T::status));
    Rows second(tavoProject(2, T::status));
    QWidget host;
    host.show();
    AnalyzerPacketDataView firstView(first.model, std::make_shared<Resources>(), first.timeSetup, false, &host);
    AnalyzerPacketDataView secondView(second.model, std::make_shared<Resources>(), second.timeSetup, false);
    // One spy on each model: the same cancel must reach the first exactly once and the second not
    // at all.
    QSignalSpy firstCloses(&first.model, &AnalyzerViewModel::closeRequested);
    QSignalSpy secondCloses(&second.model, &AnalyzerViewModel::closeRequested);
    first.model.setPresentDialog(PresentedDialog::presentCCSDSSocketDialog);
    auto* sheet = firstView.socketImportSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->window());
    // The sheet takes the socket from the preferences when it opens, so the value has to be stored
    // before the dialog is requested.
    EXPECT_EQ(sheet->window()->model()->importSetup().socket, socket);
    QSignalSpy dismissed(sheet, &SocketImportView::dismissed);
    sheet->window()->cancelButton()->click();
    ASSERT_TRUE(dismissed.wait());
    EXPECT_FALSE(first.model.presentDialog());
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstCloses.count() == 1; }));
    EXPECT_EQ(secondCloses.count(), 0);
    EXPECT_EQ(preferences.get(Preferences::packetImportSocket), socket) << "the set-up is stored back";
}

// Escape, or closing the window, leaves the import as Cancel does: the
// choices are stored back, the outcome (no project) is reported once and
// the sheet can be opened again.
TEST(SocketImportView, LeavingTheWindowByEscapeIsACancel) {
    // The socket is stored with port 4001 and then changed to 4002 in the open window. Finding
    // 4002 in the preferences afterwards shows that leaving by Escape stores the edited choices
    // and not those the window opened with.
    auto& preferences = PreferenceManager::shared();
    PacketHandler::SocketDefinition socket{"Loopback", std::nullopt, "127.0.0.1", 4001};
    preferences.set(Preferences::packetImportSocket, std::optional(socket));
    Rows w(tavoProject(2, T::status));
    QWidget host;
    host.show();
    AnalyzerPacketDataView view(w.model, std::make_shared<Resources>(), w.timeSetup, false, &host);
    QSignalSpy closes(&w.model, &AnalyzerViewModel::closeRequested);
    w.model.setPresentDialog(PresentedDialog::presentCCSDSSocketDialog);
    auto* sheet = view.socketImportSheet();
    ASSERT_TRUE(sheet && sheet->window());
    QSignalSpy dismissed(sheet, &SocketImportView::dismissed);
    auto changed = socket;
    changed.port = 4002;
    sheet->window()->model()->mutableImportSetup().socket = changed;
    QTest::keyClick(sheet->window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed.count() == 1; }));
    EXPECT_FALSE(w.model.presentDialog());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes.count() == 1; }));
    EXPECT_EQ(preferences.get(Preferences::packetImportSocket), changed) << "the set-up is stored back";
    // The sheet opens again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.socketImportSheet(); }));
    w.model.setPresentDialog(PresentedDialog::presentCCSDSSocketDialog);
    ASSERT_TRUE(view.socketImportSheet() && view.socketImportSheet()->window());
    EXPECT_TRUE(view.socketImportSheet()->window()->isVisible());
}

// A socket import's packets become a project that is merged into the
// window's own, as a file import's are: the window shows their rows under
// the import's name, and the descriptions load for them, in a new document
// too.
TEST(SocketImportView, AnImportedStreamIsMergedIntoTheWindowsProject) {
    // Making the project reads the instrument's spectrometer definition.
    SampleImport::ReferenceDatabase database;
    auto& preferences = PreferenceManager::shared();
    // Remembered so that it can be compared after the import: a socket import stores its project
    // name but must leave the data source of the file import alone.
    const auto dataSource = preferences.get(Preferences::packetImportDataSource);
    Rows w(tavoProject(2, T::status));
    ASSERT_EQ(w.model.packetCount(), 2u);
    auto setup = SocketImport::importSetup(preferences);
    setup.projectName = "Stream";
    PacketHandler::PacketImportSetup::Source source = setup.source;
    EXPECT_EQ(source, PacketHandler::PacketImportSetup::Source::socket);
    // Builds by hand the result that a finished stream would deliver, so the merge is tested
    // without a server or a window.
    PacketHandler::PacketImportViewModel::Result result;
    result.setup = setup;
    for (uint16_t i = 0; i < 3; ++i)
        result.packets.push_back(StorePackets::tavo(T::status, {100u + i, 0, i}));
    // Turns the packets into a project and stores the choices. Both parts of the outcome are
    // asserted, as the merge below needs a project and no error.
    const auto outcome = SocketImport::finish(preferences, setup, result);
    ASSERT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.project);
    EXPECT_EQ(preferences.get(Preferences::packetImportProjectName), "Stream");
    EXPECT_EQ(preferences.get(Preferences::packetImportDataSource), dataSource) << "the file import's source stays";
    // Read before the merge, to show that the window's project takes in the imported content and
    // is not exchanged for another one.
    const auto id = w.project->id.read();
    auto resources = std::make_shared<Resources>();
    AnalyzerPacketDataView view(w.model, resources, w.timeSetup, true);
    view.importFinished(outcome, false);
    // Three rows and not 2 + 3 = 5: after the import the window shows the imported packets in
    // place of the two it began with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.model.packetCount() == 3; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isIdle(); }, 60000));
    EXPECT_FALSE(resources->packets.read().entries.empty());
    EXPECT_EQ(w.model.windowTitle(), "Stream");
    EXPECT_EQ(w.project->id.read(), id) << "the document keeps its project";
    EXPECT_EQ(w.model.packet(0).packet()->data().size(), result.packets[0]->data().size());
}

// The stored import choices of a Tavo stream from a loopback server.
PacketHandler::SocketDefinition storeLoopbackImport(uint16_t port) {
    // Writes every choice the import reads, so that values left by other tests cannot change how
    // the stream is interpreted. The on-site flag selects the loopback address; the other host
    // name is one that does not resolve, so using it by mistake would make the import fail. The
    // socket is returned so that a caller can compare it with what is stored later.
    auto& preferences = PreferenceManager::shared();
    PacketHandler::SocketDefinition socket{"Loopback", "no such host.invalid", "127.0.0.1", port};
    preferences.set(Preferences::packetImportSocket, std::optional(socket));
    preferences.set(Preferences::packetImportIsOnSite, true);
    preferences.set(Preferences::packetImportInstrument, Shardmill::InstrumentType::tavo);
    preferences.set(Preferences::packetImportInstrumentVersion, int64_t{1});
    preferences.set(Preferences::packetImportIsADP, false);
    preferences.set(Preferences::packetImportHasUmsHeader, false);
    preferences.set(Preferences::packetImportIsSFDUWrapped, false);
    preferences.set(Preferences::packetImportIsBDSEmulator, false);
    return socket;
}

// Builds a stream whose packets can be told apart: packet i carries sequence count i and 24 data
// bytes of value i. The receiving test can therefore check the order as well as the number of
// packets.
TelemetryWriter::TelemetryFile tavoStream(uint16_t count) {
    TelemetryWriter::TelemetryFile telemetry;
    for (uint16_t i = 0; i < count; ++i) {
        auto spec = TelemetryWriter::tavoPacketSpec(0x585, std::vector<uint8_t>(24, uint8_t(i)));
        spec.sequenceCount = i;
        telemetry.packet(TelemetryWriter::tavoPacket(spec));
    }
    return telemetry;
}

// Tried as a user would: the stored socket names a server on this machine
// that streams packets; Import in the sheet's window reads them until the
// server closes, and the window shows their rows.
TEST(SocketImportView, AnImportFromALoopbackServerAddsItsRows) {
    SampleImport::ReferenceDatabase database;
    constexpr uint16_t streamed = 25;
    const auto telemetry = tavoStream(streamed);
    // The server must exist before the choices are stored, because its port is known only from
    // then on.
    Network::LoopbackServer server(telemetry.contents());
    const auto socket = storeLoopbackImport(server.port());
    auto& preferences = PreferenceManager::shared();

    Rows w(tavoProject(2, T::status));
    QWidget host;
    host.show();
    AnalyzerPacketDataView view(w.model, std::make_shared<Resources>(), w.timeSetup, true, &host);
    w.model.setPresentDialog(PresentedDialog::presentCCSDSSocketDialog);
    auto* sheet = view.socketImportSheet();
    ASSERT_TRUE(sheet && sheet->window());
    QSignalSpy dismissed(sheet, &SocketImportView::dismissed);
    auto* importButton = sheet->window()->importButton();
    // The button may be enabled a little later than the window appears, and a click on a disabled
    // button does nothing, so the test waits for it first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return importButton->isEnabled(); }));
    importButton->click();
    // The text after the assertion is evaluated only when the wait fails. It then gives the import
    // window's own alert, if there is one, as the reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed.count() == 1; }, 60000))
        << (sheet->window() && sheet->window()->model()->alert()
                ? sheet->window()->model()->alert()->message.value_or("")
                : "");
    // The rows and the loading of descriptions end independently, so both are awaited. The window
    // had two packets of its own, and the count of 25 again shows that the imported ones take
    // their place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.model.packetCount() == streamed && view.isIdle(); }, 60000))
        << w.model.packetCount();
    EXPECT_FALSE(w.model.presentDialog());
    // Sequence counts 0 and 24 at the two ends show that the stream was read from its first packet
    // to its last and kept in order.
    EXPECT_EQ(w.model.packet(0).packet()->sequenceCount(), 0);
    EXPECT_EQ(w.model.packet(streamed - 1).packet()->sequenceCount(), streamed - 1);
    EXPECT_EQ(preferences.get(Preferences::packetImportSocket), socket) << "the set-up is stored back";
}

// Closing the document window while its import waits for a server that
// holds its bytes back ends the import at once, without waiting for them.
TEST(SocketImportView, ClosingTheDocumentWindowEndsAnImportThatWaitsForItsServer) {
    SampleImport::ReferenceDatabase database;
    const auto telemetry = tavoStream(4);
    // The second argument is half the stream's length, the point at which the server holds back.
    // The import then has a connection and some data but cannot finish by itself.
    Network::LoopbackServer server(telemetry.contents(), telemetry.contents().size() / 2);
    storeLoopbackImport(server.port());
    Rows w(tavoProject(2, T::status));
    auto host = std::make_unique<QWidget>();
    host->show();
    // Created with a parent, so the host owns the view and deletes it; the test must not delete it
    // as well.
    auto* view = new AnalyzerPacketDataView(w.model, std::make_shared<Resources>(), w.timeSetup, true, host.get());
    w.model.setPresentDialog(PresentedDialog::presentCCSDSSocketDialog);
    auto* sheet = view->socketImportSheet();
    ASSERT_TRUE(sheet && sheet->window());
    // Taken before the window is destroyed and read after it, so this handle has to keep the model
    // alive beyond its widgets.
    auto model = sheet->window()->model();
    auto* importButton = sheet->window()->importButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return importButton->isEnabled(); }));
    importButton->click();
    ASSERT_TRUE(model->isImporting());
    // Destroys the view, its sheet and the import window in one go. The next line does not wait,
    // so the import must have stopped by the time the destructors return.
    host.reset();
    EXPECT_FALSE(model->isImporting());
    // Waits for the import's background work to end before the server and the reference database
    // leave scope.
    model->join();
}

// The field table's cells are the rows' texts; a header click sorts the
// model's rows, the raw values by value.
TEST(PacketFieldTableModel, ShowsTheRowsAndSortsByTheClickedColumn) {
    Rows w(tavoProject(1, T::status));
    const auto resources = tavoResources(w.project);
    PacketContentViewModel model;
    // The table model is attached before the packet is loaded, so it also has to follow the
    // content model's later changes.
    PacketFieldTableModel table(model);
    model.load(w.model.packet(0), resources);
    waitForDecode(model);
    ASSERT_EQ(table.rowCount(), int(model.rows().size()));
    const auto& first = model.rows()[0];
    EXPECT_EQ(table.index(0, PacketFieldTableModel::name).data().toString().toStdString(), first.name());
    EXPECT_EQ(table.index(0, PacketFieldTableModel::rawValue).data().toString().toStdString(), first.hexValue());
    EXPECT_EQ(table.index(0, PacketFieldTableModel::name).data(Qt::ToolTipRole).toString().toStdString(),
              first.description());
    EXPECT_EQ(table.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Raw Value");

    // Compared as numbers, because texts sort differently: as text "10" comes before "9". Equal
    // neighbours are allowed.
    table.sort(PacketFieldTableModel::rawValue, Qt::AscendingOrder);
    for (int row = 1; row < table.rowCount(); ++row)
        EXPECT_LE(table.item(row - 1).rawValue32(), table.item(row).rawValue32());
    // The type column does not sort.
    const auto before = names(model.rows());
    table.sort(PacketFieldTableModel::type, Qt::DescendingOrder);
    EXPECT_EQ(names(model.rows()), before);
    // The search text narrows the rows.
    model.setFilter(first.name());
    // The filter acts on what the table shows, while the content model keeps all its rows. A table
    // row number therefore matches an index into rows() only while no filter is set.
    EXPECT_GE(table.rowCount(), 1);
    EXPECT_LT(table.rowCount(), int(model.rows().size()));
}

// Each dialog value opens its own sheet or none. The filter dialog is not one of the import
// sheets, so requesting it must leave both absent.
TEST(AnalyzerPacketDataView, PresentsTheFileImportSheetAndNothingForTheFilterDialog) {
    Rows w(tavoProject(2, T::status));
    QWidget host;
    host.show();
    AnalyzerPacketDataView view(w.model, std::make_shared<Resources>(), w.timeSetup, false, &host);
    w.model.setPresentDialog(PresentedDialog::presentFilterDialog);
    EXPECT_FALSE(view.fileImportSheet());
    EXPECT_FALSE(view.socketImportSheet());
    // Clears the first request before the next one is made, so that the import dialog is a fresh
    // change of state.
    w.model.setPresentDialog(std::nullopt);
    w.model.setPresentDialog(PresentedDialog::presentCCSDSImportDialog);
    auto* sheet = view.fileImportSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->window());
    EXPECT_EQ(sheet->window()->model()->importSetup().source, PacketHandler::PacketImportSetup::Source::file);
    QSignalSpy dismissed(sheet, &PacketFileImportView::dismissed);
    sheet->window()->cancelButton()->click();
    ASSERT_TRUE(dismissed.wait());
    EXPECT_FALSE(w.model.presentDialog()) << "closing the sheet clears the dialog";
}


// The field table: a Ctrl-click on the selected row hands no selection to
// the content model; the pickers write the window's model; the "Packets:"
// picker has its divider also without per-APID filters; the header's
// arrangement is kept, with the byte, bit and size columns fixed.
TEST(PacketDataContentView, FollowsTheSelectionAndWritesTheWindowsOrderAndFilter) {
    QTemporaryDir directory;
    // The header's arrangement goes to a file in a temporary directory, so the test neither reads
    // nor alters the user's own settings.
    const auto settings = directory.filePath("Corvale.ini");
    Rows w(tavoProject(2, T::status));
    const auto resources = tavoResources(w.project);
    PacketContentViewModel model;
    {
        // The inner block ends this view's life before the second one is made, so that what the
        // second shows has come through the settings file.
        PacketDataContentView view(model, w.model, nullptr, settings);
        view.resize(800, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        model.load(w.model.packet(0), resources);
        waitForDecode(model);
        auto* table = view.table();
        // Looks for the first row with a size, since clicking a row without one would give no bits
        // and the check after the click would prove nothing.
        int row = 0;
        while (row < view.tableModel()->rowCount() && !view.tableModel()->item(row).hasSize())
            ++row;
        ASSERT_LT(row, view.tableModel()->rowCount());
        const QPoint cell = table->visualRect(view.tableModel()->index(row, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        ASSERT_TRUE(model.highLightData());
        // Ctrl-click on a selected row deselects it in Qt. The content model has to follow to "no
        // row" as well, or the dump would go on marking a field that the table no longer shows as
        // selected.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, cell);
        EXPECT_FALSE(table->selectionModel()->hasSelection());
        EXPECT_FALSE(model.highLightData());
        EXPECT_FALSE(model.selectedRowID());

        // The entries are found by their text, so the test does not depend on their position. A
        // missing text gives index -1, and the check that follows then fails.
        view.orderPicker()->setCurrentIndex(view.orderPicker()->findText("Generation Time"));
        EXPECT_EQ(w.model.packetSortOrder(), PacketSortOrder::generationTime);
        view.packetsPicker()->setCurrentIndex(view.packetsPicker()->findText("Status"));
        EXPECT_EQ(w.model.packetFilter(), PacketFilter::status());

        auto* header = table->horizontalHeader();
        for (const int section : {PacketFieldTableModel::byteNumber, PacketFieldTableModel::bitNumber,
                                  PacketFieldTableModel::size})
            EXPECT_EQ(header->sectionResizeMode(section), QHeaderView::Fixed) << section;
        EXPECT_EQ(table->columnWidth(PacketFieldTableModel::byteNumber), 60);
        // A click on the type header sorts nothing and leaves the indicator.
        auto click = [&](int section) {
            const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
        };
        // The first click sorts by name ascending and the second turns it to descending, which is
        // what false stands for in the comparator. A descending order is not the state a new view
        // starts in, so it is clear afterwards whether the type click changed it.
        click(PacketFieldTableModel::name);
        click(PacketFieldTableModel::name);
        ASSERT_FALSE(model.sortOrder().empty());
        EXPECT_EQ(model.sortOrder().front(), (PacketContent::Comparator{PacketContent::Column::name, false}));
        click(PacketFieldTableModel::type);
        EXPECT_EQ(model.sortOrder().front(), (PacketContent::Comparator{PacketContent::Column::name, false}));
        EXPECT_EQ(header->sortIndicatorSection(), int(PacketFieldTableModel::name));
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        header->hideSection(PacketFieldTableModel::type);
        // moveSection takes visual positions. No section was moved before, so the column's logical
        // number is still its visual one and can be passed as it is.
        header->moveSection(PacketFieldTableModel::value, 0);
    }
    // The arrangement comes back; the order starts again by bit position.
    PacketContentViewModel fresh;
    PacketDataContentView again(fresh, w.model, nullptr, settings);
    auto* header = again.table()->horizontalHeader();
    // Hidden and moved columns are restored, but the name sort left by the first view is not. The
    // byte column stands for the bit position order here, so header and content model agree from
    // the start.
    EXPECT_EQ(header->sortIndicatorSection(), int(PacketFieldTableModel::byteNumber));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(fresh.sortOrder(), (std::vector<PacketContent::Comparator>{{PacketContent::Column::bitPosition, true}}));
    EXPECT_TRUE(header->isSectionHidden(PacketFieldTableModel::type));
    EXPECT_EQ(header->visualIndex(PacketFieldTableModel::value), 0);
    EXPECT_EQ(header->sectionResizeMode(PacketFieldTableModel::bitNumber), QHeaderView::Fixed);

    // Without packets there are no per-APID filters to list after the divider. The divider is an
    // entry without text, so it appears as the last, empty string.
    Rows none(tavoProject(0, T::status));
    ASSERT_TRUE(none.model.instrumentPacketFilters().empty());
    PacketDataContentView empty(model, none.model, nullptr, directory.filePath("Other.ini"));
    std::vector<std::string> rows;
    for (int i = 0; i < empty.packetsPicker()->count(); ++i)
        rows.push_back(empty.packetsPicker()->itemText(i).toStdString());
    EXPECT_EQ(rows, (std::vector<std::string>{"All", "Science", "Catalog", "Status", "Reporting", "Dump", "User", ""}));
}

// A packet the descriptions cannot decode: one alert with the decoder's
// message and a Cancel button, no rows, and the bytes still in the dump.
TEST(PacketContentView, ADecodingErrorShowsOneAlertAndStillDumpsTheBytes) {
    auto& preferences = PreferenceManager::shared();
    // The dump exists only while this preference is on. It is switched off again at the end,
    // because the setting would otherwise carry over to later tests.
    preferences.set(Preferences::corvaleRawContentPanelIsShown, true);
    Rows w(tavoProject(1, T::status));
    auto resources = tavoResources(w.project);
    // Every item five bytes wide: more than the decoder reads in one value.
    resources->packets.modify([](PacketDecoder::ContentDictionary& dictionary) {
        for (auto& [kind, items] : dictionary.entries)
            for (auto& item : items) {
                // 40 bits are five bytes, beyond the 32 bits of a raw value. Starting at bit 0
                // keeps the item within the packet, so the failure comes from its width and not
                // from running past the data.
                item.bitPosition = 0;
                item.size = 40;
            }
    });
    // The packet is selected and the descriptions are altered before the view exists, so its first
    // decode is already the failing one.
    w.model.selectPacket(int64_t(0));
    PacketContentView view(w.model, w.project, resources);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.alert() != nullptr; }));
    EXPECT_EQ(view.alert()->text(), "Failed to unpaack packet content");
    // The box shows the model's message as its detail text, so the decoder's reason reaches the
    // user unchanged.
    EXPECT_EQ(view.alert()->informativeText().toStdString(), view.model().alert()->message);
    EXPECT_FALSE(view.alert()->informativeText().isEmpty());
    EXPECT_EQ(view.alert()->standardButtons(), QMessageBox::Cancel);
    EXPECT_TRUE(view.model().rows().empty());
    ASSERT_TRUE(view.hexDump());
    EXPECT_EQ(view.hexDump()->textView()->toPlainText().toStdString(),
              HexDump::text(w.model.packet(0).packet()->data()));
    view.alert()->button(QMessageBox::Cancel)->click();
    // Pressing Cancel must also clear the alert in the model, not just close the box.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.model().alert(); }));
    preferences.set(Preferences::corvaleRawContentPanelIsShown, false);
}



// The content view decodes when shown, on a packet with another id and when
// the descriptions arrive; the dump, when switched on, sits below the table
// and selects the bits of the table's selected field.
TEST(PacketContentView, DecodesWhenShownOnAnotherPacketAndOnNewDescriptions) {
    // Starts with the dump off, so that the test can watch it being added and removed. The
    // packetChanged count serves as the number of decodes the view has asked for.
    auto& preferences = PreferenceManager::shared();
    preferences.set(Preferences::corvaleRawContentPanelIsShown, false);
    Rows w(tavoProject(3, T::status));
    auto resources = std::make_shared<Resources>();
    // Selected before the view is shown, so showing it has a packet to decode. The resources are
    // still empty, and the first decode gives no rows.
    w.model.selectPacket(int64_t(0));
    PacketContentView view(w.model, w.project, resources);
    QSignalSpy packets(&view.model(), &PacketContentViewModel::packetChanged);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(packets.count(), 1);
    EXPECT_FALSE(view.hexDump());
    EXPECT_EQ(view.splitter()->count(), 1);
    waitForDecode(view.model());
    EXPECT_TRUE(view.model().rows().empty());
    // The descriptions arrive after the first decode.
    resources->loadPacketDescriptions(w.project);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().rows().empty(); }));
    // The packet is the same, but the new descriptions make the view load it again, which is the
    // second count.
    EXPECT_EQ(packets.count(), 2);
    preferences.set(Preferences::corvaleRawContentPanelIsShown, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hexDump() != nullptr; }));
    EXPECT_EQ(view.splitter()->widget(0), view.fieldTable());
    EXPECT_EQ(view.splitter()->widget(1), view.hexDump());
    EXPECT_FALSE(view.hexDump()->textView()->toPlainText().isEmpty());
    auto* table = view.fieldTable()->table();
    // Picks a row with a size, because the dump can only mark a field that has bits.
    int row = 0;
    while (!view.fieldTable()->tableModel()->item(row).hasSize())
        ++row;
    table->selectRow(row);
    const auto& it = view.fieldTable()->tableModel()->item(row);
    const HexDump::Range bits{uint64_t(it.bitPosition()), uint64_t(it.size())};
    // The expected selection is worked out with the same conversion from bits to characters that
    // the dump has to follow, limited by the length of the shown text.
    EXPECT_EQ(view.hexDump()->selectedRange(),
              HexDump::textRange(bits, uint64_t(view.hexDump()->textView()->toPlainText().size())));
    // Another packet decodes once; the same one again not at all.
    w.model.selectPacket(int64_t(1));
    // The count goes from 2 to 3, which also shows that switching the dump on and selecting a row
    // did not decode again.
    EXPECT_EQ(packets.count(), 3);
    w.model.selectPacket(int64_t(1));
    EXPECT_EQ(packets.count(), 3);
    // No packet: no rows and a blank dump.
    w.model.setPacketFilter(PacketFilter::science());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.model.selectedPacket(); }));
    waitForDecode(view.model());
    EXPECT_TRUE(view.model().rows().empty());
    EXPECT_EQ(view.hexDump()->textView()->toPlainText(), "");
    preferences.set(Preferences::corvaleRawContentPanelIsShown, false);
    // Switching the preference off removes the dump from the view altogether, and also restores
    // the setting for the tests that follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hexDump() == nullptr; }));
}


// A new document sets nothing up at start; a reload then sets its caches
// up but loads no descriptions.
TEST(AnalyzerPacketDataView, ANewDocumentGetsNoStartUpWorkUntilAReload) {
    Rows w(tavoProject(3, T::status));
    auto loaders = Resources::Loaders::packetStore();
    auto cacheSetUps = std::make_shared<std::atomic<int>>(0);
    auto commands = loaders.cacheCommands;
    // Counts the calls and passes them on to the copied original, so the cache is really set up.
    loaders.cacheCommands = [=](Shardmill::InstrumentType instrument, Project::FlightSoftware fsw) {
        ++*cacheSetUps;
        return commands(instrument, fsw);
    };
    auto resources = std::make_shared<Resources>(loaders);
    AnalyzerPacketDataView view(w.model, resources, w.timeSetup, true);
    view.initialize();
    // Idle directly after initialize(): no work was started, so there is nothing to wait for.
    // Events are then processed once, so that work queued for later would also show up in the
    // count.
    EXPECT_TRUE(view.isIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(cacheSetUps->load(), 0);
    EXPECT_TRUE(resources->packets.read().entries.empty());
    w.project->reload->send(std::monostate());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cacheSetUps->load() == 1 && view.isIdle(); }, 60000));
    EXPECT_TRUE(resources->packets.read().entries.empty()) << "a reload loads no descriptions";
}

// A mouse held below the dump after a drag from the ruler keeps scrolling
// the text and selecting further lines.
TEST(LineNumberView, AMouseHeldBelowTheTextScrollsOnAndSelectsFurther) {
    HexDumpView dump;
    dump.resize(700, 200);
    dump.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dump));
    // 200 lines of 32 bytes, far more than fit into the window's height, so there is plenty left
    // to scroll.
    dump.display(std::vector<uint8_t>(32 * 200, 0xAB));
    auto* ruler = dump.lineNumberView();
    auto* scrollBar = dump.textView()->verticalScrollBar();
    const QPoint start(5, 5);
    // 20 pixels below the ruler's lower edge. The widget still gets such positions during a drag,
    // since Qt sends a pressed widget the moves outside it too.
    const QPoint below(5, ruler->height() + 20);
    QMouseEvent press(QEvent::MouseButtonPress, start, ruler->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(ruler, &press);
    QMouseEvent move(QEvent::MouseMove, below, ruler->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(ruler, &move);
    // State right after the single move. No further mouse event is sent, so whatever changes from
    // here on comes from the view's own repeated scrolling. The range is copied, as the ruler's
    // list goes on changing.
    const int scrolled = scrollBar->value();
    const auto selected = ruler->selectedRanges().front();
    EXPECT_TRUE(QTest::qWaitFor([&] { return scrollBar->value() > scrolled + 3; }));
    // The start stays where the drag began and only the length grows, so scrolling extends the
    // selection and does not shift it.
    EXPECT_EQ(ruler->selectedRanges().front().location, selected.location);
    EXPECT_GT(ruler->selectedRanges().front().length, selected.length);
    // Ends the drag, so the ruler is not left with a held button when the widgets are destroyed.
    QMouseEvent release(QEvent::MouseButtonRelease, below, ruler->mapToGlobal(below), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(ruler, &release);
}
