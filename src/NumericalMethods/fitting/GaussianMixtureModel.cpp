/*
 * Alternates two steps over shared member state: expectationStep reads data, means, sigma and frac
 * to fill responsibilities, and maximisationStep turns those back into frac, means and sigma. The
 * constructor sizes the arrays and runs one of each, so a caller continues with expectationStep.
 * After a maximisation, lndets, responsibilities and logLikelihood still describe the previous
 * parameters until the next expectation.
 */
#include "NumericalMethods/fitting/GaussianMixtureModel.hpp"

#include <cmath>

#include "NumericalMethods/linear/Cholesky.hpp"
#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

GaussianMixtureModel::GaussianMixtureModel(Matrix points, Matrix startMeans)
    : data(std::move(points)), means(std::move(startMeans)) {
    if (data.empty()) throw NumericsError::invalidArgument("GaussianMixtureModel needs at least one point");
    nn = static_cast<int64_t>(data.size());
    mm = static_cast<int64_t>(data[0].size());
    kk = static_cast<int64_t>(means.size());
    for (const auto& row : data)
        if (static_cast<int64_t>(row.size()) != mm) throw NumericsError::wrongDimensionsError();
    for (const auto& row : means)
        if (static_cast<int64_t>(row.size()) != mm) throw NumericsError::wrongDimensionsError();

    frac.assign(kk, 1.0 / static_cast<double>(kk));
    Matrix initial(mm, std::vector<double>(mm, 0.0));
    // With variance 1e-10 on the diagonal, the first expectation nearly assigns each point to its
    // nearest starting mean, since equal fractions and covariances leave distance as the sole
    // difference.
    for (int64_t i = 0; i < mm; ++i) initial[i][i] = 1e-10;
    sigma.assign(kk, initial);
    lndets.assign(kk, 0.0);
    responsibilities.assign(nn, std::vector<double>(kk, 0.0));
    logLikelihood = 0;
    expectationStep();
    maximisationStep();
}

double GaussianMixtureModel::expectationStep() {
    std::vector<double> u(mm);
    for (int64_t k = 0; k < kk; ++k) {
        const Cholesky choltmp(sigma[k]);
        double logdet = 0;
        for (int64_t i = 0; i < mm; ++i) logdet += std::log(choltmp.el()[i][i]);
        lndets[k] = 2 * logdet;
        for (int64_t n = 0; n < nn; ++n) {
            for (int64_t m = 0; m < mm; ++m) u[m] = data[n][m] - means[k][m];
            const std::vector<double> v = choltmp.elsolve(u);
            double sum = 0;
            for (double value : v) sum += value * value;
            responsibilities[n][k] = -0.5 * (sum + lndets[k]) + std::log(frac[k]);
        }
    }
    const double previous = logLikelihood;
    logLikelihood = 0;
    for (int64_t n = 0; n < nn; ++n) {
        auto& row = responsibilities[n];
        if (row.empty()) throw NumericsError::gaussianMixModeError();
        // Subtracting the largest term keeps exp in range: log values -5000 and -5001 would both
        // underflow to 0, but their differences 0 and -1 give shares of about 0.73 and 0.27.
        double largest = row[0];
        for (double r : row) largest = std::max(largest, r);
        double sum = 0;
        for (double r : row) sum += std::exp(r - largest);
        const double t = largest + std::log(sum);
        for (double& r : row) r = std::exp(r - t);
        logLikelihood += t;
    }
    return logLikelihood - previous;
}

std::pair<GaussianMixtureModel::Matrix, std::vector<GaussianMixtureModel::Matrix>>
GaussianMixtureModel::maximisationStep() {
    for (int64_t k = 0; k < kk; ++k) {
        double w = 0;
        for (int64_t n = 0; n < nn; ++n) w += responsibilities[n][k];
        frac[k] = w / static_cast<double>(nn);
        for (int64_t m = 0; m < mm; ++m) {
            double sum = 0;
            for (int64_t n = 0; n < nn; ++n) sum += responsibilities[n][k] * data[n][m];
            means[k][m] = sum / w;
            // Entries with j > m still use the old means[k][j]. The result is the same, because
            // weighted deviations from the new means[k][m] sum to zero and cancel any constant
            // shift in the other factor; means[k][m] must therefore be assigned before this loop.
            for (int64_t j = 0; j < mm; ++j) {
                double s = 0;
                for (int64_t n = 0; n < nn; ++n)
                    s += responsibilities[n][k] * (data[n][m] - means[k][m]) * (data[n][j] - means[k][j]);
                sigma[k][m][j] = s / w;
            }
        }
    }
    return {means, sigma};
}

} // namespace NumericalMethods
