/*
 * Turns a date into the fixed-width UTC text the database stores, refusing dates outside the years
 * 1 to 9999.
 */
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "Support/storage/ReferenceDatabaseSQL.hpp"

namespace Support::ReferenceDatabaseSQL {

namespace {

// The first and the last millisecond with a four-digit year, since 1970.
constexpr double earliestMilliseconds = -62135596800000.0; // 0001-01-01T00:00:00.000
constexpr double latestMilliseconds = 253402300799999.0;   // 9999-12-31T23:59:59.999

} // namespace

std::string dateText(Date date) {
    using namespace std::chrono;
    const double seconds = date.timeIntervalSince1970();
    // Floor cuts towards the past before 1970 too: -0.0005 s becomes -1 ms, written as
    // 1969-12-31T23:59:59.999.
    const double total = std::floor(seconds * 1000.0);
    // The negated test also catches NaN, and it must precede the integer cast, which is undefined
    // for values that do not fit.
    if (!(total >= earliestMilliseconds && total <= latestMilliseconds))
        throw ReferenceDatabaseError::unknown(fmt::format(
            "The date {} seconds after 1970-01-01 has no text yyyy-MM-dd'T'HH:mm:ss.SSS to store", seconds));
    const sys_time<milliseconds> time{milliseconds(int64_t(total))};
    // Flooring to days keeps the time of day non-negative for dates before 1970.
    const auto day = floor<days>(time);
    const year_month_day ymd{day};
    const hh_mm_ss clock{time - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", int(ymd.year()), unsigned(ymd.month()),
                       unsigned(ymd.day()), clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
}

} // namespace Support::ReferenceDatabaseSQL
