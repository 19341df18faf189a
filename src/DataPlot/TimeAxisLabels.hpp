#pragma once
// Ticks, labels and title of a time axis whose values are Julian dates (UT):
// years, days of the year, hours or minutes, whichever suits the span.
// Reversed or non-finite bounds give no ticks and an empty title.

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace DataPlot {

struct TimeAxisLabels {
    std::vector<double> ticks;                    // Julian dates
    std::vector<std::pair<double, QString>> labels; // at the same Julian dates
    QString title;
};

TimeAxisLabels timeAxisLabels(double from, double to);
std::vector<double> hourTickLocations(double from, double to);
std::vector<double> minuteTickLocations(double from, double to);

} // namespace DataPlot
