#pragma once
// The hyper-EMG: a weighted sum of exponentially modified Gaussians with
// tails on both sides, A·[(1 - eta)·Σ wᵢ·E1(t; τᵢ) + eta·Σ vⱼ·E1(2mu - t; τⱼ)].

#include <vector>

namespace NumericalMethods {

struct HyperModifiedGaussians {
    // Each weight list needs at least as many values as its tau list
    // (NumericsError.invalidArgument otherwise).
    static std::vector<double> profile(const std::vector<double>& times, const std::vector<double>& lateTaus,
                                       const std::vector<double>& lateWeights, const std::vector<double>& earlyTaus,
                                       const std::vector<double>& earlyWeights, double mu, double sigma, double eta,
                                       double amplitude);
    static double value(double t, const std::vector<double>& lateTaus, const std::vector<double>& lateWeights,
                        const std::vector<double>& earlyTaus, const std::vector<double>& earlyWeights, double mu,
                        double sigma, double eta, double amplitude);
};

} // namespace NumericalMethods
