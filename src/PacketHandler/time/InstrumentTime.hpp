#pragma once
// Instrument clock values (seconds of the instrument's own clock) as dates
// and run times, by a project's time set-up: the instrument start time S, the
// launch time L (a clock reading), the clock epoch E (the date at which the
// clock reads 0) and the instrument time zone. Every view that shows an
// instrument date converts by these rules.
//
//   Readings up to the launch time count from the start time, which stands
//   for the reading L: the date of t ≤ L is S + (t − L); a later reading, or
//   any reading without S or L, is E + t. No epoch gives no date, and `mt`
//   gives none at all.

#include <optional>

#include "PacketHandler/time/InstrumentTimezone.hpp"
#include "Support/core/values/Date.hpp"

namespace PacketHandler {

// The date of clock value `t` (the rule for `utc` and `met`, which do not
// shift the instant).
std::optional<Support::Date> instrumentDate(double t, std::optional<Support::Date> start,
                                            std::optional<double> launchTime, std::optional<Support::Date> epoch);
std::optional<Support::Date> instrumentDate(double t, std::optional<Support::Date> start,
                                            std::optional<double> launchTime, std::optional<Support::Date> epoch,
                                            InstrumentTimezone zone);

// The clock value carried onto the scale of readings before the launch time,
// so that S + (run time − L) is the date of a later reading: t when L > t,
// else t − (S − E) + L; none without S, E or L (and, with a zone, for `mt`).
std::optional<double> instrumentRunTime(double t, std::optional<Support::Date> start,
                                        std::optional<double> launchTime, std::optional<Support::Date> epoch);
std::optional<double> instrumentRunTime(double t, std::optional<Support::Date> start,
                                        std::optional<double> launchTime, std::optional<Support::Date> epoch,
                                        InstrumentTimezone zone);

// The clock value added to the epoch alone; none when either is missing
// (and, with a zone, for `mt`).
std::optional<Support::Date> epochDate(std::optional<double> t, std::optional<Support::Date> epoch);
std::optional<Support::Date> epochDate(std::optional<double> t, std::optional<Support::Date> epoch,
                                       InstrumentTimezone zone);

} // namespace PacketHandler
