// Saving the edited instrument, new versions and families, and deletion.

#include <algorithm>

#include "Instruments/spectrometer/Spectrometer+Notifications.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModelLog.hpp"
#include "InstrumentsUI/viewmodel/SpectrometerStore.hpp"

namespace InstrumentsUI {

using Instruments::Spectrometer;
namespace Notification = Instruments::SpectrometerNotification;

namespace {

// Collects the definitions of a table in row order. `rows.front()` stands inside `decltype` and
// isn't evaluated, so an empty table is fine and gives an empty vector. `decay_t` strips reference
// and const so that the vector can hold values; for artefacts those values are shared pointers, so
// the objects themselves aren't copied.
template <typename Row> auto definitionsOf(const InstrumentViewModel::Rows<Row>& rows) {
    std::vector<std::decay_t<decltype(rows.front()->definition())>> definitions;
    for (const auto& row : rows)
        definitions.push_back(row->definition());
    return definitions;
}

} // namespace

// Writes the five tables back in the form `update` read them. The target is a parameter because
// `save` writes to the edited instrument while `newVersion` writes to a copy. Each list is
// replaced as a whole, so removed rows disappear and an empty table is written as an empty list.
void InstrumentViewModel::copyTablesInto(Spectrometer& s) const {
    s.electrodeDefinitions.write(definitionsOf(electrodeDefinitions()));
    s.artefacts.write(definitionsOf(artefactsDefinitions()));
    s.auxiliaryDefinitions.write(definitionsOf(auxiliaryDefinitions()));
    s.dynodesDefinition.write(definitionsOf(gainStageDefinitions()));
    s.orbitObservables.write(definitionsOf(orbitObservables()));
}

// Lets exceptions through; `saveInstrument` is the variant that turns them into an alert. The
// tables go into the instrument first, because the store is given only the instrument and would
// otherwise write the old lists.
void InstrumentViewModel::save() {
    copyTablesInto(*spectrometer_);
    const auto changes = instrumentChanges_;
    if (changes.sensorDefinitionsDidChange) log()->info("Spectrometer did change");
    if (changes.labDefinitionsDidChange) log()->info("Lab definitions did change");
    if (changes.auxDefinitionsDidChange) log()->info("Auxiliary definitions did change");
    if (changes.spiceDefinitionsDidChange) log()->info("Observable definitions did change");
    // The store write is passed along as a callback, together with the change groups. If an
    // exception leaves this line, the success message isn't logged and `instrumentDidChange` isn't
    // cleared, so the edits still count as unsaved.
    Notification::announceSave(spectrometer_, changes, [&] { SpectrometerStore::save(spectrometer_, archive_); });
    log()->info("Saved Spectrometer {} ({})", spectrometer_->name.read(), spectrometer_->uuid.read().uuidString());
    instrumentDidChange.set(false);
}

void InstrumentViewModel::saveInstrument() {
    try {
        save();
    } catch (const std::exception& error) {
        const auto name = spectrometer_->name.read();
        log()->error("Failed to save Spectrometer {}: {}", name, error.what());
        showAlert("Failed to save Spectrometer " + name, error);
    }
}

void InstrumentViewModel::postNotification(std::string_view name) { Notification::post(name, spectrometer_); }

// Stores the edited state as the next version of the selected family and then shows it. All the
// work is done on `copy`; `spectrometer_` is replaced only after the store has accepted it, so a
// failure leaves the edited instrument in place.
void InstrumentViewModel::newVersion() {
    // The new version starts from the edited state, the unsaved table rows included.
    auto copy = Spectrometer::make();
    copy->copyFrom(*spectrometer_);
    copyTablesInto(*copy);
    std::optional<int64_t> highest;
    try {
        // The number follows the highest stored version, not the one being edited: starting from
        // version 3 when 7 exists gives 8, so no existing version is overwritten.
        highest = SpectrometerStore::lastVersion(selectedFamily(), archive_);
    } catch (const std::exception& error) {
        log()->error("Failed to create new Spectrometer version: {}", error.what());
        showAlert("Failed to create new Spectrometer version", error);
        return;
    }
    if (!highest) return;

    const int64_t version = *highest + 1;
    copy->version.write(version);
    // `copyFrom` took over the state of the edited instrument; the new version needs an identity
    // of its own beside it.
    copy->uuid.write(Support::UUID());
    copy->spectrumDefinition.write(Instruments::WaveformDefinition(copy->spectrumDefinition.read(), false));
    copy->gainStageWaveformDefinition.write(
        Instruments::WaveformDefinition(copy->gainStageWaveformDefinition.read(), false));
    // This list and the two after it are changed in a local vector, so each needs the `write` that
    // follows to take effect.
    std::vector<Instruments::GainStageDefinition> stages = copy->dynodesDefinition.read();
    for (auto& stage : stages)
        stage = Instruments::GainStageDefinition(stage, false);
    copy->dynodesDefinition.write(stages);
    std::vector<Instruments::WaveformDefinition> auxiliaries = copy->auxiliaryDefinitions.read();
    for (auto& definition : auxiliaries)
        definition = Instruments::WaveformDefinition(definition, false);
    copy->auxiliaryDefinitions.write(auxiliaries);
    std::vector<Instruments::ElectrodeDefinition> electrodes = copy->electrodeDefinitions.read();
    for (auto& electrode : electrodes)
        electrode = Instruments::ElectrodeDefinition(electrode, false);
    copy->electrodeDefinitions.write(electrodes);
    // The table's artefacts are the edited instrument's own objects: the new version gets copies.
    Instruments::Artefacts artefacts;
    for (const auto& artefact : copy->artefacts.read()) {
        auto fresh = artefact->copy();
        fresh->setUuid(Support::UUID());
        artefacts.push_back(std::move(fresh));
    }
    copy->artefacts.write(std::move(artefacts));
    // A name "A" with version 8 becomes "A 8".
    copy->name.write(copy->name.read() + " " + std::to_string(version));

    try {
        SpectrometerStore::save(copy, archive_);
    } catch (const std::exception& error) {
        // Clears away whatever the failed save may have left. An error from the removal is dropped
        // on purpose here, so that the alert reports the error of the save.
        try {
            SpectrometerStore::remove(copy, archive_);
        } catch (const std::exception&) {
        }
        const auto name = spectrometer_->name.read();
        log()->error("Failed to save new instrument {} ({})", name, spectrometer_->uuid.read().uuidString());
        showAlert("Failed to save new instrument " + name, error);
        return;
    }
    // `loadFamilies` refreshes the version list for the family still selected, which now includes
    // the new version. It doesn't touch the selected version, so the comparison below normally
    // differs, and the new version is loaded and its fields filled by `update`.
    spectrometer_ = copy;
    loadFamilies();
    if (copy->version.read() != selectedVersion()) {
        loadInstrument(selectedFamily(), copy->version.read());
        update(spectrometer_);
    }
}

// Creates a family with a single instrument of version 1 that bears the family's name. An absent
// name does nothing.
void InstrumentViewModel::newFamily(const std::optional<std::string>& family) {
    if (!family) return;
    std::optional<std::vector<std::string>> names;
    try {
        names = SpectrometerStore::families(archive_);
    } catch (const std::exception&) {
        return;
    }
    if (!names) return;
    // An exact comparison: names that differ in case or spaces count as different families.
    if (std::find(names->begin(), names->end(), *family) != names->end()) {
        log()->error("Family {} already exist in data base!", *family);
        showAlert("Family " + *family + " already exist in data base!", std::optional<std::string>());
        return;
    }
    auto created = Spectrometer::make();
    created->family.write(*family);
    created->version.write(1);
    created->name.write(*family);
    try {
        SpectrometerStore::save(created, archive_);
    } catch (const std::exception& error) {
        try {
            SpectrometerStore::remove(created, archive_);
        } catch (const std::exception&) {
        }
        log()->error("Failed to create new Spectrometer family {}: {}", *family, error.what());
        showAlert("Failed to create new Spectrometer family " + *family, error);
        return;
    }
    // `loadVersions` does its work only when the new family isn't the selected one already. It
    // then finds version 1 as the highest, loads it into `created` and fills the fields.
    spectrometer_ = created;
    loadFamilies();
    loadVersions(*family);
}

// Deletes the instrument on show, refreshes the lists and moves on to the highest version of the
// first remaining family. With no family left, the fields aren't reloaded.
void InstrumentViewModel::deleteItem() {
    std::optional<std::vector<std::string>> names;
    try {
        SpectrometerStore::remove(spectrometer_, archive_);
        loadFamilies();
        // Asked again instead of using `families()`, because `loadFamilies` handles its own errors
        // and then leaves the old list in place.
        names = SpectrometerStore::families(archive_);
    } catch (const std::exception& error) {
        const auto name = spectrometer_->name.read();
        log()->error("Failed to delete {} {}: {}", name, spectrometer_->version.read(), error.what());
        showAlert("Failed to delete Instrument " + name, error);
        return;
    }
    // Also when the first family is the selected one: the deleted instrument is not left on show.
    if (names && !names->empty()) loadHighestVersion(names->front());
}

} // namespace InstrumentsUI
