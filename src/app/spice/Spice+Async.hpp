#pragma once
// Three SPICE conversions for callers that must not block on the toolkit (the
// GUI thread, task groups): each hands its synchronous call to the
// application's SPICE queue (AppSpice::queue, one item at a time in
// submission order) and returns a future of the value. The future carries the
// toolkit's SpiceError unchanged; any other error of the call is passed on to
// the caller as it is, never ending the program. No cancellation: a caller
// that gives up still leaves its item queued.
//
//   auto et = Corvale::SpiceAsync::sclk2et(4.2e8, 1, Spice::SpiceObject::tavoHost);
//   auto date = Corvale::SpiceAsync::et2date(et.get()).get();

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "spice/SpiceObject.hpp"

namespace Corvale::SpiceAsync {

// The synchronous calls the conversions make on the queue; tests put their own in.
struct Calls {
    std::function<double(double sclk, int64_t partition, Spice::SpiceObject sc)> sclk2et;
    std::function<double(double et)> et2jd;
    std::function<Support::Date(double jd)> jd2date;
    std::function<std::array<double, 3>(int32_t bodyID, const std::vector<double>& rectan, const std::string& caller)>
        recpgr;
    // The SPICE wrapper's conversions.
    static const Calls& toolkit();
};

// The caller text of the planetographic conversion's toolkit call.
std::string recpgrCaller();

// Spacecraft clock (seconds, fraction included) to ephemeris time.
std::future<double> sclk2et(double sclk, int64_t partition, Spice::SpiceObject sc,
                            const Calls& calls = Calls::toolkit());
// Ephemeris time to date: et2jd, then jd2date (not called when et2jd fails).
std::future<Support::Date> et2date(double et, const Calls& calls = Calls::toolkit());
// Rectangular to planetographic (longitude, latitude, altitude) for the body's NAIF code.
std::future<std::array<double, 3>> recpgr(Spice::SpiceObject body, std::vector<double> rectan,
                                          const Calls& calls = Calls::toolkit());

} // namespace Corvale::SpiceAsync
