/*
 * Fits Gaussian mixtures to points whose clusters are known and checks the parameters, the
 * log-likelihood and the errors raised for bad input. A model is built from the points and one
 * starting mean per component, after which expectation and maximisation steps can be called in
 * turn. The steps communicate through the model's public fields, which the tests read and in one
 * case overwrite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "NumericalMethods/fitting/GaussianMixtureModel.hpp"
#include "NumericalMethods/NumericsError.hpp"

using namespace NumericalMethods;

TEST(GaussianMixtureModel, OnePointOneComponent) {
    // Construction already fits: the mean has moved from its start at 0 to the only point, and a
    // variance of exactly 0 raises no error.
    GaussianMixtureModel model({{2.5}}, {{0}});
    EXPECT_EQ(model.frac, (std::vector<double>{1}));
    EXPECT_EQ(model.means[0][0], 2.5);
    EXPECT_EQ(model.sigma[0][0][0], 0);
    EXPECT_EQ(model.nn, 1);
    EXPECT_EQ(model.mm, 1);
    EXPECT_EQ(model.kk, 1);
}

TEST(GaussianMixtureModel, SeparatesTwoClusters) {
    std::mt19937 engine(7);
    std::normal_distribution<double> noise(0, 0.5);
    GaussianMixtureModel::Matrix points;
    for (int i = 0; i < 150; ++i) points.push_back({-3 + noise(engine), 1 + noise(engine)});
    for (int i = 0; i < 100; ++i) points.push_back({4 + noise(engine), -2 + noise(engine)});
    // The order of the starting means decides which component takes which cluster, and the index
    // checks below rely on it.
    GaussianMixtureModel model(points, {{-2, 0}, {3, -1}});
    const double constructed = model.logLikelihood;
    double change = model.expectationStep();
    // The step returns the change in log-likelihood and also stores the new value, so the old one
    // had to be saved first.
    EXPECT_DOUBLE_EQ(change, model.logLikelihood - constructed);
    for (int round = 0; round < 30 && std::fabs(change) > 1e-10; ++round) {
        model.maximisationStep();
        change = model.expectationStep();
        // An EM round cannot lower the likelihood; the small negative bound only allows for
        // rounding.
        EXPECT_GE(change, -1e-9);
    }
    EXPECT_NEAR(model.means[0][0], -3, 0.15);
    EXPECT_NEAR(model.means[0][1], 1, 0.15);
    EXPECT_NEAR(model.means[1][0], 4, 0.15);
    EXPECT_NEAR(model.means[1][1], -2, 0.15);
    // 150 of the 250 points belong to the first cluster, which gives 0.6. The variance checked
    // next is the noise's 0.5 squared.
    EXPECT_NEAR(model.frac[0], 0.6, 1e-3);
    EXPECT_NEAR(model.sigma[0][0][0], 0.25, 0.08);
    for (const auto& row : model.responsibilities) EXPECT_NEAR(row[0] + row[1], 1, 1e-12);
}

TEST(GaussianMixtureModel, Failures) {
    // Returns the case of the error thrown by the callable. The fallback differs from the cases
    // expected below, so a call that throws nothing fails the comparison.
    const auto caseOf = [](auto build) {
        try {
            build();
        } catch (const NumericsError& e) {
            return e.errorCase();
        }
        return NumericsError::Case::invalidArgument; // unexpected: nothing thrown
    };
    EXPECT_EQ(caseOf([] { GaussianMixtureModel({{1, 2}}, {}); }), NumericsError::Case::gaussianMixModeError);
    EXPECT_THROW(GaussianMixtureModel({}, {{0}}), NumericsError);
    EXPECT_EQ(caseOf([] { GaussianMixtureModel({{1, 2}, {3}}, {{0, 0}}); }),
              NumericsError::Case::wrongDimensionsError);
    // A negative variance cannot be factorised.
    GaussianMixtureModel model({{1}, {2}, {3}}, {{2}});
    model.sigma[0][0][0] = -1;
    const double before = model.logLikelihood;
    EXPECT_EQ(caseOf([&] { model.expectationStep(); }), NumericsError::Case::choleskyDecompositionError);
    // A failed step must leave the stored likelihood as it was.
    EXPECT_EQ(model.logLikelihood, before);
}
