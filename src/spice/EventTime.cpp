// Event times.

#include "spice/EventTime.hpp"

#include <cmath>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/errors/Logging.hpp"
#include "spice/Spice.hpp"
#include "spice/SpiceKernelPool.hpp"
#include "spice/TimeConversions.hpp"

namespace Spice {
namespace {

// Keeps one event time in the form its reference names, a date or a spacecraft-clock reading, and
// computes the other scales on request. Conversions run through ephemeris time: a date goes by
// Julian day to et and then to the clock, and a clock reading takes the same road back. The
// setters write whichever stored field the reference selects, so the reference has to be set
// before a value is assigned. Most optional getters answer a failed conversion with no value and
// the setters keep the old one, while date(), getEt() and date2et() throw.
auto log() { return Support::namedLogger<"Spice.EventTime">(); }
bool loaded() { return SpiceKernelPool::isMetaKernelLoaded(); }
// The derived getters pass false for strip here, so they keep the subseconds; getEt() instead
// calls sclk2et itself with the object's own flag.
double toEt(double sclk, bool strip) { return sclk2et(sclk, 1, strip, spacecraft()); }

} // namespace

// An explicit choice wins. Otherwise stripping is on just for a clock reference while qorHost is
// the current spacecraft, so the default depends on the spacecraft set when the time is created.
bool EventTime::defaultStrip(Reference reference, std::optional<bool> given) {
    if (given) return *given;
    return reference == Reference::sclk && spacecraft() == SpiceObject::qorHost;
}

EventTime::EventTime() : dateStored(Support::Date::now()) {}
EventTime::EventTime(Support::Date date) : dateStored(date) {}

EventTime::EventTime(double julianDay, Reference reference, std::optional<bool> strip)
    : reference(reference), stripSclkSubseconds(defaultStrip(reference, strip)) {
    if (reference == Reference::date) {
        dateStored = jd2date(julianDay);
    } else {
        // A failed conversion leaves sclkStored empty rather than failing construction; the time
        // then reports sclkUndefined from date() once kernels are loaded. The date branch above
        // has no such guard, so an error from jd2date reaches the caller.
        try {
            sclkStored = et2sclk(jd2et(julianDay), spacecraft());
        } catch (const SpiceError&) {
        }
    }
}

EventTime EventTime::fromEt(double et, Reference reference, std::optional<bool> strip) {
    EventTime t;
    // The default constructor has stored the current date. It is cleared because setEt() may leave
    // the fields untouched, as it does without kernels, and the time must then be undefined
    // instead of now.
    t.dateStored.reset();
    t.reference = reference;
    t.stripSclkSubseconds = defaultStrip(reference, strip);
    t.setEt(et);
    return t;
}

EventTime EventTime::fromSclk(double sclk, std::optional<bool> strip) {
    EventTime t;
    t.dateStored.reset();
    t.reference = Reference::sclk;
    // The reading is stored as given, with no conversion, so this needs no kernels until another
    // scale is requested.
    t.sclkStored = sclk;
    t.stripSclkSubseconds = defaultStrip(Reference::sclk, strip);
    return t;
}

EventTime EventTime::fromUtc(const std::string& utc, Reference reference, std::optional<bool> strip) {
    return EventTime(utc2jd(utc), reference, strip);
}

EventTime::EventTime(int year, int month, int day, int hour, int minute, float second) {
    // The finite test comes first because comparisons with NaN are false and would let it through
    // to the integer cast. Seconds up to but not including 61 leave room for a leap second. Day 31
    // passes for every month here, and components2date gets the combination.
    if (!std::isfinite(second) || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second >= 61)
        throw SpiceError(SpiceError::ErrorKind::timeConversionError, std::nullopt, std::nullopt,
                         "EventTime.init(year:month:day:hour:minute:second:).601 Invalid date fields", "");
    const int whole = static_cast<int>(second);
    // The second is split into whole seconds and nanoseconds: 12.25 gives whole 12, fraction 0.25
    // and ns 250000000.
    const float fraction = second - std::floor(second);
    const auto ns = static_cast<std::int64_t>(fraction * 1e9f);
    dateStored = components2date(day, month, year, hour, minute, whole, ns);
}

EventTime EventTime::copyOf(const EventTime& other) {
    EventTime t = other;
    try {
        // For a clock reference this fills dateStored with the derived date beside the reading.
        // date() still derives from the clock, but the extra date is written by encode(). If
        // derivation fails, the copy keeps the other's dateStored.
        t.dateStored = other.date();
    } catch (const SpiceError&) {
    }
    return t;
}

Support::Date EventTime::date() const {
    // A time that cannot be derived is an error the caller sees, never the
    // current date standing in for it.
    if (reference == Reference::date) {
        if (dateStored) return *dateStored;
        throw SpiceError(SpiceError::ErrorKind::julianDayUndefined, std::nullopt, std::nullopt, "EventTime.date.606", "");
    }
    if (!loaded()) {
        throw SpiceError(SpiceError::ErrorKind::spiceDataNotLoaded, std::nullopt, std::nullopt, "EventTime.date.607", "");
    }
    if (!sclkStored) throw SpiceError(SpiceError::ErrorKind::sclkUndefined, std::nullopt, std::nullopt, "EventTime.date.608", "");
    return jd2date(et2jd(toEt(*sclkStored, false)));
}

void EventTime::setDate(Support::Date value) {
    if (reference == Reference::date) {
        dateStored = value;
        return;
    }
    const auto jd = date2jd(value);
    if (!jd) return;
    // On failure the previous clock reading stays in place.
    try {
        sclkStored = et2sclk(jd2et(*jd), spacecraft());
    } catch (const SpiceError&) {
    }
}

std::optional<double> EventTime::julianDay() const {
    if (reference == Reference::date) {
        if (!dateStored) return std::nullopt;
        return date2jd(*dateStored);
    }
    if (!loaded()) return std::nullopt;
    // sclk() returns the stored reading for a clock reference and calls julianDay() just for a
    // date reference, so the two functions never recurse into each other endlessly. Changing
    // either branch has to keep that split.
    const auto s = sclk();
    if (!s) return std::nullopt;
    try {
        return et2jd(toEt(*s, false));
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

void EventTime::setJulianDay(std::optional<double> jd) {
    if (!jd) return;
    try {
        if (reference == Reference::date)
            dateStored = jd2date(*jd);
        else
            sclkStored = et2sclk(jd2et(*jd), spacecraft());
    } catch (const SpiceError&) {
    }
}

std::optional<double> EventTime::sclk() const {
    if (!loaded()) return std::nullopt;
    if (reference == Reference::sclk) return sclkStored;
    const auto jd = julianDay();
    if (!jd) return std::nullopt;
    try {
        return et2sclk(jd2et(*jd), spacecraft());
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

void EventTime::setSclk(std::optional<double> value) {
    if (!value) return;
    if (reference == Reference::sclk) {
        sclkStored = value;
        return;
    }
    // Storing a reading on a clock reference needs no kernels, but turning it into a date does, so
    // the check comes after that branch.
    if (!loaded()) return;
    try {
        dateStored = jd2date(et2jd(toEt(*value, false)));
    } catch (const SpiceError&) {
    }
}

std::optional<double> EventTime::et() const {
    if (!loaded()) return std::nullopt;
    try {
        // A stored clock reading converts straight to et, without the detour through a Julian day
        // that a date needs.
        if (reference == Reference::sclk && sclkStored) return toEt(*sclkStored, false);
        const auto jd = julianDay();
        if (!jd) return std::nullopt;
        return jd2et(*jd);
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

void EventTime::setEt(std::optional<double> value) {
    if (!value || !loaded()) return;
    try {
        // The clock is likewise set directly from et. A date goes through setJulianDay(), which
        // handles its own conversion errors; the try here covers the et conversions.
        if (reference == Reference::sclk)
            sclkStored = et2sclk(*value, spacecraft());
        else
            setJulianDay(et2jd(*value));
    } catch (const SpiceError&) {
    }
}

std::optional<Support::Date> EventTime::etDate() const {
    const auto e = et();
    if (!e) return std::nullopt;
    try {
        // Goes through a TDB Julian date, not the Julian day used by date(), so the two results
        // are on different time scales and should not be compared.
        return tdbJulianDate2date(et2tdbJulianDate(*e));
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

double EventTime::getEt() const {
    if (!loaded()) {
        log()->error("Spice data not loaded!");
        throw SpiceError(SpiceError::ErrorKind::spiceDataNotLoaded, std::nullopt, std::nullopt, "EventTime.getEt().602", "");
    }
    if (reference == Reference::sclk) {
        const auto s = sclk();
        if (!s) {
            log()->error("Undefined SCLK");
            throw SpiceError(SpiceError::ErrorKind::sclkUndefined, std::nullopt, std::nullopt, "EventTime.getEt().603", "");
        }
        // Honours stripSclkSubseconds, which et() ignores, so for a clock reference with the flag
        // set the two can differ.
        return sclk2et(*s, 1, stripSclkSubseconds, spacecraft());
    }
    const auto jd = julianDay();
    if (!jd) {
        log()->error("Undefined Julian Day");
        throw SpiceError(SpiceError::ErrorKind::julianDayUndefined, std::nullopt, std::nullopt, "EventTime.getEt().604", "");
    }
    return jd2et(*jd);
}

void EventTime::refresh() {
    if (!loaded()) return;
    const auto s = sclk();
    if (!s) return;
    // Both et and Julian day are computed before either setter runs, so the first write cannot
    // alter the second. For a clock reference setEt() has the last word and replaces the reading
    // that came through the Julian day.
    const double e = toEt(*s, false);
    const double jd = et2jd(e);
    setJulianDay(jd);
    setEt(e);
}

double EventTime::date2et(Support::Date date) {
    const auto jd = date2jd(date);
    if (!jd) {
        log()->error("Time conversion error");
        throw SpiceError(SpiceError::ErrorKind::timeConversionError, std::nullopt, std::nullopt, "EventTime.date2et(_:).605", "");
    }
    return jd2et(*jd);
}

std::string EventTime::description() const {
    try {
        return date().iso8601String();
    } catch (const SpiceError&) {
        return "undefined";
    }
}

void EventTime::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("reference", static_cast<std::int64_t>(reference));
    // Both time keys are written in every record, with an explicit nil for an empty field, so a
    // reader can tell which value was undefined.
    if (dateStored)
        c.encode("_date", *dateStored);
    else
        c.encodeNil("_date");
    c.encode("stripSclkSubseconds", stripSclkSubseconds);
    if (sclkStored)
        c.encode("_sclk", *sclkStored);
    else
        c.encodeNil("_sclk");
}

EventTime EventTime::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    EventTime t;
    const auto raw = c.decode<std::int64_t>("reference");
    // The range is checked before the cast so that no Reference outside 0 and 1 can enter the
    // branches above.
    if (raw != 0 && raw != 1)
        throw Support::DecodingError::dataCorrupted(
            {decoder.codingPath(), "Cannot initialize Reference from invalid Int value " + std::to_string(raw)});
    t.reference = static_cast<Reference>(raw);
    // This assignment also removes the current date set by the default constructor when the record
    // has no date.
    t.dateStored = c.decodeIfPresent<Support::Date>("_date");
    t.stripSclkSubseconds = c.decode<bool>("stripSclkSubseconds");
    t.sclkStored = c.decodeIfPresent<double>("_sclk");
    return t;
}

} // namespace Spice
