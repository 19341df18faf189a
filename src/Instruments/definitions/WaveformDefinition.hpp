#pragma once
// One recorded waveform channel of an instrument: which waveform it is, its
// auxiliary channel, how raw samples become physical values, the features
// event processing looks for on it, its grid sensor, the fitted pulse model
// and the baseline trend model. The keyed form reads the keys older stores
// wrote ("waveformModel", "gridFeatureType", "auxiliaryHasGridFeature", "id").
//
// Equal when every field is equal, texts when canonically equivalent; the
// parameter infos compare by identity.
// The hash is that of the uuid alone.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/definitions/AuxiliaryChannel.hpp"
#include "Instruments/definitions/CatalogueValues.hpp"
#include "Instruments/definitions/DefinitionEnumerations.hpp"
#include "Instruments/definitions/GridSensorDefinition.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Waveforms/waveform/RawDataConversionMethod.hpp"
#include "Waveforms/models/TrendingModel.hpp"
#include "Waveforms/models/WaveformModel.hpp"
#include "Waveforms/waveform/WaveformType.hpp"

namespace Instruments {

struct WaveformDefinition : Support::ReferenceDatabaseItemBase<WaveformDefinition> {
    Support::UUID uuid;
    Waveforms::WaveformType waveformType = Waveforms::WaveformType::undefined;
    AuxiliaryChannel channel = AuxiliaryChannel::wf1;
    std::string name;
    std::string shortName;
    std::string symbol;
    std::string unit;
    AuxiliaryElectrodeType electrodeType = AuxiliaryElectrodeType::grid;
    SignalType signalType = SignalType::collection;
    float transmission = 0;
    Waveforms::RawDataSource rawDataSource = Waveforms::RawDataSource::waveform;
    Waveforms::RawDataConversionMethod rawDataConversionMethod = Waveforms::RawDataConversionMethod::factor;
    bool fixedGainRecording = true;
    float conversion = 1;
    std::string conversionTable;
    std::optional<double> minimumNoise;
    bool hasImpactChargeFeature = false;
    bool impactChargeFeatureIsMaximumAmplitude = false;
    bool auxiliaryHasDustChargeFeature = false;
    std::optional<GridSensorDefinition> gridSensorDefinition;
    bool dustChargeIsGridFeatureAmplitude = false;
    double gridToTargetDistance = 0; // metres
    bool hasBulge = false;
    bool isReference = false;
    bool isReferenceForAlternateTarget = false;
    float scalingFactor = 1;
    std::string processingScript;
    Waveforms::WaveformModel waveformModel;
    Waveforms::WaveformModel::Parameters waveformModelParameterInfo;
    Waveforms::TrendingModel baselineTrendModel = Waveforms::TrendingModel::none;

    WaveformDefinition() = default;
    // From a dictionary of the built-in catalogue; never fails.
    static WaveformDefinition fromCatalogue(const Support::CodingValue::Dictionary& dictionary);
    // A copy; with a fresh uuid unless `keepingUUID` (the grid sensor and the
    // parameter infos are taken over as they are).
    WaveformDefinition(const WaveformDefinition& source, bool keepingUUID);
    WaveformDefinition(const WaveformDefinition&) = default;
    WaveformDefinition& operator=(const WaveformDefinition&) = default;

    bool hasGridSensor() const { return gridSensorDefinition.has_value(); }
    bool hasWaveformModel() const { return !waveformModel.isNone(); }
    bool isVelocityGridWaveform() const { return waveformType == Waveforms::WaveformType::velocityGridWaveform; }
    bool isTargetWaveform() const { return waveformType == Waveforms::WaveformType::targetWaveform; }
    bool isIonGridWaveform() const { return waveformType == Waveforms::WaveformType::ionGridWaveform; }
    bool impactChargeIsMaximumAmplitude() const {
        return hasImpactChargeFeature && impactChargeFeatureIsMaximumAmplitude;
    }
    bool hasBaselineTrendModel() const { return baselineTrendModel != Waveforms::TrendingModel::none; }

    // The single-grid sensor older stores implied: one grid at
    // `gridToTargetDistance`, not grounded, with the definition's transmission.
    GridSensorDefinition legacyGridSensor(GridFeatureType featureType) const;

    void encode(Support::Encoder& encoder) const;
    static WaveformDefinition decode(const Support::Decoder& decoder);

    friend bool operator==(const WaveformDefinition& a, const WaveformDefinition& b);
};

std::optional<WaveformDefinition> copy(const std::optional<WaveformDefinition>& source, bool keepingUUID);

const WaveformDefinition* firstWaveformDefinition(Waveforms::WaveformType type,
                                                  const std::vector<WaveformDefinition>& list);
const WaveformDefinition* firstWaveformDefinition(AuxiliaryChannel channel,
                                                  const std::vector<WaveformDefinition>& list);
// The short name matches when canonically equivalent.
const WaveformDefinition* firstWaveformDefinitionWithShortName(std::string_view shortName,
                                                               const std::vector<WaveformDefinition>& list);

} // namespace Instruments

template <>
struct std::hash<Instruments::WaveformDefinition> {
    size_t operator()(const Instruments::WaveformDefinition& definition) const noexcept {
        return std::hash<Support::UUID>()(definition.uuid);
    }
};
