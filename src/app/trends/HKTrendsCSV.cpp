/*
 * Writes channel samples as comma-separated lines, all appended to one string. Samples are put in
 * time order through a list of indices, so the caller's vectors stay as they are.
 */
#include "app/trends/HKTrendsCSV.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "app/trends/HKTrendsPlotData.hpp"

namespace Corvale {

namespace {

void appendNumber(std::string& out, double value) {
    char buffer[32];
    // The longest shortest-form double takes 24 characters, so the buffer suffices and the error
    // code need not be looked at. No terminator is written, hence the append up to the end
    // pointer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// A field quoted when it holds a separator, a quote or a line end.
void appendField(std::string& out, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        // An inner quote is doubled: a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string HKTrendsCSV::utcText(Support::Date date) {
    using namespace std::chrono;
    const double seconds = date.timeIntervalSince1970();
    // A date that is not finite or too far away gives an empty field. The bound keeps the
    // milliseconds at 1e17 or less, within the 9.2e18 an int64_t holds, so the cast below is
    // defined.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e14) return {};
    // Rounding down also holds before 1970: -0.0005 s becomes -1 ms, written as
    // 1969-12-31T23:59:59.999Z. The day is floored likewise, which keeps the time of day from
    // going negative.
    const auto milliseconds = int64_t(std::floor(seconds * 1000));
    const sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds(milliseconds)};
    const auto day = floor<days>(time);
    const year_month_day calendar{day};
    const hh_mm_ss clock{time - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", int(calendar.year()), unsigned(calendar.month()),
                       unsigned(calendar.day()), clock.hours().count(), clock.minutes().count(),
                       clock.seconds().count(), clock.subseconds().count());
}

std::string HKTrendsCSV::text(const std::vector<Channel>& channels) {
    std::string out = "key,utc,julianDay,value,unit\n";
    for (const auto& [channel, values] : channels) {
        std::vector<size_t> order(values.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // Stable, so samples of equal time keep the order they came in.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return values[a].generationJD < values[b].generationJD; });
        const auto unit = HKTrendsPlotData::unitSymbol(channel.unit);
        for (const auto index : order) {
            const auto& value = values[index];
            appendField(out, channel.key);
            out += ',';
            out += utcText(value.generationDate);
            out += ',';
            appendNumber(out, value.generationJD);
            out += ',';
            appendNumber(out, value.value * channel.scale);
            out += ',';
            out += unit;
            out += '\n';
        }
    }
    return out;
}

} // namespace Corvale
