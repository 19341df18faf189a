#pragma once
// The model behind the editor of one auxiliary waveform definition. It keeps
// a working copy of the definition with copies of its fit parameters, one
// published mirror per editable property, a row per fit parameter of the
// waveform model and a row per grid of the grid sensor. Every change of a
// mirror is written into the working copy at once and, when it differs from
// what the copy held, marks the definition as changed (`definitionDidChange`,
// which enables the editor's OK). Nothing reaches the caller's definition
// until OK hands out `makeDefinition()`: Cancel leaves it as it was, its fit
// parameters included.
//
// Choosing a feature type replaces the grids by that type's default set;
// choosing a waveform model rebuilds the parameter rows, and a model whose
// parameters cannot be made stays unchosen and shows the alert.
//
// Main thread only; every reaction runs synchronously inside the write of a
// mirror.
//
//   AuxiliaryDefinitionEditorModel model;
//   model.update(definition);            // marks nothing
//   model.name.set("Ion Grid");          // written, definitionDidChange
//   auto edited = model.makeDefinition();

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/definitions/WaveformDefinition.hpp"
#include "InstrumentsUI/auxiliary/ParameterInfoTableRow.hpp"
#include "InstrumentsUI/viewmodel/InstrumentAlert.hpp"
#include "InstrumentsUI/viewmodel/Published.hpp"
#include "InstrumentsUI/viewmodel/PublishedBinding.hpp"
#include "viewkit/bindings/Binding.hpp"

namespace InstrumentsUI {

// The default grids of a feature type, each with a fresh uuid at 0 m and 0º,
// full transmission and no time constant.
std::vector<Instruments::GridDefinition> defaultGrids(Instruments::GridFeatureType featureType);

class AuxiliaryDefinitionEditorModel : public QObject, public PublishedOwner {
    Q_OBJECT
  public:
    enum class Field {
        definition,
        gridSensorDefinition,
        channel,
        name,
        shortName,
        symbol,
        unit,
        waveformType,
        electrodeType,
        signalType,
        transmission,
        rawDataSource,
        rawDataConversionMethod,
        fixedGainRecording,
        conversion,
        conversionTable,
        minimumNoise,
        hasImpactChargeFeature,
        impactChargeFeatureIsMaximumAmplitude,
        auxiliaryHasDustChargeFeature,
        dustChargeIsGridFeatureAmplitude,
        gridToTargetDistance,
        hasBulge,
        isReference,
        isReferenceForAlternateTarget,
        scalingFactor,
        processingScript,
        waveformModel,
        waveformModelParameters,
        waveformModelParameterID,
        baselineTrendModel,
        featureType,
        grids,
        gridID,
        presentAlert,
        alert,
    };
    Q_ENUM(Field)

    using Parameters = Waveforms::WaveformModel::Parameters;
    // Makes the parameters of a model; throws when they cannot be made.
    using ParameterMaker = std::function<Parameters(const Waveforms::WaveformModel&)>;
    template <typename Row> using Rows = std::vector<std::shared_ptr<Row>>;

    // `makeParameters` defaults to the model's own parameters (the offset fixed).
    explicit AuxiliaryDefinitionEditorModel(ParameterMaker makeParameters = {}, QObject* parent = nullptr);
    ~AuxiliaryDefinitionEditorModel() override;

    Published<Instruments::WaveformDefinition> definition;
    Published<std::optional<Instruments::GridSensorDefinition>> gridSensorDefinition;
    Published<Instruments::AuxiliaryChannel> channel;
    Published<std::string> name;
    Published<std::string> shortName;
    Published<std::string> symbol;
    Published<std::string> unit;
    Published<Waveforms::WaveformType> waveformType;
    Published<Instruments::AuxiliaryElectrodeType> electrodeType;
    Published<Instruments::SignalType> signalType;
    Published<float> transmission;
    Published<Waveforms::RawDataSource> rawDataSource;
    Published<Waveforms::RawDataConversionMethod> rawDataConversionMethod;
    Published<bool> fixedGainRecording;
    Published<float> conversion;
    Published<std::string> conversionTable;
    Published<double> minimumNoise; // an absent minimum noise shows as 0
    Published<bool> hasImpactChargeFeature;
    Published<bool> impactChargeFeatureIsMaximumAmplitude;
    Published<bool> auxiliaryHasDustChargeFeature;
    Published<bool> dustChargeIsGridFeatureAmplitude;
    Published<double> gridToTargetDistance;
    Published<bool> hasBulge;
    Published<bool> isReference;
    Published<bool> isReferenceForAlternateTarget;
    Published<float> scalingFactor;
    Published<std::string> processingScript;
    Published<Waveforms::WaveformModel> waveformModel;
    Published<Rows<ParameterInfoTableRow>> waveformModelParameters;
    Published<std::optional<Support::UUID>> waveformModelParameterID;
    Published<Waveforms::TrendingModel> baselineTrendModel;
    Published<Instruments::GridFeatureType> featureType;
    Published<Rows<GridDefinitionTableRow>> grids;
    Published<std::optional<Support::UUID>> gridID;
    Published<bool> presentAlert;
    Published<std::optional<InstrumentAlert>> alert;

    bool definitionDidChange() const { return definitionDidChange_; }
    // The file names offered for `conversionTable`; filled by update().
    std::vector<std::string> conversionTables;

    // Makes `d` the working copy (with copies of its fit parameters) and
    // fills every mirror and row from it; marks nothing.
    void update(const Instruments::WaveformDefinition& d);
    void observeChanges();
    // The working copy with the parameter rows and the grids written into it.
    Instruments::WaveformDefinition makeDefinition();
    // A row's content was edited.
    void markChanged();
    // The grid of the same uuid takes the edited grid's place; an unknown grid changes nothing.
    void replaceGrid(const Instruments::GridDefinition& grid);
    std::shared_ptr<GridDefinitionTableRow> grid(const std::optional<Support::UUID>& id) const;
    // Fresh parameter rows for `model`; false (and the alert) when its parameters cannot be made.
    bool updateParameters(const Waveforms::WaveformModel& model);
    void updateGrids(Instruments::GridFeatureType featureType);
    void dismissAlert();

    // The conversion factor as text through the ConversionFormatter of the
    // current raw data source; text that is no number changes nothing.
    std::string conversionText() const;
    void setConversionText(const std::string& text);

    // A binding over one of the published fields, told of every change of the model.
    template <typename T> ViewKit::Binding<T> binding(Published<T>& field) {
        return publishedBinding(this, field, &AuxiliaryDefinitionEditorModel::changed);
    }

  signals:
    void willChange();
    // After any published field was written, and after markChanged().
    void changed(AuxiliaryDefinitionEditorModel::Field field);

  private:
    void publishedWillChange(int field) override;
    void publishedDidChange(int field) override;
    std::function<void()> rowRefresh();
    void unsubscribeAll();
    void setParameterRows(const Parameters& parameters);
    bool applyModel(const Waveforms::WaveformModel& model);
    void applyGrids(Instruments::GridFeatureType featureType);
    template <typename T, typename Member> void writeBack(Published<T>& field, Member member);
    // Turning `field` on turns `other` off, in the working copy and its mirror.
    void exclusiveFlag(Published<bool>& field, bool Instruments::WaveformDefinition::*member, Published<bool>& other,
                       bool Instruments::WaveformDefinition::*otherMember);
    void mark(bool differs) {
        if (differs) definitionDidChange_ = true;
    }

    ParameterMaker makeParameters_;
    bool definitionDidChange_ = false;
    // A waveform model whose parameters could not be made is taken back once stored.
    std::optional<Waveforms::WaveformModel> rejectedModelFallback_;
    bool restoringModel_ = false;
    bool inModelSubscriber_ = false;
    bool inFeatureSubscriber_ = false;
    std::function<void(const std::optional<InstrumentAlert>&)> alertSubscriber_;
};

} // namespace InstrumentsUI
