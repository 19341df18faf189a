/*
 * Declares the import command's options and runs the command. runImport settles the
 * flight-software version, the input file, the bytes to skip and the export targets first, so that
 * a wrong option ends the run before the long read. extract then reads the file once, with
 * handlers that count, collect issues and write the exports under one mutex, and returns an
 * ImportResult. The report is printed from that result, followed by a hint when trial reads of the
 * file's start suggest another option. The exports are finished last, and a failed read or export
 * makes the exit status 1.
 */
#include "cli/ImportCommand.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <mutex>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "PacketHandler/exports/PacketExport.hpp"
#include "PacketHandler/exports/ScienceEventsWriter.hpp"
#include "PacketHandler/import/PacketImportSetup.hpp"
#include "PacketHandler/import/TelemetryReading.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/event/RumaEventContent.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "Shardmill/extraction/ExtractionFailure.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Shardmill/extraction/PacketPosition.hpp"
#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/framing/AccountabilityDataProduct.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/qor/QorFSW.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "cli/CatalogSummary.hpp"

namespace Cli {

namespace fs = std::filesystem;
using Shardmill::InstrumentType;

namespace {

// What the import saw: packets and events counted as they pass, and every
// warning, issue and the error that ended the read.
struct ImportResult {
    // Ordered by instrument, then APID, which is also the order of the lines in the printed
    // report.
    std::map<std::pair<InstrumentType, int64_t>, size_t> kinds;
    size_t packetCount = 0;
    int64_t packetsLeftOut = 0; // packets the packet export could not encode
    size_t eventCount = 0;
    // Raised for Tavo events alone; collectIssues passes Ruma events as complete.
    size_t incompleteEvents = 0;
    // Kept in memory until the read is over, because CatalogSummary assembles catalogs from the
    // whole set.
    std::vector<Shardmill::PacketPointer> catalogPackets;
    std::vector<std::string> warnings;
    std::vector<std::string> notices;
    std::vector<std::string> issues;
    std::optional<std::string> error;
    std::optional<Shardmill::PacketPosition> failedAt;
    // Why the science-event export stopped, when it did.
    std::optional<std::string> eventExportError;
};

// An APID without a named type, or an instrument without a case here, falls through to the number
// in hex, at least three digits wide: 42 gives "APID 0x02A".
std::string kindName(InstrumentType instrument, int64_t apid) {
    switch (instrument) {
    case InstrumentType::tavo:
        if (auto type = Support::fromRaw<Shardmill::TavoPacketType>(apid)) return std::string(Shardmill::shortName(*type));
        break;
    case InstrumentType::ruma:
        if (auto type = Support::fromRaw<Shardmill::RumaPacketType>(apid)) return std::string(Shardmill::shortName(*type));
        break;
    default: break;
    }
    return fmt::format("APID 0x{:03X}", apid);
}

// Shows a progress bar on a terminal once the work takes longer than a moment.
class ProgressBar {
public:
    // The bar is drawn on stderr, so it is stderr that must be a terminal. The report on stdout
    // can be redirected without catching any of the bar.
    explicit ProgressBar(bool enabled) : enabled_(enabled && isatty(STDERR_FILENO)) {}
    void update(double fraction) {
        if (!enabled_) return;
        const auto now = std::chrono::steady_clock::now();
        // Nothing is drawn in the first half second, so short reads show no bar; after that the
        // bar is redrawn at most ten times a second.
        if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        // The fraction must lie between 0 and 1, or one of the two string lengths would go below
        // zero. At 0.5 the bar has 20 marks and 20 blanks.
        const int width = 40, filled = int(fraction * width);
        std::fprintf(stderr, "\r[%s%s] %5.1f %%", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(width - filled), ' ').c_str(), fraction * 100);
        shown_ = true;
    }
    void finish() {
        // Sixty blanks cover the bar, which is 50 characters wide at 100 %, and the last carriage
        // return leaves the line free for the next output.
        if (shown_) std::fprintf(stderr, "\r%60s\r", "");
    }

private:
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_{};
};

// The issues an event content carries, each as "Event #n: text".
void collectIssues(const Shardmill::InstrumentEventContent& content, ImportResult& result) {
    auto add = [&](int64_t count, bool complete, const std::vector<Shardmill::ShardmillError>& issues) {
        if (!complete) ++result.incompleteEvents;
        for (const auto& issue : issues) result.issues.push_back(fmt::format("Event #{}: {}", count, issue.what()));
    };
    // The completeness flag and the issues sit in the instrument's own content type, hence the
    // casts. Content of another type adds neither an issue nor an incomplete event.
    if (const auto* tavo = dynamic_cast<const Shardmill::TavoEventContent*>(&content))
        add(tavo->eventCount, tavo->isComplete, tavo->issues);
    else if (const auto* ruma = dynamic_cast<const Shardmill::RumaEventContent*>(&content))
        add(ruma->eventCount, true, ruma->issues);
}

// The import set-up the options describe.
PacketHandler::PacketImportSetup importSetup(const ImportOptions& options, InstrumentType instrument) {
    // Used twice: runImport keeps the product flag so that the metadata is read, while extract
    // clears it.
    PacketHandler::PacketImportSetup setup;
    setup.source = PacketHandler::PacketImportSetup::Source::file;
    setup.instrument = instrument;
    setup.isSFDUWrapped = options.sfdu;
    setup.hasUmsHeader = options.ums;
    setup.isBDSEmulator = options.bdsEmulator;
    setup.isADP = options.adp;
    setup.dataSource = fs::path(options.file);
    return setup;
}

// Reads the file as the import does, through the extractor front end:
// packets and events are counted as they pass and written to the exports
// (when given) as they arrive, so that the import of a file of any size runs
// in bounded memory. The metadata block of a product has been read already:
// `skipBytes` passes over it.
ImportResult extract(const ImportOptions& options, InstrumentType instrument, int64_t skipBytes,
                     std::ostream* packetsOut,
                     const std::function<void(const Shardmill::InstrumentEventContent&)>& exportEvent) {
    ImportResult result;
    auto setup = importSetup(options, instrument);
    // The caller has read the metadata line and counted it in skipBytes, so here the file is
    // prepared as plain telemetry.
    setup.isADP = false;
    auto reading = PacketHandler::TelemetryReading::prepare(setup, fs::path(options.file));
    // Replaces the count prepare worked out: skipBytes is the whole distance from the start of the
    // file.
    reading.numberOfBytesToSkip = skipBytes;
    // An accountability data product is read without the UMS prefix, even when --ums is given too.
    if (options.adp) reading.hasUMS = false;
    // Guards the result, the JSON buffer and the export streams, which the handlers share while
    // the read runs behind a future.
    std::mutex mutex;
    Shardmill::Extractor extractor(instrument);
    // The handlers below take what they need from each packet and event as it passes; keeping them
    // all would make memory grow with the file.
    extractor.keepsPackets = false;
    extractor.keepsEvents = false;
    // One buffer for every packet: clear() empties it, and in practice its storage is reused.
    std::string json;
    extractor.packetHandler = [&](const Shardmill::PacketPointer& packet) {
        std::scoped_lock lock(mutex);
        ++result.packetCount;
        ++result.kinds[{packet->instrumentType(), packet->apid()}];
        if (packet->isCatalog()) result.catalogPackets.push_back(packet);
        if (packetsOut) {
            json.clear();
            if (!PacketHandler::appendPacketJSON(json, *packet)) ++result.packetsLeftOut;
            packetsOut->write(json.data(), std::streamsize(json.size()));
        }
    };
    extractor.eventHandler = [&](const Shardmill::InstrumentEventContentPointer& content) {
        std::scoped_lock lock(mutex);
        ++result.eventCount;
        collectIssues(*content, result);
        // The first failure ends the export but not the read: later events are still counted and
        // their issues collected. Catching it here keeps the exception from passing into the
        // extractor.
        if (exportEvent && !result.eventExportError) {
            try {
                exportEvent(*content);
            } catch (const std::exception& failure) {
                result.eventExportError = failure.what();
            }
        }
    };
    extractor.skippedEventHandler = [&](const std::string& line) {
        std::scoped_lock lock(mutex);
        result.issues.push_back(line);
    };
    // Written by the progress sink and read by the waiting loop below, which may be on different
    // threads.
    std::atomic<double> fraction{0};
    auto progress = extractor.fractionCompletedSubject->sink([&](double value) { fraction = value; });

    Shardmill::ExtractionResult extracted;
    try {
        // No first-packet types: the read starts at the first of the
        // instrument's start words, and a failed search names none.
        auto future = reading.start(extractor, setup, fs::path(options.file), {}, nullptr);
        // This thread does the drawing: it wakes every 50 ms, or sooner when the read ends, and
        // passes on the latest fraction.
        ProgressBar bar(!options.quiet);
        while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) bar.update(fraction);
        bar.finish();
        // Rethrows here whatever ended the read, which is why it stands inside the try block.
        extracted = future.get();
    } catch (const Shardmill::ExtractionFailure& failure) {
        // A failed read still hands over its warnings, notices and position, so the report can
        // show them beside the error.
        extracted = failure.partial();
        result.error = failure.what();
    } catch (...) {
        // Any other exception brings no partial result: the warnings, notices and failure position
        // stay empty, while the counts made by the handlers remain.
        result.error = Shardmill::ShardmillError::from(std::current_exception()).what();
    }
    // The sink refers to the local fraction, so it is cancelled before this function returns,
    // after a failed read as well as a good one.
    progress.cancel();
    std::scoped_lock lock(mutex);
    result.warnings = std::move(extracted.warnings);
    result.notices = std::move(extracted.notices);
    result.failedAt = extracted.failedAt;
    return result;
}

// The metadata line of an accountability data product, as one summary line.
std::string productSummary(const Shardmill::AccountabilityDataProduct& product) {
    // Joins the clock's entries in key order as "key value, key value".
    auto clock = [](const std::map<std::string, std::string>& sclk) {
        std::vector<std::string> parts;
        for (const auto& [key, value] : sclk) parts.push_back(key + " " + value);
        return fmt::format("{}", fmt::join(parts, ", "));
    };
    std::string text = fmt::format("AID {} ({}), version {}, {}, created {}", product.aid, product.aidHex,
                                   product.version, Support::rawValue(product.status), product.created);
    // One side is enough to print the range; the missing side then stays blank.
    if (!product.startSclk.empty() || !product.endSclk.empty())
        text += fmt::format(", clock from {} to {}", clock(product.startSclk), clock(product.endSclk));
    if (product.comment) text += ", " + *product.comment;
    return text;
}

// A read that stops within its first packets most often met a framing or an
// instrument the options do not name. The other readings are tried on the
// start of the file; the one that reads clearly more packets is named, with
// what the file looks like.
std::optional<std::string> framingHint(const ImportOptions& options, InstrumentType instrument, int64_t skipBytes,
                                       const ImportResult& failed) {
    // The start of the file, so that every trial is quick whatever the file's size.
    std::ifstream in(options.file, std::ios::binary);
    // 256 KiB bounds the cost of each trial.
    std::vector<char> head(256 * 1024);
    in.read(head.data(), std::streamsize(head.size()));
    // A shorter file leaves the buffer partly filled, so it is cut to the bytes read. A file that
    // cannot be opened gives none, and no hint.
    head.resize(size_t(in.gcount()));
    if (head.empty()) return std::nullopt;
    // Keeps the offset inside the buffer: a skip of 300000 is cut to 262144 for a full head, which
    // leaves an empty view instead of one past the end.
    const auto at = size_t(std::clamp<int64_t>(skipBytes, 0, int64_t(head.size())));
    const std::string_view start(head.data() + at, head.size() - at);

    // The packet-start search passes over an accountability data product's
    // metadata line, so such a file reads without --adp; only --adp shows it.
    const std::string adpHint = "the file starts with a line of JSON, the metadata of an accountability data "
                                "product: read it with --adp";
    // Checked before the packet count, since a product can read without an error and still deserve
    // the hint. After a failed read the option has to prove itself in the trials below.
    if (!options.adp && start.starts_with("{") && start.find('\n') != std::string_view::npos) {
        try {
            // Called for its exception alone: it throws when the first line is not such metadata.
            Shardmill::AccountabilityDataProduct::read(fs::path(options.file));
            if (!failed.error) return adpHint;
        } catch (...) {
            // Not such a line.
        }
    }

    constexpr size_t handful = 10;
    // Ten packets or more count as a working read, and so does a read without error or warning.
    // Three packets and one warning go on to the trials.
    if (failed.packetCount >= handful || (!failed.error && failed.warnings.empty())) return std::nullopt;
    std::error_code error;
    // The process id keeps two imports running at once from sharing a sample.
    const auto sample = fs::temp_directory_path(error) / fmt::format("corvale-hint-{}.tlm", getpid());
    {
        // The inner block closes the stream, so that the sample is fully on disk before a trial
        // opens it.
        std::ofstream out(sample, std::ios::binary | std::ios::trunc);
        out.write(head.data(), std::streamsize(head.size()));
        if (!out) return std::nullopt;
    }
    struct Removal {
        fs::path path;
        // Runs on every return from here on. The error_code form of remove reports failure without
        // throwing, as a destructor should.
        ~Removal() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } removal{sample};

    // Packets read from the sample without an error (a packet cut off at the
    // sample's end is expected).
    auto packetsRead = [&](ImportOptions trial, InstrumentType trialInstrument, int64_t trialSkip) -> size_t {
        // Each trial is a full extract on the sample, without a bar and without exports, so the
        // user's export files are not touched.
        trial.file = sample.string();
        trial.quiet = true;
        const auto result = extract(trial, trialInstrument, trialSkip, nullptr, {});
        return result.error ? 0 : result.packetCount;
    };
    // The given options are measured on the same sample as the others; the count from the whole
    // file would not compare.
    const size_t baseline = packetsRead(options, instrument, skipBytes);

    struct Reading {
        std::string text;
        size_t packets = 0;
    };
    std::vector<Reading> readings;
    auto tryReading = [&](ImportOptions trial, InstrumentType trialInstrument, int64_t trialSkip, std::string text) {
        readings.push_back({std::move(text), packetsRead(std::move(trial), trialInstrument, trialSkip)});
    };
    if (!options.adp && start.starts_with("{") && start.find('\n') != std::string_view::npos) {
        auto trial = options;
        trial.adp = true;
        // extract does not read the metadata itself, so the trial skips past the newline: with no
        // other skip and the newline at offset 120, reading starts at byte 121.
        tryReading(trial, instrument, skipBytes + int64_t(start.find('\n')) + 1, adpHint);
    }
    // This trial and the ones after it each change one thing and keep the other options as given,
    // so the hint can name a single change.
    if (!options.sfdu) {
        auto trial = options;
        trial.sfdu = true;
        // The label affects the wording only; the trial runs either way. Four capitals such as
        // "NJPL" are quoted in the hint.
        const auto label = start.substr(0, 4);
        const bool printable = label.size() == 4 && std::all_of(label.begin(), label.end(), [](char c) {
                                   return std::isupper(static_cast<unsigned char>(c));
                               });
        tryReading(trial, instrument, skipBytes,
                   printable ? fmt::format("the file starts with an SFDU label (\"{}\"): read it with --sfdu", label)
                             : std::string("the packets seem wrapped in SFDU records: read it with --sfdu"));
    }
    if (!options.ums) {
        auto trial = options;
        trial.ums = true;
        tryReading(trial, instrument, skipBytes, "each packet seems to follow a 4-byte UMS prefix: read it with --ums");
    }
    if (!options.bdsEmulator) {
        auto trial = options;
        trial.bdsEmulator = true;
        tryReading(trial, instrument, skipBytes,
                   "the packets seem framed by the BDS emulator: read it with --bds");
    }
    for (const auto other : {InstrumentType::tavo, InstrumentType::ruma}) {
        if (other == instrument) continue;
        // Lower case, to match the spelling the --instrument option lists.
        std::string name(Shardmill::description(other));
        for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        tryReading(options, other, skipBytes,
                   fmt::format("its packet APIDs are those of {}: read it with --instrument {}",
                               Shardmill::description(other), name));
    }
    // A head of odd length: the packet-start search steps over even offsets.
    try {
        // The search begins one byte after the given skip, which shifts it to the other parity. It
        // throws when it finds no start, and then this trial is left out.
        auto reader = Shardmill::PacketStreamExtractor::make(instrument, options.sfdu, options.ums,
                                                             options.bdsEmulator, nullptr);
        // startPosition counts from the offset it is given, hence the sum: with no skip and a
        // result of 4, the first packet starts at byte 0 + 1 + 4 = 5.
        const int64_t start = skipBytes + 1 + reader->startPosition(sample, skipBytes + 1, {});
        tryReading(options, instrument, start,
                   fmt::format("its first packet starts at byte {}: read it with --skip {}", start, start));
    } catch (...) {
        // No packet start at an odd offset either.
    }

    // On a tie max_element returns the first, so the order of the trials is their priority.
    const auto best = std::max_element(readings.begin(), readings.end(),
                                       [](const Reading& a, const Reading& b) { return a.packets < b.packets; });
    // Another reading must beat the given options by two packets: with a baseline of 5 it needs at
    // least 7, with 0 at least 2.
    if (best == readings.end() || best->packets < std::max<size_t>(2, baseline + 2)) return std::nullopt;
    return best->text;
}

// The display name of the flight-software version asked for ("9", "9.2",
// "FSW 9.2", "FSW version 9") or of the instrument's default; none when the
// instrument has no such version.
template <Shardmill::InstrumentFSW E>
std::optional<std::string> fswName(const std::optional<std::string>& asked) {
    using namespace Shardmill::FSW;
    // The default is returned by its display name too, so callers get the same form whether or not
    // a version was asked for.
    if (!asked) return std::string(fswDescription(defaultVersion<E>()));
    // The text is tried as typed first, so a full name matches at once, while "9" goes on to "FSW
    // 9" and "FSW version 9". The result is the display name, which CatalogSummary::of turns back
    // into a version.
    for (const auto& name : {*asked, "FSW " + *asked, "FSW version " + *asked})
        if (auto version = Support::fromText<E>(name)) return std::string(fswDescription(*version));
    return std::nullopt;
}

// Picks the version enum at run time. An instrument without a case has no version name, which
// runImport treats as an error.
std::optional<std::string> fswName(InstrumentType instrument, const std::optional<std::string>& asked) {
    switch (instrument) {
    case InstrumentType::tavo: return fswName<Shardmill::TavoFSW>(asked);
    case InstrumentType::ruma: return fswName<Shardmill::RumaFSW>(asked);
    case InstrumentType::qor: return fswName<Shardmill::QorFSW>(asked);
    default: return std::nullopt;
    }
}

// Fills the list in runImport's error message; an instrument without a case gives an empty one.
std::string knownFSWs(InstrumentType instrument) {
    using namespace Shardmill::FSW;
    std::vector<std::string> names;
    switch (instrument) {
    case InstrumentType::tavo: names = allFSWDescriptions<Shardmill::TavoFSW>(); break;
    case InstrumentType::ruma: names = allFSWDescriptions<Shardmill::RumaFSW>(); break;
    case InstrumentType::qor: names = allFSWDescriptions<Shardmill::QorFSW>(); break;
    default: break;
    }
    return fmt::format("{}", fmt::join(names, ", "));
}

// Whether a file can be made at `path`: its folder exists and may be written.
bool canCreate(const std::string& path) {
    // A bare name such as "events.json" has no parent path, so the current folder is checked
    // instead.
    const auto folder = fs::path(path).parent_path();
    const auto directory = folder.empty() ? fs::path(".") : folder;
    std::error_code error;
    return fs::is_directory(directory, error) && access(directory.c_str(), W_OK) == 0;
}

} // namespace

// The options are bound by reference and filled when the app parses the command line, so the
// object must outlive the parse, and runImport must come after it.
CLI::App* addImportCommand(CLI::App& app, ImportOptions& options) {
    auto* command = app.add_subcommand(
        "import", "Read a telemetry file and show what it holds: packets by kind, events, catalogs, every warning and "
                  "issue. Library log lines are shown with CORVALE_LOG_LEVEL (trace ... off).");
    command->add_option("file", options.file, "Telemetry file of CCSDS space packets")->required();
    // The transform stores the listed spelling whatever the case typed: "TAVO" becomes "tavo".
    command->add_option("-i,--instrument", options.instrument,
                        "Instrument whose packets the file holds: tavo, ruma or qor; use ruma for Ruma files")
        ->capture_default_str()
        ->transform(CLI::IsMember({"tavo", "ruma", "qor"}, CLI::ignore_case));
    // Not checked while parsing, because the valid versions depend on the instrument; runImport
    // checks them.
    command->add_option("--fsw", options.fsw,
                        "Flight-software version that wrote the file, by number or name: 9, 9.2, \"FSW 9\" "
                        "(default: the instrument's newest); it chooses the catalog definitions");
    // The check refuses negative numbers, so the sums built on this offset start from zero or
    // more.
    command->add_option("--skip", options.skipBytes,
                        "Bytes of a file head to skip before looking for the first packet; use it when a header "
                        "of odd length precedes the packets")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    command->add_flag("--sfdu", options.sfdu,
                      "Each packet is wrapped in an SFDU record with CHDOs (files from a ground station's data "
                      "delivery, starting with a label such as \"NJPL\" or \"CCSD\"); default off");
    command->add_flag("--ums", options.ums, "Each packet follows a 4-byte UMS prefix; default off");
    command->add_flag("--bds", options.bdsEmulator,
                      "The file was recorded from the BDS emulator, with its framing words between packets; "
                      "default off");
    command->add_flag("--adp", options.adp,
                      "The file is an accountability data product: a line of JSON metadata, then the "
                      "telemetry; default off");
    command->add_flag("-q,--quiet", options.quiet, "No progress bar (it shows on a terminal for long reads)");
    command->add_option("--packets-json", options.packetsJSON,
                        "Write every packet as JSON to this file while reading (default: no export)");
    command->add_option("--events-json", options.eventsJSON,
                        "Write the science events as a JSON array to this file (default: no export; no file "
                        "when there are no events)");
    return command;
}

int runImport(const ImportOptions& options) {
    // The instrument lookup is given capitals, so "tavo" is passed as "TAVO".
    std::string upper = options.instrument;
    for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const auto instrument = Shardmill::instrumentType(upper).value_or(InstrumentType::unknown);

    const auto fsw = fswName(instrument, options.fsw);
    if (!fsw) {
        std::cerr << "corvale: " << *options.fsw << " is no flight-software version of "
                  << Shardmill::description(instrument) << " (known: " << knownFSWs(instrument) << ")\n";
        return 1;
    }

    std::error_code error;
    // Folders, devices and pipes are refused here along with missing files.
    if (!fs::is_regular_file(options.file, error)) {
        std::cerr << "corvale: cannot read " << options.file << ": no such file\n";
        return 1;
    }
    const auto size = fs::file_size(options.file, error);

    // Becomes the total skip: a --skip of 3 and 120 bytes reported by prepare give 123. extract
    // and framingHint both take this total.
    int64_t skipBytes = options.skipBytes;
    std::optional<Shardmill::AccountabilityDataProduct> product;
    try {
        // Runs before an export file is opened, so a product with unreadable metadata ends the
        // import without creating or emptying one.
        const auto reading = PacketHandler::TelemetryReading::prepare(importSetup(options, instrument), options.file);
        skipBytes += reading.numberOfBytesToSkip;
        product = reading.adp;
    } catch (...) {
        std::cerr << "corvale: " << Shardmill::ShardmillError::from(std::current_exception()).what() << "\n";
        return 1;
    }

    // The packet export is written while the file is read.
    std::ofstream packetsFile;
    if (options.packetsJSON) {
        // Empties an existing file at once, even if the read then fails.
        packetsFile.open(*options.packetsJSON, std::ios::binary | std::ios::trunc);
        if (!packetsFile) {
            std::cerr << "corvale: cannot write " << *options.packetsJSON << "\n";
            return 1;
        }
    }

    // So is the science-event export, for instruments with event records; its
    // file is made when the first event comes, so a run without events writes none.
    const bool exportsEvents = options.eventsJSON && PacketHandler::ScienceEventsWriter::hasRecords(instrument);
    // The events file is not opened until the first event arrives, so its folder is checked now
    // instead of after a long read.
    if (exportsEvents && !canCreate(*options.eventsJSON)) {
        std::cerr << "corvale: cannot write " << *options.eventsJSON << "\n";
        return 1;
    }
    // Declared before the writer that is made on it, so the stream is destroyed after the writer.
    std::ofstream eventsFile;
    std::optional<PacketHandler::ScienceEventsWriter> eventsWriter;
    std::function<void(const Shardmill::InstrumentEventContent&)> exportEvent;
    if (exportsEvents)
        exportEvent = [&](const Shardmill::InstrumentEventContent& content) {
            // Called from extract's event handler under its lock. A throw from here is caught
            // there and kept as eventExportError.
            if (!eventsWriter) {
                eventsFile.open(*options.eventsJSON, std::ios::binary | std::ios::trunc);
                if (!eventsFile) throw std::runtime_error("cannot write " + *options.eventsJSON);
                eventsWriter.emplace(eventsFile, instrument);
            }
            eventsWriter->add(content);
        };

    // A null stream or an empty function switches the export off inside extract.
    const auto result =
        extract(options, instrument, skipBytes, options.packetsJSON ? &packetsFile : nullptr, exportEvent);
    const auto catalogs = CatalogSummary::of(result.catalogPackets, instrument, *fsw);

    std::cout << "File: " << options.file << " (" << size << " bytes)\n"
              << "Instrument: " << Shardmill::description(instrument) << "\n";
    if (fsw) std::cout << "Flight software: " << *fsw << "\n";
    if (product) std::cout << "Accountability data product: " << productSummary(*product) << "\n";
    for (const auto& notice : result.notices) std::cout << "Note: " << notice << "\n";
    std::cout << "Packets: " << result.packetCount << "\n";
    for (const auto& [kind, count] : result.kinds)
        std::cout << fmt::format("  {:<24} {:>8}\n", kindName(kind.first, kind.second), count);
    std::cout << "Events: " << result.eventCount;
    if (result.incompleteEvents > 0) std::cout << " (" << result.incompleteEvents << " incomplete)";
    std::cout << "\n"
              << "Catalog packets: " << result.catalogPackets.size() << "\n";
    if (!result.catalogPackets.empty()) std::cout << "Catalogs: " << catalogs.catalogs.size() << "\n";
    for (const auto& catalog : catalogs.catalogs) std::cout << "  " << catalog << "\n";
    for (const auto& warning : result.warnings) std::cout << "Warning: " << warning << "\n";
    if (auto leftOut = PacketHandler::packetsLeftOutText(result.packetsLeftOut))
        std::cout << "Warning: " << *leftOut << "\n";
    for (const auto& issue : result.issues) std::cout << "Issue: " << issue << "\n";
    for (const auto& issue : catalogs.issues) std::cout << "Issue: " << issue << "\n";
    // The read error belongs to the report and goes to stdout; messages that end the command early
    // go to stderr.
    if (result.error) {
        std::cout << "Error: " << *result.error << "\n";
        if (result.failedAt)
            std::cout << fmt::format("  at packet #{}, byte {} of the file\n", result.failedAt->packetNumber,
                                     result.failedAt->byteOffset);
    }
    // Asked after every read; framingHint itself returns early when the read went well.
    if (auto hint = framingHint(options, instrument, skipBytes, result)) std::cout << "Hint: " << *hint << "\n";

    // A read error sets the status but does not skip the exports below: what was read up to that
    // point is still written. Warnings and issues leave the status at 0.
    int status = result.error ? 1 : 0;
    try {
        if (options.packetsJSON) {
            // Pushes out what is still buffered. A stream stays failed once a write has failed, so
            // this test also catches errors from during the read.
            if (!packetsFile.flush()) throw std::runtime_error("cannot write " + *options.packetsJSON);
            std::cout << fmt::format("Packets written to {}: {} packets\n", *options.packetsJSON,
                                     int64_t(result.packetCount) - result.packetsLeftOut);
        }
        if (options.eventsJSON) {
            // No events, or an instrument without event records: no file, as the project's export does.
            if (!exportsEvents) {
                // The option was given but no export was set up, so this is reported as a plain
                // note and the status stays as it is.
                std::cout << "No science events to export for " << Shardmill::description(instrument) << "\n";
            } else if (result.eventExportError) {
                // A half-written export is not left behind (only a file, never a device or pipe).
                if (eventsFile.is_open()) {
                    // Closed before the removal, which some file systems require.
                    eventsFile.close();
                    if (fs::is_regular_file(*options.eventsJSON, error)) fs::remove(*options.eventsJSON, error);
                }
                // Goes to the catch block below, which prints it and sets the status like any
                // other export failure.
                throw std::runtime_error(*result.eventExportError);
            } else if (!eventsWriter) {
                // No writer means that no event arrived, so the file was not opened.
                std::cout << "No science events to export\n";
            } else {
                // finish() comes before the flush, so that whatever it still writes is covered by
                // the check.
                eventsWriter->finish();
                if (!eventsFile.flush()) throw std::runtime_error("cannot write " + *options.eventsJSON);
                // With no export error, each event counted was also handed to the writer, so the
                // event count serves as the number written.
                std::cout << fmt::format("Science events written to {}: {} events\n", *options.eventsJSON,
                                         result.eventCount);
            }
        }
    } catch (const std::exception& failure) {
        std::cerr << "corvale: " << failure.what() << "\n";
        status = 1;
    }
    return status;
}

} // namespace Cli
