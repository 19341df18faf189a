#pragma once
// What the Event Catalog window's event details show of the selected row:
// the time-of-flight peak count, the impact charges of the three charge
// channels (with this window's own conversion factors), the signal-to-noise
// values, the rise times, and the peak plot. Every text is empty, never
// absent, when the row or a value it needs is missing.
//
// Peak plot: peaks 1 to min(peakCount, 5) of the mid-gain channel, heights
// (amplitude − tofMean) ÷ (first peak's amplitude − tofMean). No plot data
// without a row, a peak count of at least 1, a mean, a readable peak, or
// when the first peak stands at the mean (a zero reference height).
//
// One thread (the window's).

#include <memory>
#include <optional>
#include <string>

#include "app/catalog/CatalogEventRow.hpp"
#include "app/catalog/ChargeConversions.hpp"
#include "app/catalog/EventCatatalogEventPlotData.hpp"
#include "events/records/ProcessedEventParameter.hpp"

namespace Instruments {
class Spectrometer;
}

namespace Corvale {

class EventCatatalogEventDetailsViewModel {
  public:
    using Row = std::shared_ptr<const CatalogEventRow>;

    const Row& catalogEvent() const { return catalogEvent_; }
    // Stores the row and makes new plot data (a new id, also for the same row).
    void setCatalogEvent(Row row);
    const std::optional<EventCatatalogEventPlotData>& plotData() const { return plotData_; }

    // The count, a blank and "Peak" (exactly 1) or "Peaks".
    std::string peaksText() const;
    std::string signalToNoiseText(Events::ProcessedEventParameter parameter) const;
    std::string chargeText(Waveforms::WaveformType type) const;
    std::string riseTimeText(Waveforms::WaveformType type) const;

    void updateChargeConversions(const Instruments::Spectrometer* spectrometer);
    const ChargeConversions& chargeConversions() const { return conversions_; }

    std::optional<EventCatatalogEventPlotData> makePlotData() const;

  private:
    Row catalogEvent_;
    std::optional<EventCatatalogEventPlotData> plotData_;
    ChargeConversions conversions_;
};

} // namespace Corvale
