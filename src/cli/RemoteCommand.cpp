/*
 * Runs the two remote commands by driving the application's query and upload view models from the
 * terminal. Each run first opens a Remote, which loads the settings and settles the account, then
 * sets up a view model from the options, subscribes to its changes to print the report, and starts
 * the transfer. A query ends by writing the received project to a document, while an upload starts
 * from a document read beforehand. Remote::open and the document helpers print their own reason on
 * failure, so the run functions then just return 1.
 */
#include "cli/RemoteCommand.hpp"

#include <cmath>
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "app/halden/AppHalden.hpp"
#include "app/halden/HaldenQueryViewModel.hpp"
#include "app/halden/HaldenUploadViewModel.hpp"
#include "app/project/CorvaleError.hpp"
#include "app/project/Project.hpp"
#include "app/settings/DesktopSettingsFile.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "cli/ProjectCommand.hpp"

namespace Cli {

using HaldenModels::CompressionAlgorithm;
using Shardmill::InstrumentType;

namespace {

// The desktop application's settings in memory, the hub over them, and the
// account the options name made current (in memory only).
struct Remote {
    // The members build on one another: preferences holds the store, and hub is given preferences
    // by reference. Members are destroyed in reverse order of declaration, so hub goes first and
    // store last; reordering them would break that.
    std::shared_ptr<Corvale::MemorySettingsStore> store = std::make_shared<Corvale::MemorySettingsStore>();
    std::unique_ptr<Corvale::PreferenceManager> preferences;
    std::unique_ptr<Corvale::AppHalden> hub;

    // None after saying why.
    static std::unique_ptr<Remote> open(const RemoteOptions& options) {
        auto remote = std::make_unique<Remote>();
        const auto file = Corvale::desktopSettingsFile();
        // The store is filled before the preference manager and the hub are made over it, so both
        // start from the values in the file.
        if (!Corvale::readDesktopSettings(file, *remote->store)) {
            failure("cannot read the settings " + file.string());
            return nullptr;
        }
        remote->preferences = std::make_unique<Corvale::PreferenceManager>(remote->store);
        remote->hub = std::make_unique<Corvale::AppHalden>(*remote->preferences);
        if (options.account) {
            // Bad accounts are caught in two steps. Text that does not parse as a UUID fails here;
            // a well-formed identifier that the settings do not hold parses, but leaves the hub
            // without an account after setCurrentAccount, which the next test reports.
            const auto id = Support::UUID::parse(*options.account);
            if (!id) {
                failure("the account " + *options.account + " is no account identifier");
                return nullptr;
            }
            remote->hub->setCurrentAccount(*id);
            if (!remote->hub->account()) {
                failure("there is no account " + *options.account + " in the settings " + file.string());
                return nullptr;
            }
        } else if (!remote->hub->account()) {
            failure("there is no current account in the settings " + file.string() +
                    "; choose one in Corvale's settings or name it with --account");
            return nullptr;
        }
        return remote;
    }
};

// Tries ISO 8601 first and falls back to the model's own formatter, which covers forms such as
// 2024-001/00:00:00. None when neither can read the text.
std::optional<Support::Date> dateOf(const std::string& text, const Corvale::HaldenQueryViewModel& model) {
    if (auto date = Support::Date::parseISO8601(text)) return date;
    return model.dateFormatter().date(text);
}

} // namespace

// CLI11 keeps references to the fields of options and writes to them during the parse, so options
// must outlive it. The returned pointers are owned by app and serve to ask which command was
// parsed.
RemoteCommands addRemoteCommands(CLI::App& app, RemoteOptions& options) {
    auto* remote = app.add_subcommand("remote", "Query or upload packets of the remote research database");
    remote->require_subcommand(1);
    RemoteCommands commands;
    commands.query = remote->add_subcommand("query", "Download the matching packet records into a new document");
    commands.query->add_option("--instrument", options.instrument, "The instrument that generated the packets")
        ->required()
        ->check(CLI::IsMember({"tavo", "ruma", "qor"}, CLI::ignore_case));
    commands.query->add_option("--aid", options.aid, "Only packets of this activity identifier");
    auto* from = commands.query->add_option("--from", options.from,
                                            "Packets generated after this time (ISO 8601 or 2024-001/00:00:00)");
    auto* to = commands.query->add_option("--to", options.to, "Packets generated before this time");
    // Each end of the interval requires the other, so a single one is a usage error and
    // runRemoteQuery can take the presence of --from as the presence of both.
    from->needs(to);
    to->needs(from);
    commands.query->add_option("-o,--output", options.output, "The project document to write")->required();
    commands.upload = remote->add_subcommand("upload", "Upload the packets of a project document");
    commands.upload->add_option("document", options.document, "The project document")->required();
    commands.upload->add_option("--compression", options.compression, "How the packet bytes travel")
        ->check(CLI::IsMember({"none", "zlib", "lz4", "lzma"}, CLI::ignore_case));
    // Shares options.aid with the query command. The two cannot collide, because exactly one
    // subcommand of remote is accepted per run.
    commands.upload->add_option("--aid", options.aid, "The activity identifier of every record (Tavo and Ruma)");
    for (auto* command : {commands.query, commands.upload})
        command->add_option("--account", options.account, "The account's identifier (else the current account)");
    return commands;
}

int runRemoteQuery(const RemoteOptions& options) {
    const auto remote = Remote::open(options);
    if (!remote) return 1;
    auto& preferences = *remote->preferences;
    Corvale::HaldenQueryViewModel model(preferences, *remote->hub);
    std::string instrument = options.instrument;
    // The option's check ignores case but leaves the text as typed, so "tavo" is raised to "TAVO"
    // before the lookup.
    for (auto& c : instrument) c = char(std::toupper(static_cast<unsigned char>(c)));
    model.setInstrument(Shardmill::instrumentType(instrument).value_or(InstrumentType::tavo));
    model.setSelectAid(options.aid.has_value());
    if (options.aid) model.setAid(*options.aid);
    model.setSelectTimeInterval(options.from.has_value());
    if (options.from && options.to) {
        // Both texts are parsed before either is tested, and a missing date must be ruled out
        // before the comparison dereferences it. Equal times are refused too, as the start has to
        // be strictly earlier.
        const auto from = dateOf(*options.from, model), to = dateOf(*options.to, model);
        if (!from) return failure("the time " + *options.from + " is no date (2024-01-01T00:00:00Z or 2024-001/00:00:00)");
        if (!to) return failure("the time " + *options.to + " is no date (2024-01-01T00:00:00Z or 2024-001/00:00:00)");
        if (!(*from < *to)) return failure("--from must be earlier than --to");
        model.setStartDate(*from);
        model.setEndDate(*to);
    }
    std::string shown;
    // A change need not alter the report, so the text is compared with the last one printed and
    // repeats are dropped. The whole report is printed each time, unlike in the upload. The lambda
    // refers to shown and model, which are declared earlier and therefore outlive the
    // subscription.
    auto lines = model.changes().sink([&](const std::monostate&) {
        const auto report = model.report();
        if (report == shown) return;
        shown = report;
        std::cout << report << std::endl;
    });
    std::shared_ptr<Corvale::Project> project;
    try {
        // Done before the query and inside the same try, so a database that cannot be prepared
        // also ends as a failed query with exit code 1, before anything is written.
        prepareReferenceDatabase();
        project = model.query();
    } catch (const std::exception& error) {
        return failure("the query failed: " + Corvale::CorvaleError::message(error));
    }
    // An empty result is a failure, not an empty document: nothing is written and the exit code is
    // 1.
    if (!project) return failure("No data matching the query found.");
    if (!writeDocument(*project, options.output)) return 1;
    const auto packets = project->packetData.read();
    std::cout << "Wrote " << (packets ? packets->numberOfPackets() : 0) << " packets to " << options.output << "\n";
    return 0;
}

int runRemoteUpload(const RemoteOptions& options) {
    const auto remote = Remote::open(options);
    if (!remote) return 1;
    const auto project = readDocument(options.document);
    if (!project) return 1;
    Corvale::HaldenUploadViewModel model(project, *remote->preferences, *remote->hub);
    model.setFinishPause(std::chrono::milliseconds(0));
    std::string compression = options.compression;
    for (auto& c : compression) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Lower case is needed for the same reason as upper case in the query: the check accepts "LZ4"
    // and passes it on unchanged. Text that names no algorithm falls back to zlib.
    const auto algorithm = Support::fromText<CompressionAlgorithm>(compression);
    model.setCompression(algorithm.value_or(CompressionAlgorithm::zlib));
    // canUpload is asked only after the connection check has run, so a missing password or a
    // refusal ends the command before any packet is sent.
    model.checkConnection();
    if (!model.canUpload())
        return failure("cannot connect with the account " + remote->hub->description() +
                       ": no password in the Secret Service, or the server refused it");
    if (options.aid) {
        // The instrument comes from the document, so this rule cannot be checked while parsing the
        // options; it is tested here, before the upload starts.
        const auto instrument = project->instrumentType();
        if (instrument != InstrumentType::tavo && instrument != InstrumentType::ruma)
            return failure("--aid is for Tavo and Ruma documents only");
        model.setDataSetIdentifier(*options.aid);
    }
    // The length of the report already printed; only the text beyond it is new. With "\nA"
    // printed, this is 2; when the report becomes "\nA\nB", the newline at index 2 is skipped and
    // "B" is printed. This relies on the report only growing at its end.
    size_t printed = 0;
    double percent = -1;
    auto lines = model.changes().sink([&](const std::monostate&) {
        const auto report = model.report();
        if (report.size() > printed) {
            // Each line of the report begins with a newline.
            std::cout << report.substr(printed + (report[printed] == '\n' ? 1 : 0)) << std::endl;
            printed = report.size();
        }
        const double now = model.progress();
        // Progress is printed only while uploading, above zero and when the value has changed,
        // since changes also arrive for other reasons. The fraction is cut off, so 12.7 shows as
        // 12%.
        if (now != percent && model.status() == Corvale::HaldenUploadViewModel::Status::uploading && now > 0) {
            percent = now;
            std::cout << "Uploading: " << int(now) << "%" << std::endl;
        }
    });
    try {
        model.upload();
    } catch (const std::exception& error) {
        return failure("the upload failed: " + Corvale::CorvaleError::message(error));
    }
    // Refused records are not in the database: a script must not take the
    // document as uploaded.
    if (const size_t refused = model.refused(); refused > 0) {
        const auto packets = project->packetData.read();
        return failure("the database refused " + std::to_string(refused) + " of " +
                       std::to_string(packets ? packets->numberOfPackets() : 0) + " packets");
    }
    return 0;
}

} // namespace Cli
