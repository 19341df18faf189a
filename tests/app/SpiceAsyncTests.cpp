/*
 * Checks that SPICE calls made through SpiceAsync run one after another and hand back their
 * result, or their error, through a future. The tests put lambdas into a Calls value in place of
 * the toolkit's functions, so they can record what arrives and throw at will. Nothing surfaces
 * until get() is called on the future, which returns the value or rethrows the error.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "app/spice/Spice+Async.hpp"
#include "spice/SpiceError.hpp"

using namespace Corvale;
using Spice::SpiceError;

namespace {

// The caller is passed through, so a test can tell which call failed, while the fixed kind and
// 12.5 show that the error's other fields survive the trip through the future.
SpiceError failure(std::string caller) {
    return SpiceError(SpiceError::ErrorKind::sclkUndefined, 12.5, Spice::SpiceObject::tavoHost, "no clock", caller);
}

TEST(SpiceAsync, CallsRunOneAtATimeInTheOrderSubmitted) {
    std::mutex mutex;
    std::vector<double> order;
    std::atomic<int> running{0}, overlaps{0};
    SpiceAsync::Calls calls;
    calls.sclk2et = [&](double sclk, int64_t partition, Spice::SpiceObject sc) {
        // fetch_add returns the count before the increment, so anything but 0 means another call
        // was still inside.
        if (running.fetch_add(1) != 0) ++overlaps;
        {
            std::scoped_lock lock(mutex);
            order.push_back(sclk);
        }
        running.fetch_sub(1);
        // Each argument leaves its own trace in the result: clock 3 with partition 1 on the Tavo
        // host gives 6 + 1 + 0.25 = 7.25. These values are exact in binary, so EXPECT_EQ on
        // doubles holds.
        return sclk * 2 + double(partition) + (sc == Spice::SpiceObject::tavoHost ? 0.25 : 0);
    };
    std::vector<std::future<double>> futures;
    // All 200 calls are submitted before the first get(); waiting for each in turn would serialize
    // them and hide an overlap.
    for (int i = 0; i < 200; ++i) futures.push_back(SpiceAsync::sclk2et(i, 1, Spice::SpiceObject::tavoHost, calls));
    for (int i = 0; i < 200; ++i) EXPECT_EQ(futures[size_t(i)].get(), i * 2 + 1.25);
    EXPECT_EQ(overlaps.load(), 0);
    ASSERT_EQ(order.size(), 200u);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], double(i));
}

TEST(SpiceAsync, AFailedJulianDayEndsTheDateConversionWithItsError) {
    bool dateCalled = false;
    SpiceAsync::Calls calls;
    calls.et2jd = [](double) -> double { throw failure("et2jd"); };
    calls.jd2date = [&](double) {
        dateCalled = true;
        return Support::Date(0);
    };
    auto date = SpiceAsync::et2date(1.0, calls);
    try {
        date.get();
        FAIL() << "no error";
    } catch (const SpiceError& error) {
        EXPECT_EQ(error.kind, SpiceError::ErrorKind::sclkUndefined);
        EXPECT_EQ(error.caller, "et2jd");
        EXPECT_EQ(error.et, 12.5);
    }
    EXPECT_FALSE(dateCalled);

    // With both steps working, the first result feeds the second: 1.0 + 2451545.0 = 2451546.0 is
    // the day the date is made from.
    calls.et2jd = [](double et) { return et + 2451545.0; };
    calls.jd2date = [](double jd) { return Support::Date(jd); };
    EXPECT_EQ(SpiceAsync::et2date(1.0, calls).get(), Support::Date(2451546.0));
}

TEST(SpiceAsync, ThePlanetographicCallNamesItsCaller) {
    EXPECT_EQ(SpiceAsync::recpgrCaller(), "recpgr(bodyID:rectan:caller:completion:).1050");
    SpiceAsync::Calls calls;
    int32_t body = 0;
    calls.recpgr = [&](int32_t code, const std::vector<double>& rectan, const std::string& caller)
        -> std::array<double, 3> {
        body = code;
        // Two coordinates instead of three take this branch, which puts the received caller name
        // into the error, where the test below reads it.
        if (rectan.size() != 3) throw failure(caller);
        return {rectan[0], rectan[1], rectan[2]};
    };
    auto done = SpiceAsync::recpgr(Spice::SpiceObject::tavoHost, {1, 2, 3}, calls);
    EXPECT_EQ(done.get(), (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(body, Spice::SpiceObject(Spice::SpiceObject::tavoHost).spiceId());
    try {
        SpiceAsync::recpgr(Spice::SpiceObject::tavoHost, {1, 2}, calls).get();
        FAIL() << "no error";
    } catch (const SpiceError& error) {
        EXPECT_EQ(error.caller, "recpgr(bodyID:rectan:caller:completion:).1050");
    }
    // The toolkit's own call, with no kernels loaded, fails with a SpiceError.
    EXPECT_THROW(SpiceAsync::recpgr(Spice::SpiceObject::tavoHost, {1, 2, 3}).get(), SpiceError);
}

TEST(SpiceAsync, AnotherErrorReachesTheCallerAndTheQueueGoesOn) {
    SpiceAsync::Calls calls;
    calls.sclk2et = [](double sclk, int64_t, Spice::SpiceObject) -> double {
        if (sclk < 0) throw std::invalid_argument("negative clock");
        return sclk;
    };
    EXPECT_THROW(SpiceAsync::sclk2et(-1, 1, Spice::SpiceObject::tavoHost, calls).get(), std::invalid_argument);
    // The clock of -1 threw an error that is no SpiceError; this later call shows that it did not
    // stop the calls after it.
    EXPECT_EQ(SpiceAsync::sclk2et(3, 1, Spice::SpiceObject::tavoHost, calls).get(), 3);
}

} // namespace
