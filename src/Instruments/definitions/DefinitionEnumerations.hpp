#pragma once
// The kinds and roles of the parts of an instrument definition: what an
// auxiliary sensor is and what it measures, the role of an electrode voltage,
// where event data come from, what event times refer to, the detector, the
// time-of-flight geometry and how the stretch parameter is found. Each is
// coded as its raw integer (position in the declaration); a stored integer
// without a case reads back as the first case.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Instruments {

enum class AuxiliaryElectrodeType { electrode, grid };
enum class SignalType { collection, influence };
enum class ElectrodeType { other, accelerationV, reflectronV, detectorV, focusing1V, focusing2V, focusing3V };
enum class EventDataSource { unknown, ccsdsPackets, scopeData, csvData };
enum class ReferenceTime { spectrum, triggerTime, spectrometer };
enum class SensorType { unknown, multiplier, microChannelPlate, channeltron };
enum class SpectrometerType { unknown, linear, reflectron };
enum class StretchParameterType { fix, variable, script };

// The display text (the table text of each case).
template <Support::RawEnumeration E>
std::string_view description(E value) {
    return Support::text(value);
}

// Case names as the built-in catalogues write them. Only "electrode" names an
// electrode and only "influence" an influence signal; every other text gives
// the other case. Electrode types fall back to `other`.
AuxiliaryElectrodeType auxiliaryElectrodeType(std::string_view caseName);
SignalType signalType(std::string_view caseName);
ElectrodeType electrodeType(std::string_view caseName);
std::string_view caseName(ElectrodeType type);

std::string_view shortName(ElectrodeType type);
std::string_view shortName(EventDataSource source);
std::string_view shortName(ReferenceTime time);

AuxiliaryElectrodeType randomAuxiliaryElectrodeType();
ElectrodeType randomElectrodeType();
EventDataSource randomEventDataSource();

std::vector<std::string_view> eventDataSourceDescriptions();
// The picker order: linear, reflectron, unknown.
const std::vector<SpectrometerType>& listedSpectrometerTypes();

// Database reading of the definition enumerations: the case of the stored
// code, else the first case.
template <Support::RawEnumeration E>
struct FirstCaseDatabaseValue {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(E value) { return Support::rawValue(value); }
    static E fromDatabase(int64_t stored) {
        return Support::fromRaw<E>(stored).value_or(Support::EnumTable<E>::entries[0].value);
    }
};

} // namespace Instruments

#define INSTRUMENTS_FIRST_CASE_DATABASE_VALUE(E)                                                                  \
    template <>                                                                                                    \
    struct Support::DatabaseValue<E> : Instruments::FirstCaseDatabaseValue<E> {};

template <>
struct Support::EnumTable<Instruments::AuxiliaryElectrodeType> {
    using T = Instruments::AuxiliaryElectrodeType;
    static constexpr std::string_view name = "AuxiliaryElectrodeType";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 2> entries{{
        {T::electrode, 0, "Electrode"},
        {T::grid, 1, "Grid"},
    }};
};

template <>
struct Support::EnumTable<Instruments::SignalType> {
    using T = Instruments::SignalType;
    static constexpr std::string_view name = "SignalType";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 2> entries{{
        {T::collection, 0, "Charge Collection"},
        {T::influence, 1, "Influence Charge"},
    }};
};

template <>
struct Support::EnumTable<Instruments::ElectrodeType> {
    using T = Instruments::ElectrodeType;
    static constexpr std::string_view name = "ElectrodeType";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 7> entries{{
        {T::other, 0, "Undefined electrode type"},
        {T::accelerationV, 1, "Acceleration voltage"},
        {T::reflectronV, 2, "Reflectron voltage"},
        {T::detectorV, 3, "Detector voltage"},
        {T::focusing1V, 4, "Focusing 1 voltage"},
        {T::focusing2V, 5, "Focusing 2 voltage"},
        {T::focusing3V, 6, "Focusing 3 voltage"},
    }};
};

template <>
struct Support::EnumTable<Instruments::EventDataSource> {
    using T = Instruments::EventDataSource;
    static constexpr std::string_view name = "EventDataSource";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 4> entries{{
        {T::unknown, 0, "Unknown Data Source"},
        {T::ccsdsPackets, 1, "CCSDS Packets"},
        {T::scopeData, 2, "Scope Files"},
        {T::csvData, 3, "CSV Data"},
    }};
};

template <>
struct Support::EnumTable<Instruments::ReferenceTime> {
    using T = Instruments::ReferenceTime;
    static constexpr std::string_view name = "ReferenceTime";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 3> entries{{
        {T::spectrum, 0, "Spectrum"},
        {T::triggerTime, 1, "Trigger Time"},
        {T::spectrometer, 2, "Spectrometer Defined"},
    }};
};

template <>
struct Support::EnumTable<Instruments::SensorType> {
    using T = Instruments::SensorType;
    static constexpr std::string_view name = "SensorType";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 4> entries{{
        {T::unknown, 0, "Unknown"},
        {T::multiplier, 1, "Multiplier"},
        {T::microChannelPlate, 2, "MCP"},
        {T::channeltron, 3, "Channeltron"},
    }};
};

template <>
struct Support::EnumTable<Instruments::SpectrometerType> {
    using T = Instruments::SpectrometerType;
    static constexpr std::string_view name = "SpectrometerType";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 3> entries{{
        {T::unknown, 0, "Unknown"},
        {T::linear, 1, "Linear"},
        {T::reflectron, 2, "Reflectron"},
    }};
};

template <>
struct Support::EnumTable<Instruments::StretchParameterType> {
    using T = Instruments::StretchParameterType;
    static constexpr std::string_view name = "StretchParameterType";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 3> entries{{
        {T::fix, 0, "Fix"},
        {T::variable, 1, "Variable"},
        {T::script, 2, "Python Script"},
    }};
};

INSTRUMENTS_FIRST_CASE_DATABASE_VALUE(Instruments::AuxiliaryElectrodeType)
INSTRUMENTS_FIRST_CASE_DATABASE_VALUE(Instruments::SignalType)
INSTRUMENTS_FIRST_CASE_DATABASE_VALUE(Instruments::ElectrodeType)
INSTRUMENTS_FIRST_CASE_DATABASE_VALUE(Instruments::EventDataSource)
INSTRUMENTS_FIRST_CASE_DATABASE_VALUE(Instruments::ReferenceTime)
INSTRUMENTS_FIRST_CASE_DATABASE_VALUE(Instruments::SensorType)
INSTRUMENTS_FIRST_CASE_DATABASE_VALUE(Instruments::SpectrometerType)
INSTRUMENTS_FIRST_CASE_DATABASE_VALUE(Instruments::StretchParameterType)
