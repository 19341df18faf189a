/*
 * Maps the definition enumerations to and from catalogue case names, short labels and random
 * cases. The name arrays are indexed by enumerator position, so inserting or reordering an
 * enumerator means changing its arrays in step. The random draws and the data source descriptions
 * instead walk the enumeration table and follow it by themselves.
 */
#include "Instruments/definitions/DefinitionEnumerations.hpp"

#include <random>

namespace Instruments {

namespace {

// Entry i names the enumerator at position i; electrodeType searches this array and caseName
// indexes it, so the two stay inverse to each other.
constexpr std::array<std::string_view, 7> electrodeCaseNames{
    "other", "accelerationV", "reflectronV", "detectorV", "focusing1V", "focusing2V", "focusing3V"};

template <Support::RawEnumeration E>
E randomCase() {
    // Each thread seeds its own engine per enumeration, so no lock is needed.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    const auto& entries = Support::EnumTable<E>::entries;
    // Both bounds are inclusive, hence size − 1. Fallback cases such as other or unknown can be
    // drawn too.
    std::uniform_int_distribution<size_t> draw(0, entries.size() - 1);
    return entries[draw(engine)].value;
}

} // namespace

// The match is exact and case-sensitive: the display text "Electrode" would give grid.
AuxiliaryElectrodeType auxiliaryElectrodeType(std::string_view caseName) {
    return caseName == "electrode" ? AuxiliaryElectrodeType::electrode : AuxiliaryElectrodeType::grid;
}

SignalType signalType(std::string_view caseName) {
    return caseName == "influence" ? SignalType::influence : SignalType::collection;
}

ElectrodeType electrodeType(std::string_view caseName) {
    for (size_t i = 0; i < electrodeCaseNames.size(); ++i)
        if (electrodeCaseNames[i] == caseName) return ElectrodeType(i);
    return ElectrodeType::other;
}

std::string_view caseName(ElectrodeType type) { return electrodeCaseNames[size_t(type)]; }

std::string_view shortName(ElectrodeType type) {
    static constexpr std::array<std::string_view, 7> names{
        "Other", "Target V", "Reflectron V", "Detector V", "Focusing 1 V", "Focusing 2 V", "Focusing 3 V"};
    return names[size_t(type)];
}

std::string_view shortName(EventDataSource source) {
    static constexpr std::array<std::string_view, 4> names{"Unknown", "Packets", "Scope", "CSV"};
    return names[size_t(source)];
}

std::string_view shortName(ReferenceTime time) {
    static constexpr std::array<std::string_view, 3> names{"Spectrum", "Trigger", "Spectrometer"};
    return names[size_t(time)];
}

AuxiliaryElectrodeType randomAuxiliaryElectrodeType() { return randomCase<AuxiliaryElectrodeType>(); }
ElectrodeType randomElectrodeType() { return randomCase<ElectrodeType>(); }
EventDataSource randomEventDataSource() { return randomCase<EventDataSource>(); }

std::vector<std::string_view> eventDataSourceDescriptions() {
    std::vector<std::string_view> texts;
    for (const auto& entry : Support::EnumTable<EventDataSource>::entries) texts.push_back(entry.text);
    return texts;
}

// The list is built once on the first call, and the returned reference stays valid until program
// exit.
const std::vector<SpectrometerType>& listedSpectrometerTypes() {
    static const std::vector<SpectrometerType> listed{SpectrometerType::linear, SpectrometerType::reflectron,
                                                      SpectrometerType::unknown};
    return listed;
}

} // namespace Instruments
