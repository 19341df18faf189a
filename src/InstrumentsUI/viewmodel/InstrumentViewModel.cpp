/*
 * Keeps the state of one instrument in published fields for the editing views and fills them from
 * the store. Loading takes two steps: the store reads into the object behind `spectrometer_`, then
 * `update` copies its values into the fields and rebuilds the five definition tables with their
 * selections. Edits to rows come back through the callback from `rowRefresh` to `markChanged`,
 * which raises `instrumentDidChange`; `update` clears it again. The lists of families and versions
 * are fetched separately, and a store error caught here ends in an alert. After construction
 * `prepare` has to run, since the constructor itself loads nothing.
 */
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"

#include <QPointer>

#include <algorithm>
#include <charconv>
#include <limits>

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "InstrumentsUI/formatters/SpectrumConversionFormatter.hpp"
#include "InstrumentsUI/viewmodel/AdcNoiseText.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModelLog.hpp"
#include "InstrumentsUI/viewmodel/SpectrometerStore.hpp"
#include "Waveforms/processing/ConversionTable.hpp"

namespace InstrumentsUI {

using Instruments::Spectrometer;
using F = InstrumentViewModel::Field;

// Turns version texts into numbers and drops those that aren't whole decimal numbers: "12", "+7",
// "4a" and "" give 12 and 7. Order and duplicates are kept.
std::vector<int64_t> versionNumbers(const std::vector<std::string>& texts) {
    std::vector<int64_t> numbers;
    for (const auto& text : texts) {
        std::string_view digits = text;
        // `from_chars` accepts a leading minus but no plus, so the plus is removed first. Without
        // the second check "+-5" would then pass as -5.
        if (digits.starts_with('+')) {
            digits.remove_prefix(1);
            if (digits.starts_with('-')) continue;
        }
        int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Both conditions are needed: the error code catches texts without digits and values too
        // large for 64 bits, the end pointer catches trailing characters as in "4a".
        if (error == std::errc() && end == digits.data() + digits.size()) numbers.push_back(value);
    }
    return numbers;
}

// The values given here are what the views show until the first successful load. Each field is
// handed its own `Field` number, which comes back in `publishedDidChange`, so a new field needs an
// entry in that enum as well.
InstrumentViewModel::InstrumentViewModel(std::optional<Support::UUID> id, bool archive, ViewKit::Binding<bool> canClose,
                                         QObject* parent)
    : QObject(parent), spectrometerID(this, int(F::spectrometerID), Instruments::BuiltInIdentifier::tavo()),
      instrumentDidChange(this, int(F::instrumentDidChange), false),
      windowTitle(this, int(F::windowTitle), "TAVO (19)"), families(this, int(F::families)),
      versions(this, int(F::versions)), selectedFamily(this, int(F::selectedFamily), "TAVO"),
      selectedVersion(this, int(F::selectedVersion), 19), name(this, int(F::name), "Unknown"),
      notes(this, int(F::notes)),
      spectrometerType(this, int(F::spectrometerType), Instruments::SpectrometerType::unknown),
      sensorType(this, int(F::sensorType), Instruments::SensorType::unknown),
      sensorIdentifier(this, int(F::sensorIdentifier)), sensorResponseTime(this, int(F::sensorResponseTime), 2.0e-8f),
      sensorGain(this, int(F::sensorGain), 1.0e6f), dynodesNumber(this, int(F::dynodesNumber), 0),
      isGainStage(this, int(F::isGainStage), true), targetMaterial(this, int(F::targetMaterial)),
      impactTarget(this, int(F::impactTarget)), polarity(this, int(F::polarity), Support::Polarity::positive),
      referenceTime(this, int(F::referenceTime), Instruments::ReferenceTime::spectrum),
      hasTimeRange(this, int(F::hasTimeRange), false), timeRangeStart(this, int(F::timeRangeStart), 0.0),
      timeRangeEnd(this, int(F::timeRangeEnd), 6.4e-6),
      stretchParameterType(this, int(F::stretchParameterType), Instruments::StretchParameterType::fix),
      stretchParameter(this, int(F::stretchParameter), 8.0e-7),
      stretchParameterRangeStart(this, int(F::stretchParameterRangeStart), 6.0e-7),
      stretchParameterRangeEnd(this, int(F::stretchParameterRangeEnd), 1.0e-6),
      stretchParameterScript(this, int(F::stretchParameterScript)),
      rawSpectrumDataSource(this, int(F::rawSpectrumDataSource), Waveforms::RawDataSource::waveform),
      rawSpectrumDataConversionMethod(this, int(F::rawSpectrumDataConversionMethod),
                                      Waveforms::RawDataConversionMethod::factor),
      rawSpectrumConversionTable(this, int(F::rawSpectrumConversionTable)),
      spectrumConversion(this, int(F::spectrumConversion), 1.0f),
      rawGainStageDataSource(this, int(F::rawGainStageDataSource), Waveforms::RawDataSource::waveform),
      rawGainMaximumDN(this, int(F::rawGainMaximumDN), 1024.0f), sensitiveAreaTable(this, int(F::sensitiveAreaTable)),
      sensitiveArea(this, int(F::sensitiveArea), 1.0f), isArticulatable(this, int(F::isArticulatable), false),
      hasPreprocessedData(this, int(F::hasPreprocessedData), false), hasAdcNoise(this, int(F::hasAdcNoise), false),
      adcNoiseString(this, int(F::adcNoiseString)),
      eventDataSource(this, int(F::eventDataSource), Instruments::EventDataSource::scopeData),
      needsLabData(this, int(F::needsLabData), false), needsSpiceData(this, int(F::needsSpiceData), false),
      spiceSC(this, int(F::spiceSC), Spice::SpiceObject()),
      spiceOrigin(this, int(F::spiceOrigin), Spice::SpiceObject(Spice::SpiceObject::saturn)),
      electrodeDefinitions(this, int(F::electrodeDefinitions)),
      electrodeDefinitionID(this, int(F::electrodeDefinitionID)),
      artefactsDefinitions(this, int(F::artefactsDefinitions)),
      artefactsDefinitionID(this, int(F::artefactsDefinitionID)),
      auxiliaryDefinitions(this, int(F::auxiliaryDefinitions)),
      auxiliaryDefinitionID(this, int(F::auxiliaryDefinitionID)),
      gainStageDefinitions(this, int(F::gainStageDefinitions)),
      gainStageDefinitionID(this, int(F::gainStageDefinitionID)), orbitObservables(this, int(F::orbitObservables)),
      orbitObservableID(this, int(F::orbitObservableID)), showSaveReminder(this, int(F::showSaveReminder), false),
      presentAlert(this, int(F::presentAlert), false), alert(this, int(F::alert)), spectrometer_(Spectrometer::make()),
      archive_(archive), canClose_(std::move(canClose)) {
    // Replaces the built-in default id, and `loadInstrument()` later loads whatever id stands
    // here.
    if (id) spectrometerID.set(*id);
    observeChanges();
}

InstrumentViewModel::~InstrumentViewModel() = default;

// The signal before a change doesn't say which field it concerns; the one after it does. The cast
// undoes the `int(F::...)` of the constructor.
void InstrumentViewModel::publishedWillChange(int) { emit willChange(); }
void InstrumentViewModel::publishedDidChange(int field) { emit fieldChanged(Field(field)); }

// Rows are shared and can outlive the model. `QPointer` becomes null when the model is destroyed,
// so a late callback does nothing instead of reaching a dead object.
std::function<void()> InstrumentViewModel::rowRefresh() {
    return [model = QPointer<InstrumentViewModel>(this)] {
        if (model) model->markChanged();
    };
}

// `willChange` goes out before any state changes, so listeners can still read the old values. A
// null group marks the instrument as changed without naming what part of it.
void InstrumentViewModel::markChanged(Flag group) {
    emit willChange();
    instrumentDidChange.set(true);
    if (group) instrumentChanges_.*group = true;
}

// Sets family and version together. While the counter is above zero, code that reacts to either
// field can tell this from a choice that calls for a load; between the two calls the pair may name
// a version that doesn't exist. A counter rather than a bool keeps a nested call from ending that
// state too early.
void InstrumentViewModel::select(const std::string& family, int64_t version) {
    ++selectingWithoutLoad_;
    selectedFamily.set(family);
    selectedVersion.set(version);
    --selectingWithoutLoad_;
}

namespace {

// Builds one row per definition in the same order, each with its copy of the callback.
template <typename Row, typename List>
InstrumentViewModel::Rows<Row> rowsOf(const List& definitions, const std::function<void()>& refresh) {
    InstrumentViewModel::Rows<Row> rows;
    for (const auto& definition : definitions)
        rows.push_back(Row::make(definition, refresh));
    return rows;
}

// Gives the selection for a freshly filled table: its first row, or none if the table is empty.
template <typename Row> std::optional<Support::UUID> firstID(const InstrumentViewModel::Rows<Row>& rows) {
    if (rows.empty()) return std::nullopt;
    return rows.front()->id();
}

// A range is stored as a list. {1, 2, 3} gives start 1 and end 3, a single value serves as both,
// and an empty list gives the fallback.
double firstOr(const std::vector<double>& list, double fallback) { return list.empty() ? fallback : list.front(); }
double lastOr(const std::vector<double>& list, double fallback) { return list.empty() ? fallback : list.back(); }

} // namespace

// Makes `s` the edited instrument and copies its values into the fields; unsaved field values are
// overwritten. It is also called with `spectrometer_` itself after the store has loaded into that
// object, in which case the assignment changes nothing and only the copying matters.
void InstrumentViewModel::update(const std::shared_ptr<Spectrometer>& s) {
    spectrometer_ = s;
    // Goes through `select` so that showing an instrument already loaded isn't taken for a request
    // to load it.
    select(s->family.read(), s->version.read());

    name.set(s->name.read());
    notes.set(s->notes.read().value_or(""));
    spectrometerType.set(s->spectrometerType.read());
    sensorType.set(s->sensorType.read());
    sensorIdentifier.set(s->sensorIdentifier.read());
    sensorResponseTime.set(s->sensorResponseTime.read());
    sensorGain.set(s->sensorGain.read());
    dynodesNumber.set(s->dynodesNumber.read());
    isGainStage.set(s->isGainStage.read());
    targetMaterial.set(s->targetMaterial.read().value_or(""));
    impactTarget.set(s->impactTarget.read());
    polarity.set(s->polarity.read());
    referenceTime.set(s->referenceTime.read());
    hasTimeRange.set(s->hasTimeRange.read());
    const auto timeRange = s->timeRange.read();
    timeRangeStart.set(firstOr(timeRange, 0.0));
    timeRangeEnd.set(lastOr(timeRange, 6.4e-6));
    stretchParameterType.set(s->stretchParameterType.read());
    stretchParameter.set(s->stretchParameter.read());
    const auto stretchRange = s->stretchParameterRange.read();
    stretchParameterRangeStart.set(firstOr(stretchRange, 6.0e-7));
    stretchParameterRangeEnd.set(lastOr(stretchRange, 6.0e-7));
    stretchParameterScript.set(s->stretchParameterScript.read());
    sensitiveAreaTable.set(s->sensitiveAreaTable.read());
    sensitiveArea.set(s->sensitiveArea.read());
    needsLabData.set(s->needsLabData.read());
    needsSpiceData.set(s->needsSpiceData.read());
    isArticulatable.set(s->isArticulatable.read());
    spiceSC.set(s->spiceSC.read());
    spiceOrigin.set(s->spiceOrigin.read());
    hasPreprocessedData.set(s->hasPreprocessedData.read());
    hasAdcNoise.set(s->hasAdcNoise.read());
    adcNoiseString.set(adcNoiseText(s->adcNoise.read()));
    eventDataSource.set(s->eventDataSource.read());
    const auto spectrum = s->spectrumDefinition.read();
    rawSpectrumDataSource.set(spectrum.rawDataSource);
    rawSpectrumDataConversionMethod.set(spectrum.rawDataConversionMethod);
    rawSpectrumConversionTable.set(spectrum.conversionTable);
    spectrumConversion.set(spectrum.conversion);
    // The gain stage keeps its maximum in the `conversion` member of its waveform definition, the
    // same member that holds the factor for the spectrum above.
    const auto gainStage = s->gainStageWaveformDefinition.read();
    rawGainStageDataSource.set(gainStage.rawDataSource);
    rawGainMaximumDN.set(gainStage.conversion);

    // Each table is published before its selection, and the selection is taken from the table just
    // set, so the selected id belongs to one of the new rows. Rows and ids of the previous
    // instrument are replaced together.
    const auto refresh = rowRefresh();
    electrodeDefinitions.set(rowsOf<ElectrodeDefinitionTableRow>(s->electrodeDefinitions.read(), refresh));
    electrodeDefinitionID.set(firstID(electrodeDefinitions()));
    artefactsDefinitions.set(rowsOf<ArtefactDefinitionTableRow>(s->artefacts.read(), refresh));
    artefactsDefinitionID.set(firstID(artefactsDefinitions()));
    auxiliaryDefinitions.set(rowsOf<WaveformDefinitionTableRow>(s->auxiliaryDefinitions.read(), refresh));
    auxiliaryDefinitionID.set(firstID(auxiliaryDefinitions()));
    gainStageDefinitions.set(rowsOf<GainStageDefinitionTableRow>(s->dynodesDefinition.read(), refresh));
    gainStageDefinitionID.set(firstID(gainStageDefinitions()));
    // The instrument may have no list of observables at all; that is shown as an empty table.
    orbitObservables.set(
        rowsOf<SpiceItemTableRow>(s->orbitObservables.read().value_or(std::vector<Spice::SpiceItem>{}), refresh));
    orbitObservableID.set(firstID(orbitObservables()));

    // Has to come after the fields and tables, so that a change flag raised while they were being
    // filled doesn't make a freshly loaded instrument look edited.
    instrumentDidChange.set(false);
    windowTitle.set(s->name.read());
}

// Loads by the id in `spectrometerID` and fills the fields. The store reads into the existing
// object rather than a new one. If it throws, the method returns before any field is touched, so
// the views keep their values.
void InstrumentViewModel::loadInstrument() {
    const auto id = spectrometerID();
    try {
        SpectrometerStore::load(*spectrometer_, id, archive_);
    } catch (const std::exception& error) {
        log()->error("Failed to load Instrument {}: {}", id.uuidString(), error.what());
        showAlert("Failed to load Instrument!", error);
        return;
    }
    spectrometerID.set(spectrometer_->uuid.read());
    select(spectrometer_->family.read(), spectrometer_->version.read());
    update(spectrometer_);
    log()->info("loaded instrument {} ({})", selectedFamily(), selectedVersion());
}

// Loads by family and version, but sets only the id and the selection. The other fields and the
// tables still show the earlier instrument until `update` runs, which `newVersion` and
// `loadHighestVersion` call right after this.
void InstrumentViewModel::loadInstrument(const std::optional<std::string>& family, int64_t version) {
    if (!family) return;
    try {
        SpectrometerStore::load(*spectrometer_, *family, version, archive_);
    } catch (const std::exception& error) {
        log()->error("Failed to load Instrument {} ({}", *family, version);
        showAlert("Failed to load " + *family + " (" + std::to_string(version) + ")", error);
        return;
    }
    spectrometerID.set(spectrometer_->uuid.read());
    select(*family, version);
    log()->info("loaded instrument {} ({})", *family, version);
}

// Refreshes both lists without changing the instrument on show. The versions are those of the
// selected family, so that family must be set beforehand.
void InstrumentViewModel::loadFamilies() {
    std::optional<std::vector<std::string>> names, versionTexts;
    try {
        names = SpectrometerStore::families(archive_);
        versionTexts = SpectrometerStore::versions(selectedFamily(), archive_);
    } catch (const std::exception& error) {
        showAlert("Failed to load instrument families", error);
        return;
    }
    if (!names || !versionTexts) {
        log()->error("Empty instrument list");
        return;
    }
    // Published only once both queries have succeeded; a failure in either leaves the old pair, so
    // the two lists stay in step.
    families.set(*names);
    versions.set(versionNumbers(*versionTexts));
}

// Choosing the family already selected does nothing, which keeps the version on show instead of
// jumping to the highest. `deleteItem` must reload in that case too and so calls
// `loadHighestVersion` directly.
void InstrumentViewModel::loadVersions(const std::string& family) {
    if (family == selectedFamily()) return;
    loadHighestVersion(family);
}

void InstrumentViewModel::loadHighestVersion(const std::string& family) {
    std::optional<std::vector<std::string>> versionTexts;
    try {
        versionTexts = SpectrometerStore::versions(family, archive_);
    } catch (const std::exception& error) {
        log()->error("Failed to load {} versions: {}", family, error.what());
        showAlert("Failed to load " + family + " versions", error);
        return;
    }
    if (!versionTexts) {
        log()->error("Empty {} version list", family);
        return;
    }
    versions.set(versionNumbers(*versionTexts));
    const auto& numbers = versions();
    // Compared as numbers, not as texts: "2", "10" and "9" give 10, where a text comparison would
    // give "9". Without a usable number version 1 is tried, the number `newFamily` starts with.
    const int64_t version = numbers.empty() ? 1 : *std::max_element(numbers.begin(), numbers.end());
    loadInstrument(family, version);
    update(spectrometer_);
}

void InstrumentViewModel::showAlert(const std::string& title, const std::exception& error) {
    showAlert(title, std::optional<std::string>(error.what()));
}

// The content is set before the alert is presented, so a view reacting to `presentAlert` finds it
// there. The new UUID makes two alerts with the same text distinct. A second alert replaces the
// first, as only one is held.
void InstrumentViewModel::showAlert(const std::string& title, std::optional<std::string> message) {
    alert.set(InstrumentAlert{Support::UUID(), title, std::move(message)});
    presentAlert.set(true);
}

// The reverse order of `showAlert`: the alert is hidden first, so it is never presented without
// content.
void InstrumentViewModel::dismissAlert() {
    presentAlert.set(false);
    alert.set(std::nullopt);
}

// The instrument comes first because `loadFamilies` asks for the versions of the selected family,
// which the load has just set. If the load fails, the family from the constructor is used on a
// first call.
void InstrumentViewModel::prepare() {
    loadInstrument();
    loadFamilies();
    // With no table names available the list is left empty rather than absent.
    conversionTables = Waveforms::ConversionTable::tableNames().value_or(std::vector<std::string>{});
    spacecrafts = Spice::SpiceObject::spacecrafts();
    origins = Spice::SpiceObject::origins();
}

// The formatter depends on the raw data source, so the same factor can read differently after the
// source changes. A value it can't format gives an empty text.
std::string InstrumentViewModel::spectrumConversionText() const {
    return SpectrumConversionFormatter(rawSpectrumDataSource()).string(spectrumConversion()).value_or("");
}

// Reads the text with the formatter for the same source as `spectrumConversionText`, so both use
// one notation. Text it can't read leaves the factor as it was.
void InstrumentViewModel::setSpectrumConversionText(const std::string& text) {
    if (const auto factor = SpectrumConversionFormatter(rawSpectrumDataSource()).number(text))
        spectrumConversion.set(*factor);
}

} // namespace InstrumentsUI
