/*
 * Holds a background's parameters behind a mutex and subtracts the curve they describe from
 * sampled data. Evaluation and subtraction copy the state under the lock and then compute on the
 * copy, so slow work does not block other threads. Editing a user curve changes its time and
 * amplitude arrays together, with the position found by Interpolation::locate. The spline fit does
 * its work unlocked and publishes the sampled curve in one step, after which subtraction uses it
 * by sample index. The mutex is not recursive, so code that holds it must not call the locking
 * accessors.
 */
#include "NumericalMethods/signal/Background.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "NumericalMethods/Diagnostics.hpp"
#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/linear/Interpolation.hpp"
#include "NumericalMethods/fitting/Lasso.hpp"
#include "NumericalMethods/signal/NoiseFilter.hpp"
#include "NumericalMethods/linear/SplineDesign.hpp"
#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

namespace {

using Error = Background::BackgroundError;

std::shared_ptr<spdlog::logger> logger() { return Support::namedLogger<"NumericalMethods.Background">(); }

// The user curve at the given times: quadratic through its samples, a
// constant for a single sample, 0 without samples. Times and amplitudes are
// used over their common length.
std::vector<float> userCurve(const std::vector<float>& times, const std::vector<float>& amplitudes,
                             const std::vector<float>& at) {
    const size_t n = std::min(times.size(), amplitudes.size());
    if (n == 0) return std::vector<float>(at.size(), 0.0f);
    if (n == 1) return std::vector<float>(at.size(), amplitudes[0]);
    // The arrays can differ in length because their setters are independent; cutting both to n
    // gives the interpolation matching pairs.
    const std::vector<float> xs(times.begin(), times.begin() + static_cast<long>(n));
    const std::vector<float> ys(amplitudes.begin(), amplitudes.begin() + static_cast<long>(n));
    return Interpolation::quadratic(ys, xs, at);
}

} // namespace

// Both texts come from a two-way choice, so a further Case would be labelled as an index error
// until these expressions are extended.
Background::BackgroundError::BackgroundError(Case errorCase)
    : Support::Error(errorCase == Case::undefinedUserModel ? "undefinedUserModel" : "indexOutOfBounds",
                     errorCase == Case::undefinedUserModel ? "User model undefined" : "Index out of bounds"),
      case_(errorCase) {}

Background::Background() = default;

// Only the model and the curve are set; the flat level and the spline parameters keep their State
// defaults.
Background::Background(std::optional<Floats> userModelTime, std::optional<Floats> userModelAmplitude) {
    state_.model = BackgroundModel::userAssigned;
    state_.userModelTime = std::move(userModelTime);
    state_.userModelAmplitude = std::move(userModelAmplitude);
}

// Knots come before amplitudes, and both have the same type, so swapped arguments would compile
// unnoticed.
Background::Background(std::optional<Floats> tolvarModelKnots, std::optional<Floats> tolvarModelAmplitude,
                       float tolvarTau, float tolvarLambda) {
    state_.model = BackgroundModel::constrainedSplines;
    state_.tolvarModelKnots = std::move(tolvarModelKnots);
    state_.tolvarModelAmplitude = std::move(tolvarModelAmplitude);
    state_.tolvarTau = tolvarTau;
    state_.tolvarLambda = tolvarLambda;
}

// Returns a full copy, arrays included. Must not be called with mutex_ held, since it takes the
// lock itself.
Background::State Background::state() const {
    std::scoped_lock lock(mutex_);
    return state_;
}

// The copy starts as a default object and takes over the state through update, because the class
// itself cannot be copied.
std::shared_ptr<Background> Background::copy() const {
    auto copied = std::make_shared<Background>();
    copied->update(*this);
    return copied;
}

// The other object's lock is released inside state() before this one's is taken. The two are never
// held together, so threads updating a from b and b from a cannot deadlock.
void Background::update(const Background& other) {
    if (&other == this) return;
    State s = other.state();
    std::scoped_lock lock(mutex_);
    state_ = std::move(s);
}

// Generates a getter that returns a copy and a setter that replaces the field, each under the
// lock. The lock covers one call only: between setting the times and setting the amplitudes
// another thread can see a mismatched pair, whereas update swaps the whole state at once. A Type
// with a comma in it would be split into two macro arguments.
#define BACKGROUND_PROPERTY(Type, getter, setter, field)                                                            \
    Type Background::getter() const {                                                                                \
        std::scoped_lock lock(mutex_);                                                                               \
        return state_.field;                                                                                         \
    }                                                                                                                \
    void Background::setter(Type value) {                                                                            \
        std::scoped_lock lock(mutex_);                                                                               \
        state_.field = std::move(value);                                                                             \
    }

BACKGROUND_PROPERTY(Background::BackgroundModel, model, setModel, model)
BACKGROUND_PROPERTY(std::optional<Background::Floats>, userModelTime, setUserModelTime, userModelTime)
BACKGROUND_PROPERTY(std::optional<Background::Floats>, userModelAmplitude, setUserModelAmplitude, userModelAmplitude)
BACKGROUND_PROPERTY(float, flatModel, setFlatModel, flatModel)
BACKGROUND_PROPERTY(std::optional<Background::Floats>, tolvarModelAmplitude, setTolvarModelAmplitude,
                    tolvarModelAmplitude)
BACKGROUND_PROPERTY(std::optional<Background::Floats>, tolvarModelKnots, setTolvarModelKnots, tolvarModelKnots)
BACKGROUND_PROPERTY(float, tolvarTau, setTolvarTau, tolvarTau)
BACKGROUND_PROPERTY(float, tolvarLambda, setTolvarLambda, tolvarLambda)
#undef BACKGROUND_PROPERTY

float Background::value(double time) const {
    const State s = state();
    switch (s.model) {
    case BackgroundModel::none: return 0;
    case BackgroundModel::flat: return s.flatModel;
    case BackgroundModel::userAssigned:
        // A missing curve counts as 0 here, while subtractFrom throws for the same state.
        if (!s.userModelTime || !s.userModelAmplitude) return 0;
        return userCurve(*s.userModelTime, *s.userModelAmplitude, {static_cast<float>(time)})[0];
    // The spline curve is stored per sample without times, so it cannot be looked up by time and
    // contributes 0 here.
    case BackgroundModel::constrainedSplines: return 0;
    }
    return 0;
}

// Works in place on the snapshot it is given. The checks and the curve evaluation come before the
// first write, so when it throws the amplitudes are unchanged.
void Background::subtractFrom(const State& s, Floats& a, const std::vector<double>& times) const {
    switch (s.model) {
    case BackgroundModel::none: return;
    case BackgroundModel::flat:
        for (float& v : a) v += -s.flatModel;
        return;
    case BackgroundModel::userAssigned: {
        if (!s.userModelAmplitude || !s.userModelTime) throw Error(Error::Case::undefinedUserModel);
        // Surplus times are allowed; only the first a.size() are used.
        if (times.size() < a.size()) throw Error(Error::Case::indexOutOfBounds);
        std::vector<float> at(a.size());
        for (size_t i = 0; i < a.size(); ++i) at[i] = static_cast<float>(times[i]);
        const auto background = userCurve(*s.userModelTime, *s.userModelAmplitude, at);
        for (size_t i = 0; i < a.size(); ++i) a[i] -= background[i];
        return;
    }
    case BackgroundModel::constrainedSplines: {
        if (!s.tolvarModelAmplitude) return;
        const auto& model = *s.tolvarModelAmplitude;
        // A stored model that does not cover the data belongs to other data.
        if (model.size() < a.size()) {
            logger()->error("Spline background of {} values does not cover {} samples; nothing subtracted",
                            model.size(), a.size());
            return;
        }
        // Matched by index, not by time. With 1000 stored values and 800 samples, values 0 to 799
        // are used and the rest ignored.
        for (size_t i = 0; i < a.size(); ++i) a[i] -= model[i];
        return;
    }
    }
}

// Leaves the input alone by running the in-place subtraction on a copy.
Background::Floats Background::subtracted(const Floats& amplitudes, const std::vector<double>& times) const {
    Floats result = amplitudes;
    subtractFrom(state(), result, times);
    return result;
}

void Background::subtract(Floats& amplitudes, const std::vector<double>& times) const {
    subtractFrom(state(), amplitudes, times);
}

// Counts the times only; a missing curve gives 0 rather than an error.
int64_t Background::userModelCount() const {
    std::scoped_lock lock(mutex_);
    return state_.userModelTime ? static_cast<int64_t>(state_.userModelTime->size()) : 0;
}

// Passes on the result of locate unclamped, so the index can be negative for a time before the
// first point. No curve throws, an empty one gives no index.
std::optional<int64_t> Background::userModelIndex(double time) const {
    const auto times = userModelTime();
    if (!times) throw Error(Error::Case::undefinedUserModel);
    if (times->empty()) return std::nullopt;
    return Interpolation::locate(*times, static_cast<float>(time));
}

// Takes the interval that locate finds and picks its closer end, so a non-empty curve gives a
// valid index. It works on a copy of the times, and the index can be outdated once another thread
// edits the curve.
std::optional<int64_t> Background::nearestUserModelIndex(double time) const {
    const auto times = userModelTime();
    if (!times) {
        logger()->error("User model undefined");
        throw Error(Error::Case::undefinedUserModel);
    }
    if (times->empty()) return std::nullopt;
    const auto& ts = *times;
    const auto n = static_cast<int64_t>(ts.size());
    const int64_t j = Interpolation::locate(ts, static_cast<float>(time));
    // Used for the log text only, in microseconds. The clamp keeps it inside the array when the
    // curve has a single point.
    const auto at = [&ts, n](int64_t k) { return 1e6 * ts[static_cast<size_t>(std::clamp<int64_t>(k, 0, n - 1))]; };
    auto log = logger();
    const double micro = time * 1e6;
    // Before the first point the first is nearest; from the last point on, the last one is.
    if (j < 0) {
        log->debug("  time: {:f} -> index: {} [{:f}, {:f}]", micro, -1, at(0), at(1));
        return 0;
    }
    if (j >= n - 1) {
        log->debug(" time: {:f} -> index: {} [{:f}, {:f}]", micro, j, at(j - 1), at(j));
        return j;
    }
    // A tie goes to the earlier point. With points at 1 and 2, time 1.5 compares 0.5 < 0.5 and
    // keeps j, while 1.75 compares 0.25 < 0.75 and takes j + 1.
    if (ts[j + 1] - time < time - ts[j]) {
        log->debug(" time: {:f} -> index: {} [{:f}, {:f}]", micro, j + 1, at(j), at(j + 1));
        return j + 1;
    }
    log->debug(" time: {:f} -> index: {} [{:f}, {:f}]", micro, j, at(j), at(j + 1));
    return j;
}

// The search and both inserts run under one lock, so the position stays valid for the arrays it
// was found in.
int64_t Background::addUserModelPoint(const std::vector<double>& point) {
    if (point.size() < 2) throw Error(Error::Case::indexOutOfBounds);
    const auto t = static_cast<float>(point[0]);
    const auto v = static_cast<float>(point[1]);
    std::scoped_lock lock(mutex_);
    auto& s = state_;
    if (!s.userModelTime) throw Error(Error::Case::undefinedUserModel);
    // The first point replaces both arrays, so amplitudes that were missing or left over end up
    // paired with the times.
    if (s.userModelTime->empty()) {
        s.userModelTime = Floats{t};
        s.userModelAmplitude = Floats{v};
        return 0;
    }
    if (!s.userModelAmplitude) throw Error(Error::Case::undefinedUserModel);
    // Inserting after the located point keeps ascending order: for times 1 and 3, a new 2 is
    // located at 0 and goes to index 1. A time before the first gives -1 and goes to 0.
    const long at = Interpolation::locate(*s.userModelTime, t) + 1;
    // Checked before either insert, so a too short amplitude array leaves both unchanged.
    if (static_cast<size_t>(at) > s.userModelAmplitude->size()) throw Error(Error::Case::indexOutOfBounds);
    s.userModelTime->insert(s.userModelTime->begin() + at, t);
    s.userModelAmplitude->insert(s.userModelAmplitude->begin() + at, v);
    return at;
}

// Removes the point nearest to the time. The search takes the lock itself and must therefore
// finish before the lock below is taken. An empty curve is left as it is; a missing one throws
// from the search.
void Background::removeUserModelPoint(double nearTime) {
    const auto k = nearestUserModelIndex(nearTime);
    if (!k) return;
    std::scoped_lock lock(mutex_);
    auto& s = state_;
    const auto index = static_cast<size_t>(*k);
    // The curve may have changed since the search, and the arrays may differ in length, so each is
    // checked by itself.
    if (s.userModelTime && index < s.userModelTime->size())
        s.userModelTime->erase(s.userModelTime->begin() + static_cast<long>(index));
    if (s.userModelAmplitude && index < s.userModelAmplitude->size())
        s.userModelAmplitude->erase(s.userModelAmplitude->begin() + static_cast<long>(index));
}

// Overwrites one point where it stands, without sorting again. The caller must choose a time that
// keeps the order, since locate is used on these times as a sorted list.
void Background::replaceUserModelPoint(int64_t index, const std::vector<double>& point) {
    std::scoped_lock lock(mutex_);
    auto& s = state_;
    if (!s.userModelTime || !s.userModelAmplitude) {
        logger()->error("User model undefined");
        throw Error(Error::Case::undefinedUserModel);
    }
    if (point.size() < 2 || index < 0 || static_cast<size_t>(index) >= s.userModelTime->size() ||
        static_cast<size_t>(index) >= s.userModelAmplitude->size())
        throw Error(Error::Case::indexOutOfBounds);
    (*s.userModelTime)[static_cast<size_t>(index)] = static_cast<float>(point[0]);
    (*s.userModelAmplitude)[static_cast<size_t>(index)] = static_cast<float>(point[1]);
}

// The old background stays visible to other threads during the whole fit; the results are stored
// together at the end.
void Background::fitConstrainedSplines(const Floats& data, WlWaveletType waveletType, int waveletPar,
                                       WlThresholding threshold, int level, float scale, float tau, float lambda) {
    // Three samples or fewer, or a filter that returns nothing, mean the fit uses the raw data.
    Floats smoothed = data;
    if (data.size() > 3)
        if (auto filtered = NoiseFilter::waveletFilter(data, level, waveletType, waveletPar, threshold, scale))
            smoothed = std::move(*filtered);

    const size_t n = smoothed.size();
    // Starts as zeros of the data's length, which is also the stored result for fewer than two
    // samples or when no penalty gives a fit.
    Floats amplitudes(n, 0.0f);
    // The penalty kept beside the curve is the one that made it; without a
    // curve the caller's stays.
    float chosenLambda = lambda;
    if (n >= 2) {
        const SplineDesign design = splineDesign(static_cast<long>(n), 3, 40);
        const std::vector<double> observations(smoothed.begin(), smoothed.end());
        double bestSic = std::numeric_limits<double>::infinity();
        std::vector<double> best;
        double bestPenalty = 0;
        for (int e = -10; e <= 0; ++e) {
            const double penalty = std::pow(10.0, e);
            const LassoResult fit =
                lasso(design.rows, observations, tau, penalty, 0.9994999766349792, 1e-6);
            detail::diagnostic("lambda: {} gacv: {} sic: {}", doubleDescription(penalty),
                               describeCriterion(fit.gacv), describeCriterion(fit.sic));
            // Penalties rise from 1e-10 to 1 and the comparison is strict, so equal criteria keep
            // the smaller penalty. A fit without coefficients or without a criterion cannot win,
            // nor can a NaN criterion.
            if (!fit.coefficients.empty() && fit.sic && *fit.sic < bestSic) {
                bestSic = *fit.sic;
                best = fit.coefficients;
                bestPenalty = penalty;
            }
        }
        if (best.empty()) {
            logger()->error("No spline background could be fitted; the background is zero");
        } else {
            chosenLambda = static_cast<float>(bestPenalty);
            for (size_t i = 0; i < n; ++i) {
                double sum = 0;
                // Row i holds the basis functions at sample i, so the weighted sum is the curve at
                // that sample.
                for (size_t j = 0; j < best.size(); ++j) sum += best[j] * design.rows[i][j];
                amplitudes[i] = static_cast<float>(sum);
            }
        }
    }

    // One lock covers all four assignments, so readers never see the new curve with the old model
    // or penalty.
    std::scoped_lock lock(mutex_);
    state_.model = BackgroundModel::constrainedSplines;
    state_.tolvarTau = tau;
    state_.tolvarLambda = chosenLambda;
    state_.tolvarModelAmplitude = std::move(amplitudes);
    // The knots are the caller's record; the fit does not replace them.
}

} // namespace NumericalMethods
