#pragma once
// What fills the rows of the auxiliary waveform editor: the titles and help
// texts of its labelled rows and the choice lists of its pickers, each item
// with its label and value in the order shown.

#include <QString>

#include <string>
#include <vector>

#include "Instruments/definitions/WaveformDefinition.hpp"
#include "InstrumentsUI/views/ChoicePicker.hpp"

namespace InstrumentsUI::AuxiliaryRows {

struct Label {
    QString title;
    QString help; // empty for a title only
};

Label waveformTypeLabel();
Label identifierLabel();
Label rawDataLabel();
Label rawConversionLabel();

// The auxiliary waveform types; the time-of-flight ones are never offered.
std::vector<Choice<Waveforms::WaveformType>> waveformTypes();
// "WF 1" to "WF 8", and "WF 999".
std::vector<Choice<Instruments::AuxiliaryChannel>> channels();
std::vector<Choice<Waveforms::RawDataSource>> rawDataSources();
// Factor, table, none.
std::vector<Choice<Waveforms::RawDataConversionMethod>> conversionMethods();
// "None" first (valued with the current name) when the current name is not
// one of the tables, then each table by its name.
std::vector<Choice<std::string>> conversionTables(const std::string& current, const std::vector<std::string>& tables);
std::vector<Choice<Instruments::AuxiliaryElectrodeType>> electrodeTypes();
std::vector<Choice<Instruments::SignalType>> signalTypes();
std::vector<Choice<Instruments::GridFeatureType>> featureTypes();
// The built-in models, then the registered user models, each labelled "User".
std::vector<Choice<Waveforms::WaveformModel>> waveformModels();
std::vector<Choice<Waveforms::TrendingModel>> trendModels();

} // namespace InstrumentsUI::AuxiliaryRows
