/*
 * Runs the built corvale program as a child process on telemetry files and checks its exit status,
 * its printed text and the JSON files it writes. A test typically fills a TelemetryFile, writes it
 * into a temporary directory, passes the path and options to import(), and searches the captured
 * text for expected lines. Standard output and standard error arrive in one string, so summaries,
 * warnings and errors are searched alike. The checks match exact wording, so a change to the
 * program's messages has to be made here as well.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include "Support/core/streams/Paths.hpp"
#include "TelemetryWriter/RumaEventWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TavoSampleMission.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

namespace {

// What one run leaves behind: the exit code and everything the program printed.
struct Run {
    int status;
    std::string output;
};

// Runs the built `corvale import` on a file and collects what it prints.
Run import(const std::string& file, const std::string& extra = "") {
    // The program is expected beside the test executable, so it has to be built into that
    // directory before these tests run.
    const auto corvale = Support::Paths::executableDirectory() / "corvale";
    // The command goes through a shell. extra is put in as it stands, so it can hold several
    // options, and callers quote the paths inside it themselves. 2>&1 is needed because popen()
    // with "r" captures only standard output, while the tests look for error texts too.
    const std::string command = corvale.string() + " import -q " + extra + " '" + file + "' 2>&1";
    // With pclose as the deleter, the pipe is closed even if appending to the output throws.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get())) output.append(buffer.data(), n);
    // pclose() waits for the program to end and returns its wait status. release() gives up the
    // pointer first, so the deleter does not close the same pipe again. The loop above reads to
    // the end before this, or the program could meet a closed pipe while still writing.
    const int status = pclose(pipe.release());
    // The wait status holds more than the exit code, so WEXITSTATUS takes out the 0 or 1 that the
    // tests compare.
    return {WEXITSTATUS(status), output};
}

// Makes a status packet with a fixed 40-byte body, so the packets differ in sequence count but not
// in size. A nonzero crcError spoils the checksum; 0 leaves it right.
std::vector<uint8_t> statusPacket(uint16_t sequence, uint16_t crcError = 0) {
    auto spec = TelemetryWriter::tavoPacketSpec(0x580, std::vector<uint8_t>(40, 7));
    spec.sequenceCount = sequence;
    spec.trailer.crcError = crcError;
    return TelemetryWriter::tavoPacket(spec);
}

} // namespace

TEST(ImportCommand, SummaryAndBadInput) {
    TelemetryWriter::TemporaryDirectory directory;
    // Three inputs with different outcomes: five good packets, five with a wrong CRC in the
    // fourth, and three followed by the first half of a fourth.
    TelemetryWriter::TelemetryFile good, damaged, cut;
    for (uint16_t i = 0; i < 5; ++i) good.packet(statusPacket(i));
    for (uint16_t i = 0; i < 5; ++i) damaged.packet(statusPacket(i, i == 3 ? 0x0101 : 0));
    for (uint16_t i = 0; i < 3; ++i) cut.packet(statusPacket(i));
    const auto whole = statusPacket(3);
    cut.bytes(std::span(whole).first(whole.size() / 2));

    // Asks for both exports from a file that has packets but no science events. The packet file is
    // written, the event file is not even created, and the run still succeeds.
    const auto ok = import(good.write(directory / "good.tlm"), "--packets-json '" + (directory / "p.json").string() +
                                                                   "' --events-json '" + (directory / "e.json").string() + "'");
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("No science events to export"), std::string::npos) << ok.output;
    EXPECT_FALSE(std::filesystem::exists(directory / "e.json"));
    EXPECT_NE(ok.output.find("Packets: 5"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("Health & Status"), std::string::npos);
    std::ifstream exported(directory / "p.json");
    // The opening key with its brace, quotes and colon is 15 characters long, so this compares
    // just the start of the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(exported), {}).substr(0, 15), "{\"packetCount\":");
    EXPECT_NE(ok.output.find("Packets written to " + (directory / "p.json").string() + ": 5 packets\n"),
              std::string::npos)
        << ok.output;

    // The wrong CRC ends the read with status 1, yet the summary and the packet export still cover
    // the three packets before it.
    const auto crc = import(damaged.write(directory / "crc.tlm"),
                            "--packets-json '" + (directory / "before.json").string() + "'");
    EXPECT_EQ(crc.status, 1);
    EXPECT_NE(crc.output.find("Packets: 3"), std::string::npos) << crc.output; // what came before is kept
    // The error names the packet it stopped at and where that packet starts.
    EXPECT_NE(crc.output.find("\n  at packet #4, byte " + std::to_string(3 * statusPacket(0).size()) + " of the file\n"),
              std::string::npos)
        << crc.output;
    std::ifstream before(directory / "before.json");
    const std::string beforeText{std::istreambuf_iterator<char>(before), {}};
    size_t exportedPackets = 0;
    // Counts the exported packets by their opening key. Each search starts one character after the
    // last hit; starting at the hit itself would find it again without end.
    for (size_t at = beforeText.find("{\"packetCount\":"); at != std::string::npos;
         at = beforeText.find("{\"packetCount\":", at + 1))
        ++exportedPackets;
    EXPECT_EQ(exportedPackets, 3u) << beforeText;

    // The parent directory does not exist. A failed export has to give status 1 although the
    // telemetry itself is good, and the same holds for the event export below.
    const auto unwritable = import(good.write(directory / "good.tlm"), "--packets-json '" +
                                                                          (directory / "no/such/dir.json").string() + "'");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find("cannot write"), std::string::npos) << unwritable.output;
    const auto noEventFolder = import(good.write(directory / "good.tlm"), "--events-json '" +
                                                                             (directory / "no/such/e.json").string() + "'");
    EXPECT_EQ(noEventFolder.status, 1);
    EXPECT_NE(noEventFolder.output.find("cannot write"), std::string::npos) << noEventFolder.output;
    EXPECT_NE(crc.output.find("Error: Wrong Health & Status packet CRC"), std::string::npos) << crc.output;

    // A file that ends inside a packet is treated more mildly than a wrong CRC: a warning, status
    // 0 and the three whole packets.
    const auto truncated = import(cut.write(directory / "cut.tlm"));
    EXPECT_EQ(truncated.status, 0);
    EXPECT_NE(truncated.output.find("Packets: 3"), std::string::npos) << truncated.output;
    EXPECT_NE(truncated.output.find("Warning: Incomplete packet"), std::string::npos) << truncated.output;

    // An empty file and a file of plain words end in the same error, because neither holds a
    // packet to start from.
    TelemetryWriter::TelemetryFile empty, text;
    const std::string words = "This is not telemetry at all.\n";
    text.bytes(std::span(reinterpret_cast<const uint8_t*>(words.data()), words.size()));
    for (const auto& file : {empty.write(directory / "empty.tlm"), text.write(directory / "text.tlm")}) {
        const auto none = import(file);
        EXPECT_EQ(none.status, 1);
        EXPECT_NE(none.output.find("Error: Did not found start package"), std::string::npos) << none.output;
    }
    const auto missing = import((directory / "missing.tlm").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("no such file"), std::string::npos);
}

TEST(ImportCommand, TheShippedSampleIsWhatTheWriterMakesAndImportsWhole) {
    const auto shipped = std::filesystem::path(CORVALE_SOURCE_DIR) / "resources/samples/tavo-fsw9-sample.tlm";
    TelemetryWriter::TelemetryFile file;
    TelemetryWriter::TavoSampleMission mission;
    // The mission comes first and its catalog after it, as in the shipped file. The two are
    // compared byte by byte, so a change in the writer's output also calls for a new sample.
    mission.append(file, 10'800);
    mission.appendCatalog(file);
    std::ifstream in(shipped, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Compared as a bool, so a failure prints the hint and not the contents of the vectors.
    EXPECT_TRUE(bytes == file.contents()) << "scripts/make-sample regenerates the sample";

    TelemetryWriter::TemporaryDirectory directory;
    const auto events = directory / "events.json";
    const auto run = import(shipped.string(), "--events-json '" + events.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    // The line feed after the number matters: without it an expected "Events: 5" would also match
    // "Events: 57".
    EXPECT_NE(run.output.find("Events: " + std::to_string(mission.eventsWritten()) + "\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Catalogs: 1\n  AID 4711: 57 events"), std::string::npos) << run.output;
    // Issues and warnings can leave the exit status at 0, so their absence has to be checked in
    // the text.
    EXPECT_EQ(run.output.find("Issue:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Warning:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Science events written to " + events.string() + ": " +
                              std::to_string(mission.eventsWritten()) + " events\n"),
              std::string::npos)
        << run.output;
    std::ifstream exported(events);
    const std::string json{std::istreambuf_iterator<char>(exported), {}};
    EXPECT_EQ(json.front(), '[');
    EXPECT_EQ(json.back(), ']');
    // An exported event is expected to carry the key eventCount once, so its occurrences must add
    // up to the number of events written.
    size_t contents = 0;
    for (size_t at = json.find("\"eventCount\""); at != std::string::npos; at = json.find("\"eventCount\"", at + 1))
        ++contents;
    EXPECT_EQ(contents, mission.eventsWritten());
}

TEST(ImportCommand, ACatalogMissingChunksIsAnIssue) {
    TelemetryWriter::TelemetryFile file, catalog;
    TelemetryWriter::TavoSampleMission mission;
    mission.append(file, 700);
    // The catalog goes into a file of its own, so that its first packet can be cut out and put
    // after the mission's packets.
    mission.appendCatalog(catalog);
    // Only the header chunk: the first packet of the catalog.
    const auto& bytes = catalog.contents();
    // Bytes 4 and 5 of a CCSDS packet header hold the length of the data field minus one, high
    // byte first. Adding 1 for that and 6 for the header gives the whole packet: a field of 9
    // means 16 bytes.
    const size_t first = ((size_t(bytes[4]) << 8) | bytes[5]) + 7;
    file.bytes(std::span(bytes).first(first));
    TelemetryWriter::TemporaryDirectory directory;
    const auto run = import(file.write(directory / "catalog.tlm"));
    // An incomplete catalog is reported as an issue but does not fail the run: the status stays 0
    // and the event before it is still counted.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Events: 1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Catalogs: 0\nIssue: Incomplete catalog 4711: 0 of 1 items in 1 chunk\n"),
              std::string::npos)
        << run.output;
}

TEST(ImportCommand, AScienceCRCErrorEndsTheReadAndKeepsTheEventsBeforeIt) {
    TelemetryWriter::TelemetryFile file;
    TelemetryWriter::TavoSampleMission mission;
    mission.append(file, 700);  // one whole event
    TelemetryWriter::TavoEventSpec event;
    event.coding = TelemetryWriter::WaveformCoding::rice;
    // The channels below are generated from this header, so it has to be set first.
    event.header = TelemetryWriter::EventHeaderWriter::withBlocks(1, 1, 1, 1, 2);
    event.channels = TelemetryWriter::tavoTestChannels(event.header, 2);
    auto packets = TelemetryWriter::tavoEventPackets(event);
    // Flipping one bit keeps the packet's length, so the reader still finds where it ends and
    // fails only on the checksum.
    packets[1].back() ^= 0x01;  // the CRC of the second packet
    for (const auto& packet : packets) file.packet(packet);
    TelemetryWriter::TemporaryDirectory directory;
    const auto run = import(file.write(directory / "science-crc.tlm"));
    EXPECT_EQ(run.status, 1) << run.output;
    // The one event is the mission's. The event with the damaged packet must not be counted, not
    // even in part.
    EXPECT_NE(run.output.find("Events: 1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Error: Wrong Science Transfer packet CRC"), std::string::npos) << run.output;
}

TEST(ImportCommand, FramingOptionsReachTheReader) {
    TelemetryWriter::TemporaryDirectory directory;
    // frame writes one packet in the framing under test, and head is the number of bytes put
    // before the first packet. Only the --skip case sets head, to the same 7 that its option
    // names.
    struct Case {
        const char* options;
        std::function<void(TelemetryWriter::TelemetryFile&, const std::vector<uint8_t>&)> frame;
        size_t head = 0;
    };
    const Case cases[] = {
        {"", [](auto& file, const auto& packet) { file.packet(packet); }},
        {"--skip 7", [](auto& file, const auto& packet) { file.packet(packet); }, 7},
        {"--ums", [](auto& file, const auto& packet) { file.umsPacket(packet); }},
        {"--bds", [](auto& file, const auto& packet) { file.bdsPacket(packet, 2); }},
        {"--sfdu", [](auto& file, const auto& packet) { file.sfduPacket(packet); }},
    };
    for (const auto& c : cases) {
        TelemetryWriter::TelemetryFile file;
        file.head(c.head);
        for (uint16_t i = 0; i < 5; ++i) c.frame(file, statusPacket(i));
        const auto run = import(file.write(directory / "framed.tlm"), c.options);
        EXPECT_EQ(run.status, 0) << c.options << "\n" << run.output;
        // Each framing must yield the same five packets, so an option that did not reach the
        // reader would show as another count.
        EXPECT_NE(run.output.find("Packets: 5\n"), std::string::npos) << c.options << "\n" << run.output;
    }
    // An accountability data product: the JSON line goes before the telemetry.
    TelemetryWriter::TelemetryFile telemetry;
    for (uint16_t i = 0; i < 5; ++i) telemetry.packet(statusPacket(i));
    const auto adp = directory / "product.adp";
    TelemetryWriter::writeFile(adp, TelemetryWriter::adpFile(TelemetryWriter::adpMetadataLine(), telemetry.contents()));
    const auto run = import(adp.string(), "--adp");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Packets: 5\n"), std::string::npos) << run.output;
}

TEST(ImportCommand, RumaEventsAreAssembledAndExported) {
    TelemetryWriter::RumaEventSpec event;
    event.header = TelemetryWriter::EventHeaderWriter::withBlocks(1, 2, 2, 2, 11);
    event.coding = TelemetryWriter::WaveformCoding::rice;
    // Adds two channels to one event. Their samples are derived from the header, which therefore
    // has to be set before the loop.
    for (auto type : {Shardmill::RumaSciDataType::highGainWaveform, Shardmill::RumaSciDataType::ionGridWaveform})
        event.channels.push_back({type, TelemetryWriter::rumaTestSamples(event.header, type, 3)});
    TelemetryWriter::TelemetryFile file;
    for (const auto& packet : TelemetryWriter::rumaEventPackets(event)) file.packet(packet);
    TelemetryWriter::TemporaryDirectory directory;
    const auto events = directory / "ruma-events.json";
    // Only the instrument is given as an option. The flight software version expected below is
    // found by the program itself.
    const auto run = import(file.write(directory / "ruma.tlm").string(),
                            "-i ruma --events-json '" + events.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Instrument: RUMA\nFlight software: FSW version 9\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Events: 1\n"), std::string::npos) << run.output;
    std::ifstream exported(events);
    const std::string json{std::istreambuf_iterator<char>(exported), {}};
    // With position 0, rfind() can match only at the very start, so this is a prefix test.
    // Together with the closing bracket below it shows that the export is one JSON array.
    EXPECT_EQ(json.rfind("[{\"eventCount\":1,\"instrument\":", 0), 0u) << json.substr(0, 80);
    EXPECT_NE(json.find("\"qtHighGainWaveform\""), std::string::npos);
    EXPECT_EQ(json.back(), ']');
}

TEST(ImportCommand, AWrongFramingOrInstrumentIsNamedWithTheOptionThatReadsIt) {
    // Files of five status packets in each framing, read without options:
    // the system's own text first, then the hint naming the option that reads it.
    TelemetryWriter::TemporaryDirectory directory;
    using File = TelemetryWriter::TelemetryFile;
    using Packet = std::vector<uint8_t>;
    struct Case {
        const char* name;
        std::function<void(File&, const Packet&)> frame;
        // Bytes before the first packet. With 7 of them that packet starts at byte 7, counted from
        // 0, which is the number the hint has to name.
        size_t head;
        const char* system;
        const char* hint;
    };
    const Case cases[] = {
        {"ums", [](File& file, const Packet& packet) { file.umsPacket(packet); }, 0,
         "Warning: Incomplete packet after #1 at the end of the file (byte 60)",
         "Hint: each packet seems to follow a 4-byte UMS prefix: read it with --ums"},
        {"sfdu", [](File& file, const Packet& packet) { file.sfduPacket(packet); }, 0,
         "Error: Undefined packet APID: Tavo packet APID", "Hint: the file starts with an SFDU label (\"NJPL\")"},
        {"bds", [](File& file, const Packet& packet) { file.bdsPacket(packet, 2); }, 0, "",
         "read it with --bds"},
        {"skipped", [](File& file, const Packet& packet) { file.packet(packet); }, 7,
         "Error: Did not found start package", "Hint: its first packet starts at byte 7: read it with --skip 7"},
    };
    for (const auto& c : cases) {
        File file;
        file.head(c.head);
        for (uint16_t i = 0; i < 5; ++i) c.frame(file, statusPacket(i));
        // No options are passed here. The exit status is not compared, since a wrong framing can
        // end in a warning or in an error; only the texts count.
        const auto run = import(file.write(directory / (std::string(c.name) + ".tlm")));
        EXPECT_NE(run.output.find(c.system), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.hint), std::string::npos) << c.name << "\n" << run.output;
    }

    // An accountability data product read without --adp, and a Ruma file read as Tavo.
    File telemetry;
    for (uint16_t i = 0; i < 5; ++i) telemetry.packet(statusPacket(i));
    const auto adp = directory / "product.adp";
    TelemetryWriter::writeFile(adp, TelemetryWriter::adpFile(TelemetryWriter::adpMetadataLine(), telemetry.contents()));
    // Without its option the metadata line is taken for telemetry, and the program has to
    // recognise it well enough to name --adp.
    auto run = import(adp.string());
    EXPECT_NE(run.output.find("the metadata of an accountability data product: read it with --adp"), std::string::npos)
        << run.output;
    File ruma;
    for (uint16_t i = 0; i < 5; ++i) {
        TelemetryWriter::RumaPacketSpec spec;
        spec.apid = 0x561; // a Ruma kind Tavo does not have
        spec.sequenceCount = i;
        spec.body.assign(40, 3);
        ruma.packet(TelemetryWriter::rumaPacket(spec));
    }
    run = import(ruma.write(directory / "ruma.tlm"));
    // Error and hint are matched as one string across the line feed, so the hint must follow the
    // error directly.
    EXPECT_NE(run.output.find("Error: Did not found start package []\nHint: its packet APIDs are those of RUMA: "
                              "read it with --instrument ruma"),
              std::string::npos)
        << run.output;
    // With its option the same product is read: its metadata is reported and no hint may appear.
    run = import(adp.string(), "--adp");
    EXPECT_NE(run.output.find("Accountability data product: AID 42 (0x2A), version 1.0"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Hint:"), std::string::npos) << run.output;
}
