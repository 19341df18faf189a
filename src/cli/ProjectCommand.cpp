/*
 * Turns telemetry files into project documents, merges them into existing ones, and exports or
 * summarises what a document holds. Creating and importing share one path: telemetryImport settles
 * the settings, readTelemetry prepares the reference database and runs the import, and the
 * resulting project is written and then summarised. Exporting and summarising start from
 * readDocument instead and leave the document file alone. The helpers print their own error and
 * return null or false, so the run functions only have to pass on exit code 1. Settings are looked
 * up in a fixed order: the command line, then the existing document, then a default.
 */
#include "cli/ProjectCommand.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/exports/PacketExport.hpp"
#include "Shardmill/qor/QorFSW.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Support/core/streams/FileReplacement.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/database/AppInfo.hpp"
#include "app/import/DocumentImport.hpp"
#include "app/import/TelemetryFileImport.hpp"
#include "app/project/CorvaleError.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectFile.hpp"
#include "app/time/TimeSetup.hpp"

namespace Cli {

namespace fs = std::filesystem;
using Shardmill::InstrumentType;

namespace {

// The import settings' clock epoch: 1 January 2010, 12:00:00 UTC.
const Support::Date defaultClockEpoch = Support::Date::fromTimeIntervalSince1970(1262347200.0);

std::string lowered(std::string text) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char outside
    // ASCII can have.
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives the description of a stored flight-software number. A number that the instrument's
// enumeration does not know, or an instrument without a case here, yields the plain digits, so the
// summary still shows something.
std::string fswText(InstrumentType instrument, int64_t fsw) {
    using namespace Shardmill::FSW;
    switch (instrument) {
    case InstrumentType::tavo:
        if (auto v = Support::fromRaw<Shardmill::TavoFSW>(fsw)) return std::string(fswDescription(*v));
        break;
    case InstrumentType::ruma:
        if (auto v = Support::fromRaw<Shardmill::RumaFSW>(fsw)) return std::string(fswDescription(*v));
        break;
    case InstrumentType::qor:
        if (auto v = Support::fromRaw<Shardmill::QorFSW>(fsw)) return std::string(fswDescription(*v));
        break;
    default: break;
    }
    return std::to_string(fsw);
}

} // namespace

// Returns the exit code along with printing, so that a run function can end with "return
// failure(...)".
int failure(const std::string& why) {
    std::cerr << "corvale: " << why << "\n";
    return 1;
}

// Readies the database that an import works with, and has to run before it. The order counts: the
// default database is created only when none exists, and the connection must be open before the
// migration, which also covers a database left from an earlier run.
void prepareReferenceDatabase() {
    Corvale::AppInfo::setUp();
    if (!Corvale::AppDatabase::exists())
        Corvale::AppDatabase::createDefaultDatabase(Corvale::AppDatabase::shippedDatabaseURL());
    const auto& database = Corvale::AppDatabase::shared();
    database->connect();
    database->migrate();
    Corvale::AppDatabase::setUp();
}

namespace {

// The headless import the options describe; the choices the options leave
// open come from `document` when there is one, else from the import
// settings' defaults. None (and `why`) for options that do not fit.
std::optional<Corvale::TelemetryFileImport> telemetryImport(const ImportOptions& reading,
                                                            const Corvale::Project* document, std::string& why) {
    const auto& chosen = reading.projectSetup;
    const auto instrument = instrumentOf(reading);
    // Settled in two steps: first the document's version, then the requested one or the
    // instrument's default. An explicit choice skips the first step, as does a document of another
    // instrument, whose number would mean something else here.
    std::optional<int64_t> fsw;
    // Data merged into a document of the instrument are read as the
    // document's flight software wrote them, unless told otherwise.
    if (!reading.fsw && document && document->instrumentType() == instrument)
        if (const auto stored = document->fswVersion.read()) {
            // The stored number goes through its description and back, so it is accepted only if
            // fswNumber knows it for this instrument. Its complaint lands in this throwaway
            // string, not in `why`, because the default is still to be tried.
            std::string unknown;
            fsw = fswNumber(instrument, fswText(instrument, *stored), unknown);
        }
    if (!fsw) fsw = fswNumber(instrument, reading.fsw, why);
    if (!fsw) return std::nullopt;
    // Refused with a message rather than ignored, so that nobody takes the bytes for skipped.
    if (reading.skipBytes != 0) {
        why = "--skip is not available for project documents: the import finds the first packet itself";
        return std::nullopt;
    }
    Corvale::TelemetryFileImport import;
    // A reference into the result, so each assignment to `setup` below changes the import that is
    // returned.
    auto& setup = import.setup = importSetup(reading, instrument);
    setup.fsw = *fsw;
    // keepsVersion is set only for a version from the command line, not for one taken over from
    // the document. A document of another instrument does not supply its version, since version
    // numbers belong to one instrument's definition.
    if (chosen.instrumentVersion) {
        setup.instrumentVersion = *chosen.instrumentVersion;
        import.keepsVersion = true;
    } else if (document && document->instrumentType() == instrument) {
        setup.instrumentVersion = document->spectrometerVersion.read();
    }
    // The document's phase or development is set first and then overwritten by a choice. Both
    // sides of the comparison are in lower case, so the capitals in the phase's own text do not
    // matter; a text that matches no phase leaves the earlier value.
    setup.missionPhase = document ? document->missionPhase.read() : PacketHandler::MissionPhase::development;
    if (chosen.missionPhase) {
        const auto text = lowered(*chosen.missionPhase);
        for (const auto phase : {PacketHandler::MissionPhase::development, PacketHandler::MissionPhase::simulation,
                                 PacketHandler::MissionPhase::flight})
            if (lowered(std::string(Support::text(phase))) == text) setup.missionPhase = phase;
    }
    setup.instrumentEpoch = defaultClockEpoch;
    // The document's epoch replaces the default only when it has one, and an epoch from the
    // command line replaces both.
    if (document && document->instrumentClockEpoch.read()) setup.instrumentEpoch = *document->instrumentClockEpoch.read();
    if (chosen.clockEpoch) {
        const auto epoch = Support::Date::parseISO8601(*chosen.clockEpoch);
        if (!epoch) {
            why = "the clock epoch " + *chosen.clockEpoch + " is no ISO 8601 date (2010-01-01T12:00:00Z)";
            return std::nullopt;
        }
        setup.instrumentEpoch = *epoch;
    }
    if (chosen.launchTime) {
        // Floating-point parsing accepts "nan" and "inf", which would spoil every later
        // calculation with the launch time, so they are turned away here.
        if (!std::isfinite(*chosen.launchTime)) {
            why = "the launch time " + fmt::format("{}", *chosen.launchTime) + " is no number of clock seconds";
            return std::nullopt;
        }
        setup.instrumentLaunchTime = *chosen.launchTime;
    }
    setup.instrumentTimezone = document ? document->projectTimeZone.read() : PacketHandler::InstrumentTimezone::utc;
    if (chosen.timeZone) {
        const auto zone = lowered(*chosen.timeZone);
        // The parser admits only utc, mt and met, so the last branch stands for utc.
        setup.instrumentTimezone = zone == "mt"    ? PacketHandler::InstrumentTimezone::mt
                                   : zone == "met" ? PacketHandler::InstrumentTimezone::met
                                                   : PacketHandler::InstrumentTimezone::utc;
    }
    if (chosen.metaKernel) setup.metaKernel = fs::absolute(*chosen.metaKernel);
    import.projectName = chosen.name;
    // The name comes from the command line alone; unlike the settings above, it is never filled in
    // from the document.
    return import;
}

// The project of the file, or none after saying why.
std::shared_ptr<Corvale::Project> readTelemetry(const ImportOptions& reading, const Corvale::Project* document) {
    std::string why;
    const auto import = telemetryImport(reading, document, why);
    if (!import) {
        failure(why);
        return nullptr;
    }
    // Checked before the database is touched, so a mistyped path has no side effects. With an
    // error code the call does not throw, and a folder is refused as well as a missing file.
    std::error_code error;
    if (!fs::is_regular_file(reading.file, error)) {
        failure("cannot read " + reading.file + ": no such file");
        return nullptr;
    }
    // The database preparation is inside the try as well, so its failures are reported like those
    // of the import. The result may be null, which callers treat as a failure.
    try {
        prepareReferenceDatabase();
        auto project = import->run(reading.file);
        // A launch time given on the command line holds over the one the
        // packets suggest.
        if (project && reading.projectSetup.launchTime)
            project->instrumentLaunchTime.write(*reading.projectSetup.launchTime);
        return project;
    } catch (const std::exception& error) {
        failure(Corvale::CorvaleError::message(error));
        return nullptr;
    }
}

} // namespace

// Returns null after printing the reason, so callers need only test the pointer and exit with 1.
std::shared_ptr<Corvale::Project> readDocument(const std::string& document) {
    try {
        return Corvale::ProjectFile::read(document);
    } catch (const std::exception& error) {
        failure("cannot read the project document " + document + ": " + Corvale::CorvaleError::message(error));
        return nullptr;
    }
}

// The counterpart of readDocument: false means that the reason has already been printed.
bool writeDocument(const Corvale::Project& project, const std::string& document) {
    try {
        Corvale::ProjectFile::write(project, document);
        return true;
    } catch (const std::exception& error) {
        failure("cannot write the project document " + document + ": " + Corvale::CorvaleError::message(error));
        return false;
    }
}

namespace {

// What a document holds, as `project info` prints it.
void printSummary(Corvale::Project& project, const std::string& document) {
    // The project is not const here because its data range may be worked out below; that changes
    // the project in memory, not the document file.
    const auto instrument = project.instrumentType();
    std::cout << "Document: " << document << "\n"
              << "Project: " << project.projectName.read() << "\n"
              << "Identifier: " << project.id.read().uuidString() << "\n";
    // A document read back names its definition once its set-up has loaded it.
    std::string name;
    if (const auto spectrometer = project.spectrometer.read()) name = spectrometer->name.read();
    // "Unknown" is treated like a missing name, so the brackets after the version are left out.
    if (name == "Unknown") name.clear();
    std::cout << "Instrument: " << project.spectrometerFamily.read() << " version " << project.spectrometerVersion.read()
              << (name.empty() ? "" : " (" + name + ")") << "\n";
    if (const auto fsw = project.fswVersion.read()) std::cout << "Flight software: " << fswText(instrument, *fsw) << "\n";
    std::cout << "Mission phase: " << Support::text(project.missionPhase.read()) << "\n"
              << "Time zone: " << PacketHandler::name(project.projectTimeZone.read()) << "\n";
    const auto epoch = project.instrumentClockEpoch.read();
    if (epoch) std::cout << "Clock epoch: " << epoch->iso8601String() << "\n";
    // The identifier is padded to eight hexadecimal digits: 255 is shown as 000000FF. Without a
    // single identifier, the line appears only if the project is marked as having several data
    // sets.
    if (const auto id = project.datasetIdentifier.read()) std::cout << fmt::format("Data set: AID {:08X}\n", *id);
    else if (project.multipleDataSets.read()) std::cout << "Data set: several\n";

    const auto store = project.packetData.read();
    // Keyed by instrument and APID together, as the same APID can mean different kinds for two
    // instruments. Counts start from zero on first use: packets with APIDs 5, 5 and 7 of one
    // instrument give 2 and 1. The map's ordering also fixes the order of the printed lines.
    std::map<std::pair<InstrumentType, int64_t>, size_t> kinds;
    size_t count = 0;
    if (store) {
        const auto& packets = store->packets();
        count = packets.size();
        for (size_t i = 0; i < packets.size(); ++i) ++kinds[{packets[i]->instrumentType(), packets[i]->apid()}];
    }
    std::cout << "Packets: " << count << "\n";
    for (const auto& [kind, n] : kinds)
        std::cout << fmt::format("  {:<24} {:>8}\n", kindName(kind.first, kind.second), n);
    std::cout << "Spectra: " << project.spectra.read().size() << "\n"
              << "Catalogs: " << project.catalogs.read().size() << "\n";
    // The project's data range; a document read back has it once its set-up
    // has run, so it is worked out here as the set-up does.
    if (project.dataStartInstrumentTime.read() > project.dataEndInstrumentTime.read()) project.updateDataTimeRange();
    // Read after the possible update above. A start later than the end is the mark for "no data",
    // whereas equal values are a valid range of one instant.
    const double start = project.dataStartInstrumentTime.read(), end = project.dataEndInstrumentTime.read();
    if (start > end) {
        std::cout << "Data range: none\n";
    } else {
        // With an epoch of 2010-01-01T12:00:00Z and a range from 60 s to 60 s, the fallback below
        // gives 12:01:00 UTC on that day for both ends.
        std::cout << fmt::format("Data range: {:.6f} s to {:.6f} s of the instrument clock", start, end);
        // The dates the project gives its range; a range of one instant
        // has none, so its date is the clock's from the epoch.
        if (const auto dates = project.dataTimeRangeDates())
            std::cout << " (" << (*dates)[0].iso8601String(true) << " to " << (*dates)[1].iso8601String(true) << ")";
        else if (epoch)
            std::cout << " (" << epoch->addingTimeInterval(start).iso8601String(true) << " to "
                      << epoch->addingTimeInterval(end).iso8601String(true) << ")";
        std::cout << "\n";
    }
}

} // namespace

// Binds the options to this object's fields, so the object must outlive the parsing. The fields
// stay empty when an option is absent, which is how telemetryImport tells a choice from a default;
// the defaults in the help texts are not set here.
void ProjectSetupOptions::addTo(CLI::App& command) {
    command.add_option("--version", instrumentVersion,
                       "Version of the instrument definition in the reference database (default: the import "
                       "settings' 1, or the highest version stored when 1 is not)");
    // As a transform, the check also rewrites the value to the listed spelling, so "FLIGHT"
    // arrives as "flight"; other words fail at parsing.
    command.add_option("--mission-phase", missionPhase, "development, simulation or flight (default development)")
        ->transform(CLI::IsMember({"development", "simulation", "flight"}, CLI::ignore_case));
    command.add_option("--clock-epoch", clockEpoch,
                       "The date at which the instrument clock reads zero, ISO 8601 (default "
                       "2010-01-01T12:00:00Z)");
    command.add_option("--launch-time", launchTime, "Instrument launch time in clock seconds (default: where the packets show the clock start)");
    command.add_option("--time-zone", timeZone, "Time zone of the instrument clock: utc, mt or met (default utc)")
        ->transform(CLI::IsMember({"utc", "mt", "met"}, CLI::ignore_case));
    command.add_option("--name", name, "Project name (default: the file's name without its extension)");
    command.add_option("--meta-kernel", metaKernel, "SPICE meta kernel of flight data");
}

ProjectCommands addProjectCommands(CLI::App& app, ProjectOptions& options) {
    auto* project = app.add_subcommand("project", "Make, merge, export and summarise project documents");
    // Exactly one subcommand must be given. That lets create and import bind the same `reading`
    // fields, and several subcommands the same `document`, without overwriting each other.
    project->require_subcommand(1);
    ProjectCommands commands;

    commands.create = project->add_subcommand(
        "create", "Read a telemetry file into a new project document, as the import sheet does: its packets, one "
                  "spectrum per dust event, its catalogs");
    addReadingOptions(*commands.create, options.reading);
    commands.create->add_option("-o,--output", options.output, "The project document to write")->required();
    options.reading.projectSetup.addTo(*commands.create);

    commands.import = project->add_subcommand(
        "import", "Merge a telemetry file's project into a document, keeping the document's identifier; choices "
                  "not given are the document's");
    commands.import->add_option("document", options.document, "The project document")->required();
    addReadingOptions(*commands.import, options.reading);
    commands.import->add_flag("--catalogs", options.catalogsOnly,
                              "Only the file's catalogs replace the document's; nothing else changes");
    options.reading.projectSetup.addTo(*commands.import);

    commands.exportJSON = project->add_subcommand("export", "Write a document's packets and science events as JSON");
    commands.exportJSON->add_option("document", options.document, "The project document")->required();
    commands.exportJSON->add_option("--packets-json", options.packetsJSON, "Every packet as JSON to this file");
    commands.exportJSON->add_option("--events-json", options.eventsJSON,
                                    "The science events as a JSON array to this file");

    commands.info = project->add_subcommand(
        "info", "Summarise a document: instrument, packets by kind, spectra, catalogs, data range");
    commands.info->add_option("document", options.document, "The project document")->required();
    return commands;
}

int runProjectCreate(const ImportOptions& reading, const std::string& document) {
    // No document is passed, so settings that were not given fall back to the defaults.
    const auto project = readTelemetry(reading, nullptr);
    if (!project || !writeDocument(*project, document)) return 1;
    printSummary(*project, document);
    return 0;
}

// The merge happens in memory and the document is written only after it has succeeded, so a failed
// read or merge leaves the file as it was. The document is read first because its settings decide
// how the telemetry is read.
int runProjectImport(const ProjectOptions& options) {
    const auto project = readDocument(options.document);
    if (!project) return 1;
    const auto imported = readTelemetry(options.reading, project.get());
    if (!imported) return 1;
    Corvale::TimeSetup timeSetup(project);
    Corvale::DocumentImport import(project, timeSetup, {});
    // An alert means that the merge did not go through; none means success.
    const auto alert =
        options.catalogsOnly ? import.catalogImportCompleted(imported) : import.importCompleted(imported);
    if (alert) return failure(alert->title + " " + alert->message);
    if (!writeDocument(*project, options.document)) return 1;
    printSummary(*project, options.document);
    return 0;
}

int runProjectExport(const ProjectOptions& options) {
    // Tested before the document is read, so a call without any output file fails at once.
    if (!options.packetsJSON && !options.eventsJSON) return failure("nothing to export: give --packets-json or --events-json");
    const auto project = readDocument(options.document);
    if (!project) return 1;
    const auto store = project->packetData.read();
    try {
        if (options.packetsJSON) {
            int64_t leftOut = 0;
            size_t count = 0;
            // Packets are streamed one at a time through a single reused string, so the whole
            // export is never held in memory. Without a packet store nothing is written to the
            // sink and the count stays 0.
            Support::replaceFileStreamed(*options.packetsJSON, [&](Support::ByteSink& sink) {
                std::string json;
                if (!store) return;
                const auto& packets = store->packets();
                for (size_t i = 0; i < packets.size(); ++i) {
                    json.clear();
                    // A packet without a JSON form is skipped and counted, not treated as an
                    // error. Of five packets with one refused, four are reported as written and
                    // the warning covers the other; clearing the string each round drops anything
                    // it left behind.
                    if (!PacketHandler::appendPacketJSON(json, *packets[i])) {
                        ++leftOut;
                        continue;
                    }
                    ++count;
                    sink.write(std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
                }
            });
            if (auto text = PacketHandler::packetsLeftOutText(leftOut)) std::cout << "Warning: " << *text << "\n";
            std::cout << fmt::format("Packets written to {}: {} packets\n", *options.packetsJSON, count);
        }
        if (options.eventsJSON) {
            const auto events = store ? store->extractScienceEvents()
                                      : std::vector<Shardmill::InstrumentEventContentPointer>{};
            // No events, or events that give no JSON, lead to the same message: the file is not
            // touched and the exit code is still 0.
            const auto json = events.empty() ? std::nullopt
                                             : PacketHandler::scienceEventsJSON(events, project->instrumentType());
            if (!json) {
                std::cout << "No science events to export\n";
            } else {
                Support::replaceFile(*options.eventsJSON,
                                     std::span(reinterpret_cast<const uint8_t*>(json->data()), json->size()));
                std::cout << fmt::format("Science events written to {}: {} events\n", *options.eventsJSON,
                                         events.size());
            }
        }
    } catch (const std::exception& error) {
        // The packets are exported before the events, so a failure in the second part can leave a
        // finished packet file behind.
        return failure(Corvale::CorvaleError::message(error));
    }
    return 0;
}

// Reads the document and prints it without saving, so a data range worked out for the summary is
// not stored.
int runProjectInfo(const ProjectOptions& options) {
    const auto project = readDocument(options.document);
    if (!project) return 1;
    printSummary(*project, options.document);
    return 0;
}

} // namespace Cli
