#pragma once
// The model behind one instrument editor window. It holds the Spectrometer
// being edited and shows each of its editable properties as a published
// field of its own (a mirror) for the editor pages to bind to; every change
// of a mirror is written back into the Spectrometer at once, marks the
// instrument as changed (`instrumentDidChange`) and records which groups of
// definitions were touched (`instrumentChanges`), so that saving posts the
// matching change notifications. The five definition lists are tables of
// rows with a selected row each; their edits reach the Spectrometer when it
// is saved.
//
// Definitions are read from and written to the reference database, or with
// `archive` to the instrument archives of the current project. Failures of
// loads, versions, families and deletion are shown as the model's alert
// (`alert`, `presentAlert`); `save()` throws its failure to the caller.
//
// Main thread only. Every write of a published field announces `willChange`,
// runs the field's write-back (which sees the previous value of the field),
// stores the value and announces `fieldChanged`. Writing the value a field
// already holds runs no write-back. While a load or `update(from:)` sets the
// selected family and version, those settings start no load of their own: one
// choice of the user is one read of the database.
//
//   InstrumentViewModel model(std::nullopt, false, canClose);
//   model.prepare();                       // loads the default instrument and the families
//   model.sensorGain.set(2e6f);            // written into the Spectrometer, marked as changed
//   model.save();                          // stored, notifications posted

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "InstrumentsUI/rows/DefinitionTableRow.hpp"
#include "InstrumentsUI/rows/SpiceItemTableRow.hpp"
#include "InstrumentsUI/viewmodel/InstrumentAlert.hpp"
#include "InstrumentsUI/viewmodel/InstrumentChanges.hpp"
#include "InstrumentsUI/viewmodel/Published.hpp"
#include "viewkit/bindings/Binding.hpp"

namespace InstrumentsUI {

// The version numbers among stored version texts, in their order: a text
// counts when it is an optional sign and decimal digits within 64 bits.
std::vector<int64_t> versionNumbers(const std::vector<std::string>& texts);

class InstrumentViewModel : public QObject, public PublishedOwner {
    Q_OBJECT

  public:
    // The published fields, for `fieldChanged`.
    enum class Field {
        spectrometerID,
        instrumentDidChange,
        windowTitle,
        families,
        versions,
        selectedFamily,
        selectedVersion,
        name,
        notes,
        spectrometerType,
        sensorType,
        sensorIdentifier,
        sensorResponseTime,
        sensorGain,
        dynodesNumber,
        isGainStage,
        targetMaterial,
        impactTarget,
        polarity,
        referenceTime,
        hasTimeRange,
        timeRangeStart,
        timeRangeEnd,
        stretchParameterType,
        stretchParameter,
        stretchParameterRangeStart,
        stretchParameterRangeEnd,
        stretchParameterScript,
        rawSpectrumDataSource,
        rawSpectrumDataConversionMethod,
        rawSpectrumConversionTable,
        spectrumConversion,
        rawGainStageDataSource,
        rawGainMaximumDN,
        sensitiveAreaTable,
        sensitiveArea,
        isArticulatable,
        hasPreprocessedData,
        hasAdcNoise,
        adcNoiseString,
        eventDataSource,
        needsLabData,
        needsSpiceData,
        spiceSC,
        spiceOrigin,
        electrodeDefinitions,
        electrodeDefinitionID,
        artefactsDefinitions,
        artefactsDefinitionID,
        auxiliaryDefinitions,
        auxiliaryDefinitionID,
        gainStageDefinitions,
        gainStageDefinitionID,
        orbitObservables,
        orbitObservableID,
        showSaveReminder,
        presentAlert,
        alert,
    };
    Q_ENUM(Field)

    template <typename Row> using Rows = std::vector<std::shared_ptr<Row>>;
    using Flag = bool InstrumentChanges::*;

    // Opens the instrument of `spectrometerID` (the built-in default one when
    // none is given) once loaded; made, it has loaded nothing, holds a default
    // Spectrometer and has its change wiring installed.
    InstrumentViewModel(std::optional<Support::UUID> spectrometerID, bool archive, ViewKit::Binding<bool> canClose,
                        QObject* parent = nullptr);
    ~InstrumentViewModel() override;

    const std::shared_ptr<Instruments::Spectrometer>& spectrometer() const { return spectrometer_; }
    bool archive() const { return archive_; }
    const ViewKit::Binding<bool>& canClose() const { return canClose_; }
    const InstrumentChanges& instrumentChanges() const { return instrumentChanges_; }

    // ---- published state ----
    Published<Support::UUID> spectrometerID;
    Published<bool> instrumentDidChange;
    Published<std::string> windowTitle;
    Published<std::vector<std::string>> families;
    Published<std::vector<int64_t>> versions;
    Published<std::string> selectedFamily;
    Published<int64_t> selectedVersion;

    // ---- mirrors of the Spectrometer ----
    Published<std::string> name;
    Published<std::string> notes; // absent notes show as the empty text
    Published<Instruments::SpectrometerType> spectrometerType;
    Published<Instruments::SensorType> sensorType;
    Published<std::string> sensorIdentifier;
    Published<float> sensorResponseTime;
    Published<float> sensorGain;
    Published<int64_t> dynodesNumber;
    Published<bool> isGainStage;
    Published<std::string> targetMaterial; // absent shows as the empty text
    Published<std::optional<int64_t>> impactTarget;
    Published<Support::Polarity> polarity;
    Published<Instruments::ReferenceTime> referenceTime;
    Published<bool> hasTimeRange;
    Published<double> timeRangeStart;
    Published<double> timeRangeEnd;
    Published<Instruments::StretchParameterType> stretchParameterType;
    Published<double> stretchParameter;
    Published<double> stretchParameterRangeStart;
    Published<double> stretchParameterRangeEnd;
    Published<std::string> stretchParameterScript;
    Published<Waveforms::RawDataSource> rawSpectrumDataSource;
    Published<Waveforms::RawDataConversionMethod> rawSpectrumDataConversionMethod;
    Published<std::string> rawSpectrumConversionTable;
    Published<float> spectrumConversion;
    Published<Waveforms::RawDataSource> rawGainStageDataSource;
    Published<float> rawGainMaximumDN;
    Published<std::string> sensitiveAreaTable;
    Published<float> sensitiveArea;
    Published<bool> isArticulatable;
    Published<bool> hasPreprocessedData;
    Published<bool> hasAdcNoise;
    // The ADC noise levels as text: each value's shortest form that reads
    // back to the same float ("4.0", "0.002", "1e-05"), one blank between.
    Published<std::string> adcNoiseString;
    Published<Instruments::EventDataSource> eventDataSource;
    Published<bool> needsLabData;
    Published<bool> needsSpiceData;
    Published<Spice::SpiceObject> spiceSC;
    Published<Spice::SpiceObject> spiceOrigin;

    // ---- definition tables and their selected rows ----
    Published<Rows<ElectrodeDefinitionTableRow>> electrodeDefinitions;
    Published<std::optional<Support::UUID>> electrodeDefinitionID;
    Published<Rows<ArtefactDefinitionTableRow>> artefactsDefinitions;
    Published<std::optional<Support::UUID>> artefactsDefinitionID;
    Published<Rows<WaveformDefinitionTableRow>> auxiliaryDefinitions;
    Published<std::optional<Support::UUID>> auxiliaryDefinitionID;
    Published<Rows<GainStageDefinitionTableRow>> gainStageDefinitions;
    Published<std::optional<Support::UUID>> gainStageDefinitionID;
    Published<Rows<SpiceItemTableRow>> orbitObservables;
    Published<std::optional<Support::UUID>> orbitObservableID;

    Published<bool> showSaveReminder;
    Published<bool> presentAlert;
    Published<std::optional<InstrumentAlert>> alert;

    // Offered by the pages as choices; filled by prepare().
    std::vector<std::string> conversionTables;
    std::vector<Spice::SpiceObject> spacecrafts;
    std::vector<Spice::SpiceObject> origins;

    // ---- change wiring ----
    // Connects every mirror and the selection to its write-back; ends the
    // connections made before. The constructor runs it.
    void observeChanges();
    // Sets `instrumentDidChange` (and the group's flag, when one is given) and
    // announces a change of the model. The table rows carry it as `refresh`.
    void markChanged(Flag group = nullptr);

    // ---- loading ----
    // Loads the instrument and the families, and fills the choices.
    void prepare();
    // Makes `spectrometer` the edited definition and refreshes every field from it.
    void update(const std::shared_ptr<Instruments::Spectrometer>& spectrometer);
    // The instrument of `spectrometerID`, shown.
    void loadInstrument();
    // That family's version into `spectrometer`, selected but not shown.
    void loadInstrument(const std::optional<std::string>& family, int64_t version);
    void loadFamilies();
    // The versions of another family, and its highest version shown.
    void loadVersions(const std::string& family);

    void showAlert(const std::string& title, const std::exception& error);
    void showAlert(const std::string& title, std::optional<std::string> message);
    // The user acknowledged the alert.
    void dismissAlert();

    // The spectrum conversion per microampere, with the unit of the spectrum's raw data.
    std::string spectrumConversionText() const;
    // A text that reads as a number sets `spectrumConversion`; any other changes nothing.
    void setSpectrumConversionText(const std::string& text);

    // ---- saving, versions, families ----
    // Copies the tables into the Spectrometer and stores it, posting the
    // change notifications of the edited groups; throws the store's failure
    // (then no did-change is posted and the instrument stays changed).
    void save();
    // save(), its failure shown as the alert.
    void saveInstrument();
    // Posts the notification with the Spectrometer as sender and its uuid under "UUID".
    void postNotification(std::string_view name);
    // Stores the edited instrument, its tables included, as the next version
    // of its family (fresh identifiers, " <version>" after its name) and shows it.
    void newVersion();
    // Stores a default instrument as version 1 of a new family and shows it.
    void newFamily(const std::optional<std::string>& family);
    // Deletes the edited instrument and shows the highest version of the first family.
    // (`delete` is a keyword.)
    void deleteItem();

    // ---- the definition tables ----
    bool containsElectrodeDefinition(const std::optional<Support::UUID>& uuid) const;
    Instruments::ElectrodeDefinition newElectrodeDefinition() const;
    std::optional<Support::UUID> addElectrodeDefinition(const std::optional<Instruments::ElectrodeDefinition>& d);
    void updateElectrodeDefinition(const std::optional<Instruments::ElectrodeDefinition>& d);
    std::optional<Support::UUID> removeElectrodeDefinition(const std::optional<Support::UUID>& uuid);

    bool containsArtefactDefinition(const std::optional<Support::UUID>& uuid) const;
    std::shared_ptr<Waveforms::ArtefactDefinition> newArtefactDefinition() const;
    std::optional<Support::UUID> addArtefactDefinition(const std::shared_ptr<Waveforms::ArtefactDefinition>& d);
    void updateArtefactDefinition(const std::shared_ptr<Waveforms::ArtefactDefinition>& d);
    std::optional<Support::UUID> removeArtefactDefinition(const std::optional<Support::UUID>& uuid);

    bool containsAuxiliaryDefinition(const std::optional<Support::UUID>& uuid) const;
    // The first template of an empty table is added to it at once.
    Instruments::WaveformDefinition newAuxiliaryDefinition();
    std::optional<Support::UUID> addAuxiliaryDefinition(const std::optional<Instruments::WaveformDefinition>& d);
    void updateAuxiliaryDefinition(const Instruments::WaveformDefinition& d);
    std::optional<Support::UUID> removeAuxiliaryDefinition(const std::optional<Support::UUID>& uuid);
    std::shared_ptr<WaveformDefinitionTableRow> auxiliaryDefinitionRow(const std::optional<Support::UUID>& uuid) const;

    bool containsGainStageDefinition(const std::optional<Support::UUID>& uuid) const;
    Instruments::GainStageDefinition newGainStageDefinition() const;
    // Selects the added stage.
    std::optional<Support::UUID> addGainStageDefinition(const std::optional<Instruments::GainStageDefinition>& d);
    void updateGainStageDefinition(const Instruments::GainStageDefinition& d);
    // Removing the last stage selects the one before it.
    std::optional<Support::UUID> removeGainStageDefinition(const std::optional<Support::UUID>& uuid);

    bool containsOrbitObservable(const std::optional<Support::UUID>& uuid) const;
    // A default item, or a copy of the last one with a fresh uuid; selected.
    std::optional<Support::UUID> addOrbitObservable();
    void updateOrbitObservable(const Spice::SpiceItem& item);
    std::optional<Support::UUID> removeOrbitObservable(const std::optional<Support::UUID>& uuid);

  signals:
    // Before any published field is written (also with the value it holds).
    void willChange();
    void fieldChanged(InstrumentViewModel::Field field);

  private:
    friend struct InstrumentViewModelWiring;
    friend struct DefinitionTable;

    void publishedWillChange(int field) override;
    void publishedDidChange(int field) override;
    // The refresh action of a new row: marks this model while it exists.
    std::function<void()> rowRefresh();
    // Publishes the versions of the family and shows its highest version.
    void loadHighestVersion(const std::string& family);
    // Sets the selection without starting a load.
    void select(const std::string& family, int64_t version);
    // The tables written into the Spectrometer.
    void copyTablesInto(Instruments::Spectrometer& spectrometer) const;

    std::shared_ptr<Instruments::Spectrometer> spectrometer_;
    bool archive_;
    ViewKit::Binding<bool> canClose_;
    InstrumentChanges instrumentChanges_;
    // Above zero while the model itself sets the selected family and version.
    int selectingWithoutLoad_ = 0;
};

} // namespace InstrumentsUI
