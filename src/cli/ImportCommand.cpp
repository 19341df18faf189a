#include "cli/ImportCommand.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <mutex>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "PacketHandler/PacketExport.hpp"
#include "Shardmill/AccountabilityDataProduct.hpp"
#include "Shardmill/Packet.hpp"
#include "Shardmill/PacketStreamExtractor.hpp"
#include "Shardmill/RumaPacketType.hpp"
#include "Shardmill/ShardmillError.hpp"
#include "Shardmill/TavoPacketType.hpp"

namespace Cli {

namespace fs = std::filesystem;
using Shardmill::InstrumentType;

namespace {

struct ImportResult {
    std::vector<std::shared_ptr<Shardmill::Packet>> packets;
    std::vector<Shardmill::InstrumentEventContentPointer> events;
    std::vector<std::string> warnings;
    std::optional<std::string> error;
};

std::string kindName(const Shardmill::Packet& packet) {
    const int64_t apid = packet.apid();
    switch (packet.instrumentType()) {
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
    explicit ProgressBar(bool enabled) : enabled_(enabled && isatty(STDERR_FILENO)) {}
    void update(double fraction) {
        if (!enabled_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        const int width = 40, filled = int(fraction * width);
        std::fprintf(stderr, "\r[%s%s] %5.1f %%", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(width - filled), ' ').c_str(), fraction * 100);
        shown_ = true;
    }
    void finish() {
        if (shown_) std::fprintf(stderr, "\r%60s\r", "");
    }

private:
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_{};
};

ImportResult extract(const ImportOptions& options, InstrumentType instrument, int64_t skipBytes) {
    ImportResult result;
    std::mutex mutex;
    auto extractor = Shardmill::PacketStreamExtractor::make(instrument, options.sfdu, options.ums,
                                                            options.bdsEmulator);
    const fs::path path(options.file);
    try {
        const int64_t start = extractor->startPosition(path, skipBytes, {});
        ProgressBar bar(!options.quiet);
        std::atomic<double> fraction{0};
        extractor->setProgressHandler([&](double value) { fraction = value; });
        std::promise<void> finished;
        auto done = finished.get_future();
        auto dispose = extractor->read(
            {[&](const std::shared_ptr<Shardmill::Packet>& packet) {
                 std::scoped_lock lock(mutex);
                 result.packets.push_back(packet);
             },
             [&](std::exception_ptr error) {
                 {
                     std::scoped_lock lock(mutex);
                     result.error = Shardmill::ShardmillError::from(error).what();
                 }
                 finished.set_value();
             },
             [&] { finished.set_value(); }},
            path, skipBytes, start);
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) bar.update(fraction);
        bar.finish();
        if (dispose) dispose();
    } catch (...) {
        result.error = Shardmill::ShardmillError::from(std::current_exception()).what();
    }
    result.warnings = extractor->warnings();
    return result;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !(file << text) || !file.flush()) throw std::runtime_error("cannot write " + path);
}

} // namespace

CLI::App* addImportCommand(CLI::App& app, ImportOptions& options) {
    auto* command = app.add_subcommand("import", "Read a telemetry file and show what it holds");
    command->add_option("file", options.file, "Telemetry file")->required();
    command->add_option("-i,--instrument", options.instrument, "Instrument: tavo, ruma or qor")
        ->capture_default_str()
        ->transform(CLI::IsMember({"tavo", "ruma", "qor"}, CLI::ignore_case));
    command->add_option("--fsw", options.fsw, "Flight-software version number (default: the instrument's)");
    command->add_option("--skip", options.skipBytes, "Head bytes to skip before the first packet")
        ->check(CLI::NonNegativeNumber);
    command->add_flag("--sfdu", options.sfdu, "Packets are wrapped in SFDU records with CHDOs");
    command->add_flag("--ums", options.ums, "Packets carry a 4-byte UMS prefix");
    command->add_flag("--bds", options.bdsEmulator, "The file is written by the BDS emulator");
    command->add_flag("--adp", options.adp, "The file is an accountability data product (JSON line first)");
    command->add_flag("-q,--quiet", options.quiet, "No progress bar");
    command->add_option("--packets-json", options.packetsJSON, "Write every packet as JSON to this file");
    command->add_option("--events-json", options.eventsJSON, "Write the science events as a JSON array to this file");
    return command;
}

int runImport(const ImportOptions& options) {
    std::string upper = options.instrument;
    for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const auto instrument = Shardmill::instrumentType(upper).value_or(InstrumentType::unknown);

    std::error_code error;
    if (!fs::is_regular_file(options.file, error)) {
        std::cerr << "corvale: cannot read " << options.file << ": no such file\n";
        return 1;
    }
    const auto size = fs::file_size(options.file, error);

    int64_t skipBytes = options.skipBytes;
    if (options.adp) {
        try {
            skipBytes += Shardmill::AccountabilityDataProduct::metadataLength(fs::path(options.file)) + 1;
        } catch (...) {
            std::cerr << "corvale: " << Shardmill::ShardmillError::from(std::current_exception()).what() << "\n";
            return 1;
        }
    }

    const auto result = extract(options, instrument, skipBytes);

    std::map<std::string, size_t> kinds;
    size_t catalogPackets = 0;
    for (const auto& packet : result.packets) {
        ++kinds[kindName(*packet)];
        if (packet->isCatalog()) ++catalogPackets;
    }
    std::cout << "File: " << options.file << " (" << size << " bytes)\n"
              << "Instrument: " << Shardmill::description(instrument) << "\n"
              << "Packets: " << result.packets.size() << "\n";
    for (const auto& [kind, count] : kinds) std::cout << fmt::format("  {:<24} {:>8}\n", kind, count);
    std::cout << "Events: " << result.events.size() << "\n"
              << "Catalog packets: " << catalogPackets << "\n";
    for (const auto& warning : result.warnings) std::cout << "Warning: " << warning << "\n";
    if (result.error) std::cout << "Error: " << *result.error << "\n";

    int status = result.error ? 1 : 0;
    try {
        if (options.packetsJSON) writeFile(*options.packetsJSON, PacketHandler::packetsJSON(result.packets));
        if (options.eventsJSON) {
            if (auto json = PacketHandler::scienceEventsJSON(result.events, instrument))
                writeFile(*options.eventsJSON, *json);
            else
                std::cout << "No science events to export for " << Shardmill::description(instrument) << "\n";
        }
    } catch (const std::exception& failure) {
        std::cerr << "corvale: " << failure.what() << "\n";
        status = 1;
    }
    return status;
}

} // namespace Cli
