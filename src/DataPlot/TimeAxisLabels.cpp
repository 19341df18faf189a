/*
 * Turns a span of Julian dates into axis ticks, matching labels and a title. The bounds are
 * checked first, then reduced to differences in calendar year, day of year, whole hours and whole
 * minutes, and the coarsest of these that is large enough picks the branch. Year and day ticks are
 * built in place; hour and minute ticks come from two functions that can also be called on their
 * own. A Julian day begins at noon, so midnights sit at .5 and hour counts within a day start from
 * noon. Small nudges throughout keep values stored just under a whole unit from truncating to the
 * one before.
 */
#include "DataPlot/TimeAxisLabels.hpp"

#include <cmath>

#include "Support/core/values/Calendar.hpp"

namespace DataPlot {
namespace {

// In days, so about 0.09 s: far more than the rounding error of a Julian date and far less than a
// minute, the smallest unit printed.
constexpr double tickNudge = 1e-6;

// Whole hours and minutes of a day fraction. A Julian date of a whole hour
// is stored a hair short of it (2024-03-01 13:00 is 2460371.0416666665), so
// the count is nudged by a millionth before truncation.
int64_t whole(double value) { return int64_t(value + 1e-6); }

// The limit of 1e15 keeps the later conversions to int64_t in range. Equal bounds pass; NaN and
// reversed bounds do not.
bool usable(double from, double to) {
    return std::isfinite(from) && std::isfinite(to) && from <= to && std::abs(from) < 1e15 && std::abs(to) < 1e15;
}

// For values from zero up: 7 with step 2 leaves 1 and becomes 8, while 8 stays 8.
int64_t roundUp(int64_t value, int64_t step) {
    const int64_t r = value % step; // toward zero
    return r == 0 ? value : value + (step - r);
}

int64_t roundDown(int64_t value, int64_t step) { return value - value % step; }

// Without the nudge a tick stored a hair before 13:00 would print as 12:59. A date that cannot be
// split gives an empty label.
QString hourMinute(double tick) {
    const auto c = Support::julianDayComponents(tick + tickNudge);
    return c ? QString::asprintf("%02i:%02i", int(c->hour), int(c->minute)) : QString();
}

QString dayOfYearText(double tick) {
    const auto c = Support::julianDayComponents(tick + tickNudge);
    return c ? QString::asprintf("%03i", int(Support::dayOfYear(c->day, c->month, c->year))) : QString();
}

} // namespace

std::vector<double> hourTickLocations(double from, double to) {
    if (!usable(from, to)) return {};
    // The nudge lets a bound a rounding error below a whole day count as that day; hFrom is then
    // taken relative to it.
    const int64_t dayFrom = int64_t(from + 1e-9);
    const int64_t dayTo = int64_t(to);
    int64_t hFrom = whole((from - double(dayFrom)) * 24);
    int64_t hTo = whole((to - double(dayTo)) * 24);
    const int64_t span = hTo - hFrom + 24 * (dayTo - dayFrom);
    // Aims at about ten ticks. The step is capped at 12 and odd steps above 1 go up to the next
    // even one: a span of 25 h gives 2, 35 h gives 3 and then 4, 130 h gives 13 and then 12.
    int64_t step = int64_t(std::max(1.0, double(span) / 10));
    if (step > 12) step = 12;
    if (step > 1 && step % 2 == 1) ++step;
    hFrom = roundUp(hFrom, step);
    hTo = roundDown(hTo, step);
    const double start = double(dayFrom) + double(hFrom) / 24;
    const double end = double(dayTo) + double(hTo) / 24;
    // The nudge saves the last tick when the division lands just under a whole number.
    const int64_t count = int64_t((end - start) / (double(step) / 24) + tickNudge);
    std::vector<double> ticks;
    for (int64_t i = 0; i <= count; ++i) ticks.push_back(start + double(i) * double(step) / 24 + tickNudge);
    return ticks;
}

std::vector<double> minuteTickLocations(double from, double to) {
    if (!usable(from, to)) return {};
    const int64_t dayFrom = int64_t(from + 1e-9);
    const int64_t dayTo = int64_t(to);
    int64_t mFrom = whole((from - double(dayFrom)) * 24 * 60);
    int64_t mTo = whole((to - double(dayTo)) * 24 * 60);
    // The second form counts across a single noon, so it holds for bounds on the same or on
    // adjacent Julian days. timeAxisLabels comes here only with fewer than two hour marks crossed.
    const int64_t span = dayFrom == dayTo ? mTo - mFrom : 1440 - mFrom + mTo;
    // A span of 20 min gives a tick every 5, 35 min every 10 and 90 min every 15; 10 min or less
    // gives one a minute.
    const int64_t step = span >= 11 && span <= 30 ? 5 : span >= 31 && span <= 39 ? 10 : span >= 40 && span <= 1000 ? 15 : 1;
    mFrom = roundUp(mFrom, step);
    mTo = roundDown(mTo, step);
    const double start = double(dayFrom) + double(mFrom) / 1440;
    const double end = double(dayTo) + double(mTo) / 1440;
    const int64_t count = int64_t((end - start) / (double(step) / 1440) + tickNudge);
    std::vector<double> ticks;
    for (int64_t i = 0; i <= count; ++i) ticks.push_back(start + double(i) * double(step) / 1440 + tickNudge);
    return ticks;
}

TimeAxisLabels timeAxisLabels(double from, double to) {
    TimeAxisLabels result;
    if (!usable(from, to)) return result;
    const int64_t dayFrom = int64_t(from + 1e-9);
    const int64_t dayTo = int64_t(to);
    const double fFrom = from - double(dayFrom);
    const double fTo = to - double(dayTo);
    // Counts hour marks crossed, not elapsed time: 13:50 to 15:10 gives 2 although only 80 minutes
    // pass.
    const int64_t hours = (whole(fTo * 24) - whole(fFrom * 24)) + 24 * (dayTo - dayFrom);
    const int64_t minutes = (whole(fTo * 1440) - whole(fFrom * 1440)) + 1440 * (dayTo - dayFrom);
    const auto cFrom = Support::julianDayComponents(from);
    const auto cTo = Support::julianDayComponents(to);
    if (!cFrom || !cTo) return result;
    const int64_t yearFrom = cFrom->year;
    const int64_t yearTo = cTo->year;
    const int64_t doyFrom = Support::dayOfYear(cFrom->day, cFrom->month, cFrom->year);
    const int64_t doyTo = Support::dayOfYear(cTo->day, cTo->month, cTo->year);
    const int64_t yearSpan = yearTo - yearFrom;
    const int64_t daySpan = doyTo - doyFrom;

    // Appends to both lists together, so that each label stays at the position of its tick.
    const auto addTicks = [&](const std::vector<double>& ticks, auto label) {
        for (double t : ticks) {
            result.ticks.push_back(t);
            result.labels.emplace_back(t, label(t));
        }
    };
    if (yearSpan >= 2) {
        result.title = QString::asprintf("%4i-%4i", int(yearFrom), int(yearTo));
        std::vector<double> ticks;
        // The day number refers to noon, so half a day is taken off to reach midnight of 1
        // January. The first tick is the start of yearFrom and may therefore lie before from.
        for (int64_t y = yearFrom; y <= yearTo; ++y) ticks.push_back(double(Support::julianDayNumber(y, 1, 1)) - 0.5);
        for (size_t i = 0; i < ticks.size(); ++i) {
            result.ticks.push_back(ticks[i]);
            result.labels.emplace_back(ticks[i], QString::asprintf("%4i", int(yearFrom + int64_t(i))));
        }
    } else if (yearSpan == 1) {
        result.title = QString::asprintf("Days of %4i-%4i", int(yearFrom), int(yearTo));
        // The first midnight after from; end is the last midnight not after to. n counts the
        // midnights from one to the other, both included.
        double start = std::floor(from) + (from - std::floor(from) < 0.5 ? 0.5 : 1.5);
        const double end = std::floor(to) + (to - std::floor(to) >= 0.5 ? 0.5 : -0.5);
        const int64_t n = int64_t(end - start + tickNudge) + 1;
        const int64_t step = n < 10 ? 1 : n / 10;
        const int64_t count = n / step;
        // doyFrom + 1 is the day of year at start. It is moved up to a multiple of step: day 341
        // with step 4 leaves 1, so start moves 3 days to 344. The last tick still does not pass
        // end, because count was rounded down.
        const int64_t r = (doyFrom + 1) % step;
        if (r != 0) start += double(step - r);
        std::vector<double> ticks;
        for (int64_t i = 0; i < count; ++i) ticks.push_back(start + double(i * step) + tickNudge);
        addTicks(ticks, dayOfYearText);
    } else if (daySpan >= 2) {
        result.title = QString::asprintf("Days of %4i", int(yearFrom));
        const int64_t step = daySpan <= 9 ? 1 : daySpan <= 49 ? 5 : daySpan <= 99 ? 10 : daySpan <= 199 ? 20 : 25;
        int64_t first = roundUp(doyFrom, step);
        int64_t year = yearFrom;
        const int64_t daysInYear = Support::isLeapYear(yearFrom) ? 366 : 365;
        if (first > daysInYear) {
            year += 1;
            first -= daysInYear;
        }
        const auto [day, month] = Support::monthAndDay(first, year);
        const double t0 = double(Support::julianDayNumber(year, month, day)) - 0.5;
        // Counts the ticks up to to. From day 61 to day 91 the step is 5 and the first tick is day
        // 65, which gives six ticks, 65 to 90.
        const int64_t count = int64_t(std::floor((to - t0) / double(step) + tickNudge)) + 1;
        std::vector<double> ticks;
        for (int64_t i = 0; i < count; ++i) ticks.push_back(t0 + double(i * step) + tickNudge);
        addTicks(ticks, dayOfYearText);
    } else if (daySpan == 1 || hours >= 2) {
        result.title = QString::asprintf("Hours %4i-%03i", int(yearFrom), int(doyFrom));
        addTicks(hourTickLocations(from, to), hourMinute);
    } else {
        result.title = QString::asprintf("%4i-%03i", int(yearFrom), int(doyFrom));
        // Below five minutes the axis keeps its title but gets no ticks.
        if (minutes >= 5) addTicks(minuteTickLocations(from, to), hourMinute);
    }
    return result;
}

} // namespace DataPlot
