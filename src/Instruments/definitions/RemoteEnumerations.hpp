#pragma once
// The domain enumerations and their twins of the remote research database,
// matched case by case name. The waveform model differs: the remote form has
// no triangular grid feature (sent as none) and carries no user-model UUID
// (a fresh one on the way back).

#include "Instruments/definitions/AuxiliaryChannel.hpp"
#include "Instruments/definitions/DefinitionEnumerations.hpp"
#include "Waveforms/waveform/RawDataConversionMethod.hpp"
#include "Waveforms/models/TrendingModel.hpp"
#include "Waveforms/models/WaveformModel.hpp"
#include "Waveforms/waveform/WaveformType.hpp"
#include "remote-model/InstrumentEnumerations.hpp"
#include "remote-model/ModelEnumerations.hpp"

namespace Instruments::Remote {

HaldenModels::WaveformType toRemote(Waveforms::WaveformType value);
Waveforms::WaveformType fromRemote(HaldenModels::WaveformType value);
HaldenModels::AuxiliaryChannel toRemote(AuxiliaryChannel value);
AuxiliaryChannel fromRemote(HaldenModels::AuxiliaryChannel value);
HaldenModels::ElectrodeType toRemote(AuxiliaryElectrodeType value);
AuxiliaryElectrodeType fromRemote(HaldenModels::ElectrodeType value);
HaldenModels::SignalType toRemote(SignalType value);
SignalType fromRemote(HaldenModels::SignalType value);
HaldenModels::RawDataSource toRemote(Waveforms::RawDataSource value);
Waveforms::RawDataSource fromRemote(HaldenModels::RawDataSource value);
HaldenModels::RawDataConversionMethod toRemote(Waveforms::RawDataConversionMethod value);
Waveforms::RawDataConversionMethod fromRemote(HaldenModels::RawDataConversionMethod value);
HaldenModels::TrendingModel toRemote(Waveforms::TrendingModel value);
Waveforms::TrendingModel fromRemote(HaldenModels::TrendingModel value);
HaldenModels::WaveformModel toRemote(const Waveforms::WaveformModel& value);
Waveforms::WaveformModel fromRemote(HaldenModels::WaveformModel value);

} // namespace Instruments::Remote
