#pragma once
// What the accountability-data-product tab of the project set-up dialog
// shows of a product's record: its status text, the start and end SCLK
// values and the instants they stand for (seconds after 2010-01-01T00:00:00
// UTC, no leap seconds).

#include <map>
#include <string>
#include <string_view>

#include "Shardmill/framing/AccountabilityDataProduct.hpp"
#include "Support/core/values/Date.hpp"

namespace Corvale::AdpTexts {

// "COMPLETE", "INCOMPLETE", "PARTIAL".
std::string_view statusText(Shardmill::AccountabilityDataProduct::Status status);
// The number stored under `key`, read in the C locale as a whole; 0 for a
// missing key and for text that is no finite number (leading blanks
// included).
double sclkValue(const std::map<std::string, std::string>& sclk, const std::string& key);
// "acquired_start_sclk" of `startSclk`, "acquired_end_sclk" of `endSclk`.
double startSclk(const Shardmill::AccountabilityDataProduct& adp);
double endSclk(const Shardmill::AccountabilityDataProduct& adp);
// 2010-01-01T00:00:00 UTC.
Support::Date referenceInstant();
// The reference instant plus the value in seconds.
Support::Date instant(double sclk);
// "%.5fs": 1000.5 gives "1000.50000s".
std::string sclkText(double sclk);

} // namespace Corvale::AdpTexts
