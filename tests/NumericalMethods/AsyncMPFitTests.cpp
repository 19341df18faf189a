/*
 * Fits a Gaussian to generated data with the asynchronous fitter and checks that it matches the
 * synchronous one, reports errors as its own types, can be cancelled in two ways and runs its fits
 * one after another. Starting a fit returns at once; get() waits for the result and rethrows in
 * the test what the fit threw. Status and progress are read from the fitter after get(), when the
 * fit has ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "NumericalMethods/fitting/AsyncMPFit.hpp"

using namespace NumericalMethods;

namespace {

using Vector = std::vector<double>;
using External = std::optional<Vector>;

// The parameters are height, centre and width in that order. The last argument is not used, but
// the fitter's function type requires it.
Vector gaussian(const Vector& x, const Vector& p, const External&) {
    Vector values(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double z = (x[i] - p[1]) / p[2];
        values[i] = p[0] * std::exp(-0.5 * z * z);
    }
    return values;
}

// 41 points from -4 to 4 in steps of 0.2, on a peak of height 3, centre 0.3 and width 0.8, whose
// square is the 0.64 below. The small sine stands in for noise and is the same on every run.
struct Data {
    Vector x, y;
    Data() {
        for (int i = 0; i < 41; ++i) {
            x.push_back(-4 + 0.2 * i);
            y.push_back(3 * std::exp(-0.5 * (x.back() - 0.3) * (x.back() - 0.3) / 0.64) + 0.01 * std::sin(7.0 * i));
        }
    }
};

MPFit::ParameterList start() {
    return {ParameterInfo::make({.value = 2}), ParameterInfo::make({.value = 0}), ParameterInfo::make({.value = 1})};
}

} // namespace

TEST(AsyncMPFit, SameResultAsTheSynchronousFitter) {
    const Data d;
    MPFit sync(gaussian);
    const auto expected = sync.fitData(d.x, d.y, Vector(41, 0.01), std::nullopt, start(), std::nullopt, true, 10,
                                       1e-10, 1e-10, 1e-10);
    auto fitter = AsyncMPFit::make(gaussian);
    EXPECT_EQ(fitter->fitStatus(), AsyncMPFit::MPFitStatus::unknown);
    const auto callerThread = std::this_thread::get_id();
    // Written on the thread that runs the fit and read here, hence atomic.
    std::atomic<bool> offThread = true;
    // Replaces the model function inside the fitter. The new one refers to locals of this test,
    // which is fine because get() returns before they go out of scope.
    fitter->withProperties([&](MPFit& state) {
        state.function = [&](const Vector& x, const Vector& p, const External& e) {
            if (std::this_thread::get_id() == callerThread) offThread = false;
            return gaussian(x, p, e);
        };
    });
    const auto result =
        fitter->fitData(d.x, d.y, Vector(41, 0.01), std::nullopt, start(), std::nullopt, true, 10, 1e-10, 1e-10, 1e-10)
            .get();
    EXPECT_TRUE(offThread);
    // Compared bit for bit, so both fitters have to do the same arithmetic in the same order.
    EXPECT_EQ(result.parameters, expected.parameters);
    EXPECT_EQ(result.parameterErrors, expected.parameterErrors);
    EXPECT_EQ(result.covariance, expected.covariance);
    EXPECT_EQ(result.chiSquare, expected.chiSquare);
    EXPECT_EQ(static_cast<int>(fitter->fitStatus()), static_cast<int>(sync.fitStatus));
    EXPECT_EQ(Support::text(fitter->fitStatus()), Support::text(sync.fitStatus));
    EXPECT_EQ(fitter->progress()->completedUnitCount(), 20);
}

TEST(AsyncMPFit, ErrorsAreItsOwnTwins) {
    const Data d;
    auto fitter = AsyncMPFit::make(gaussian);
    try {
        // The empty parameter list causes the failure, which reaches the test only through get().
        fitter->fitData(d.x, d.y, std::nullopt, std::nullopt, {}, std::nullopt, false, 1, 1e-10, 1e-10, 1e-10).get();
        ADD_FAILURE();
    } catch (const AsyncMPFit::MPFitError& error) {
        // The exception has its own type, but its case comes from the synchronous fitter's enum.
        // message() names the exact cause and what() the general kind.
        EXPECT_EQ(error.errorCase(), MPFitError::Case::failedImproperInputParameters);
        EXPECT_EQ(error.message(), "No parameter info provided");
        EXPECT_STREQ(error.what(), "Improper input parameters");
    } catch (const NumericalMethods::MPFitError&) {
        ADD_FAILURE() << "the synchronous fitter's error type escaped";
    }
}

TEST(AsyncMPFit, CancellationByTaskAndByProgress) {
    const Data d;
    {
        // A task cancelled before the fit: the checks and the first deviates
        // run, then the cancellation error; the progress is not completed.
        auto fitter = AsyncMPFit::make(gaussian);
        std::stop_source source;
        source.request_stop();
        EXPECT_THROW(fitter
                         ->fitData(d.x, d.y, std::nullopt, std::nullopt, start(), std::nullopt, true, 10, 1e-10,
                                   1e-10, 1e-10, source.get_token())
                         .get(),
                     AsyncMPFit::CancellationError);
        EXPECT_EQ(fitter->progress()->totalUnitCount(), 20);
        EXPECT_EQ(fitter->progress()->completedUnitCount(), 0);
        EXPECT_EQ(fitter->fitStatus(), AsyncMPFit::MPFitStatus::unknown);
    }
    {
        auto fitter = AsyncMPFit::make(gaussian);
        // Cancelling through the progress ends differently from the stop token above: the fit gets
        // as far as one iteration, throws an MPFitError with the canceled case, and leaves the
        // progress complete.
        fitter->progress()->cancel();
        try {
            fitter->fitData(d.x, d.y, std::nullopt, std::nullopt, start(), std::nullopt, true, 1, 1e-10, 1e-10, 1e-10)
                .get();
            ADD_FAILURE();
        } catch (const AsyncMPFit::MPFitError& error) {
            EXPECT_EQ(error.errorCase(), MPFitError::Case::canceled);
            EXPECT_EQ(error.message(), "MPFit.fitData(): Canceled after 1 iterations");
        }
        EXPECT_EQ(fitter->progress()->completedUnitCount(), fitter->progress()->totalUnitCount());
    }
}

TEST(AsyncMPFit, FitsOnOneFitterNeverOverlap) {
    const Data d;
    std::atomic<int> running = 0, overlapped = 0;
    auto fitter = AsyncMPFit::make([&](const Vector& x, const Vector& p, const External& e) {
        // A count above one means that another evaluation is still inside the function. The
        // counters are atomic because overlapping fits would run on different threads.
        if (++running > 1) ++overlapped;
        auto values = gaussian(x, p, e);
        --running;
        return values;
    });
    // Both fits are started before either result is awaited; otherwise they would have no chance
    // to overlap.
    auto first = fitter->fitData(d.x, d.y, std::nullopt, std::nullopt, start(), std::nullopt, false, 1, 1e-10, 1e-10,
                                 1e-10);
    // Neither errors nor weights: the second fit keeps the scale the first left (none).
    auto second = fitter->fitData(d.x, d.y, std::nullopt, std::nullopt, start(), std::nullopt, false, 1, 1e-10,
                                  1e-10, 1e-10);
    // Both results are awaited here, so the overlap count is final when it is read. Equal input
    // has to give equal parameters.
    EXPECT_EQ(first.get().parameters, second.get().parameters);
    EXPECT_EQ(overlapped, 0);
    // With verbose false the progress jumps from 0 to the total at the end.
    EXPECT_EQ(fitter->progress()->completedUnitCount(), 200);
}
