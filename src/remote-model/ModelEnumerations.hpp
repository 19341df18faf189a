#pragma once
// The model choices an event record of the remote research database carries
// (background, noise, line shape, waveform fit, baseline trend), as wire
// enumerations: see WireEnumeration.hpp for their coding and name rules.

#include <array>
#include <cstdint>

#include "remote-model/WireEnumeration.hpp"

namespace HaldenModels {

// The background model of a spectrum.
enum class BackgroundModel { none, flat, userAssigned, constrainedSplines };

// The noise model of a spectrum.
enum class NoiseModel { gaussian, poisson };

// The peak-profile model of a time-of-flight line; raw 13 names no case and
// gsRinging (raw 14) reads the name text "gs+R".
enum class LineShapeModel {
    none,
    gs,
    gsRinging,
    fs,
    poisson,
    lte,
    emg,
    emg2,
    emg3,
    nsemg,
    hemg11,
    hemg22,
    hemg33,
    user
};

// The model fitted to a charge waveform of an impact; raw 6 names no case.
enum class WaveformModel {
    none,
    noShielding,
    noShieldingImageCharge,
    noShieldingImageChargeFlatTarget,
    shielding,
    shieldingImageCharge,
    userModel,
    diffuse,
    onePulseDiffuse,
    twoPulsesDiffuse,
    threePulsesDiffuse
};

// The model of a waveform's slow baseline trend.
enum class TrendingModel { none, sine, sineLinear, powerLaw, linear, tavoCSA };

} // namespace HaldenModels

template <> struct Support::EnumTable<HaldenModels::BackgroundModel> {
    using E = HaldenModels::BackgroundModel;
    static constexpr std::string_view name = "BackgroundModel";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 4> entries{{
        {E::none, 0, "none"},
        {E::flat, 1, "flat"},
        {E::userAssigned, 2, "userAssigned"},
        {E::constrainedSplines, 3, "constrainedSplines"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::NoiseModel> {
    using E = HaldenModels::NoiseModel;
    static constexpr std::string_view name = "NoiseModel";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 2> entries{{
        {E::gaussian, 0, "gaussian"},
        {E::poisson, 1, "poisson"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::LineShapeModel> {
    using E = HaldenModels::LineShapeModel;
    static constexpr std::string_view name = "LineShapeModel";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr E fallback = E::none;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 14> entries{{
        {E::none, 0, "none"},
        {E::gs, 11, "gs"},
        {E::gsRinging, 14, "gs+R"},
        {E::fs, 3, "fs"},
        {E::poisson, 4, "poisson"},
        {E::lte, 1, "lte"},
        {E::emg, 2, "emg"},
        {E::emg2, 6, "emg2"},
        {E::emg3, 7, "emg3"},
        {E::nsemg, 5, "nsemg"},
        {E::hemg11, 8, "hemg11"},
        {E::hemg22, 9, "hemg22"},
        {E::hemg33, 10, "hemg33"},
        {E::user, 12, "user"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::WaveformModel> {
    using E = HaldenModels::WaveformModel;
    static constexpr std::string_view name = "WaveformModel";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr E fallback = E::none;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 11> entries{{
        {E::none, 0, "none"},
        {E::noShielding, 1, "noShielding"},
        {E::noShieldingImageCharge, 2, "noShieldingImageCharge"},
        {E::noShieldingImageChargeFlatTarget, 7, "noShieldingImageChargeFlatTarget"},
        {E::shielding, 3, "shielding"},
        {E::shieldingImageCharge, 4, "shieldingImageCharge"},
        {E::userModel, 5, "userModel"},
        {E::diffuse, 11, "diffuse"},
        {E::onePulseDiffuse, 8, "onePulseDiffuse"},
        {E::twoPulsesDiffuse, 9, "twoPulsesDiffuse"},
        {E::threePulsesDiffuse, 10, "threePulsesDiffuse"},
    }};
};

template <> struct Support::EnumTable<HaldenModels::TrendingModel> {
    using E = HaldenModels::TrendingModel;
    static constexpr std::string_view name = "TrendingModel";
    static constexpr bool wire = true;
    static constexpr bool listsCases = false;
    static constexpr E fallback = E::none;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 6> entries{{
        {E::none, 0, "none"},
        {E::sine, 1, "sine"},
        {E::sineLinear, 2, "sineLinear"},
        {E::powerLaw, 3, "powerLaw"},
        {E::linear, 4, "linear"},
        {E::tavoCSA, 5, "tavoCSA"},
    }};
};
