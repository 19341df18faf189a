/*
 * Turns a project's spectrometer definition, stored software version and clock epoch into display
 * strings, all within the constructor. Two file-local helpers supply the fixed wordings, and the
 * constructor reads each project value once and passes it through them. hasClockEpoch() instead
 * reads the project on each call, so its answer follows later changes that the strings do not.
 */
#include "app/inspectors/InstrumentInspectorViewModel.hpp"

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/time/InstrumentTimezone.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "app/project/Project.hpp"
#include "app/time/DateFormat.hpp"

namespace Corvale {

namespace {

std::string flightSoftwareText(Shardmill::InstrumentType instrument, std::optional<int64_t> stored) {
    switch (instrument) {
    case Shardmill::InstrumentType::tavo:
        // A stored 7 gives "FSW version 7"; 0, 12 or no value falls through to the line below.
        if (stored && *stored >= 1 && *stored <= 9) return "FSW version " + std::to_string(*stored);
        return "FSW version 9";
    case Shardmill::InstrumentType::qor: {
        // fromRaw gives nothing for a number that is no QorFSW case, so missing and unrecognised
        // values share the one default.
        const auto version = stored ? Support::fromRaw<Shardmill::QorFSW>(*stored) : std::nullopt;
        return std::string(Support::text(version.value_or(Shardmill::QorFSW::version10_0)));
    }
    case Shardmill::InstrumentType::ruma:
        return "FSW version 9";
    default:
        return "Unknown";
    }
}

std::string spectrometerTypeText(Instruments::SpectrometerType type) {
    switch (type) {
    case Instruments::SpectrometerType::linear:
        return "Linear";
    case Instruments::SpectrometerType::reflectron:
        return "Reflectron";
    default:
        return "Unknown";
    }
}

} // namespace

// The parameter is moved from here, so the body must read the member, which must not be null.
InstrumentInspectorViewModel::InstrumentInspectorViewModel(std::shared_ptr<Project> project_)
    : project(std::move(project_)) {
    // A project whose definition has not been loaded shows no definition texts.
    if (const auto spectrometer = project->spectrometer.read()) {
        family = spectrometer->family.read();
        version = std::to_string(spectrometer->version.read());
        spectrometerType = spectrometerTypeText(spectrometer->spectrometerType.read());
    }
    if (const auto epoch = project->instrumentClockEpoch.read()) {
        const auto zone = PacketHandler::timeZone(project->projectTimeZone.read());
        // The fixed POSIX locale keeps the text independent of the user's regional settings.
        clockEpoch = makeDateFormatter(DateFormat::doyLong, zone, "en_US_POSIX").string(*epoch);
    }
    fswVersion = flightSoftwareText(project->instrumentType(), project->fswVersion.read());
}

bool InstrumentInspectorViewModel::hasClockEpoch() const { return project->instrumentClockEpoch.read().has_value(); }

} // namespace Corvale
