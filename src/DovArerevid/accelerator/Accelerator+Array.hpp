#pragma once
// Operations over an ordered list of accelerator records that run one step
// on every record in turn (trimming the complete ones, resampling, resetting
// the processing results), each in three forms: reporting to a parent
// progress given by the caller, as a stream of position fractions (0, 1/C, …,
// (C − 1)/C; the stream's end marks the end of the work), and as a stream of
// the parent's fraction completed. The stream forms run the work on a thread
// of their own and return at once. Records are processed one after another.

#include <memory>
#include <optional>
#include <vector>

#include "DovArerevid/accelerator/Accelerator.hpp"
#include "Support/core/concurrency/AsyncStream.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace DovArerevid {

using Accelerators = std::vector<std::shared_ptr<Accelerator>>;

void trimWaveforms(const Accelerators& records, const std::shared_ptr<Support::Progress>& progress);
void resampleWaveforms(const Accelerators& records, double timeStep, const std::shared_ptr<Support::Progress>& progress);
void resetProcessingResults(const Accelerators& records, const std::shared_ptr<Support::Progress>& progress);

Support::AsyncStream<double> trimWaveformStream(const Accelerators& records,
                                                std::optional<std::vector<double>> interval);
Support::AsyncStream<double> resampleWaveformStream(const Accelerators& records, double timeStep);
Support::AsyncStream<double> resetProcessingResultStream(const Accelerators& records);

Support::AsyncStream<double> trimWaveformProgressStream(const Accelerators& records,
                                                        const std::shared_ptr<Support::Progress>& progress);
Support::AsyncStream<double> resampleWaveformProgressStream(const Accelerators& records, double timeStep,
                                                            const std::shared_ptr<Support::Progress>& progress);
Support::AsyncStream<double> resetProcessingResultProgressStream(const Accelerators& records,
                                                                 const std::shared_ptr<Support::Progress>& progress);

// The fraction completed of `progress` until 1.0; a second stream of the same
// progress ends the observation of the first.
Support::AsyncStream<double> progressStream(const std::shared_ptr<Support::Progress>& progress);

} // namespace DovArerevid
