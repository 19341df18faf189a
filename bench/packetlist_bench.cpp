// The Packets window's speed: a reload of a million packets with ten
// thousand spectra into table rows, beside formatting the same fields with
// fmt in a plain loop; a thousand page-down steps through the table
// offscreen, beside a QTableView over a plain table of the same texts; and a
// split of the project at its middle row, beside copying its packet list.

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <QTest>

#include <array>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "PacketHandler/store/PacketData.hpp"
#include "QtBenchMain.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/packets/PacketListTableModel.hpp"
#include "app/ui/packets/PacketListViewModel.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace {

using namespace Corvale;
using Shardmill::TavoPacketType;

// The counts depend on one another: a tenth of the packets are listed and each spectrum takes ten
// of those, so packetCount must be at least 100 * spectrumCount. With fewer packets the slices in
// fixture() would run past the end of the list.
constexpr size_t packetCount = 1'000'000;
constexpr size_t spectrumCount = 10'000;
// Must not exceed packetCount, since TableFixture copies this many packets from the front of the
// fixture.
constexpr size_t tableRows = 100'000;

// The record takes the route of real telemetry: the fields are written out as packet bytes, parsed
// back as CCSDS and wrapped in the record kind for the type. The parse result is dereferenced
// directly, so the written bytes have to form a valid packet.
Shardmill::PacketPointer record(TavoPacketType type, std::vector<uint8_t> payload, uint32_t seconds, uint16_t sequence) {
    auto spec = TelemetryWriter::tavoPacketSpec(uint16_t(Support::rawValue(type)), std::move(payload));
    spec.seconds = seconds;
    spec.sequenceCount = sequence;
    return Shardmill::TavoRecordKinds::record(type, *Shardmill::CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec)));
}

// Every tenth packet is a science packet; each spectrum lists ten of them.
struct Fixture {
    std::vector<Shardmill::PacketPointer> packets;
    std::vector<Project::SpectrumPointer> spectra;
};

const Fixture& fixture() {
    // Built on the first call and kept until the program ends, so the benchmarks share one set of
    // packets. Callers fetch it before their timed loops.
    static const Fixture made = [] {
        Fixture f;
        f.packets.reserve(packetCount);
        std::vector<Support::UUID> listed;
        for (size_t i = 0; i < packetCount; ++i) {
            const bool science = i % 10 == 0;
            std::vector<uint8_t> payload(8, uint8_t(i));
            if (science) {
                TelemetryWriter::TavoMetadataFields fields;
                // Dividing by 100 gives the ten science packets of one spectrum the same number.
                // Spectrum 42 takes entries 420 to 429 of the list, which are packets 4200, 4210
                // and so on to 4290, and all of them carry 42. The largest value, 9999, fits the
                // 16-bit event number.
                fields.aid = uint32_t(i / 100);
                fields.eventNumber = uint16_t(i / 100);
                const std::vector<uint8_t> fragment(8, 1);
                payload = TelemetryWriter::tavoSciencePayload(fields, fragment);
            }
            // The sequence count is 14 bits wide in CCSDS, so it starts again at 0 with packet
            // 16384. The packet count set below keeps the full position.
            auto packet = record(science ? TavoPacketType::sciData : TavoPacketType::hw, payload, uint32_t(1000 + i),
                                 uint16_t(i & 0x3FFF));
            packet->setPacketCount(int64_t(i));
            // The identifier has to be read before the packet is moved into the list, because the
            // local pointer is given up there.
            if (science) listed.push_back(packet->uuid());
            f.packets.push_back(std::move(packet));
        }
        for (size_t s = 0; s < spectrumCount; ++s) {
            auto spectrum = Events::Spectrum::make();
            spectrum->setPacketIDs(std::vector<Support::UUID>(listed.begin() + long(s * 10), listed.begin() + long(s * 10 + 10)));
            spectrum->setEventCount(int64_t(s));
            f.spectra.push_back(std::move(spectrum));
        }
        return f;
    }();
    return made;
}

// Each call makes a new project and a new store, but fills them from the shared fixture, so the
// cost of creating the packets is paid once.
std::shared_ptr<Project> project() {
    auto p = std::make_shared<Project>();
    p->projectName.write("bench");
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    store->setPackets(fixture().packets);
    p->packetData.write(store);
    p->spectra.write(fixture().spectra);
    return p;
}

// The reload finishes through the event loop, so events are processed here until the model no
// longer reports loading. An application object must exist by then. Within BM_Reload this waiting
// is part of the measured time.
void reloaded(PacketListViewModel& model) {
    model.reloadPackets(nullptr);
    while (model.isLoading()) QCoreApplication::processEvents();
}

void BM_Reload(benchmark::State& state) {
    const auto p = project();
    // One model serves all iterations, so each pass after the first reloads a list that is already
    // filled.
    PacketListViewModel model(p);
    for (auto _ : state) {
        reloaded(model);
        benchmark::DoNotOptimize(model.packets().data());
    }
    state.counters["packets"] = double(model.packets().size());
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond)->Iterations(5);

// The texts of a row formatted with fmt, and a look-up of the event in a table made first.
struct PlainRow {
    std::string count, generationTime, sequence, aid, eventNumber, eventCount;
};

void BM_FormatFieldsWithFmt(benchmark::State& state) {
    const auto& packets = fixture().packets;
    for (auto _ : state) {
        std::vector<PlainRow> rows;
        // Reserving up front keeps the reallocation of rows out of the loop, so the time goes into
        // formatting and the strings themselves.
        rows.reserve(packets.size());
        for (const auto& packet : packets) {
            PlainRow& row = rows.emplace_back();
            row.count = fmt::format_int(packet->packetCount()).str();
            row.sequence = fmt::format_int(packet->sequenceCount()).str();
            fmt::format_to(std::back_inserter(row.generationTime), "{:.3f}s", packet->packetGenerationTime());
            // Eight hexadecimal digits padded with zeros: 42 becomes 0x0000002A.
            fmt::format_to(std::back_inserter(row.aid), "0x{:08X}", uint32_t(packet->apid()));
            row.eventNumber = fmt::format_int(packet->apid() & 0xFF).str();
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_FormatFieldsWithFmt)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both table benchmarks go through this function, so window size, key presses and painting are the
// same and the models make the difference. Showing the window and waiting for its exposure come
// before the timed loop.
void pageDown(QTableView& table, benchmark::State& state) {
    table.resize(900, 600);
    table.show();
    (void)QTest::qWaitForWindowExposed(&table);
    for (auto _ : state) {
        table.scrollToTop();
        for (int i = 0; i < 1000; ++i) {
            QTest::keyClick(&table, Qt::Key_PageDown);
            // repaint() paints at once. With update() Qt could merge several steps into one paint,
            // and the count of painted pages would no longer be a thousand per iteration.
            table.viewport()->repaint();
        }
    }
}

// The first rows of the fixture, loaded into a list model and its table model.
struct TableFixture {
    // The members are initialised in the order of declaration, and each one uses those above it:
    // the time setup and list model need the project, the table model needs both. Reordering them
    // would hand over objects not yet constructed.
    std::shared_ptr<Project> project = [] {
        auto p = std::make_shared<Project>();
        auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
        // Copies the first 100,000 packet pointers. Spectrum s refers to packets from 100 * s on,
        // so the first 1000 spectra find their packets in this shorter list.
        store->setPackets(std::vector(fixture().packets.begin(), fixture().packets.begin() + tableRows));
        p->packetData.write(store);
        p->spectra.write(fixture().spectra);
        return p;
    }();
    std::shared_ptr<TimeSetup> timeSetup = std::make_shared<TimeSetup>(project);
    PacketListViewModel model{project};
    PacketListTableModel tableModel{model, timeSetup};
    // The list is loaded before the constructor returns, so a view attached afterwards starts with
    // its rows in place.
    TableFixture() { reloaded(model); }
};

void BM_PageDownPacketTable(benchmark::State& state) {
    // Declared before the table so that it is destroyed after it; the view keeps a plain pointer
    // to the model.
    TableFixture fixture;
    QTableView table;
    table.setModel(&fixture.tableModel);
    pageDown(table, state);
}
BENCHMARK(BM_PageDownPacketTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same texts, made beforehand, in a plain table model.
class StringTable : public QAbstractTableModel {
  public:
    explicit StringTable(std::vector<std::array<QString, 8>> rows) : rows_(std::move(rows)) {}
    // A flat table has no children, so a valid parent reports no rows, and likewise no columns
    // below.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 8; }
    QVariant data(const QModelIndex& index, int role) const override {
        // Roles other than the display text get an empty value, so the view falls back on its
        // defaults for font, colour and alignment.
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return rows_[size_t(index.row())][size_t(index.column())];
    }

  private:
    std::vector<std::array<QString, 8>> rows_;
};

void BM_PageDownStringTable(benchmark::State& state) {
    TableFixture fixture;
    std::vector<std::array<QString, 8>> texts(tableRows);
    // The texts are read once through the real table model, before the timed part, so both views
    // show the same strings while this one has no formatting left to do.
    for (int r = 0; r < int(tableRows); ++r)
        for (int c = 0; c < 8; ++c) texts[size_t(r)][size_t(c)] = fixture.tableModel.index(r, c).data().toString();
    StringTable strings(std::move(texts));
    QTableView table;
    table.setModel(&strings);
    pageDown(table, state);
}
BENCHMARK(BM_PageDownStringTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SplitAtTheMiddle(benchmark::State& state) {
    // The app model is given a reference to the centre, so the centre is declared first and
    // outlives it.
    auto center = Support::NotificationCenter::make();
    CorvaleAppModel appModel(*center);
    std::vector<std::shared_ptr<CorvaleDocument>> documents;
    // The handler returns a pointer to the new document and keeps another in the list, so a
    // document made by the split is not destroyed within the timed section. It is released by
    // clear() in the next pause.
    appModel.setNewDocumentHandler([&] { return documents.emplace_back(CorvaleDocument::makeNew()); });
    // Made and released while the clock stands: only the split is timed.
    std::shared_ptr<Project> p;
    std::unique_ptr<PacketListViewModel> model;
    for (auto _ : state) {
        state.PauseTiming();
        documents.clear();
        model.reset();
        // Each iteration splits a freshly built project, so no pass works on what an earlier split
        // left behind.
        p = project();
        model = std::make_unique<PacketListViewModel>(p);
        reloaded(*model);
        // Selects packet 500,000 of the loaded list. The reload has to be complete first, or the
        // index would lie outside it.
        model->setSelectedPacketID(model->filteredPackets()[packetCount / 2].id);
        state.ResumeTiming();
        model->splitAtSelectedPacket(appModel);
    }
}
BENCHMARK(BM_SplitAtTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyPacketList(benchmark::State& state) {
    const auto& packets = fixture().packets;
    for (auto _ : state) {
        // Copies the million pointers, not the packets they refer to.
        std::vector<Shardmill::PacketPointer> copy(packets);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyPacketList)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints each pair for which both times exist, as our time divided by the baseline's, so smaller
// is better. The goal is shown beside the ratio but does not affect the exit code.
void report(const Bench::BenchReporter& reporter) {
    const auto ratio = [&](const char* ours, const char* baseline, double goal) {
        const auto a = reporter.seconds(ours), b = reporter.seconds(baseline);
        if (a && b && *b > 0)
            std::printf("%s / %s: %.2fx (goal <= %.1fx)\n", ours, baseline, *a / *b, goal);
    };
    ratio("BM_Reload", "BM_FormatFieldsWithFmt", 1.5);
    ratio("BM_PageDownPacketTable", "BM_PageDownStringTable", 1.5);
    ratio("BM_SplitAtTheMiddle", "BM_CopyPacketList", 3.0);
}

} // namespace

int main(int argc, char** argv) {
    // The views are widgets, which need a QApplication rather than a QCoreApplication. report is
    // handed over as a callback that receives the reporter.
    return Bench::runQtBenchmarks<QApplication>(argc, argv, report);
}
