#pragma once
// How a channel's raw amplitudes become physical ones (none, by the channel's
// factor, or through a DN-to-volt conversion table), and what the raw data are
// (digital numbers or stored amplitudes). Waveforms, instrument definitions and
// the editors store both as their raw integers.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Waveforms {

enum class RawDataConversionMethod { none, factor, table };

enum class RawDataSource { dnSignal, waveform };

// Choices for the auxiliary-channel editor (factor, table, none) and the
// spectrometer editors (none, factor, table).
inline std::vector<RawDataConversionMethod> auxiliaryConversionMethods() {
    return {RawDataConversionMethod::factor, RawDataConversionMethod::table, RawDataConversionMethod::none};
}
inline std::vector<RawDataConversionMethod> spectrometerConversionMethods() {
    return {RawDataConversionMethod::none, RawDataConversionMethod::factor, RawDataConversionMethod::table};
}

// "dnSignal" gives dnSignal, every other text waveform.
inline RawDataSource rawDataSource(std::string_view text) {
    return text == "dnSignal" ? RawDataSource::dnSignal : RawDataSource::waveform;
}

// Factor from coulombs to the unit of a channel's gain: fC for DN channels, pC for volt channels.
inline float gainUnitScale(RawDataSource source) { return source == RawDataSource::dnSignal ? 1e15f : 1e12f; }

} // namespace Waveforms

template <>
struct Support::EnumTable<Waveforms::RawDataConversionMethod> {
    using M = Waveforms::RawDataConversionMethod;
    static constexpr std::string_view name = "RawDataConversionMethod";
    static constexpr std::array<Support::EnumEntry<M, int64_t>, 3> entries{{
        {M::none, 0, "None"},
        {M::factor, 1, "Factor"},
        {M::table, 2, "Table"},
    }};
};

template <>
struct Support::EnumTable<Waveforms::RawDataSource> {
    using S = Waveforms::RawDataSource;
    static constexpr std::string_view name = "RawDataSource";
    static constexpr std::array<Support::EnumEntry<S, int64_t>, 2> entries{{
        {S::dnSignal, 0, "DN"},
        {S::waveform, 1, "V"},
    }};
};

template <>
struct Support::DatabaseValue<Waveforms::RawDataConversionMethod> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Waveforms::RawDataConversionMethod m) { return Support::rawValue(m); }
    static Waveforms::RawDataConversionMethod fromDatabase(int64_t v) {
        return v == 1   ? Waveforms::RawDataConversionMethod::factor
               : v == 2 ? Waveforms::RawDataConversionMethod::table
                        : Waveforms::RawDataConversionMethod::none;
    }
};

template <>
struct Support::DatabaseValue<Waveforms::RawDataSource> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Waveforms::RawDataSource s) { return Support::rawValue(s); }
    static Waveforms::RawDataSource fromDatabase(int64_t v) {
        return v == 0 ? Waveforms::RawDataSource::dnSignal : Waveforms::RawDataSource::waveform;
    }
};
