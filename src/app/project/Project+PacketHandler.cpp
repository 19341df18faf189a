/*
 * Makes a project from the results of a packet import and, for flight data, gives it a SPICE
 * set-up. The import's choices are written first, since the family and version among them pick the
 * instrument definition to load; that definition and the import's epoch later turn the events into
 * spectra. The data set comes from the accountability product when there is one and otherwise from
 * the packets, so the store must be filled by then.
 */
#include "app/project/Project+PacketHandler.hpp"

#include <string_view>
#include <vector>

#include <algorithm>

#include <fmt/format.h>

#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"
#include "app/time/DateFormat.hpp"

namespace Corvale {

// Reads a start time from the last five pieces of a name: "Run_2031_045_12_30_15" becomes
// "2031-045/12:30:15.000", which is then parsed as UTC.
std::optional<Support::Date> startTime(const std::optional<std::string>& projectName) {
    if (!projectName) return std::nullopt;
    std::vector<std::string_view> pieces;
    std::string_view rest(*projectName);
    while (true) {
        const auto cut = rest.find('_');
        const auto piece = rest.substr(0, cut);
        // Empty pieces are dropped, so a doubled or trailing underscore does not shift the last
        // five.
        if (!piece.empty()) pieces.push_back(piece);
        // This must come before the prefix is removed: npos + 1 wraps to 0, nothing would be cut
        // off and the loop would not end.
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    // last(5) needs at least five pieces.
    if (pieces.size() < 5) return std::nullopt;
    const auto p = std::span(pieces).last(5);
    const std::string text = std::string(p[0]) + "-" + std::string(p[1]) + "/" + std::string(p[2]) + ":" +
                             std::string(p[3]) + ":" + std::string(p[4]) + ".000";
    return makeDateFormatter(DateFormat::doyLong, std::string("UTC"), "en_US_POSIX").date(text);
}

std::shared_ptr<Project> makeProject(std::vector<Shardmill::PacketPointer> packets,
                                     const std::vector<Shardmill::InstrumentEventContentPointer>& events,
                                     std::vector<PacketHandler::CatalogData> catalogs,
                                     std::optional<Shardmill::AccountabilityDataProduct> adp,
                                     const PacketHandler::PacketImportSetup& setup) {
    auto project = std::make_shared<Project>();
    project->source.write(ProjectSource::file);
    project->projectName.write(setup.projectName);
    project->fswVersion.write(setup.fsw);
    project->missionPhase.write(setup.missionPhase);
    project->instrumentClockEpoch.write(setup.instrumentEpoch);
    project->projectTimeZone.write(setup.instrumentTimezone);
    project->spectrometerFamily.write(std::string(Shardmill::description(setup.instrument)));
    project->spectrometerVersion.write(setup.instrumentVersion);

    auto spectrometer = std::make_shared<Instruments::Spectrometer>();
    Instruments::load(*spectrometer, project->spectrometerFamily.read(), project->spectrometerVersion.read(), false);
    project->spectrometer.write(spectrometer);

    std::vector<Project::CatalogPointer> shared;
    shared.reserve(catalogs.size());
    for (auto& catalog : catalogs)
        shared.push_back(std::make_shared<PacketHandler::CatalogData>(std::move(catalog)));
    project->catalogs.write(std::move(shared));

    double start = std::numeric_limits<double>::infinity(), end = -std::numeric_limits<double>::infinity();
    for (const auto& packet : packets) {
        const double time = packet->packetGenerationTime();
        start = std::min(start, time);
        end = std::max(end, time);
    }
    // Asked before the packets are moved into the store, as the vector can no longer be relied on
    // afterwards; the time range above is taken early for the same reason.
    const bool anyPackets = !packets.empty();
    auto store = std::make_shared<PacketHandler::PacketData>(project->instrumentType());
    store->setPackets(std::move(packets));
    project->packetData.write(std::move(store));

    // The date from the name is only a first choice. A start found from the packets replaces it
    // and also brings the launch time; that call takes no arguments, so the store has to be in the
    // project already.
    if (const auto date = startTime(project->projectName.read())) project->instrumentStartTime.write(date);
    if (const auto clockStart = project->instrumentStartFromPackets()) {
        project->instrumentStartTime.write(clockStart->first);
        project->instrumentLaunchTime.write(clockStart->second);
    }
    if (anyPackets) {
        project->dataStartInstrumentTime.write(start);
        project->dataEndInstrumentTime.write(end);
    }

    project->spectra.write(makeSpectra(events, *spectrometer, setup.instrumentEpoch));

    if (adp) {
        // The identifier is copied out before the product is moved into the project. The product
        // stands for one data set, so the packets are not searched.
        const int64_t aid = adp->aid;
        project->adp.write(std::move(adp));
        project->multipleDataSets.write(false);
        project->datasetIdentifier.write(aid);
        Support::namedLogger<"Project+PacketHandler">()->info("AID: {}", fmt::format("{:08X}", aid));
    } else {
        project->assignDatasetIdentifier();
    }
    return project;
}

// Leaves the project's set-up as it is outside the flight phase and for instruments other than the
// three below. It relies on the instrument type, so it belongs after makeProject.
void applyFlightSpiceSetup(Project& project, const PacketHandler::PacketImportSetup& setup) {
    if (setup.missionPhase != PacketHandler::MissionPhase::flight) return;
    Spice::SpiceObject spacecraft;
    bool articulation = false;
    switch (project.instrumentType()) {
    case Shardmill::InstrumentType::tavo:
        spacecraft = Spice::SpiceObject::tavoHost;
        break;
    case Shardmill::InstrumentType::qor:
        spacecraft = Spice::SpiceObject::qorHost;
        // Only Qor turns this on; it is passed as the last argument of the set-up below.
        articulation = true;
        break;
    case Shardmill::InstrumentType::ruma:
        spacecraft = Spice::SpiceObject::rumaHost;
        break;
    default:
        return;
    }
    // Only the spacecraft, the import's meta kernel and the two flags carry a value here; the
    // other arguments are left empty.
    project.spiceSetup->send(Spice::SpiceSetup(std::nullopt, spacecraft, std::nullopt, std::nullopt, {}, {}, {}, {}, {},
                                               setup.metaKernel, true, std::nullopt, articulation));
}

} // namespace Corvale
