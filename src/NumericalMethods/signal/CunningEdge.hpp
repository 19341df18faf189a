#pragma once
// Multi-scale edge detection on a sampled waveform: correlation with
// derivative-of-Gaussian kernels over several scales, edge candidates as
// windowed maxima of the normalised coarsest response, re-located scale by
// scale, and the mean and variance between consecutive edges. One instance
// serialises its operations and reports progress; the accelerator processing
// runs it on the charge-detector waveform.

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "Support/core/concurrency/Progress.hpp"

namespace NumericalMethods {

class CunningEdge {
public:
    struct Detection {
        std::vector<std::vector<float>> responses; // one per scale, in the order of scales
        std::vector<long> edges;                    // ascending sample indices
        std::vector<std::vector<float>> statistics; // [mean, variance] or empty, one more than edges
    };

    CunningEdge();

    // Edges of in (or of the samples round(timeRange[0]/timestep) … round(timeRange[1]/timestep)
    // when both are given), searched from the last scale to the first; statistics
    // between them over the same samples. No result for an empty signal, a scale
    // without edges, or a stop request (the progress then reads complete).
    std::optional<Detection> detectEdges(const std::vector<float>& in, const std::vector<int>& scales,
                                         const std::vector<float>& thresholds, std::optional<float> timestep,
                                         std::optional<std::vector<float>> timeRange, int margin,
                                         std::stop_token stop = {});

    // Derivative of order 1 … 4 of a Gaussian (any other order: the Gaussian) of
    // 2·width·⌈sigma⌉ + 1 samples, centre sample first (wrap-around order).
    static std::vector<float> derivativeKernel(int order, float sigma, float width);
    // One response per scale (empty scales: 1 … 20); no result for an empty signal.
    std::optional<std::vector<std::vector<float>>> scaleSpace(const std::vector<float>& signal, int order,
                                                              std::vector<int> scales);
    // Edges of one response: thresholded windowed maxima at the coarsest scale,
    // re-located near previousEdges at finer ones.
    std::optional<std::vector<long>> edges(const std::vector<float>& response, int scale,
                                           const std::optional<std::vector<long>>& previousEdges,
                                           Support::Progress& progress, float threshold, std::stop_token stop = {});
    // [mean, variance] of the samples between consecutive edges, margin samples away from each.
    static std::vector<std::vector<float>> segmentStatistics(const std::vector<float>& signal,
                                                             const std::vector<long>& edges, int margin);

    std::shared_ptr<Support::Progress> progress() const { return progress_; }

    std::vector<float> data;
    std::vector<float> scales;
    std::vector<float> thresholds;
    float timestep = 1.0f;
    std::vector<float> timeRange;

private:
    std::optional<std::vector<long>> edgesLocked(const std::vector<float>& response, int scale,
                                                 const std::optional<std::vector<long>>& previousEdges,
                                                 Support::Progress& progress, float threshold, std::stop_token stop);
    std::optional<std::vector<std::vector<float>>> scaleSpaceLocked(const std::vector<float>& signal, int order,
                                                                    std::vector<int> scales);
    std::shared_ptr<Support::Progress> progress_;
    std::mutex mutex_;
};

} // namespace NumericalMethods
