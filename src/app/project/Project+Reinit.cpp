/*
 * Takes the values edited in another project over into this one and decides which of them call for
 * more than a plain write. The differences are recorded first, then the values are written, and
 * the follow-up work comes last, because it reads what was just written. A changed mission phase
 * or SPICE set-up leads to setUpSpice. A change to the descriptive texts alone is written without
 * any notice on status.
 */
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectError.hpp"

namespace Corvale {

void Project::reinit(const Project& other, const MetaKernels& metaKernels, SpiceDirectorySettings* spiceDirectory) {
    // Both flags must be computed before the first write: once the values are copied, the two
    // projects compare equal and the change would go unnoticed.
    const bool clockChanged = instrumentClockEpoch.read() != other.instrumentClockEpoch.read() ||
                              instrumentClockTimezone.read() != other.instrumentClockTimezone.read() ||
                              instrumentStartTime.read() != other.instrumentStartTime.read() ||
                              instrumentLaunchTime.read() != other.instrumentLaunchTime.read();
    const bool spectrometerChanged = spectrometerUUID.read() != other.spectrometerUUID.read() ||
                                     spectrometerFamily.read() != other.spectrometerFamily.read() ||
                                     spectrometerVersion.read() != other.spectrometerVersion.read();
    bool announced = clockChanged || spectrometerChanged;
    const auto announce = [&] {
        if (announced) return;
        status->send(Status::Case::projectWillChange);
        announced = true;
    };
    bool spiceAgain = false;

    if (missionPhase.read() != other.missionPhase.read()) {
        missionPhase.write(other.missionPhase.read());
        announce();
        spiceAgain = true;
    }
    const auto otherSpice = other.spiceSetup->value();
    if (spiceSetup->value() != otherSpice) {
        spiceSetup->send(otherSpice);
        announce();
        spiceAgain = true;
    }
    if (spectrometerVersion.read() != other.spectrometerVersion.read() ||
        spectrometerFamily.read() != other.spectrometerFamily.read()) {
        spectrometerVersion.write(other.spectrometerVersion.read());
        spectrometerFamily.write(other.spectrometerFamily.read());
        announce();
    }

    // These are written whether or not they differ. None of them triggers a SPICE reload, not even
    // the clock settings.
    projectExperimenter.write(other.projectExperimenter.read());
    projectProducer.write(other.projectProducer.read());
    projectDescription.write(other.projectDescription.read());
    projectName.write(other.projectName.read());
    projectTimeZone.write(other.projectTimeZone.read());
    projectDateFormat.write(other.projectDateFormat.read());
    datasetIdentifier.write(other.datasetIdentifier.read());
    instrumentClockEpoch.write(other.instrumentClockEpoch.read());
    instrumentClockTimezone.write(other.instrumentClockTimezone.read());
    instrumentStartTime.write(other.instrumentStartTime.read());
    instrumentLaunchTime.write(other.instrumentLaunchTime.read());
    fswVersion.write(other.fswVersion.read());

    if (spectrometerChanged) {
        status->send(Status::Case::spectrometerWillChange);
        if (const auto definition = spectrometer.read()) spectrometerUUID.write(definition->uuid.read());
        status->send(Status::Case::spectrometerDidChange);
    }

    // This runs after the writes because setUpSpice reads missionPhase, spiceSetup and the
    // spectrometer family from this project. If the phase goes from development to flight and
    // there is no set-up, the default one is chosen from the family written above.
    if (spiceAgain) {
        try {
            setUpSpice(metaKernels, spiceDirectory);
        } catch (...) {
            // The new values stay in place when the kernels fail, so projectDidChange still goes
            // out before the error, which carries the original exception.
            if (announced) status->send(Status::Case::projectDidChange);
            throw ProjectError(ProjectError::ErrorType::spiceError, "Failed to load Spice data",
                               "Project.reinit(from:using:):90", std::current_exception());
        }
    }
    if (announced) status->send(Status::Case::projectDidChange);
}

} // namespace Corvale
