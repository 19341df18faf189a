/*
 * Holds the state of the dialog as a copy of the project plus a cached field for each editable
 * value. The setters go through assign(), which updates the field, writes the copy and then emits
 * modelChanged, on which the views read everything again. The project passed to the constructor is
 * only read, so dropping the model drops the edits. The SPICE set-up takes another path: it stays
 * in its field until commit(), which settles it in the copy and hands the copy over.
 */
#include "app/ui/project/ProjectViewModel.hpp"

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

namespace {

// Used when the project has no SPICE set-up, so that spiceSetup_ always has a value to edit. If
// the set-up is kept, commit() sends this one even when nobody has edited it.
Spice::SpiceSetup defaultSpiceSetup() {
    return Spice::SpiceSetup(std::nullopt, Spice::SpiceObject(Spice::SpiceSetup::defaultSpacecraft), std::nullopt,
                             std::nullopt, {}, {}, {}, {}, {}, std::nullopt, true, std::nullopt, false);
}

} // namespace

// The project must not be null. project_ has to be declared ahead of fswVersion_, whose
// initialiser calls it, as members are initialised in the order of declaration. An absent
// identifier is cached as 0, and an FSW version without a description as an empty string.
ProjectViewModel::ProjectViewModel(const std::shared_ptr<Project>& project, QObject* parent)
    : QObject(parent), project_(project->copy()), projectName_(project->projectName.read()),
      generated_(project->projectGenerated.read()), changed_(project->projectLastChanged.read()),
      projectDescription_(project->projectDescription.read()), experimenter_(project->projectExperimenter.read()),
      producer_(project->projectProducer.read()), missionPhase_(project->missionPhase.read()),
      instrumentStartTime_(project->instrumentStartTime.read()),
      instrumentLaunchTime_(project->instrumentLaunchTime.read()), clockEpoch_(project->instrumentClockEpoch.read()),
      timeZone_(project->projectTimeZone.read()), multipleDataSets_(project->multipleDataSets.read()),
      dataSetIdentifier_(project->datasetIdentifier.read().value_or(0)),
      fswVersion_(Shardmill::fswDescription(project_->instrumentType(), project->fswVersion.read()).value_or("")),
      spiceSetup_(project->spiceSetup->value().value_or(defaultSpiceSetup())) {}

// The equality test drops writes that change nothing and stops a view's refresh from setting off
// another one. The signal has to come after the write, since listeners also read the copy: on a
// change to flight, keepsSpiceSetup() takes the phase from project_, and an earlier signal would
// give the old set of tabs.
template <typename T, typename Write> void ProjectViewModel::assign(T& field, const T& value, Write write) {
    if (field == value) return;
    field = value;
    write();
    emit modelChanged();
}

void ProjectViewModel::setProjectName(const std::string& name) {
    assign(projectName_, name, [&] { project_->projectName.write(name); });
}
void ProjectViewModel::setGenerated(Support::Date date) {
    assign(generated_, date, [&] { project_->projectGenerated.write(date); });
}
void ProjectViewModel::setChanged(Support::Date date) {
    assign(changed_, date, [&] { project_->projectLastChanged.write(date); });
}
void ProjectViewModel::setProjectDescription(const std::string& text) {
    assign(projectDescription_, text, [&] { project_->projectDescription.write(text); });
}
void ProjectViewModel::setExperimenter(const std::string& text) {
    assign(experimenter_, text, [&] { project_->projectExperimenter.write(text); });
}
void ProjectViewModel::setProducer(const std::string& text) {
    assign(producer_, text, [&] { project_->projectProducer.write(text); });
}
void ProjectViewModel::setMissionPhase(MissionPhase phase) {
    assign(missionPhase_, phase, [&] { project_->missionPhase.write(phase); });
}
void ProjectViewModel::setInstrumentStartTime(std::optional<Support::Date> date) {
    assign(instrumentStartTime_, date, [&] { project_->instrumentStartTime.write(date); });
}
void ProjectViewModel::setInstrumentLaunchTime(std::optional<double> seconds) {
    assign(instrumentLaunchTime_, seconds, [&] {
        if (seconds) project_->instrumentLaunchTime.write(*seconds);
    });
}
void ProjectViewModel::setClockEpoch(std::optional<Support::Date> date) {
    assign(clockEpoch_, date, [&] { project_->instrumentClockEpoch.write(date); });
}
void ProjectViewModel::setTimeZone(InstrumentTimezone zone) {
    assign(timeZone_, zone, [&] { project_->projectTimeZone.write(zone); });
}
void ProjectViewModel::setMultipleDataSets(bool multiple) {
    assign(multipleDataSets_, multiple, [&] { project_->multipleDataSets.write(multiple); });
}
void ProjectViewModel::setDataSetIdentifier(int64_t identifier) {
    // An edit stores the identifier even when it equals the 0 shown for none.
    if (project_->datasetIdentifier.read() != identifier) project_->datasetIdentifier.write(identifier);
    // The write is done above because assign() would skip it for a first 0: with none stored the
    // field is 0 already. In that case the copy changes without a modelChanged.
    assign(dataSetIdentifier_, identifier, [] {});
}
// Asks the copy, since the cached field cannot tell an absent identifier from a stored 0.
std::optional<int64_t> ProjectViewModel::storedDataSetIdentifier() const { return project_->datasetIdentifier.read(); }
void ProjectViewModel::setStoredDataSetIdentifier(std::optional<int64_t> identifier) {
    if (identifier) {
        setDataSetIdentifier(*identifier);
        return;
    }
    // Has to be read before the write below, as it decides whether a signal is due.
    const bool stored = project_->datasetIdentifier.read().has_value();
    if (stored) project_->datasetIdentifier.write(std::nullopt);
    // Going from a stored 0 to none leaves the field at 0, so assign() would stay silent and the
    // signal is sent by hand. With none stored and 0 shown, nothing is sent.
    if (dataSetIdentifier_ != 0) assign(dataSetIdentifier_, int64_t(0), [] {});
    else if (stored) emit modelChanged();
}
void ProjectViewModel::setFswVersion(const std::string& name) {
    // The field keeps the version's name, while the copy gets what fsw() makes of that name for
    // this instrument type.
    assign(fswVersion_, name, [&] { project_->fswVersion.write(Shardmill::fsw(project_->instrumentType(), name)); });
}
void ProjectViewModel::setSpiceSetup(const Spice::SpiceSetup& setup) {
    assign(spiceSetup_, setup, [] {});
}

// Reads the phase from the copy, so a change of phase in the dialog counts at once. Without a
// spectrometer definition the answer is no.
bool ProjectViewModel::keepsSpiceSetup() const {
    const auto definition = project_->spectrometer.read();
    return definition && definition->needsSpiceData.read() && project_->missionPhase.read() == MissionPhase::flight;
}

bool ProjectViewModel::hasAdp() const { return project_->adp.read().has_value(); }

bool ProjectViewModel::isDataBaseProject() const { return project_->source.read() == ProjectSource::dataBase; }

void ProjectViewModel::estimateInstrumentStartTime() {
    const auto estimate = project_->estimatedInstrumentStart();
    if (!estimate) return;
    // Each setter signals by itself, so listeners can briefly see the new start time with the old
    // launch time.
    setInstrumentStartTime(estimate->first);
    setInstrumentLaunchTime(estimate->second);
}

void ProjectViewModel::assignDatasetIdentifier() {
    // Works on the copy directly, past the cached fields, so the results are read back below to
    // bring the fields in line and to signal the change.
    project_->assignDatasetIdentifier();
    if (project_->multipleDataSets.read()) setMultipleDataSets(true);
    // With multiple data sets the cached identifier is left as it was.
    if (!multipleDataSets_) {
        if (const auto identifier = project_->datasetIdentifier.read()) setDataSetIdentifier(*identifier);
    }
}

void ProjectViewModel::commit(const Completion& completion) {
    // Done before the completion, which must receive a settled project. When the set-up is not
    // kept, for instance outside flight, none is sent and edits made to it are dropped.
    if (keepsSpiceSetup()) project_->spiceSetup->send(spiceSetup_);
    else project_->spiceSetup->send(std::nullopt);
    // Passes the model's own copy rather than a new one, so setters called later would still
    // change what the receiver holds. An empty completion is allowed.
    if (completion) completion(project_);
}

} // namespace Corvale
