#pragma once
// The time settings of one document window: the date format and zone dates
// are shown in, and the instrument clock's start date, launch value and
// epoch, mirrored from a project. Each change made here is written back into
// the project once (setting the value it already has writes nothing; an
// absent launch value is not written). Instrument clock values become dates
// through SPICE when the project's SPICE set-up is loaded, otherwise by the
// clock rules of the instrument (Tavo and Ruma; other instruments have none).
// Shared by the document's windows, which follow its `changes()`. Used on one
// thread, the window's.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/Date.hpp"
#include "app/time/DateFormat.hpp"
#include "app/time/InstrumentTimezone.hpp"

namespace Corvale {

class Project;

class TimeSetup {
  public:
    explicit TimeSetup(std::shared_ptr<Project> project);

    // Binds to another project: the settings are read from it, nothing is written.
    void update(std::shared_ptr<Project> project);
    const std::shared_ptr<Project>& project() const { return project_; }

    DateFormat dateFormat() const { return dateFormat_; }
    void setDateFormat(DateFormat format);
    InstrumentTimezone timeZone() const { return timeZone_; }
    void setTimeZone(InstrumentTimezone zone);
    const std::optional<Support::Date>& instrumentStartTime() const { return instrumentStartTime_; }
    void setInstrumentStartTime(std::optional<Support::Date> date);
    const std::optional<double>& instrumentLaunchTime() const { return instrumentLaunchTime_; }
    void setInstrumentLaunchTime(std::optional<double> value);
    const std::optional<Support::Date>& clockEpoch() const { return clockEpoch_; }
    void setClockEpoch(std::optional<Support::Date> date);

    // Tells this time set-up with these settings apart from every other time
    // set-up and from itself with other settings: a text made from a stamp
    // still stands while the stamp is the same.
    uint64_t stamp() const { return stamp_; }

    // Sent, after the change, whenever a setting changes or the set-up is
    // bound to another project: every text made here may read differently.
    // Setting a value it already has sends nothing.
    Support::Subject<std::monostate>& changes() { return changes_; }

    // The toolbar toggle: doyShort and dayMonthShort swap, the long formats become dayMonthShort.
    void toggleDateFormat();
    // "calendar.circle" for dayMonthShort, "calendar.circle.fill" otherwise.
    std::string dateFormatSymbol() const;
    // A formatter of the format in the zone's abbreviation ("UTC" when unknown), locale "en_US_POSIX".
    InstrumentDateFormatter dateFormatter() const;

    // Through SPICE only: none without a time or without a loaded set-up;
    // the SpiceError of the conversion propagates.
    std::optional<double> ephemerisTime(std::optional<double> instrumentTime) const;
    std::optional<Support::Date> date(std::optional<double> instrumentTime) const;
    // The formatted date, or `fallback` (a failed SPICE conversion is logged).
    std::string dateString(std::optional<double> instrumentTime, const std::string& fallback) const;
    std::string dateString(std::optional<Support::Date> date, const std::string& fallback) const;

  private:
    void read();
    // A new stamp, then the announcement.
    void changed();

    std::shared_ptr<Project> project_;
    DateFormat dateFormat_ = DateFormat::doyShort;
    InstrumentTimezone timeZone_ = InstrumentTimezone::utc;
    std::optional<Support::Date> instrumentStartTime_;
    std::optional<double> instrumentLaunchTime_;
    std::optional<Support::Date> clockEpoch_;
    uint64_t stamp_ = 0;
    // The subscribers stay with their set-up: a copy (a snapshot of the
    // settings for work on another thread) starts without any.
    struct Changes : Support::Subject<std::monostate> {
        Changes() = default;
        Changes(const Changes&) : Support::Subject<std::monostate>() {}
        Changes& operator=(const Changes&) { return *this; }
    };
    Changes changes_;
};

} // namespace Corvale
