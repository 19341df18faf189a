/*
 * Translates enumerations between this program and the remote database models, in both directions.
 * Cases are matched by name, not by number, so the two sides may number or order their cases
 * differently. The plain enumerations go through the CASE_TO macro; the waveform model is written
 * out by hand because its two sides do not correspond one to one. A case added to one of the
 * enumerations needs an entry in both directions.
 */
#include "Instruments/definitions/RemoteEnumerations.hpp"

#include <type_traits>

namespace Instruments::Remote {

// Each pair of switches lists the shared case names once in each direction.
#define CASE_TO(Target, name)                                                                                      \
    case std::remove_cvref_t<decltype(value)>::name: return Target::name;

// CASE_TO takes the source enumeration from the type of the parameter, which therefore has to be
// called value in each function that uses the macro. For example, targetWaveform here becomes the
// remote targetWaveform whatever number either side gives it.
HaldenModels::WaveformType toRemote(Waveforms::WaveformType value) {
    using T = HaldenModels::WaveformType;
    // There is no default label, so compilers that check switches over enumerations can warn when
    // a case is not listed.
    switch (value) {
        CASE_TO(T, undefined) CASE_TO(T, highGainWaveform) CASE_TO(T, midGainWaveform) CASE_TO(T, lowGainWaveform)
        CASE_TO(T, velocityGridWaveform) CASE_TO(T, targetWaveform) CASE_TO(T, ionGridWaveform)
        CASE_TO(T, highGainTargetWaveform) CASE_TO(T, lowGainTargetWaveform) CASE_TO(T, accelerationGridWaveform)
        CASE_TO(T, secondaryTargetWaveform) CASE_TO(T, other)
    }
    // Taken when the value matches no listed case, such as a number cast from stored data. The
    // result is the enumeration's zero value, which is not necessarily the case called undefined.
    // The other macro-based conversions end the same way.
    return {};
}

Waveforms::WaveformType fromRemote(HaldenModels::WaveformType value) {
    using T = Waveforms::WaveformType;
    switch (value) {
        CASE_TO(T, undefined) CASE_TO(T, highGainWaveform) CASE_TO(T, midGainWaveform) CASE_TO(T, lowGainWaveform)
        CASE_TO(T, velocityGridWaveform) CASE_TO(T, targetWaveform) CASE_TO(T, ionGridWaveform)
        CASE_TO(T, highGainTargetWaveform) CASE_TO(T, lowGainTargetWaveform) CASE_TO(T, accelerationGridWaveform)
        CASE_TO(T, secondaryTargetWaveform) CASE_TO(T, other)
    }
    return {};
}

HaldenModels::AuxiliaryChannel toRemote(AuxiliaryChannel value) {
    using T = HaldenModels::AuxiliaryChannel;
    switch (value) {
        // The undefined channel is mapped explicitly and so does not depend on the zero value
        // returned at the end.
        CASE_TO(T, wf1) CASE_TO(T, wf2) CASE_TO(T, wf3) CASE_TO(T, wf4) CASE_TO(T, wf5) CASE_TO(T, wf6)
        CASE_TO(T, wf7) CASE_TO(T, wf8) CASE_TO(T, undefined)
    }
    return {};
}

AuxiliaryChannel fromRemote(HaldenModels::AuxiliaryChannel value) {
    using T = AuxiliaryChannel;
    switch (value) {
        CASE_TO(T, wf1) CASE_TO(T, wf2) CASE_TO(T, wf3) CASE_TO(T, wf4) CASE_TO(T, wf5) CASE_TO(T, wf6)
        CASE_TO(T, wf7) CASE_TO(T, wf8) CASE_TO(T, undefined)
    }
    return {};
}

// The two enumerations have different type names, but their case names agree, and that is all the
// macro relies on.
HaldenModels::ElectrodeType toRemote(AuxiliaryElectrodeType value) {
    using T = HaldenModels::ElectrodeType;
    switch (value) { CASE_TO(T, electrode) CASE_TO(T, grid) }
    return {};
}

AuxiliaryElectrodeType fromRemote(HaldenModels::ElectrodeType value) {
    using T = AuxiliaryElectrodeType;
    switch (value) { CASE_TO(T, electrode) CASE_TO(T, grid) }
    return {};
}

HaldenModels::SignalType toRemote(SignalType value) {
    using T = HaldenModels::SignalType;
    switch (value) { CASE_TO(T, collection) CASE_TO(T, influence) }
    return {};
}

SignalType fromRemote(HaldenModels::SignalType value) {
    using T = SignalType;
    switch (value) { CASE_TO(T, collection) CASE_TO(T, influence) }
    return {};
}

HaldenModels::RawDataSource toRemote(Waveforms::RawDataSource value) {
    using T = HaldenModels::RawDataSource;
    switch (value) { CASE_TO(T, dnSignal) CASE_TO(T, waveform) }
    return {};
}

Waveforms::RawDataSource fromRemote(HaldenModels::RawDataSource value) {
    using T = Waveforms::RawDataSource;
    switch (value) { CASE_TO(T, dnSignal) CASE_TO(T, waveform) }
    return {};
}

HaldenModels::RawDataConversionMethod toRemote(Waveforms::RawDataConversionMethod value) {
    using T = HaldenModels::RawDataConversionMethod;
    // The case none is translated like the others, so it stays distinct from a value that is not
    // listed.
    switch (value) { CASE_TO(T, none) CASE_TO(T, factor) CASE_TO(T, table) }
    return {};
}

Waveforms::RawDataConversionMethod fromRemote(HaldenModels::RawDataConversionMethod value) {
    using T = Waveforms::RawDataConversionMethod;
    switch (value) { CASE_TO(T, none) CASE_TO(T, factor) CASE_TO(T, table) }
    return {};
}

HaldenModels::TrendingModel toRemote(Waveforms::TrendingModel value) {
    using T = HaldenModels::TrendingModel;
    switch (value) {
        CASE_TO(T, none) CASE_TO(T, sine) CASE_TO(T, sineLinear) CASE_TO(T, powerLaw) CASE_TO(T, linear)
        CASE_TO(T, tavoCSA)
    }
    return {};
}

Waveforms::TrendingModel fromRemote(HaldenModels::TrendingModel value) {
    using T = Waveforms::TrendingModel;
    switch (value) {
        CASE_TO(T, none) CASE_TO(T, sine) CASE_TO(T, sineLinear) CASE_TO(T, powerLaw) CASE_TO(T, linear)
        CASE_TO(T, tavoCSA)
    }
    return {};
}

#undef CASE_TO

// Not fully reversible: a user model loses its identifier and a triangular grid feature loses its
// kind, so converting back does not restore the original in those two cases.
HaldenModels::WaveformModel toRemote(const Waveforms::WaveformModel& model) {
    using C = Waveforms::WaveformModel::Case;
    using T = HaldenModels::WaveformModel;
    switch (model.kind()) {
    case C::none: return T::none;
    case C::noShielding: return T::noShielding;
    case C::noShieldingImageCharge: return T::noShieldingImageCharge;
    case C::noShieldingImageChargeFlatTarget: return T::noShieldingImageChargeFlatTarget;
    case C::shielding: return T::shielding;
    case C::shieldingImageCharge: return T::shieldingImageCharge;
    case C::userModel: return T::userModel;
    case C::diffuse: return T::diffuse;
    case C::onePulseDiffuse: return T::onePulseDiffuse;
    case C::twoPulsesDiffuse: return T::twoPulsesDiffuse;
    case C::threePulsesDiffuse: return T::threePulsesDiffuse;
    // The remote enumeration receives none for this model, so it comes back from fromRemote as
    // none.
    case C::triangularGridFeature: return T::none;
    }
    return {};
}

Waveforms::WaveformModel fromRemote(HaldenModels::WaveformModel value) {
    using C = Waveforms::WaveformModel::Case;
    using T = HaldenModels::WaveformModel;
    switch (value) {
    // The bare cases convert implicitly to a WaveformModel on return.
    case T::none: return C::none;
    case T::noShielding: return C::noShielding;
    case T::noShieldingImageCharge: return C::noShieldingImageCharge;
    case T::noShieldingImageChargeFlatTarget: return C::noShieldingImageChargeFlatTarget;
    case T::shielding: return C::shielding;
    case T::shieldingImageCharge: return C::shieldingImageCharge;
    // The remote value carries no identifier, so a default UUID fills the place. Callers that need
    // the actual user model have to get its identifier from elsewhere.
    case T::userModel: return Waveforms::WaveformModel::userModel(Support::UUID());
    case T::diffuse: return C::diffuse;
    case T::onePulseDiffuse: return C::onePulseDiffuse;
    case T::twoPulsesDiffuse: return C::twoPulsesDiffuse;
    case T::threePulsesDiffuse: return C::threePulsesDiffuse;
    }
    // Here the result is a default WaveformModel object, not an enumeration's zero value as in the
    // functions above.
    return {};
}

} // namespace Instruments::Remote
