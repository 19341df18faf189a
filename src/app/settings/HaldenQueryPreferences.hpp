#pragma once
// The settings of the remote-database query window: the current account (as
// a stream of its values), the query's instrument and flight software, its
// AID, data-set and time-interval filters. The preference manager implements
// it; the query model reaches the version text and the two dates through the
// functions below.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

class HaldenQueryPreferences {
  public:
    virtual ~HaldenQueryPreferences() = default;

    // Delivers the current account at once and then every later value.
    virtual Support::Publisher<std::optional<Support::UUID>> currentAccountPublisher() = 0;
    virtual Shardmill::InstrumentType haldenQueryinstrument() const = 0;
    virtual void setHaldenQueryinstrument(Shardmill::InstrumentType instrument) = 0;
    virtual int64_t haldenQueryFSW() const = 0;
    virtual void setHaldenQueryFSW(int64_t fsw) = 0;
    virtual bool haldenQuerySelectAid() const = 0;
    virtual void setHaldenQuerySelectAid(bool value) = 0;
    virtual int64_t haldenQueryAid() const = 0;
    virtual void setHaldenQueryAid(int64_t aid) = 0;
    virtual bool haldenQuerySelectDataSet() const = 0;
    virtual void setHaldenQuerySelectDataSet(bool value) = 0;
    virtual std::string haldenQueryDataSet() const = 0;
    virtual void setHaldenQueryDataSet(std::string dataSet) = 0;
    virtual bool haldenQuerySelectTimeInterval() const = 0;
    virtual void setHaldenQuerySelectTimeInterval(bool value) = 0;
    // Start date, then end date.
    virtual std::vector<Support::Date> haldenQueryTimeInterval() const = 0;
    virtual void setHaldenQueryTimeInterval(std::vector<Support::Date> interval) = 0;
};

// The display text of the query's flight-software version: the instrument's
// name of the version, else "FSW version 9" for Tavo and Ruma, "FSW 10.0" for
// Qor and "Unknown" for Hek and `unknown`.
std::string fswText(const HaldenQueryPreferences& preferences);
// Stores the version the text names for the query's instrument; a text that
// names none changes nothing.
void setFswText(HaldenQueryPreferences& preferences, std::string_view text);

// Elements 0 and 1 of the time interval. Setting one rewrites the list once
// and keeps the other; a list shorter than two is filled up with the date of
// the missing element's partner, or with now when it is empty.
Support::Date startDate(const HaldenQueryPreferences& preferences);
Support::Date endDate(const HaldenQueryPreferences& preferences);
void setStartDate(HaldenQueryPreferences& preferences, Support::Date date);
void setEndDate(HaldenQueryPreferences& preferences, Support::Date date);

} // namespace Corvale
