/*
 * Fills the tables that describe an instrument's packets and publishes them on the project.
 * loadPacketDescriptions picks a flight software version, runs the loaders partly in parallel into
 * local variables, and writes the shared boxes once every load has succeeded. Its writes to the
 * tables lie between a will-change and a did-change status, so listeners can tell when the set is
 * complete. A failed load goes through showAlert and leaves the tables as they were. The object
 * must be owned by a shared_ptr, because it hands itself to the project.
 */
#include "app/project/Resources.hpp"

#include <exception>
#include <mutex>

#include <tbb/task_group.h>

#include "PacketDecoder/definitions/PacketStore.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/CorvaleError.hpp"

namespace Corvale {

using Shardmill::InstrumentType;
namespace Store = PacketDecoder::PacketStore;

Resources::Loaders Resources::Loaders::packetStore() {
    Loaders l;
    // The generic lambda lets std::visit instantiate the call for the concrete version type held
    // in the variant, so the overload is chosen by that type. The other loaders work the same way.
    l.types = [](InstrumentType instrument, DescriptionsFSW fsw) {
        return std::visit([&](auto version) { return Store::typesDictionary(instrument, version); }, fsw);
    };
    l.states = [](InstrumentType instrument, DescriptionsFSW fsw) {
        return std::visit([&](auto version) { return Store::statesDictionary(instrument, version); }, fsw);
    };
    l.converters = [](InstrumentType instrument, DescriptionsFSW fsw) {
        return std::visit([&](auto version) { return Store::converterDictionary(instrument, version); }, fsw);
    };
    l.commands = [](InstrumentType instrument, DescriptionsFSW fsw) {
        return std::visit([&](auto version) { return Store::commandDictionary(instrument, version); }, fsw);
    };
    l.content = [](InstrumentType instrument, DescriptionsFSW fsw, const PacketDecoder::PacketItemTypes& types) {
        return std::visit([&](auto version) { return Store::contentDictionary(instrument, version, types); }, fsw);
    };
    l.cacheCommands = [](InstrumentType instrument, Project::FlightSoftware fsw) {
        return std::visit([&](auto version) { return Store::commandDictionary(instrument, version); }, fsw);
    };
    return l;
}

Resources::Resources(Loaders loaders) : loaders_(std::move(loaders)) {}

std::string Resources::instrumentName(InstrumentType instrument) {
    switch (instrument) {
    case InstrumentType::tavo:
        return "TAVO";
    case InstrumentType::qor:
        return "QOR";
    case InstrumentType::ruma:
        return "RUMA";
    case InstrumentType::hek:
        return "HEK";
    default:
        return "Unknown";
    }
}

// The alert is written before the flag changes, so whoever reacts to presentAlert already finds
// the new one. The flag is flipped rather than set, which makes a second alert in a row a change
// too.
void Resources::showAlert(std::string title, const std::exception& error) {
    const auto shown = CorvaleAlert::make(std::move(title), error);
    alert.write(shown);
    presentAlert.modify([](bool& flag) { flag = !flag; });
    alerts->send(shown);
}

void Resources::loadPacketDescriptions(const std::shared_ptr<Project>& project, std::stop_token stop) {
    const auto log = Support::namedLogger<"Resources">();
    const auto kind = project->instrumentType();
    const auto storedFSW = project->fswVersion.read();
    // These two writes come before the instrument is examined, so they hold even when the method
    // returns early or a load fails.
    instrument.write(kind);
    fswVersion.write(storedFSW);

    // No loader runs for this instrument: the tables are emptied and the version becomes 0,
    // whatever the project has stored.
    if (kind == InstrumentType::qor) {
        project->status->send(ProjectStatus::Case::packetDictionariesWillChange);
        instrument.write(InstrumentType::qor);
        fswVersion.write(int64_t(0));
        project->resources.write(shared_from_this());
        types.write({});
        converters.write({});
        packets.write({});
        commands.write({});
        states.write({});
        hkChannels.write({});
        project->status->send(ProjectStatus::Case::packetDictionariesDidChange);
        log->info("loaded packet descriptions for QOR");
        return;
    }
    if (kind != InstrumentType::tavo && kind != InstrumentType::ruma) return;

    DescriptionsFSW fsw = Shardmill::RumaFSW::version9;
    int64_t fswNumber = 9;
    if (kind == InstrumentType::tavo) {
        // A stored version counts only from 1 to 9 and only if it maps to a known version;
        // otherwise version 9 stays. A stored 12 or an absent number gives 9. The range is tested
        // first, so fromVersionNumber sees no other numbers.
        auto version = Shardmill::TavoFSW::version9;
        if (storedFSW && *storedFSW >= 1 && *storedFSW <= 9)
            if (const auto known = Shardmill::FSW::fromVersionNumber<Shardmill::TavoFSW>(*storedFSW)) version = *known;
        fsw = version;
        fswNumber = Shardmill::FSW::versionNumber(version);
    }

    // The item states, converters and command dictionary load beside the
    // item types; the content definitions follow the types at once.
    std::stop_source cancel;
    // Passes the caller's stop on to the local source, which a failing load also triggers. If the
    // stop was requested earlier, the callback runs right here and the loads below are skipped.
    std::stop_callback forward(stop, [&] { cancel.request_stop(); });
    std::mutex failureMutex;
    std::exception_ptr failure; // the first, in time
    // Runs one load and keeps its exception from leaving the task. The first exception is stored
    // and the rest dropped, so a cancellation caused by a failure doesn't hide that failure. Loads
    // not yet started then throw at the check; one already running isn't interrupted, since
    // loaders get no stop token.
    const auto guarded = [&](auto&& load) {
        try {
            if (cancel.stop_requested()) throw Support::CancellationError();
            load();
        } catch (...) {
            {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
            }
            cancel.request_stop();
        }
    };
    // Each load assigns its own local, so the results need no lock; only the shared failure does.
    PacketDecoder::PacketItemStates loadedStates;
    PacketDecoder::PacketItemConverters loadedConverters;
    PacketDecoder::CommandDictionary loadedCommands;
    PacketDecoder::PacketItemTypes loadedTypes;
    PacketDecoder::ContentDictionary loadedContent;
    tbb::task_group group;
    group.run([&] { guarded([&] { loadedStates = loaders_.states(kind, fsw); }); });
    group.run([&] { guarded([&] { loadedConverters = loaders_.converters(kind, fsw); }); });
    group.run([&] { guarded([&] { loadedCommands = loaders_.commands(kind, fsw); }); });
    // Runs on the calling thread while the group works. The content loader needs the finished
    // types, so the two stay in sequence, with a stop check between them to spare the second load.
    guarded([&] {
        loadedTypes = loaders_.types(kind, fsw);
        if (cancel.stop_requested()) throw Support::CancellationError();
        loadedContent = loaders_.content(kind, fsw, loadedTypes);
    });
    // Must come before failure or any loaded table is read: the tasks refer to these locals, and
    // after the wait no other thread touches them, so failure is read without the mutex.
    group.wait();

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            log->error("Failed to load packet descriptions: {}", error.what());
            showAlert("Failed to load packet descriptions", error);
        } catch (...) {
            showAlert("Failed to load packet descriptions",
                      CorvaleError(CorvaleError::Case::unknown, "unknown exception"));
        }
        return;
    }

    // Points into loadedContent, so the channels must be built before the tables are moved out
    // below. A missing definition gives an empty item list.
    const auto* items = kind == InstrumentType::tavo ? loadedContent.find(Shardmill::TavoPacketType::status)
                                                     : loadedContent.find(Shardmill::RumaPacketType::analogHK);
    auto channels =
        HKChannel::channels(kind, items ? *items : PacketDecoder::PacketItems{}, loadedTypes, loadedConverters);

    project->status->send(ProjectStatus::Case::packetDictionariesWillChange);
    instrument.write(kind);
    // Replaces the stored number with the version really loaded: a stored 12 for tavo becomes 9
    // here.
    fswVersion.write(fswNumber);
    project->resources.write(shared_from_this());
    types.write(std::move(loadedTypes));
    converters.write(std::move(loadedConverters));
    packets.write(std::move(loadedContent));
    commands.write(std::move(loadedCommands));
    states.write(std::move(loadedStates));
    hkChannels.write(std::move(channels));
    project->status->send(ProjectStatus::Case::packetDictionariesDidChange);
    log->info("loaded packet descriptions for {} FSW version {}", instrumentName(kind), fswNumber);
}

} // namespace Corvale
