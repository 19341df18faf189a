/*
 * Brings a loaded or imported project into a usable state and converts its instrument times.
 * Set-up runs in a fixed order, since the SPICE step asks the spectrometer definition whether
 * kernels are needed. The steps pass their results on through the project's own properties: the
 * time range written here is what dataTimeRangeDates later reads, and the loaded SPICE set-up is
 * what ephemerisTime and date rely on. Without loaded kernels, date falls back to the instrument
 * clock for the instruments that allow it.
 */
#include <fmt/format.h>

#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/time/InstrumentTime.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectError.hpp"
#include "app/spice/AppSpice.hpp"
#include "events/spectrum/Spectrum.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

namespace {

constexpr auto log = Support::namedLogger<"Project">;

} // namespace

// A ProjectError from the first two steps leaves the later ones undone, so the data time range and
// the event links keep their earlier state.
void Project::setUp(const MetaKernels& metaKernels, SpiceDirectorySettings* spiceDirectory) {
    log()->info("Setting up project...");
    log()->info(" (1) Setting up spectrometer...");
    setUpSpectrometer();
    log()->info(" (2) Setting up Spice...");
    setUpSpice(metaKernels, spiceDirectory);
    log()->info(" (3) Updating to current project version...");
    updateToCurrentVersion();
    log()->info(" (4) Updating data time range...");
    updateDataTimeRange();
    log()->info(" (4) Updating processed events...");
    updateProcessedEvents();
    log()->info("...finished project setup!");
}

void Project::setUpSpectrometer() {
    const auto family = spectrometerFamily.read();
    const auto version = spectrometerVersion.read();
    auto definition = spectrometer.read();
    // An existing definition object is filled in place, so whoever shares the pointer sees the
    // loaded content. A new object is made only when the box holds null.
    if (!definition) {
        definition = std::make_shared<Instruments::Spectrometer>();
        spectrometer.write(definition);
    }
    try {
        Instruments::load(*definition, family, version, false);
    } catch (const std::exception&) {
        log()->error("Failed to load Spectrometer {}", definition->name.read());
        throw ProjectError(ProjectError::ErrorType::spectrometerDoesNotExist,
                           "    Project's spectrometer " + family + ":" + std::to_string(version) +
                               " does not exits!\n    You need to create this instrument before you can load the "
                               "project!");
    }
    // The lookup goes by family and version, so the definition found may carry another uuid than
    // the one stored in the project. The loaded one wins.
    const std::optional<Support::UUID> loaded = definition->uuid.read();
    if (spectrometerUUID.read() != loaded) {
        log()->info("Loaded spectrometer does not match the project's UUID. Let's fix it.");
        spectrometerUUID.write(loaded);
    }
    log()->info("Loaded definitions for spectrometer {}", definition->name.read());
}

void Project::setUpSpice(const MetaKernels& metaKernels, SpiceDirectorySettings* spiceDirectory) {
    const auto definition = spectrometer.read();
    // The default mission phase is development, so a new project leaves here without touching any
    // kernel or sending a notice.
    if (!definition || !definition->needsSpiceData.read() || missionPhase.read() != MissionPhase::flight) return;
    // A set-up that is already present is kept as it is; the metaKernels argument matters only
    // when the default is built. An instrument other than these three gets no default, and the
    // method then ends at the check below.
    if (!spiceSetup->value()) {
        const auto kind = instrumentType();
        std::optional<Spice::SpiceObject> spacecraft;
        bool articulation = false;
        if (kind == InstrumentType::tavo) spacecraft = Spice::SpiceObject::tavoHost;
        if (kind == InstrumentType::qor) spacecraft = Spice::SpiceObject::qorHost, articulation = true;
        if (kind == InstrumentType::ruma) spacecraft = Spice::SpiceObject::rumaHost;
        if (spacecraft) {
            const auto entry = metaKernels.find(kind);
            // An instrument without an entry in the map still gets a set-up, only with no meta
            // kernel in it.
            const auto metaKernel =
                entry == metaKernels.end() ? std::nullopt : std::optional<std::filesystem::path>(entry->second);
            spiceSetup->send(Spice::SpiceSetup(Support::UUID(), *spacecraft, std::nullopt, std::nullopt, {}, {}, {}, {},
                                               {}, metaKernel, true, std::nullopt, articulation));
        }
    }
    // This is a local copy of the subject's value. Loading works on the copy, and subscribers
    // receive the result through the send further down.
    auto setup = spiceSetup->value();
    if (!setup) return;

    log()->info("Update Spice data...");
    status->send(Status::Case::spiceDataWillChange);
    if (spiceDirectory) AppSpice::refreshSpiceDirectoryAccess(*spiceDirectory);
    // The exception is held back so that the set-up is sent and spiceDataWillChange gets its
    // matching spiceDataDidChange on failure too. Throwing straight from the load would leave
    // listeners waiting for the second notice.
    std::exception_ptr failure;
    try {
        setup->load();
    } catch (...) {
        failure = std::current_exception();
    }
    spiceSetup->send(setup);
    status->send(Status::Case::spiceDataDidChange);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            log()->error("Failed to load Spice data: {}", error.what());
        } catch (...) {
        }
        throw ProjectError(ProjectError::ErrorType::spiceError, "Failed to spice kernels", std::nullopt, failure);
    }
    log()->info("Loaded Spice data");
    // The value is read back from the subject rather than from the local copy, which checks what
    // the rest of the application will see.
    const auto loaded = spiceSetup->value();
    if (!loaded || !loaded->isLoaded()) log()->error("This should never happen!: Spice loaded flag is not set!");
}

// Visits every packet instead of taking the first and last, so the result does not depend on their
// order: non-science times 50, 20 and 90 give the range 20 to 90.
void Project::updateDataTimeRange() {
    const auto store = packetData.read();
    double start = std::numeric_limits<double>::max(), end = 0.0;
    bool any = false;
    if (store) {
        for (const auto& packet : store->packets()) {
            if (packet->isScience()) continue;
            const double time = packet->packetGenerationTime();
            // The first packet sets both ends whatever its time. Without the flag, a set of purely
            // negative times would keep 0 as its end.
            if (!any || time < start) start = time;
            if (!any || time > end) end = time;
            any = true;
        }
    }
    if (!any) start = std::numeric_limits<double>::max(), end = 0.0;
    dataStartInstrumentTime.write(start);
    dataEndInstrumentTime.write(end);
}

void Project::updateProcessedEvents() {
    const auto allSpectra = spectra.read();
    for (const auto& catalog : catalogs.read()) {
        if (!catalog) continue;
        // A reference, so the changes below reach the catalog itself and every project that shares
        // it.
        auto& events = catalog->events();
        // The first event of each number.
        std::unordered_map<int64_t, size_t> byNumber;
        byNumber.reserve(events.size());
        // try_emplace leaves an existing key alone: with event numbers 7, 8, 7 the map holds 7 at
        // index 0 and 8 at index 1, and the third event is never linked. The index also avoids
        // searching all events for each spectrum.
        for (size_t i = 0; i < events.size(); ++i)
            byNumber.try_emplace(events[i].eventNumber(), i);
        for (const auto& spectrum : allSpectra) {
            if (!spectrum) continue;
            const auto found = byNumber.find(spectrum->nr());
            if (found == byNumber.end()) continue;
            auto& event = events[found->second];
            // The link goes both ways. When several spectra share a number, the event keeps the
            // values of the last one; when several catalogs match, the spectrum keeps the event id
            // of the last catalog.
            event.setInstrumentTime(spectrum->instrumentTime());
            event.setEventID(spectrum->uuid());
            spectrum->setProcessedEventUUID(event.id());
        }
    }
}

std::optional<std::pair<Support::Date, double>> Project::estimatedInstrumentStart() const {
    return instrumentStartFromPackets();
}

std::optional<std::array<Support::Date, 2>> Project::dataTimeRangeDates() const {
    const double start = dataStartInstrumentTime.read(), end = dataEndInstrumentTime.read();
    // The initial range, largest double to 0, fails this test, and so does a range of a single
    // instant, where start equals end.
    if (!(start < end) || !instrumentClockEpoch.read()) return std::nullopt;
    try {
        const auto first = date(start), last = date(end);
        if (!first || !last) return std::nullopt;
        return std::array{*first, *last};
    } catch (const std::exception& error) {
        log()->error("Failed to convert instrument times to Date: {}", error.what());
        return std::nullopt;
    }
}

std::optional<Support::Date> Project::date(std::optional<double> instrumentTime) const {
    const auto epoch = instrumentClockEpoch.read();
    if (!instrumentTime || !epoch) return std::nullopt;
    // An empty result means that no loaded set-up exists, and the clock is tried next. A failing
    // SPICE conversion throws instead and does not fall back.
    if (const auto et = ephemerisTime(instrumentTime)) return Spice::jd2date(Spice::et2jd(*et));
    const auto kind = instrumentType();
    // Qor has no clock fallback, so its times have no date until the kernels are loaded.
    if (kind != InstrumentType::tavo && kind != InstrumentType::ruma) return std::nullopt;
    return PacketHandler::instrumentDate(*instrumentTime, instrumentStartTime.read(), instrumentLaunchTime.read(),
                                         epoch);
}

std::optional<double> Project::ephemerisTime(std::optional<double> instrumentTime) const {
    if (!instrumentTime) return std::nullopt;
    const auto setup = spiceSetup->value();
    if (!setup || !setup->isLoaded()) return std::nullopt;
    return Spice::sclk2et(*instrumentTime, 1, false, setup->spacecraft);
}

std::optional<Project::FlightSoftware> Project::flightSoftware() const {
    const auto version = fswVersion.read();
    switch (instrumentType()) {
    case InstrumentType::tavo: {
        // The outer optional covers a missing version, the inner result an unrecognised number;
        // value_or handles both.
        const auto known = version ? Shardmill::FSW::fromVersionNumber<Shardmill::TavoFSW>(*version) : std::nullopt;
        return known.value_or(Shardmill::TavoFSW::version9);
    }
    case InstrumentType::qor: {
        const auto known = version ? Shardmill::FSW::fromVersionNumber<Shardmill::QorFSW>(*version) : std::nullopt;
        return known.value_or(Shardmill::QorFSW::version10_0);
    }
    case InstrumentType::ruma:
        return Shardmill::RumaFSW::version9;
    default:
        return std::nullopt;
    }
}

// Only Hek is named. Every other value, supported instruments included, reads "Unknown".
std::string Project::unsupportedInstrumentText(InstrumentType instrument) {
    return "Instrument " + std::string(instrument == InstrumentType::hek ? "HEK" : "Unknown") + " not supported";
}

// A missing packet store counts as having no packets. Catalogs are not considered, so a project
// holding only catalogs is empty.
bool Project::isEmpty() const {
    if (!spectra.read().empty()) return false;
    const auto store = packetData.read();
    return !store || store->packets().empty();
}

} // namespace Corvale
