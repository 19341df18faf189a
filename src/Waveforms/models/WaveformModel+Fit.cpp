// One model's curve fitted to one waveform's samples through the curve fitter.

#include <fmt/format.h>

#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/fitting/MPFit.hpp"
#include "Waveforms/WaveformsLog.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "Waveforms/models/WaveformModel.hpp"

namespace Waveforms {

// Runs the fit on the caller's thread and returns the fitter's result unchanged. A failure reaches
// the caller as the original exception, so the catch block only logs and closes the progress.
NumericalMethods::MPFitResult WaveformModel::fit(const std::vector<double>& times,
                                                 const std::vector<float>& amplitudes, const Parameters& parameters,
                                                 bool verbose, const std::shared_ptr<Support::Progress>& progress,
                                                 double sigma) const {
    const std::vector<double> y(amplitudes.begin(), amplitudes.end());
    // Each sample gets the same sigma, so no part of the waveform outweighs another.
    const std::vector<double> errors(y.size(), sigma);
    // The lambda holds its own copy of the model, so the function kept by the fitter does not
    // depend on this object.
    const WaveformModel model = *this;
    NumericalMethods::MPFit fitter([model](const std::vector<double>& x, const std::vector<double>& p,
                                           const std::optional<std::vector<double>>&) {
        return model.evaluate(x, p);
    });
    if (progress) {
        fitter.progress = Support::Progress::make();
        progress->addChild(fitter.progress, 10);
    }
    auto log = moduleLog();
    // Called on success and on failure alike, because a parent waiting for this progress would
    // otherwise stay short of its total.
    auto complete = [&] {
        if (progress) progress->setCompletedUnitCount(progress->totalUnitCount());
    };
    try {
        auto result =
            fitter.fitData(times, y, errors, std::nullopt, parameters, std::nullopt, verbose, 1, 1e-10, 1e-10, 1e-10);
        log->info("Successful fit a: {}", NumericalMethods::doublesDescription(result.parameters));
        complete();
        return result;
    } catch (...) {
        log->error("MPFit failed");
        complete();
        throw;
    }
}

} // namespace Waveforms
