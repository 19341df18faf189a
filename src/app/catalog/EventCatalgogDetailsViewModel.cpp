/*
 * Derives the pie, the rate histogram and the two event dates from a catalog, a project and a time
 * set-up. An update stores the three inputs and then recomputes each result from those members.
 * For the rate, julianDays supplies the times, makeRatePlotData bins them and rateYRange scales
 * the axis. Conversion errors caught here are logged, not passed on.
 */
#include "app/catalog/EventCatalgogDetailsViewModel.hpp"

#include <algorithm>
#include <cmath>

#include "NumericalMethods/NumericsError.hpp"
#include "NumericalMethods/linear/Histogram.hpp"
#include "PacketHandler/catalogs/CatalogData.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {
namespace {

constexpr auto log = Support::namedLogger<"EventCatalgogDetailsViewModel">;

} // namespace

// The inputs are stored first because the steps below read the members, not the parameters. Any of
// the three may be null: without a project there is no rate, without a time set-up there are no
// dates.
void EventCatalgogDetailsViewModel::update(CatalogPointer catalog, std::shared_ptr<Project> project,
                                           std::shared_ptr<TimeSetup> timeSetup) {
    catalog_ = std::move(catalog);
    project_ = std::move(project);
    timeSetup_ = std::move(timeSetup);
    categoriesPlotData_ = makeCategoriesPlotData();
    ratePlotData_ = makeRatePlotData();
    updateEventTimes();
}

void EventCatalgogDetailsViewModel::updateEventTimes() {
    if (!timeSetup_) {
        firstEventTime_.reset();
        lastEventTime_.reset();
        return;
    }
    try {
        firstEventTime_ = timeSetup_->date(catalog_ ? catalog_->firstEventTime() : std::nullopt);
        lastEventTime_ = timeSetup_->date(catalog_ ? catalog_->lastEventTime() : std::nullopt);
    } catch (const std::exception& error) {
        log()->error("Failed to convert time to Date: {}", error.what());
    }
}

std::optional<EventCatalogCategoriesPlotData> EventCatalgogDetailsViewModel::makeCategoriesPlotData() const {
    if (!catalog_) return std::nullopt;
    // Negating the comparison below covers zero and negative totals alike, so the division further
    // down has a positive divisor.
    const double total = double(catalog_->numberOfEvents());
    // Without events counted the shares have no value: no slices.
    if (!(total > 0)) return EventCatalogCategoriesPlotData({}, {}, {}, DataPlot::PlotTheme::black);
    const auto palette = categoryPalette();
    const std::vector<std::pair<int64_t, int64_t>> categories(catalog_->eventsPerCategory().begin(),
                                                              catalog_->eventsPerCategory().end());
    std::vector<double> values;
    std::vector<Colours::PlatformColor> fills;
    for (size_t i = 0; i < categories.size(); ++i) {
        // A category with 30 of 120 events gets the share 0.25.
        values.push_back(double(categories[i].second) / total);
        // Colours repeat from the start once the palette is used up; the palette must not be
        // empty.
        fills.push_back(palette[i % palette.size()]);
    }
    return EventCatalogCategoriesPlotData(values, categoryLabels(categories, categories.size()), fills,
                                          DataPlot::PlotTheme::black);
}

std::vector<std::string> EventCatalgogDetailsViewModel::categoryLabels(
    const std::vector<std::pair<int64_t, int64_t>>& categories, size_t count) {
    // With 25 categories the step is 3, so indices 0, 3, 6 up to 24 are labelled. The others keep
    // an empty string, so there is still one label per slice.
    size_t every = 1;
    if (count >= 40 && count <= 100) every = 4;
    else if (count >= 20 && count <= 39) every = 3;
    else if (count >= 10 && count <= 19) every = 2;
    std::vector<std::string> labels(count);
    for (size_t i = 0; i < count && i < categories.size(); ++i)
        if (i % every == 0) labels[i] = std::to_string(categories[i].first);
    return labels;
}

std::array<double, 2> EventCatalgogDetailsViewModel::rateYRange(const std::vector<int64_t>& counts, int64_t total) {
    if (counts.empty() || total <= 0) return {0, 100};
    const auto largest = *std::max_element(counts.begin(), counts.end());
    // The extra tenth leaves room above the tallest bar: a largest count of 30 out of 60 is a bar
    // of 50 % under an upper limit of 55.
    return {0, double(largest) * 1.1 / double(total) * 100};
}

// Reads the project and the catalog unchecked, so the caller must have ruled out null for both.
std::optional<std::vector<double>> EventCatalgogDetailsViewModel::julianDays() const {
    const auto setup = project_->spiceSetup->value();
    std::vector<double> days;
    days.reserve(catalog_->events().size());
    try {
        if (setup && setup->isLoaded()) {
            for (const auto& event : catalog_->events())
                days.push_back(Spice::et2jd(Spice::sclk2et(event.instrumentTime(), 1, false, setup->spacecraft)));
        } else {
            // The time set-up is needed only on this path; with SPICE loaded it may be null.
            if (!timeSetup_) return std::nullopt;
            for (const auto& event : catalog_->events()) {
                const auto date = timeSetup_->date(event.instrumentTime());
                // Skipped events make the list shorter than the catalog, so its indices do not
                // match those of the events.
                if (!date) continue;
                if (const auto jd = Spice::date2jd(*date)) days.push_back(*jd);
            }
        }
    } catch (const std::exception& error) {
        log()->error("Failed to convert instrument times: {}", error.what());
        // One failing conversion discards the whole list, including the days already converted.
        return std::nullopt;
    }
    return days;
}

std::optional<EventCatalogRatePlotData> EventCatalgogDetailsViewModel::makeRatePlotData() const {
    if (!catalog_ || !project_) return std::nullopt;
    const auto days = julianDays();
    if (!days || days->empty()) return std::nullopt;
    const double first = days->front(), last = days->back();
    // A range that runs backwards counts nothing: no shares to show.
    if (!(last >= first) || !std::isfinite(first) || !std::isfinite(last)) return std::nullopt;
    // First 100 and last 110 give d = 2, a range from 98 to 112 and, with 10 widths, bins of 1.4
    // days. Equal first and last times give d = 0 and a width of 0, which is handled apart from
    // the histogram.
    const double d = (last - first) / 5;
    const double lower = first - d, upper = last + d;
    const int64_t bins = numberOfRateBins_ + 1;
    const double width = (upper - lower) / double(numberOfRateBins_);
    std::vector<int64_t> counts(size_t(bins), 0);
    // These starting values serve the zero-width case, where every edge is the single instant;
    // otherwise the histogram's result replaces them.
    std::vector<double> edges(size_t(bins), lower);
    int64_t total = 0;
    if (width > 0) {
        try {
            const auto h = NumericalMethods::histogram(*days, std::nullopt, bins, lower, upper);
            counts = h.counts;
            edges = h.bins;
            total = h.total;
        } catch (const NumericalMethods::NumericsError& error) {
            log()->error("Failed to bin instrument times: {}", error.what());
            return std::nullopt;
        }
    } else {
        // One instant: every time at it falls in the first bin.
        for (const double t : *days)
            if (t == lower) ++counts[0], ++total;
    }
    // Guards the division by the total in the shares below.
    if (total <= 0) return std::nullopt;
    EventCatalogRatePlotData data;
    data.theme = DataPlot::PlotTheme::black;
    for (size_t k = 0; k < counts.size() && k < edges.size(); ++k) {
        // Moves from the lower edge to the middle of the bin: an edge at 98 with a width of 1.4 is
        // plotted at 98.7.
        data.x.push_back(edges[k] + width / 2);
        data.y.push_back(double(counts[k]) / double(total) * 100);
    }
    // The range ends before the middle of the additional bin: in the same example that lies at
    // 112.7, beyond the upper end of 112.
    data.xRange = {lower, upper};
    data.yRange = rateYRange(counts, total);
    data.xBin = float(width);
    return data;
}

} // namespace Corvale
