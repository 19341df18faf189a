/*
 * Prepares a project's command cache, housekeeping cache and command history, then fills them from
 * its packets. Definitions come first: the command dictionary is loaded and handed, with the
 * shared type, state and packet tables, to all three. Then the packet list is run through
 * commands, housekeeping and history in that order. Cancellation ends the work quietly; a failed
 * dictionary load ends it with an alert, while a failed extraction raises an alert and the next
 * one still runs.
 */
#include "app/project/Resources.hpp"

#include <fmt/format.h>

#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/commands/CommandCache.hpp"
#include "app/commands/CommandHistory.hpp"
#include "app/housekeeping/HkCache.hpp"
#include "app/time/TimeSetup.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

namespace {

bool isCancellation(const CorvaleError& error) { return error.errorCase() == CorvaleError::Case::cancellationError; }

// The housekeeping packet's content definition alone, when there is one.
PacketDecoder::ContentDictionary housekeepingDefinition(InstrumentType instrument,
                                                        const PacketDecoder::ContentDictionary& packets) {
    // Stays empty for other instruments and when the packet type has no definition, so the caller
    // can pass the result on without a check.
    PacketDecoder::ContentDictionary dictionary;
    if (instrument == InstrumentType::tavo) {
        if (const auto* items = packets.find(Shardmill::TavoPacketType::status))
            dictionary.assign(Shardmill::TavoPacketType::status, *items);
    } else if (instrument == InstrumentType::ruma) {
        if (const auto* items = packets.find(Shardmill::RumaPacketType::analogHK))
            dictionary.assign(Shardmill::RumaPacketType::analogHK, *items);
    }
    return dictionary;
}

} // namespace

// The project and its caches must exist, as they are used unchecked. Instrument and software
// version are published before anything can fail, so they describe this project even after an
// early return.
void Resources::setUpCaches(const std::shared_ptr<Project>& project, std::stop_token stop) {
    const auto log = Support::namedLogger<"Resources">();
    const auto kind = project->instrumentType();
    const auto name = instrumentName(kind);
    instrument.write(kind);
    fswVersion.write(project->fswVersion.read());

    const auto loadFailed = [&](const std::exception& error) {
        // Cancellation arrives in two forms: the CancellationError thrown below, or a CorvaleError
        // with the cancellation case. Both are logged without an alert.
        if (dynamic_cast<const Support::CancellationError*>(&error) ||
            (dynamic_cast<const CorvaleError*>(&error) && isCancellation(*dynamic_cast<const CorvaleError*>(&error)))) {
            log->info("XML loads got cancelled");
            return;
        }
        log->error("Failed to load {} command and HK data: {}", name, error.what());
        showAlert("Failed to load " + name + " command and HK data", error);
    };

    // Commands cache: cleared for the instrument before the dictionary loads.
    log->debug("Setting up {} commands cache...", name);
    // The tables are read once, so the command cache, housekeeping cache and history are
    // configured with the same types, states and packets even if the shared ones change meanwhile.
    const auto flightSoftware = project->flightSoftware();
    const auto resourceTypes = types.read();
    const auto resourceStates = states.read();
    const auto resourcePackets = packets.read();
    // Emptying the configuration first means a failed or cancelled load does not leave the
    // previous dictionary in use.
    project->commands->configure(kind, {}, {}, {}, {});
    PacketDecoder::CommandDictionary dictionary;
    try {
        // Thrown inside the try block so that an instrument without flight software takes the same
        // path as a failed load: log, alert, return.
        if (!flightSoftware) throw Support::Error("unsupportedInstrument", Project::unsupportedInstrumentText(kind));
        // The loader is not given the stop token, so this is the last look at it before the
        // dictionary load.
        if (stop.stop_requested()) throw Support::CancellationError();
        dictionary = loaders_.cacheCommands(kind, *flightSoftware);
    } catch (const std::exception& error) {
        loadFailed(error);
        // Housekeeping cache and history are not configured in this case, since the history needs
        // the dictionary.
        return;
    }
    PacketDecoder::ContentDictionary eventMessages;
    // Other instruments, or a missing definition, leave the event messages empty.
    if (kind == InstrumentType::tavo || kind == InstrumentType::ruma)
        if (const auto* items = resourcePackets.find(Shardmill::TavoPacketType::evtmsg))
            eventMessages.assign(Shardmill::TavoPacketType::evtmsg, *items);
    project->commands->configure(kind, dictionary, eventMessages, resourceTypes, resourceStates);

    // Housekeeping cache.
    log->debug("Setting up {} hk cache...", name);
    project->hk->configure(kind, hkChannels.read(), resourcePackets, resourceTypes, resourceStates, converters.read());

    // Command history, with the same dictionary.
    log->debug("Setting up {} command history...", name);
    // Cleared even though it is cleared again before loading: a project without packets returns
    // before that point and would otherwise keep its old entries.
    project->commandHistory->clearHistory();
    const auto spice = project->spiceSetup->value();
    // The dictionary is moved because this is its last use; the command cache was given it
    // earlier. The final flag is false both when there is no SPICE setup and when it is not
    // loaded.
    project->commandHistory->configure(CommandHistory::Tables{
        kind, std::move(dictionary), housekeepingDefinition(kind, resourcePackets), resourceTypes, resourceStates,
        project->instrumentClockEpoch.read(), spice && spice->isLoaded()});

    // An unset software version is logged as -1.
    log->info("loaded XMLs for {} {}", name, fswVersion.read().value_or(-1));

    const auto store = project->packetData.read();
    // Having no packets is not an error: the caches stay configured, with nothing extracted.
    if (!store) {
        log->debug("No packet data to extract!");
        return;
    }
    // Held in a local because list is a reference obtained from it and is used by all three loads.
    const auto packetList = store->packets();
    const auto& list = packetList.packets();

    log->debug("Extract {} commands...", name);
    // The result is either the number of commands or a CorvaleError. Only cancellation returns
    // here; after another error housekeeping and history are still attempted.
    const auto commandsLoaded = project->commands->load(list, stop);
    if (const auto* count = std::get_if<int64_t>(&commandsLoaded)) {
        log->info("Extracted {} {} commands from received packets", *count, name);
    } else {
        const auto& error = std::get<CorvaleError>(commandsLoaded);
        if (isCancellation(error)) {
            log->info("command loads got cancelled");
            return;
        }
        log->error("Failed to extract {} commands from event message packets: {}", name, error.what());
        showAlert("Failed to extract " + name + " commands from event message packets", error);
    }

    log->debug("Extract {} HKs...", name);
    // Passed by pointer, so it has to outlive the load call.
    const TimeSetup timeSetup(project);
    const auto hkLoaded = project->hk->load(list, &timeSetup, 1, stop);
    if (const auto* count = std::get_if<int64_t>(&hkLoaded)) {
        log->info("Extracted {} {} HK channels from received packets", *count, name);
    } else {
        const auto& error = std::get<CorvaleError>(hkLoaded);
        if (isCancellation(error)) {
            log->info("hk loads got cancelled");
            return;
        }
        log->error("Failed to extract {} HK data from HK packets: {}", name, error.what());
        showAlert("Failed to extract " + name + " HK data from HK packets", error);
    }

    // Entries are dropped right before loading, so the history starts empty for this pass over the
    // packets.
    project->commandHistory->clearHistory();
    const auto historyLoaded = project->commandHistory->load(list, stop);
    if (const auto* count = std::get_if<int64_t>(&historyLoaded)) {
        log->info("Extracted {} command history entries from received packets", *count);
        // The level is tested first so that the history is fetched and its descriptions are built
        // only when they will be logged.
        if (log->should_log(spdlog::level::debug)) {
            const auto entries = project->commandHistory->history();
            for (size_t i = 0; i < entries.size(); ++i)
                log->debug("{}: {}", i, entries[i].description());
        }
    } else {
        const auto& error = std::get<CorvaleError>(historyLoaded);
        if (isCancellation(error)) {
            log->info("history load got cancelled");
            return;
        }
        log->error("Failed to extract {} command history from HK packets: {}", name, error.what());
        showAlert("Failed to extract command history from HK packets", error);
    }
}

} // namespace Corvale
