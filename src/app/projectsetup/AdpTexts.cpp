/*
 * Turns the raw fields of a product record into displayable values. startSclk and endSclk look up
 * their text through sclkValue, which yields seconds; instant adds these to a fixed reference date
 * and sclkText formats them.
 */
#include "app/projectsetup/AdpTexts.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "app/time/DateFormat.hpp"

namespace Corvale::AdpTexts {

std::string_view statusText(Shardmill::AccountabilityDataProduct::Status status) {
    using S = Shardmill::AccountabilityDataProduct::Status;
    switch (status) {
    case S::complete: return "COMPLETE";
    case S::incomplete: return "INCOMPLETE";
    case S::partial: return "PARTIAL";
    }
    // Reached only by a value outside the named enumerators.
    return "COMPLETE";
}

double sclkValue(const std::map<std::string, std::string>& sclk, const std::string& key) {
    const auto found = sclk.find(key);
    if (found == sclk.end()) return 0;
    std::string_view text = found->second;
    // from_chars accepts no leading plus, so it is removed by hand: "+12.5" gives 12.5. The second
    // test rejects "+-5", which would otherwise read as -5.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Infinities and NaN stand for no instant.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
    return value;
}

double startSclk(const Shardmill::AccountabilityDataProduct& adp) { return sclkValue(adp.startSclk, "acquired_start_sclk"); }
double endSclk(const Shardmill::AccountabilityDataProduct& adp) { return sclkValue(adp.endSclk, "acquired_end_sclk"); }

Support::Date referenceInstant() {
    // Computed once, on first use. The fallback is the same instant as seconds since 1970: 14610
    // days of 86400 seconds.
    static const Support::Date reference = [] {
        const auto date = makeDateFormatter(DateFormat::dayMonthShort, std::nullopt, "en_US_POSIX").date("2010-01-01T00:00:00");
        return date ? *date : Support::Date::fromTimeIntervalSince1970(1262304000.0);
    }();
    return reference;
}

Support::Date instant(double sclk) { return referenceInstant().addingTimeInterval(sclk); }

std::string sclkText(double sclk) { return fmt::format("{:.5f}s", sclk); }

} // namespace Corvale::AdpTexts
