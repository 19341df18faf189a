#pragma once
// When an impact event happened: a UTC date or a spacecraft-clock reading,
// kept as given (the reference), with the other time scales derived on demand.
// Derivations through the clock or the leap seconds need a loaded kernel set
// (SpiceKernelPool::isMetaKernelLoaded) and the clock of Spice::spacecraft().

#include <optional>
#include <string>

#include "Support/core/values/Date.hpp"

namespace Support {
class Encoder;
class Decoder;
}

namespace Spice {

class EventTime {
public:
    enum class Reference : int { date = 0, sclk = 1 };

    EventTime();  // now
    explicit EventTime(Support::Date date);
    EventTime(double julianDay, Reference reference, std::optional<bool> stripSclkSubseconds = std::nullopt);
    static EventTime fromEt(double et, Reference reference, std::optional<bool> stripSclkSubseconds = std::nullopt);
    static EventTime fromSclk(double sclk, std::optional<bool> stripSclkSubseconds = std::nullopt);
    // Throws SpiceError when the text cannot be converted.
    static EventTime fromUtc(const std::string& utc, Reference reference, std::optional<bool> stripSclkSubseconds = std::nullopt);
    // Gregorian UTC fields; the second may carry a fraction. Throws SpiceError
    // (timeConversionError) for fields that make no date.
    EventTime(int year, int month, int day, int hour, int minute, float second);
    static EventTime copyOf(const EventTime& other);

    std::optional<double> sclkStored;
    std::optional<Support::Date> dateStored;
    Reference reference = Reference::date;
    bool stripSclkSubseconds = false;

    // Derived values; an assignment of an absent value changes nothing. date()
    // throws SpiceError when the time cannot be derived.
    Support::Date date() const;
    void setDate(Support::Date date);
    std::optional<double> julianDay() const;
    void setJulianDay(std::optional<double> jd);
    std::optional<double> et() const;
    void setEt(std::optional<double> et);
    std::optional<double> sclk() const;
    void setSclk(std::optional<double> sclk);
    std::optional<Support::Date> etDate() const;
    double julianDayOrZero() const { return julianDay().value_or(0.0); }

    double getEt() const;
    void refresh();

    static double date2et(Support::Date date);

    std::string description() const;

    void encode(Support::Encoder& encoder) const;
    static EventTime decode(const Support::Decoder& decoder);

private:
    static bool defaultStrip(Reference reference, std::optional<bool> given);
};

} // namespace Spice
