/*
 * Keeps a project's time settings in memory, writes changes back to it and turns instrument clock
 * values into dates and display text. A setter returns early on an equal value; otherwise it
 * stores the value, passes it to the project and ends in changed(), so subscribers already find
 * the new value and a new stamp. Binding a project refills the whole mirror through read(). For
 * text, a clock value first becomes a date, by SPICE or by the instrument's clock rules, and then
 * passes through a formatter built from the current format and zone.
 */
#include "app/time/TimeSetup.hpp"

#include <atomic>

#include "PacketHandler/time/InstrumentTime.hpp"
#include "PacketHandler/time/InstrumentTimezone.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/Project.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {

namespace {

// One counter serves every set-up in the process, and being atomic it gives distinct numbers to
// callers on different threads. The first number is 1, so a stamp of 0 is never handed out.
uint64_t nextStamp() {
    static std::atomic<uint64_t> stamps{0};
    return ++stamps;
}

} // namespace

TimeSetup::TimeSetup(std::shared_ptr<Project> project) : project_(std::move(project)) { read(); }

void TimeSetup::update(std::shared_ptr<Project> project) {
    project_ = std::move(project);
    read();
    // Sent without comparing old and new settings, so binding a project with equal settings still
    // notifies.
    changes_.send(std::monostate{});
}

// The project must not be null, as it is dereferenced at once. The stamp is renewed even if the
// values read are the same as before.
void TimeSetup::read() {
    dateFormat_ = project_->projectDateFormat.read();
    timeZone_ = project_->projectTimeZone.read();
    instrumentStartTime_ = project_->instrumentStartTime.read();
    instrumentLaunchTime_ = project_->instrumentLaunchTime.read();
    clockEpoch_ = project_->instrumentClockEpoch.read();
    stamp_ = nextStamp();
}

void TimeSetup::changed() {
    // The stamp has to move before the send: a subscriber that compares stamps during the
    // announcement would otherwise keep its outdated text.
    stamp_ = nextStamp();
    changes_.send(std::monostate{});
}

void TimeSetup::setDateFormat(DateFormat format) {
    if (format == dateFormat_) return;
    dateFormat_ = format;
    project_->projectDateFormat.write(format);
    changed();
}

void TimeSetup::setTimeZone(InstrumentTimezone zone) {
    if (zone == timeZone_) return;
    timeZone_ = zone;
    project_->projectTimeZone.write(zone);
    changed();
}

void TimeSetup::setInstrumentStartTime(std::optional<Support::Date> date) {
    if (date == instrumentStartTime_) return;
    instrumentStartTime_ = date;
    project_->instrumentStartTime.write(date);
    changed();
}

void TimeSetup::setInstrumentLaunchTime(std::optional<double> value) {
    if (value == instrumentLaunchTime_) return;
    instrumentLaunchTime_ = value;
    if (value) project_->instrumentLaunchTime.write(*value);
    changed();
}

void TimeSetup::setClockEpoch(std::optional<Support::Date> date) {
    if (date == clockEpoch_) return;
    clockEpoch_ = date;
    project_->instrumentClockEpoch.write(date);
    changed();
}

void TimeSetup::toggleDateFormat() {
    setDateFormat(dateFormat_ == DateFormat::dayMonthShort ? DateFormat::doyShort : DateFormat::dayMonthShort);
}

std::string TimeSetup::dateFormatSymbol() const {
    return dateFormat_ == DateFormat::dayMonthShort ? "calendar.circle" : "calendar.circle.fill";
}

InstrumentDateFormatter TimeSetup::dateFormatter() const {
    return makeDateFormatter(dateFormat_, PacketHandler::timeZone(timeZone_), "en_US_POSIX");
}

std::optional<double> TimeSetup::ephemerisTime(std::optional<double> instrumentTime) const {
    if (!instrumentTime) return std::nullopt;
    const auto setup = project_->spiceSetup->value();
    if (!setup || !setup->isLoaded()) return std::nullopt;
    return Spice::sclk2et(*instrumentTime, 1, false, setup->spacecraft);
}

std::optional<Support::Date> TimeSetup::date(std::optional<double> instrumentTime) const {
    if (!instrumentTime) return std::nullopt;
    // A loaded SPICE set-up decides alone: if its conversion throws, the error leaves this method
    // and the clock rules below are not tried. They are reached when ephemerisTime() gives none.
    if (const auto et = ephemerisTime(instrumentTime)) return Spice::jd2date(Spice::et2jd(*et));
    const auto instrument = project_->instrumentType();
    if (instrument != Shardmill::InstrumentType::tavo && instrument != Shardmill::InstrumentType::ruma)
        return std::nullopt;
    return PacketHandler::instrumentDate(*instrumentTime, instrumentStartTime_, instrumentLaunchTime_, clockEpoch_);
}

std::string TimeSetup::dateString(std::optional<double> instrumentTime, const std::string& fallback) const {
    try {
        // An absent date gives the fallback silently; an exception gives it too, but with a log
        // entry.
        const auto result = date(instrumentTime);
        return result ? dateFormatter().string(*result) : fallback;
    } catch (const std::exception& error) {
        Support::namedLogger<"TimeSetup">()->error("Spice time conversion failed: {}", error.what());
        return fallback;
    }
}

std::string TimeSetup::dateString(std::optional<Support::Date> value, const std::string& fallback) const {
    return value ? dateFormatter().string(*value) : fallback;
}

} // namespace Corvale
