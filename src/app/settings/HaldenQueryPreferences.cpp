/*
 * Translates between the stored query settings and what the query window shows: a version number
 * as text, and a stored date list as a start and an end. Both date setters read the whole
 * interval, replace one element and write the pair back.
 */
#include "app/settings/HaldenQueryPreferences.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

std::string fswText(const HaldenQueryPreferences& preferences) {
    const auto instrument = preferences.haldenQueryinstrument();
    // The instrument's own name for the version wins; the fixed texts below serve only a number it
    // has no name for.
    if (auto name = Shardmill::fswDescription(instrument, preferences.haldenQueryFSW())) return *name;
    switch (instrument) {
    case InstrumentType::tavo:
    case InstrumentType::ruma:
        return "FSW version 9";
    case InstrumentType::qor:
        return "FSW 10.0";
    case InstrumentType::hek:
    case InstrumentType::unknown:
        break;
    }
    return "Unknown";
}

void setFswText(HaldenQueryPreferences& preferences, std::string_view text) {
    if (auto fsw = Shardmill::fsw(preferences.haldenQueryinstrument(), text)) preferences.setHaldenQueryFSW(*fsw);
}

namespace {

// The two dates of a stored list, whatever its length.
std::vector<Support::Date> interval(const HaldenQueryPreferences& preferences) {
    // Yields exactly two dates: [] becomes [now, now], [a] becomes [a, a], and [a, b, c] is cut to
    // [a, b]. The callers can therefore index 0 and 1 unchecked.
    auto dates = preferences.haldenQueryTimeInterval();
    if (dates.empty()) dates.push_back(Support::Date::now());
    if (dates.size() < 2) dates.push_back(dates[0]);
    dates.resize(2);
    return dates;
}

} // namespace

Support::Date startDate(const HaldenQueryPreferences& preferences) { return interval(preferences)[0]; }
Support::Date endDate(const HaldenQueryPreferences& preferences) { return interval(preferences)[1]; }

void setStartDate(HaldenQueryPreferences& preferences, Support::Date date) {
    auto dates = interval(preferences);
    dates[0] = date;
    preferences.setHaldenQueryTimeInterval(std::move(dates));
}

void setEndDate(HaldenQueryPreferences& preferences, Support::Date date) {
    auto dates = interval(preferences);
    dates[1] = date;
    preferences.setHaldenQueryTimeInterval(std::move(dates));
}

} // namespace Corvale
