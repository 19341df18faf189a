// The packet data window's content area: selecting 1,000 packets in turn
// (each decoded on the content model's worker and handed back to the GUI
// thread) against the decoder alone on the same packets and descriptions
// (the goal: at most 1.5 times as long), and the hex dump of a 64 KiB packet
// against QPlainTextEdit::setPlainText of the same text (the goal: at most
// 1.3 times as long).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdio>
#include <memory>
#include <vector>

#include "PacketDecoder/decoding/DecoderPacket.hpp"
#include "PacketWindowFixture.hpp"
#include "QtBenchMain.hpp"
#include "app/packetdata/HexDump.hpp"
#include "app/project/Resources.hpp"
#include "app/ui/packetdata/HexDumpView.hpp"
#include "app/ui/packetdata/PacketContentViewModel.hpp"

namespace {

// Both selection benchmarks loop over this many packets and divide their row counters by it, so
// the two figures stay comparable when it changes.
constexpr size_t packetCount = 1000;

// A Tavo project of housekeeping packets with the descriptions of its instrument.
std::vector<Shardmill::PacketPointer> statusPackets() {
    // Zero readings lie within every item's range.
    const std::vector<uint8_t> payload(512, 0);
    std::vector<Shardmill::PacketPointer> packets;
    // The first number runs from 1000 to 1999. The mask keeps the other within 14 bits, 0 to
    // 16383, so it starts to wrap only if packetCount grows past 16384.
    for (size_t i = 0; i < packetCount; ++i)
        packets.push_back(Bench::tavoRecord(Shardmill::TavoPacketType::status, payload, uint32_t(1000 + i), 0,
                                            uint16_t(i & 0x3FFF), int64_t(i)));
    return packets;
}

// The base class builds the project from the packets first. The constructor body can then load the
// descriptions from that finished project.
struct Packets : Bench::PacketWindowProject {
    std::shared_ptr<Corvale::Resources> resources = std::make_shared<Corvale::Resources>();

    Packets() : PacketWindowProject(statusPackets()) { resources->loadPacketDescriptions(project); }
};

Packets& packets() {
    // Built on the first call and kept until exit. Both benchmarks call this before their loop, so
    // the set-up is never timed.
    static Packets shared;
    return shared;
}

void BM_SelectPacketsInTurn(benchmark::State& state) {
    auto& p = packets();
    Corvale::PacketContentViewModel content;
    size_t rows = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < packetCount; ++i) {
            content.load(p.model->packet(i), p.resources);
            content.waitForDecodes();
            // The decoded rows come back through the GUI thread's event loop, which nothing else
            // runs here. Without processing events, the content would stay in its loading state
            // and the rows could not be counted for this packet.
            while (content.isLoading())
                QCoreApplication::processEvents();
            rows += content.rows().size();
        }
    }
    // Five iterations of 1,000 packets divide the sum by 5,000. A figure that differs from
    // BM_DecoderAlone's shows that the two did not produce the same number of rows.
    state.counters["rows/packet"] = double(rows) / double(state.iterations() * packetCount);
}
BENCHMARK(BM_SelectPacketsInTurn)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecoderAlone(benchmark::State& state) {
    auto& p = packets();
    // The four tables are read once before the loop, so that only the item lookup and the decoding
    // are timed.
    const auto dictionary = p.resources->packets.read();
    const auto types = p.resources->types.read();
    const auto states = p.resources->states.read();
    const auto converters = p.resources->converters.read();
    size_t elements = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < packetCount; ++i) {
            const auto& packet = *p.model->packet(i).packet();
            const auto* items = PacketDecoder::DecoderPacket::items(packet, dictionary);
            // A packet without a description adds no elements but still counts in the divisor
            // below, which lowers the average.
            if (!items) continue;
            elements += PacketDecoder::DecoderPacket::decode(packet, *items, types, states, converters).size();
        }
    }
    state.counters["rows/packet"] = double(elements) / double(state.iterations() * packetCount);
}
BENCHMARK(BM_DecoderAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

std::vector<uint8_t> largePacket() {
    std::vector<uint8_t> bytes(64 * 1024);
    // The values wrap modulo 256, so index 20 gives 260 - 256 = 4. As 13 is odd, each run of 256
    // bytes holds every byte value once.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 13);
    return bytes;
}

void BM_Dump64KiB(benchmark::State& state) {
    auto bytes = largePacket();
    Corvale::HexDumpView dump;
    for (auto _ : state) {
        state.PauseTiming();
        // Each timed call starts from an empty view and gets bytes that differ from the previous
        // round's: the first byte alternates between 1 and 0.
        dump.display({});
        bytes[0] ^= 1;
        state.ResumeTiming();
        dump.display(bytes);
    }
}
BENCHMARK(BM_Dump64KiB)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SetPlainTextOfTheDump(benchmark::State& state) {
    auto bytes = largePacket();
    QPlainTextEdit text;
    text.setReadOnly(true);
    // Without wrapping, each line of the dump stays one visual line, and no time goes into
    // breaking lines.
    text.setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font("DejaVu Sans Mono", 13);
    // The 13 in the constructor is a point size. Setting a pixel size replaces it, so the text
    // does not depend on the screen's resolution.
    font.setPixelSize(13);
    text.setFont(font);
    for (auto _ : state) {
        state.PauseTiming();
        text.setPlainText({});
        bytes[0] ^= 1;
        // The text is made while the clock is stopped, so this baseline times setPlainText alone,
        // whereas HexDumpView::display starts from the raw bytes.
        const auto shown = QString::fromLatin1(Corvale::HexDump::text(bytes));
        state.ResumeTiming();
        text.setPlainText(shown);
    }
}
BENCHMARK(BM_SetPlainTextOfTheDump)->Unit(benchmark::kMillisecond)->Iterations(10);

void reportRatios(const Bench::BenchReporter& reporter) {
    auto report = [&](const char* what, const char* ours, const char* baseline, double goal) {
        const auto a = reporter.seconds(ours);
        const auto b = reporter.seconds(baseline);
        // A benchmark left out by a filter has no time, so its comparison is skipped. The last
        // test prevents a division by zero.
        if (!a || !b || *b <= 0) return;
        // Below 1 means faster than the baseline. For example, 30 ms against 20 ms gives 1.50,
        // which just meets a goal of 1.5.
        const double ratio = *a / *b;
        std::printf("%s: %.2f ms against %.2f ms, ratio %.2f (goal <= %.1f: %s)\n", what, *a * 1e3, *b * 1e3, ratio,
                    goal, ratio <= goal ? "met" : "NOT met");
    };
    report("selecting 1000 packets in turn / the decoder alone", "BM_SelectPacketsInTurn", "BM_DecoderAlone", 1.5);
    report("dump of 64 KiB / setPlainText of its text", "BM_Dump64KiB", "BM_SetPlainTextOfTheDump", 1.3);
}

} // namespace

int main(int argc, char** argv) {
    // QPlainTextEdit is a widget and needs a QApplication; a QCoreApplication would not do.
    return Bench::runQtBenchmarks<QApplication>(argc, argv, reportRatios);
}
