#pragma once
// The asynchronous form of the curve fitter: the same bounded, tied
// Levenberg-Marquardt fit as `MPFit`, run off the caller's thread. One fitter
// never runs two fits at once (a second fitData waits for the first), and a
// fit stops when its progress object is cancelled or when the caller's stop
// token is triggered. Its status and error types are twins of the
// synchronous fitter's with the same cases and texts.
//
// Create it with `AsyncMPFit::make(model)`; the returned future carries the
// result or the error. The model is called on the fit's thread.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>

#include "NumericalMethods/fitting/MPFit.hpp"
#include "Support/core/concurrency/CancellationError.hpp"

namespace NumericalMethods {

class AsyncMPFit : public std::enable_shared_from_this<AsyncMPFit> {
public:
    // Twin of NumericalMethods::MPFitStatus (same cases, raw values and texts).
    enum class MPFitStatus {
        unknown,
        successFTOL,
        successXTOL,
        successFTOLandXTOL,
        successGTOL,
        successMaxIterations,
        successFTOLtooSmall,
        successXTOLtooSmall,
        successGTOLtooSmall,
    };

    // Twin of NumericalMethods::MPFitError: a distinct type with the same cases,
    // messages and descriptions.
    class MPFitError : public Support::Error {
    public:
        using Case = NumericalMethods::MPFitError::Case;
        MPFitError(Case errorCase, std::string message, std::shared_ptr<ParameterInfo> parameter = nullptr);
        Case errorCase() const noexcept { return case_; }
        const std::string& message() const noexcept { return message_; }
        const std::shared_ptr<ParameterInfo>& parameter() const noexcept { return parameter_; }

    private:
        Case case_;
        std::string message_;
        std::shared_ptr<ParameterInfo> parameter_;
    };

    // Thrown when the caller's stop token ends the fit (the task was cancelled).
    class CancellationError : public Support::CancellationError {
    public:
        const char* what() const noexcept override { return "The fit's task was cancelled"; }
    };

    static std::shared_ptr<AsyncMPFit> make(MPFit::ModelFunction function);

    // Runs the fit on its own thread after any fit already running on this
    // fitter. The future throws AsyncMPFit::MPFitError or CancellationError.
    std::future<MPFitResult> fitData(std::vector<double> x, std::vector<double> y,
                                     std::optional<std::vector<double>> errors,
                                     std::optional<std::vector<double>> weights, MPFit::ParameterList parameterInfo,
                                     std::optional<std::vector<double>> externalParameters, bool verbose,
                                     int64_t progressUnitCount, double ftol, double xtol, double gtol,
                                     std::stop_token stopToken = {});

    // The progress object (thread-safe in itself); available while a fit runs.
    std::shared_ptr<Support::Progress> progress() const { return progress_.load(); }
    MPFitStatus fitStatus() const;
    // Reads or changes the fitter's properties; waits while a fit runs.
    template <typename F>
    decltype(auto) withProperties(F&& body) {
        std::scoped_lock lock(mutex_);
        struct Refresh {
            AsyncMPFit* owner;
            ~Refresh() { owner->progress_.store(owner->fit_.progress); }
        } refresh{this};
        return body(fit_);
    }

    explicit AsyncMPFit(MPFit::ModelFunction function);

private:
    mutable std::mutex mutex_;
    MPFit fit_;
    std::atomic<std::shared_ptr<Support::Progress>> progress_;
};

} // namespace NumericalMethods

template <>
struct Support::EnumTable<NumericalMethods::AsyncMPFit::MPFitStatus> {
    using S = NumericalMethods::AsyncMPFit::MPFitStatus;
    using Twin = Support::EnumTable<NumericalMethods::MPFitStatus>;
    static constexpr std::array<EnumEntry<S, int64_t>, 9> entries{{
        {S::unknown, 0, Twin::entries[0].text},
        {S::successFTOL, 1, Twin::entries[1].text},
        {S::successXTOL, 2, Twin::entries[2].text},
        {S::successFTOLandXTOL, 3, Twin::entries[3].text},
        {S::successGTOL, 4, Twin::entries[4].text},
        {S::successMaxIterations, 5, Twin::entries[5].text},
        {S::successFTOLtooSmall, 6, Twin::entries[6].text},
        {S::successXTOLtooSmall, 7, Twin::entries[7].text},
        {S::successGTOLtooSmall, 8, Twin::entries[8].text},
    }};
};
