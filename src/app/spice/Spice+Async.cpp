/*
 * Wraps each conversion in a work item for the shared SPICE queue and hands the caller a future at
 * once. The item runs the call later and settles the promise with either its value or its
 * exception.
 */
#include "app/spice/Spice+Async.hpp"

#include <memory>

#include "app/spice/AppSpice.hpp"
#include "spice/Spice.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale::SpiceAsync {

namespace {

// Queues `work` and gives the future of its result; whatever it throws
// reaches the future as it is.
template <typename T, typename Work> std::future<T> submit(Work work) {
    // Shared with the queued item, so the promise lives until the item has run, long after submit
    // has returned.
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    AppSpice::queue().async([promise, work = std::move(work)]() mutable {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future;
}

} // namespace

const Calls& Calls::toolkit() {
    static const Calls calls{
        [](double sclk, int64_t partition, Spice::SpiceObject sc) { return Spice::sclk2et(sclk, partition, false, sc); },
        [](double et) { return Spice::et2jd(et); },
        [](double jd) { return Spice::jd2date(jd); },
        [](int32_t body, const std::vector<double>& rectan, const std::string& caller) {
            return Spice::recpgr(body, rectan, caller);
        },
    };
    return calls;
}

std::string recpgrCaller() { return Spice::callerText("recpgr(bodyID:rectan:caller:completion:)", 1050); }

std::future<double> sclk2et(double sclk, int64_t partition, Spice::SpiceObject sc, const Calls& calls) {
    // Copies the function out of calls, which may be gone by the time the item runs.
    return submit<double>([call = calls.sclk2et, sclk, partition, sc] { return call(sclk, partition, sc); });
}

std::future<Support::Date> et2date(double et, const Calls& calls) {
    // Both steps form one item, so no other queued work runs between them.
    return submit<Support::Date>([et2jd = calls.et2jd, jd2date = calls.jd2date, et] { return jd2date(et2jd(et)); });
}

std::future<std::array<double, 3>> recpgr(Spice::SpiceObject body, std::vector<double> rectan, const Calls& calls) {
    // The body is reduced to its code here, on the calling thread, before the item is queued.
    return submit<std::array<double, 3>>([call = calls.recpgr, code = body.spiceId(), rectan = std::move(rectan)] {
        return call(code, rectan, recpgrCaller());
    });
}

} // namespace Corvale::SpiceAsync
