/*
 * Builds one table row from an event, taking each charge from ChargeConversions and each distance
 * from the geometry's items. All constructors end in the one that takes an explicit instrument
 * time, which fills the charges first and then the distances. Distances come either from values
 * handed in or from distanceValues, the only place here that calls SPICE, and setDistances turns
 * them into numbers and texts.
 */
#include "app/catalog/CatalogEventRow.hpp"

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "spice/SpiceValueFormat.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {
namespace {

using Waveforms::WaveformType;

CatalogEventRow::Charge charge(const Events::ProcessedEvent& event, const ChargeConversions& conversions,
                               WaveformType type) {
    // An absent amplitude and an absent factor both arrive here as no value, so the cell shows 0 C
    // in either case.
    const auto value = conversions.charge(type, event.maximumAmplitude(type));
    return value ? CustomUnits::coulombs(*value) : CustomUnits::zeroCoulombs();
}

} // namespace

CatalogEventRow::CatalogEventRow(Events::ProcessedEvent processedEvent, const ChargeConversions& conversions,
                                 const CatalogGeometry* geometry)
    : CatalogEventRow(std::make_shared<const Events::ProcessedEvent>(std::move(processedEvent)), conversions, geometry) {}

// The pointer is passed on by copy: a move could empty it before the neighbouring argument reads
// the instrument time through it.
CatalogEventRow::CatalogEventRow(std::shared_ptr<const Events::ProcessedEvent> processedEvent,
                                 const ChargeConversions& conversions, const CatalogGeometry* geometry)
    : CatalogEventRow(processedEvent, processedEvent->instrumentTime(), conversions, geometry, nullptr) {}

CatalogEventRow::CatalogEventRow(std::shared_ptr<const Events::ProcessedEvent> processedEvent,
                                 const ChargeConversions& conversions, const CatalogGeometry& geometry,
                                 const DistanceValues& values)
    : CatalogEventRow(processedEvent, processedEvent->instrumentTime(), conversions, &geometry, &values) {}

// The parameter is empty once moved, so the charges read the member, which is declared, and
// therefore initialised, before them.
CatalogEventRow::CatalogEventRow(std::shared_ptr<const Events::ProcessedEvent> processedEvent, double instrumentTime,
                                 const ChargeConversions& conversions, const CatalogGeometry* geometry,
                                 const DistanceValues* values)
    : processedEvent_(std::move(processedEvent)), instrumentTime_(instrumentTime),
      qiMax_(charge(*processedEvent_, conversions, WaveformType::ionGridWaveform)),
      qtMax_(charge(*processedEvent_, conversions, WaveformType::targetWaveform)),
      qvMax_(charge(*processedEvent_, conversions, WaveformType::velocityGridWaveform)) {
    if (geometry) setDistances(*geometry, values ? *values : distanceValues(instrumentTime_, *geometry));
}

CatalogEventRow::DistanceValues CatalogEventRow::distanceValues(double instrumentTime, const CatalogGeometry& geometry) {
    DistanceValues values;
    const double et = Spice::sclk2et(instrumentTime, 1, false, geometry.spacecraft);
    // Slots beyond the geometry's last item stay empty.
    for (size_t i = 0; i < geometry.distances.size() && i < values.size(); ++i) values[i] = geometry.distances[i].value(et);
    return values;
}

void CatalogEventRow::setDistances(const CatalogGeometry& geometry, const DistanceValues& values) {
    for (size_t i = 0; i < geometry.distances.size() && i < distances_.size(); ++i) {
        // A distance without a value keeps its default of 0 and an empty text.
        if (!values[i]) continue;
        const auto& item = geometry.distances[i];
        // Only the text is scaled: a value of 120000 with a unit of 1000 is formatted as 120,
        // while the number used for sorting stays 120000.
        distances_[i] = {*values[i], Spice::formattedValue(item.valueFormat, *values[i] / item.unit) + " " + item.unitName};
    }
}

const CustomUnits::ElectricChargeMeasurementFormatter& CatalogEventRow::chargeFormatter() {
    static const CustomUnits::ElectricChargeMeasurementFormatter formatter(2);
    return formatter;
}

} // namespace Corvale
