/*
 * Declares each vocabulary twice: as an enumeration for the program and as an EnumTable
 * specialisation that gives every case its raw number and its text. The two numberings are
 * independent: the enumerations count up from 0, while the tables hold the exchanged numbers, and
 * they differ for SpectrometerPolarity, WaveformType and AuxiliaryChannel. Convert through the
 * table and never by a cast. A new case needs an enumerator, a table row and a larger array size.
 * In every row the text equals the enumerator's own name.
 */
#pragma once
// The instrument and waveform-channel vocabularies of the remote research
// database (instrument, waveform-definition and status records), as wire
// enumerations: see WireEnumeration.hpp for their coding and name rules.

#include <array>
#include <cstdint>

#include "remote-model/WireEnumeration.hpp"

namespace HaldenModels {

// The geometry of the time-of-flight spectrometer.
enum class SpectrometerType { unknown, linear, reflectron };

// The ion detector.
enum class SensorType { unknown, multiplier, microChannelPlate, channeltron };

// Which ions the spectrometer records (raw 0 is negative).
enum class SpectrometerPolarity { positive, negative, dual };

// The time reference of an instrument's spectra.
enum class ReferenceTime { spectrum, triggerTime, spectrometer };

// Where an instrument's event data come from.
enum class EventDataSource { unknown, ccsdsPackets, scopeData, csvData };

// The role of a digitised channel in an event (other is 100, not 11).
enum class WaveformType {
    // Comes first so that a value-initialised WaveformType is undefined.
    undefined,
    highGainWaveform,
    midGainWaveform,
    lowGainWaveform,
    velocityGridWaveform,
    targetWaveform,
    ionGridWaveform,
    highGainTargetWaveform,
    lowGainTargetWaveform,
    accelerationGridWaveform,
    secondaryTargetWaveform,
    other
};

// The auxiliary digitiser channel of a waveform definition (undefined is 999).
enum class AuxiliaryChannel { wf1, wf2, wf3, wf4, wf5, wf6, wf7, wf8, undefined };

// Whether a channel's signal is taken from an electrode or a grid.
enum class ElectrodeType { electrode, grid };

// Whether a channel's signal arises by charge collection or by influence.
enum class SignalType { collection, influence };

// Whether a channel's raw data are a signal in digital numbers or a waveform.
enum class RawDataSource { dnSignal, waveform };

// How digital numbers become physical values.
enum class RawDataConversionMethod { none, factor, table };

// The instrument's operation mode in a status record.
enum class OperationMode { undefined, flyby };

} // namespace HaldenModels

// The tables stand outside HaldenModels because a specialisation has to be declared in a namespace
// that encloses the template, and that one belongs to Support. Each must also be seen before the
// first use of EnumTable for its type, so they stay in the header beside the enumerations.
template <> struct Support::EnumTable<HaldenModels::SpectrometerType> {
    using E = HaldenModels::SpectrometerType;
    static constexpr std::string_view name = "SpectrometerType";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr E fallback = E::unknown;
    // The size is written by hand. Too many rows for it fail to compile, but a size larger than
    // the row count leaves unfilled rows at the end.
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 3> entries{{
        {E::unknown, 0, "unknown"},
        {E::linear, 1, "linear"},
        {E::reflectron, 2, "reflectron"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::SensorType> {
    using E = HaldenModels::SensorType;
    static constexpr std::string_view name = "SensorType";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // The fallback is one of the listed cases, so a detector that falls back looks the same as one
    // recorded as unknown.
    static constexpr E fallback = E::unknown;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 4> entries{{
        {E::unknown, 0, "unknown"},
        {E::multiplier, 1, "multiplier"},
        {E::microChannelPlate, 2, "microChannelPlate"},
        {E::channeltron, 3, "channeltron"},
    }};
};

// Here a cast gives the wrong sign: positive has the value 0 in the program but raw 1, and
// negative has 1 but raw 0.
template <> struct Support::EnumTable<HaldenModels::SpectrometerPolarity> {
    using E = HaldenModels::SpectrometerPolarity;
    static constexpr std::string_view name = "SpectrometerPolarity";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // This vocabulary has no unknown case, so the fallback is a real polarity and cannot be told
    // from a recorded one.
    static constexpr E fallback = E::positive;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 3> entries{{
        {E::positive, 1, "positive"},
        {E::negative, 0, "negative"},
        {E::dual, 2, "dual"},
    }};
};

// Names no fallback, unlike most tables here; SignalType is the other one without.
template <> struct Support::EnumTable<HaldenModels::ReferenceTime> {
    using E = HaldenModels::ReferenceTime;
    static constexpr std::string_view name = "ReferenceTime";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 3> entries{{
        {E::spectrum, 0, "spectrum"},
        {E::triggerTime, 1, "triggerTime"},
        {E::spectrometer, 2, "spectrometer"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::EventDataSource> {
    using E = HaldenModels::EventDataSource;
    static constexpr std::string_view name = "EventDataSource";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // Also the value of a value-initialised EventDataSource, since unknown is the first
    // enumerator.
    static constexpr E fallback = E::unknown;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 4> entries{{
        {E::unknown, 0, "unknown"},
        {E::ccsdsPackets, 1, "ccsdsPackets"},
        {E::scopeData, 2, "scopeData"},
        {E::csvData, 3, "csvData"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::WaveformType> {
    using E = HaldenModels::WaveformType;
    static constexpr std::string_view name = "WaveformType";
    static constexpr bool wire = true;
    // False here and in OperationMode, true in the other tables.
    static constexpr bool listsCases = false;
    static constexpr E fallback = E::undefined;
    // The raw numbers run from 0 to 10 and then jump to 100, while other has the value 11 in the
    // program. 100 still fits int8_t, whose largest value is 127.
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 12> entries{{
        {E::undefined, 0, "undefined"},
        {E::highGainWaveform, 1, "highGainWaveform"},
        {E::midGainWaveform, 2, "midGainWaveform"},
        {E::lowGainWaveform, 3, "lowGainWaveform"},
        {E::velocityGridWaveform, 4, "velocityGridWaveform"},
        {E::targetWaveform, 5, "targetWaveform"},
        {E::ionGridWaveform, 6, "ionGridWaveform"},
        {E::highGainTargetWaveform, 7, "highGainTargetWaveform"},
        {E::lowGainTargetWaveform, 8, "lowGainTargetWaveform"},
        {E::accelerationGridWaveform, 9, "accelerationGridWaveform"},
        {E::secondaryTargetWaveform, 10, "secondaryTargetWaveform"},
        {E::other, 100, "other"},
    }};
};

// Raw numbers start at 1, so each channel's raw number is one more than its enumerator value: wf1
// is 0 in the program and 1 here, wf8 is 7 and 8.
template <> struct Support::EnumTable<HaldenModels::AuxiliaryChannel> {
    using E = HaldenModels::AuxiliaryChannel;
    static constexpr std::string_view name = "AuxiliaryChannel";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // Differs from the value-initialised state, which is wf1.
    static constexpr E fallback = E::undefined;
    // The raw type is int64_t because 999 does not fit int8_t.
    static constexpr std::array<Support::EnumEntry<E, int64_t>, 9> entries{{
        {E::wf1, 1, "wf1"},
        {E::wf2, 2, "wf2"},
        {E::wf3, 3, "wf3"},
        {E::wf4, 4, "wf4"},
        {E::wf5, 5, "wf5"},
        {E::wf6, 6, "wf6"},
        {E::wf7, 7, "wf7"},
        {E::wf8, 8, "wf8"},
        {E::undefined, 999, "undefined"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::ElectrodeType> {
    using E = HaldenModels::ElectrodeType;
    static constexpr std::string_view name = "ElectrodeType";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // Like polarity, this has no unknown case, so a fallback reads as an ordinary electrode.
    static constexpr E fallback = E::electrode;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 2> entries{{
        {E::electrode, 0, "electrode"},
        {E::grid, 1, "grid"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::SignalType> {
    using E = HaldenModels::SignalType;
    static constexpr std::string_view name = "SignalType";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // With no fallback named, both numbers stand for a real kind of signal and neither means
    // unknown.
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 2> entries{{
        {E::collection, 0, "collection"},
        {E::influence, 1, "influence"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::RawDataSource> {
    using E = HaldenModels::RawDataSource;
    static constexpr std::string_view name = "RawDataSource";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // The fallback is the second case, so it differs from a value-initialised RawDataSource, which
    // is dnSignal.
    static constexpr E fallback = E::waveform;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 2> entries{{
        {E::dnSignal, 0, "dnSignal"},
        {E::waveform, 1, "waveform"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::RawDataConversionMethod> {
    using E = HaldenModels::RawDataConversionMethod;
    static constexpr std::string_view name = "RawDataConversionMethod";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // Falls back to no conversion, which is also the value-initialised state.
    static constexpr E fallback = E::none;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 3> entries{{
        {E::none, 0, "none"},
        {E::factor, 1, "factor"},
        {E::table, 2, "table"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::OperationMode> {
    using E = HaldenModels::OperationMode;
    static constexpr std::string_view name = "OperationMode";
    static constexpr bool wire = true;
    static constexpr bool listsCases = false;
    static constexpr E fallback = E::undefined;
    // The raw type is int64_t although both numbers would fit int8_t; keep it in step with code
    // that names the raw type.
    static constexpr std::array<Support::EnumEntry<E, int64_t>, 2> entries{{
        {E::undefined, 0, "undefined"},
        {E::flyby, 1, "flyby"},
    }};
};
