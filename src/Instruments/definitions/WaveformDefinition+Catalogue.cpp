// A waveform definition from one dictionary of the built-in instrument
// catalogue. Lenient: a missing entry, or one of another kind, takes its
// default; the result is always complete.

#include "Instruments/definitions/CatalogueValues.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"

namespace Instruments {

// Starts from a default definition and overwrites it entry by entry. The order is free except for
// the grid sensor at the end, which uses the distance read before it.
WaveformDefinition WaveformDefinition::fromCatalogue(const Catalogue::Dictionary& dictionary) {
    using namespace Catalogue;
    WaveformDefinition d;
    // Without a parsable text the definition keeps the uuid it was constructed with.
    if (auto parsed = Support::UUID::parse(text(dictionary, "uuid").value_or(""))) d.uuid = *parsed;
    const int64_t id = integer(dictionary, "id").value_or(0);
    // Catalogue ids count from 0 and channels from 1, so id 0 asks for channel 1. The largest
    // integer is caught first because adding 1 would overflow; it falls back to wf1, as does a
    // number without a channel.
    d.channel = (id == INT64_MAX ? std::nullopt : auxiliaryChannel(id + 1)).value_or(AuxiliaryChannel::wf1);
    // A missing entry is looked up as raw value 0, while a number that matches no case becomes
    // undefined.
    d.waveformType = Support::fromRaw<Waveforms::WaveformType>(integer(dictionary, "waveformType").value_or(0))
                         .value_or(Waveforms::WaveformType::undefined);
    d.name = text(dictionary, "name").value_or("");
    d.shortName = text(dictionary, "shortName").value_or("");
    d.symbol = text(dictionary, "symbol").value_or("?");
    // Anything but the exact text dnSignal selects waveform, including a misspelling.
    d.rawDataSource = text(dictionary, "rawDataSource").value_or("waveform") == "dnSignal"
                          ? Waveforms::RawDataSource::dnSignal
                          : Waveforms::RawDataSource::waveform;
    d.conversion = float(number(dictionary, "conversion").value_or(1.0));
    d.conversionTable = text(dictionary, "conversionTable").value_or("");
    d.electrodeType = auxiliaryElectrodeType(text(dictionary, "electrodeType").value_or("grid"));
    // The qualifier is needed because the member of the same name hides the free function inside
    // this class.
    d.signalType = Instruments::signalType(text(dictionary, "signalType").value_or("collection"));
    d.transmission = float(number(dictionary, "transmission").value_or(0.0));
    d.unit = text(dictionary, "unit").value_or("");
    d.hasImpactChargeFeature = boolean(dictionary, "hasImpactChargeFeature").value_or(false);
    d.impactChargeFeatureIsMaximumAmplitude = boolean(dictionary, "impactChargeFeatureIsMaximumAmplitude").value_or(false);
    d.auxiliaryHasDustChargeFeature = boolean(dictionary, "auxiliaryHasDustChargeFeature").value_or(false);
    d.dustChargeIsGridFeatureAmplitude = boolean(dictionary, "dustChargeIsGridFeatureAmplitude").value_or(false);
    d.gridToTargetDistance = number(dictionary, "gridToTargetDistance").value_or(0.0);
    d.hasBulge = boolean(dictionary, "hasBulge").value_or(false);
    d.isReference = boolean(dictionary, "isReference").value_or(false);
    d.isReferenceForAlternateTarget = boolean(dictionary, "isReferenceForAlternateTarget").value_or(false);
    d.scalingFactor = float(number(dictionary, "transmission").value_or(1.0));
    d.processingScript = text(dictionary, "processingScript").value_or("");
    // An unknown model name gives the default-constructed model rather than an error.
    d.waveformModel =
        Waveforms::WaveformModel::fromName(text(dictionary, "waveformModel").value_or("")).value_or(Waveforms::WaveformModel());
    // The catalogue holds just a flag for the grid feature, so a sensor with one grid is made up
    // here, placed at the grid-to-target distance in metres. Without the flag the sensor
    // definition keeps its default.
    if (boolean(dictionary, "auxiliaryHasGridFeature").value_or(false)) {
        GridDefinition grid(std::nullopt, "", meters(d.gridToTargetDistance), degrees(0), false, 1.0);
        d.gridSensorDefinition = GridSensorDefinition(std::nullopt, "", GridFeatureType::triangle, {grid});
    }
    return d;
}

} // namespace Instruments
