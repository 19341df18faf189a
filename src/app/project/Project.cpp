/*
 * Creates, copies and releases the document object, and derives a few facts from its properties. A
 * new project owns its subjects and caches from the start; copying moves values between the
 * property boxes and leaves those objects alone. The instrument type is worked out from the family
 * text on each call, and it decides whether a start date is sought in the packets. A changed
 * reference spectrometer is reloaded in place, and the project's own family, version and uuid
 * follow it.
 */
#include "app/project/Project.hpp"

#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "app/commands/CommandCache.hpp"
#include "app/commands/CommandHistory.hpp"
#include "app/housekeeping/HkCache.hpp"
#include "app/project/Resources.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"

namespace Corvale {

// The spectrometer starts as an empty definition rather than null; its content comes with a later
// load. Generated and last-changed dates share one clock reading, so they are equal in a new
// project.
Project::Project()
    : spectrometer(std::make_shared<Instruments::Spectrometer>()),
      spiceSetup(std::make_shared<Support::CurrentValueSubject<std::optional<Spice::SpiceSetup>>>(std::nullopt)),
      newSpectrum(std::make_shared<Support::Subject<SpectrumPointer>>()),
      status(std::make_shared<Support::Subject<Status>>()),
      currentPacketItem(std::make_shared<Support::CurrentValueSubject<PacketItemPointer>>(nullptr)),
      reload(std::make_shared<Support::Subject<std::monostate>>()), dataLoadTask(std::make_shared<LoadTask>()),
      commands(std::make_shared<CommandCache>()), commandHistory(std::make_shared<CommandHistory>()),
      hk(std::make_shared<HkCache>()) {
    const auto now = Support::Date::now();
    projectGenerated.write(now);
    projectLastChanged.write(now);
    projectVersion.write(applicationVersion());
    projectBuild.write(applicationBuild());
}

// The spectra, most of the memory a project holds, are taken apart on all cores.
Project::~Project() {
    // The exchange empties the box and hands over the list in one step, so the release works on a
    // local vector and not on the property.
    auto held = spectra.exchange({});
    releaseSpectra(held);
}

// The value is fixed when the program is built; without the macro the text is empty. The build
// number works the same way.
std::string Project::applicationVersion() {
#ifdef CORVALE_VERSION
    return CORVALE_VERSION;
#else
    return {};
#endif
}

std::string Project::applicationBuild() {
#ifdef CORVALE_BUILD
    return CORVALE_BUILD;
#else
    return {};
#endif
}

// The constructor's dates, version and build are overwritten by those of this project. The copy
// has subjects of its own, so subscribers of the original hear nothing from it.
std::shared_ptr<Project> Project::copy() const {
    auto project = std::make_shared<Project>();
    project->update(*this, false);
    return project;
}

// Each property is read and written under its own lock and no lock spans them all, so a reader on
// another thread can see old and new values side by side. No notice is sent on status. The file
// attributes, processing flag, subscriptions and resources are not taken over.
void Project::update(const Project& from, bool keepIdentifier) {
    if (&from == this) return;
    if (!keepIdentifier) id.write(from.id.read());
    source.write(from.source.read());
    projectName.write(from.projectName.read());
    projectVersion.write(from.projectVersion.read());
    projectBuild.write(from.projectBuild.read());
    projectURL.write(from.projectURL.read());
    projectGenerated.write(from.projectGenerated.read());
    projectLastChanged.write(from.projectLastChanged.read());
    projectTimeZone.write(from.projectTimeZone.read());
    projectDateFormat.write(from.projectDateFormat.read());
    projectExperimenter.write(from.projectExperimenter.read());
    projectProducer.write(from.projectProducer.read());
    projectDescription.write(from.projectDescription.read());
    datasetIdentifier.write(from.datasetIdentifier.read());
    multipleDataSets.write(from.multipleDataSets.read());
    dataSetID.write(from.dataSetID.read());
    missionPhase.write(from.missionPhase.read());
    instrumentStartTime.write(from.instrumentStartTime.read());
    instrumentLaunchTime.write(from.instrumentLaunchTime.read());
    instrumentClockEpoch.write(from.instrumentClockEpoch.read());
    instrumentClockTimezone.write(from.instrumentClockTimezone.read());
    // This send runs the subscribers at once, in the middle of the copy: they still find the old
    // spectrometer, packets and spectra here.
    spiceSetup->send(from.spiceSetup->value());
    spectrometer.write(from.spectrometer.read());
    spectrometerUUID.write(from.spectrometerUUID.read());
    spectrometerFamily.write(from.spectrometerFamily.read());
    spectrometerVersion.write(from.spectrometerVersion.read());
    packetData.write(from.packetData.read());
    fswVersion.write(from.fswVersion.read());
    spectra.write(from.spectra.read());
    catalogs.write(from.catalogs.read());
    adp.write(from.adp.read());
    trendsViewerFilterStartTime.write(from.trendsViewerFilterStartTime.read());
    trendsViewerFilterEndTime.write(from.trendsViewerFilterEndTime.read());
    dataStartInstrumentTime.write(from.dataStartInstrumentTime.read());
    dataEndInstrumentTime.write(from.dataEndInstrumentTime.read());
}

// The comparison is case-sensitive: "Tavo" gives unknown. Nothing is cached, so a newly written
// family takes effect on the next call.
Shardmill::InstrumentType Project::instrumentType() const {
    using I = Shardmill::InstrumentType;
    const auto family = spectrometerFamily.read();
    if (family == "TAVO") return I::tavo;
    if (family == "QOR") return I::qor;
    if (family == "RUMA") return I::ruma;
    if (family == "HEK") return I::hek;
    return I::unknown;
}

void Project::referenceStatusChanged(const ReferenceStatus& notice) {
    if (notice.status == ReferenceStatus::Case::spectrometerDidChange) reloadSpectrometer(notice.id);
}

void Project::reloadSpectrometer(const Support::UUID& uuid) {
    const auto definition = spectrometer.read();
    // The uuid is compared with that of the definition in use, not with spectrometerUUID, which is
    // only brought in line after the reload.
    if (!definition || definition->uuid.read() != uuid) return;
    status->send(Status::Case::spectrometerWillChange);
    // The object stays the same and only its content changes, so other holders of the pointer see
    // the new definition. Family and version are copied afterwards because instrumentType and
    // later loads go by them.
    Instruments::reload(*definition);
    spectrometerUUID.write(definition->uuid.read());
    spectrometerFamily.write(definition->family.read());
    spectrometerVersion.write(definition->version.read());
    status->send(Status::Case::spectrometerDidChange);
}

std::optional<std::pair<Support::Date, double>> Project::instrumentStartFromPackets() const {
    const auto instrument = instrumentType();
    if (instrument != Shardmill::InstrumentType::tavo && instrument != Shardmill::InstrumentType::ruma)
        return std::nullopt;
    const auto epoch = instrumentClockEpoch.read();
    // Holding the store here keeps the packet list below valid even if another thread replaces
    // packetData meanwhile.
    const auto store = packetData.read();
    if (!epoch || !store) return std::nullopt;
    const auto& packets = store->packets();
    if (packets.empty()) return std::nullopt;
    double previous = packets[0]->packetGenerationTime();
    for (size_t i = 1; i < packets.size(); ++i) {
        const double time = packets[i]->packetGenerationTime();
        // Neighbours are compared in store order. With times 0, 10 and 500000 the last step is
        // 499990, so the date is the epoch plus 500000 s. A step of exactly 100000 is no gap, nor
        // is a step backwards, whose difference is negative.
        if (time - previous > 100000.0) return std::pair{epoch->addingTimeInterval(time), previous};
        previous = time;
    }
    // Reached when no gap was found, which includes a single packet, for which the loop does not
    // run.
    const double first = packets[0]->packetGenerationTime();
    return std::pair{epoch->addingTimeInterval(first), first};
}

} // namespace Corvale
