/*
 * Supplies the labels and picker choices as plain values, built afresh on each call, with no state
 * kept here. The choices come from three kinds of source: lists written out below, lists taken
 * from the Waveforms and Support types, and the table names a caller passes in. Each choice pairs
 * the text shown with the value it stands for, and the order of a list is the order in which its
 * choices are pushed. A value left out of a written-out list therefore gets no choice, even if its
 * enum has it.
 */
#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionRows.hpp"

#include <algorithm>

namespace InstrumentsUI::AuxiliaryRows {

using Instruments::AuxiliaryChannel;
using Instruments::GridFeatureType;
using Waveforms::WaveformType;

namespace {
// Passes the length explicitly because a string view need not end in a null character.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
} // namespace

Label waveformTypeLabel() { return {"Waveform Type", "The physical quantity that this waveform describes."}; }

Label identifierLabel() {
    return {"Identifier",
            "Auxiliary waveform definitions are enumerated by an unique identifier. This identifier is used to "
            "determine the position of the corresponding waveform within a set of waveforms associated with an "
            "event."};
}

Label rawDataLabel() { return {"Raw Data", "The raw data representation of the auxiliary signal."}; }

Label rawConversionLabel() {
    return {"Raw Conversion", "The method to be used to convert the raw data representation of the auxiliary signal "
                              "into its physical representation."};
}

std::vector<Choice<WaveformType>> waveformTypes() {
    std::vector<Choice<WaveformType>> list;
    // Written out by hand, so a new waveform type is offered only once it is added to these
    // braces.
    for (auto type : {WaveformType::velocityGridWaveform, WaveformType::targetWaveform, WaveformType::ionGridWaveform,
                      WaveformType::highGainTargetWaveform, WaveformType::lowGainTargetWaveform,
                      WaveformType::accelerationGridWaveform, WaveformType::secondaryTargetWaveform, WaveformType::other})
        list.push_back({qText(Waveforms::shortName(type)), type});
    return list;
}

std::vector<Choice<AuxiliaryChannel>> channels() {
    std::vector<Choice<AuxiliaryChannel>> list;
    for (auto channel : {AuxiliaryChannel::wf1, AuxiliaryChannel::wf2, AuxiliaryChannel::wf3, AuxiliaryChannel::wf4,
                         AuxiliaryChannel::wf5, AuxiliaryChannel::wf6, AuxiliaryChannel::wf7, AuxiliaryChannel::wf8,
                         AuxiliaryChannel::undefined})
        list.push_back({"WF " + QString::fromStdString(Instruments::channelNumberText(channel)), channel});
    return list;
}

std::vector<Choice<Waveforms::RawDataSource>> rawDataSources() {
    return {{"DN", Waveforms::RawDataSource::dnSignal}, {"V", Waveforms::RawDataSource::waveform}};
}

// Which methods are offered, and in what order, is decided by auxiliaryConversionMethods(); only
// the labels are chosen here. Anything that is neither factor nor table is labelled "None", so a
// further method would need its own label to be told apart.
std::vector<Choice<Waveforms::RawDataConversionMethod>> conversionMethods() {
    using M = Waveforms::RawDataConversionMethod;
    std::vector<Choice<M>> list;
    for (auto method : Waveforms::auxiliaryConversionMethods())
        list.push_back({method == M::factor ? "Factor" : method == M::table ? "Table" : "None", method});
    return list;
}

std::vector<Choice<std::string>> conversionTables(const std::string& current, const std::vector<std::string>& tables) {
    std::vector<Choice<std::string>> list;
    // The extra choice carries the current name as its value, so the list always has an entry for
    // it. With tables "A" and "B", a current "X" gives None (value "X"), A, B, while a current "A"
    // gives just A, B. Without tables, only "None" is left.
    if (std::find(tables.begin(), tables.end(), current) == tables.end()) list.push_back({"None", current});
    for (const auto& table : tables) list.push_back({QString::fromStdString(table), table});
    return list;
}

std::vector<Choice<Instruments::AuxiliaryElectrodeType>> electrodeTypes() {
    return {{"Electrode", Instruments::AuxiliaryElectrodeType::electrode},
            {"Grid", Instruments::AuxiliaryElectrodeType::grid}};
}

std::vector<Choice<Instruments::SignalType>> signalTypes() {
    return {{"Charge Collection", Instruments::SignalType::collection},
            {"Influence Charge", Instruments::SignalType::influence}};
}

std::vector<Choice<GridFeatureType>> featureTypes() {
    std::vector<Choice<GridFeatureType>> list;
    // Follows the enum's own table, so its texts and order apply here unchanged.
    for (const auto& entry : Support::EnumTable<GridFeatureType>::entries)
        list.push_back({qText(entry.text), entry.value});
    return list;
}

std::vector<Choice<Waveforms::WaveformModel>> waveformModels() {
    std::vector<Choice<Waveforms::WaveformModel>> list;
    // Asks for the models on each call; a list built earlier does not change by itself.
    for (const auto& model : Waveforms::WaveformModel::allCases())
        list.push_back({QString::fromStdString(model.label()), model});
    return list;
}

std::vector<Choice<Waveforms::TrendingModel>> trendModels() {
    using T = Waveforms::TrendingModel;
    return {{"None", T::none},           {"Sine", T::sine},     {"Sine + Linear", T::sineLinear},
            {"Power Law", T::powerLaw}, {"Linear", T::linear}, {"TAVO CSA", T::tavoCSA}};
}

} // namespace InstrumentsUI::AuxiliaryRows
