#pragma once
// One row of the Event Catalog table: a catalog's processed event (shared,
// read only, with whatever keeps the catalog's events alive),
// its instrument time, the maximum charges of the QI, QT and QV channels in
// coulombs (the channel's maximum amplitude ÷ its conversion factor; 0 C
// without either) and up to three spacecraft distances at the event time
// (number in the observable's base unit, kilometres for distances, and the
// display text: the value ÷ `unit` in the item's `valueFormat`, a blank and
// `unitName`). Rows are immutable and shared between the window's model, its
// table and its event details; two rows are equal when their events' ids are.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CustomUnits/formatters/ElectricChargeMeasurementFormatter.hpp"
#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitElectricCharge.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/catalog/ChargeConversions.hpp"
#include "app/catalog/CatalogGeometry.hpp"
#include "events/records/ProcessedEvent.hpp"

namespace Corvale {

struct CatalogDistance {
    double number = 0;
    std::string text;
};

class CatalogEventRow {
  public:
    using Charge = CustomUnits::Measurement<CustomUnits::UnitElectricCharge>;

    // Without geometry the distances are (0, ""). With it, the event time is
    // converted on the geometry's spacecraft clock and each distance
    // evaluated there; a failing SPICE call throws its SpiceError.
    CatalogEventRow(std::shared_ptr<const Events::ProcessedEvent> processedEvent, const ChargeConversions& conversions,
                    const CatalogGeometry* geometry);
    // The same for a copy of the event.
    CatalogEventRow(Events::ProcessedEvent processedEvent, const ChargeConversions& conversions,
                    const CatalogGeometry* geometry);
    // The distances already evaluated: `values[i]` of the geometry's item i
    // (none: no value), formatted here; no SPICE call.
    using DistanceValues = std::array<std::optional<double>, CatalogGeometry::maximumDistances>;
    CatalogEventRow(std::shared_ptr<const Events::ProcessedEvent> processedEvent, const ChargeConversions& conversions,
                    const CatalogGeometry& geometry, const DistanceValues& values);
    // The row at an instrument time read beforehand, for an event whose time
    // another thread may update meanwhile: the event's own time is not read.
    // With geometry and values the distances are formatted from the values;
    // with geometry alone they are evaluated at that time (throws SpiceError).
    CatalogEventRow(std::shared_ptr<const Events::ProcessedEvent> processedEvent, double instrumentTime,
                    const ChargeConversions& conversions, const CatalogGeometry* geometry,
                    const DistanceValues* values);
    // The geometry's distances at the event's instrument time; throws SpiceError.
    static DistanceValues distanceValues(double instrumentTime, const CatalogGeometry& geometry);

    const Events::ProcessedEvent& processedEvent() const { return *processedEvent_; }
    double instrumentTime() const { return instrumentTime_; }
    const Charge& qiMax() const { return qiMax_; }
    const Charge& qtMax() const { return qtMax_; }
    const Charge& qvMax() const { return qvMax_; }
    const CatalogDistance& distance1() const { return distances_[0]; }
    const CatalogDistance& distance2() const { return distances_[1]; }
    const CatalogDistance& distance3() const { return distances_[2]; }
    const CatalogDistance& distance(size_t index) const { return distances_[index]; }

    const Support::UUID& id() const { return processedEvent_->id(); }
    int64_t eventNumber() const { return processedEvent_->eventNumber(); }
    // -1 without a category, 0 without a peak count.
    int64_t category() const { return processedEvent_->category().value_or(-1); }
    int64_t peakCount() const { return processedEvent_->peakCount().value_or(0); }
    double qiMaxValue() const { return qiMax_.value; }
    double qtMaxValue() const { return qtMax_.value; }
    double qvMaxValue() const { return qvMax_.value; }

    // The charge cells' formatter: at most two significant digits.
    static const CustomUnits::ElectricChargeMeasurementFormatter& chargeFormatter();

    friend bool operator==(const CatalogEventRow& a, const CatalogEventRow& b) { return a.id() == b.id(); }

  private:
    void setDistances(const CatalogGeometry& geometry, const DistanceValues& values);

    std::shared_ptr<const Events::ProcessedEvent> processedEvent_;
    double instrumentTime_;
    Charge qiMax_;
    Charge qtMax_;
    Charge qvMax_;
    std::array<CatalogDistance, CatalogGeometry::maximumDistances> distances_;
};

} // namespace Corvale
