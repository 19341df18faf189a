#include "app/catalog/CatalogEventRow.hpp"

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "spice/SpiceValueFormat.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {
namespace {

using Waveforms::WaveformType;

CatalogEventRow::Charge charge(const Events::ProcessedEvent& event, const ChargeConversions& conversions,
                               WaveformType type) {
    const auto value = conversions.charge(type, event.maximumAmplitude(type));
    return value ? CustomUnits::coulombs(*value) : CustomUnits::zeroCoulombs();
}

} // namespace

CatalogEventRow::CatalogEventRow(Events::ProcessedEvent processedEvent, const ChargeConversions& conversions,
                                 const CatalogGeometry* geometry)
    : processedEvent_(std::move(processedEvent)), instrumentTime_(processedEvent_.instrumentTime()),
      qiMax_(charge(processedEvent_, conversions, WaveformType::ionGridWaveform)),
      qtMax_(charge(processedEvent_, conversions, WaveformType::targetWaveform)),
      qvMax_(charge(processedEvent_, conversions, WaveformType::velocityGridWaveform)) {
    if (!geometry) return;
    const double et = Spice::sclk2et(instrumentTime_, 1, false, geometry->spacecraft);
    for (size_t i = 0; i < geometry->distances.size() && i < distances_.size(); ++i) {
        const auto& item = geometry->distances[i];
        const auto value = item.value(et);
        if (!value) continue;
        distances_[i] = {*value, Spice::formattedValue(item.valueFormat, *value / item.unit) + " " + item.unitName};
    }
}

const CustomUnits::ElectricChargeMeasurementFormatter& CatalogEventRow::chargeFormatter() {
    static const CustomUnits::ElectricChargeMeasurementFormatter formatter(2);
    return formatter;
}

} // namespace Corvale
