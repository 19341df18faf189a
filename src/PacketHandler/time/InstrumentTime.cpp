/*
 * Converts clock readings in seconds by plain arithmetic on the arguments, with no state. Each
 * conversion has a form with a zone, which gives none if the zone does not convert and otherwise
 * passes the remaining arguments unchanged to the form without one.
 */
#include "PacketHandler/time/InstrumentTime.hpp"

namespace PacketHandler {

std::optional<Support::Date> instrumentDate(double t, std::optional<Support::Date> start,
                                            std::optional<double> launchTime, std::optional<Support::Date> epoch) {
    if (!epoch) return std::nullopt;
    // Tests presence, not value: a launch time of 0 counts as set.
    if (!start || !launchTime) return epoch->addingTimeInterval(t);
    // With S at 12:00:00 and L = 100, t = 40 gives 11:59:00, and t = 100 gives S itself.
    if (*launchTime >= t) return start->addingTimeInterval(t - *launchTime);
    return epoch->addingTimeInterval(t);
}

std::optional<Support::Date> instrumentDate(double t, std::optional<Support::Date> start,
                                            std::optional<double> launchTime, std::optional<Support::Date> epoch,
                                            InstrumentTimezone zone) {
    if (!convertsInstrumentTime(zone)) return std::nullopt;
    return instrumentDate(t, start, launchTime, epoch);
}

std::optional<double> instrumentRunTime(double t, std::optional<Support::Date> start,
                                        std::optional<double> launchTime, std::optional<Support::Date> epoch) {
    if (!start || !epoch || !launchTime) return std::nullopt;
    if (*launchTime > t) return t;
    // With S − E = 130, L = 100 and t = 150 the result is 120, and S + (120 − 100) is again E +
    // 150. A reading equal to L also takes this branch.
    return t - start->timeIntervalSince(*epoch) + *launchTime;
}

std::optional<double> instrumentRunTime(double t, std::optional<Support::Date> start,
                                        std::optional<double> launchTime, std::optional<Support::Date> epoch,
                                        InstrumentTimezone zone) {
    if (!convertsInstrumentTime(zone)) return std::nullopt;
    return instrumentRunTime(t, start, launchTime, epoch);
}

std::optional<Support::Date> epochDate(std::optional<double> t, std::optional<Support::Date> epoch) {
    if (!t || !epoch) return std::nullopt;
    return epoch->addingTimeInterval(*t);
}

std::optional<Support::Date> epochDate(std::optional<double> t, std::optional<Support::Date> epoch,
                                       InstrumentTimezone zone) {
    if (!convertsInstrumentTime(zone)) return std::nullopt;
    return epochDate(t, epoch);
}

} // namespace PacketHandler
