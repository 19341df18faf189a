/*
 * Works out the texts and the peak plot of the selected event. Setting a row rebuilds the stored
 * plot at once, while each text is computed when asked for, from the row and, for charges, the
 * conversion factors held at that moment. The factors arrive separately through
 * updateChargeConversions and may change without a new row; the plot does not depend on them.
 */
#include "app/catalog/EventCatatalogEventDetailsViewModel.hpp"

#include <cmath>

#include <fmt/format.h>

#include "CustomUnits/formatters/TimeMeasurementFormatter.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Corvale {
namespace {

using Waveforms::WaveformType;

const CustomUnits::TimeMeasurementFormatter& riseTimeFormatter() {
    static const CustomUnits::TimeMeasurementFormatter formatter(1);
    return formatter;
}

} // namespace

void EventCatatalogEventDetailsViewModel::setCatalogEvent(Row row) {
    catalogEvent_ = std::move(row);
    // makePlotData reads the stored row, so the row has to be in place first. A null row clears
    // the plot.
    plotData_ = makePlotData();
    if (catalogEvent_)
        Support::namedLogger<"EventCatatalogEventDetailsViewModel">()
            ->debug("event {} at {}", catalogEvent_->eventNumber(), catalogEvent_->instrumentTime());
}

void EventCatatalogEventDetailsViewModel::updateChargeConversions(const Instruments::Spectrometer* spectrometer) {
    conversions_ = ChargeConversions::from(spectrometer);
}

std::string EventCatatalogEventDetailsViewModel::peaksText() const {
    if (!catalogEvent_) return {};
    // A count of 0 still gives a text, "0 Peaks"; an absent count gives the empty one.
    const auto count = catalogEvent_->processedEvent().peakCount();
    if (!count) return {};
    return fmt::format("{} {}", *count, *count == 1 ? "Peak" : "Peaks");
}

std::string EventCatatalogEventDetailsViewModel::signalToNoiseText(Events::ProcessedEventParameter parameter) const {
    if (!catalogEvent_) return {};
    const auto value = catalogEvent_->processedEvent().integerValue(parameter);
    return value ? std::to_string(*value) : std::string();
}

std::string EventCatatalogEventDetailsViewModel::chargeText(WaveformType type) const {
    if (!catalogEvent_) return {};
    const auto charge = conversions_.charge(type, catalogEvent_->processedEvent().maximumAmplitude(type));
    if (!charge) return {};
    return CatalogEventRow::chargeFormatter().string(CustomUnits::coulombs(*charge));
}

std::string EventCatatalogEventDetailsViewModel::riseTimeText(WaveformType type) const {
    if (!catalogEvent_) return {};
    const auto& event = catalogEvent_->processedEvent();
    const auto ten = event.tenPercentSample(type, nullptr, true);
    const auto ninety = event.ninetyPercentSample(type, nullptr, true);
    if (!ten || !ninety) return {};
    // Samples at 12 µs and 37 µs give the formatter 0.000025 s. One missing sample is enough to
    // leave the text empty.
    return riseTimeFormatter().string(CustomUnits::seconds(ninety->time - ten->time));
}

std::optional<EventCatatalogEventPlotData> EventCatatalogEventDetailsViewModel::makePlotData() const {
    if (!catalogEvent_) return std::nullopt;
    const auto& event = catalogEvent_->processedEvent();
    const auto n = event.peakCount();
    if (!n || *n < 1) return std::nullopt;
    const auto mean = event.mean(WaveformType::midGainWaveform);
    if (!mean) return std::nullopt;
    std::vector<Events::ProcessedEvent::Sample> samples;
    // Peak numbers start at 1. A peak without a sample is skipped, so the reference below is the
    // first readable peak, which need not be peak 1.
    for (int64_t i = 1; i <= std::min<int64_t>(*n, 5); ++i)
        if (auto sample = event.peakSample(i, WaveformType::midGainWaveform)) samples.push_back(*sample);
    if (samples.empty()) return std::nullopt;
    const float reference = float(samples.front().rawAmplitude - *mean);
    // A first peak at the baseline has no height to scale the others by.
    if (reference == 0 || !std::isfinite(reference)) return std::nullopt;
    EventCatatalogEventPlotData data;
    for (const auto& sample : samples) {
        const double t = sample.time * 1'000'000;
        // With a mean of 10 and amplitudes of 110 and 60 the reference is 100 and the heights are
        // 1 and 0.5.
        const float h = float(sample.rawAmplitude - *mean) / reference;
        // The empty third entry separates this stem from the next. Both vectors grow by three
        // together because a record number addresses the same entry in each.
        data.xPeaks.insert(data.xPeaks.end(), {t, t, std::nullopt});
        data.yPeaks.insert(data.yPeaks.end(), {0.0f, h, std::nullopt});
        WaveformsPlotAnnotation annotation;
        annotation.location = {t, double(sample.rawAmplitude - *mean) / double(reference)};
        annotation.coordinates = WaveformsPlotAnnotation::Coordinates::data;
        annotation.label = fmt::format("{:.2f}µs", t);
        annotation.alignment = WaveformsPlotAnnotation::Alignment::left;
        annotation.fontSize = 10;
        data.annotations.push_back(std::move(annotation));
    }
    return data;
}

} // namespace Corvale
