#pragma once
// What the Event Catalog window's catalog details show of the selected
// catalog: the categories pie, the event-rate histogram and the dates of the
// catalog's first and last events. Everything is recomputed by each
// `update`; nothing is kept between updates but the inputs.
//
// Rate: each event's instrument time becomes a Julian day, through SPICE
// on the project's set-up spacecraft while the set-up is loaded, else by the
// time set-up's clock rules (events without a date are left out). With the
// first and last times of the list (catalog order) and d = (last − first) / 5
// the range is [first − d, last + d], cut into `numberOfRateBins` widths;
// the histogram has one bin more, whose lower edge is the range's upper end
// and which therefore stays empty. y is each bin's share of the counted
// events in percent. No times, a SPICE failure or a range whose last time
// lies before its first give no rate data.
//
// Categories: one slice per category (ascending number), its share of the
// catalog's events; a catalog that counts no events has no slices. Labels
// are thinned when there are many: every second from 10 slices, every third
// from 20, every fourth from 40 up to 100; above 100 all are shown again.
//
// One thread (the window's); SPICE calls take the wrapper's lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "app/catalog/EventCatalogCategoriesPlotData.hpp"
#include "app/catalog/EventCatalogRatePlotData.hpp"

namespace PacketHandler {
class CatalogData;
}

namespace Corvale {

class Project;
class TimeSetup;

class EventCatalgogDetailsViewModel {
  public:
    using CatalogPointer = std::shared_ptr<PacketHandler::CatalogData>;

    void update(CatalogPointer catalog, std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup);

    const CatalogPointer& catalog() const { return catalog_; }
    const std::optional<EventCatalogCategoriesPlotData>& categoriesPlotData() const { return categoriesPlotData_; }
    const std::optional<EventCatalogRatePlotData>& ratePlotData() const { return ratePlotData_; }
    const std::optional<Support::Date>& firstEventTime() const { return firstEventTime_; }
    const std::optional<Support::Date>& lastEventTime() const { return lastEventTime_; }
    int64_t numberOfRateBins() const { return numberOfRateBins_; }

    std::optional<EventCatalogCategoriesPlotData> makeCategoriesPlotData() const;
    std::optional<EventCatalogRatePlotData> makeRatePlotData() const;
    static std::vector<std::string> categoryLabels(const std::vector<std::pair<int64_t, int64_t>>& categories,
                                                   size_t count);
    // (0, largest count × 1.1 ÷ total × 100); (0, 100) without bins.
    static std::array<double, 2> rateYRange(const std::vector<int64_t>& counts, int64_t total);

  private:
    std::optional<std::vector<double>> julianDays() const;
    void updateEventTimes();

    CatalogPointer catalog_;
    std::shared_ptr<Project> project_;
    std::shared_ptr<TimeSetup> timeSetup_;
    std::optional<EventCatalogCategoriesPlotData> categoriesPlotData_;
    std::optional<EventCatalogRatePlotData> ratePlotData_;
    int64_t numberOfRateBins_ = 10;
    std::optional<Support::Date> firstEventTime_;
    std::optional<Support::Date> lastEventTime_;
};

} // namespace Corvale
