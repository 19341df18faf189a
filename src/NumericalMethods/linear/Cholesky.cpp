/*
 * Factorises a symmetric matrix once, in the constructor, and answers the other calls from the
 * stored lower factor. Solving with L and then with its transpose gives x for A·x = b, and the
 * inverse does the same for the unit vectors. After construction el_ is only read, and its size
 * fixes the vector length the methods accept.
 */
#include "NumericalMethods/linear/Cholesky.hpp"

#include <cmath>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

Cholesky::Cholesky(const Matrix& a) : el_(a) {
    const std::size_t n = el_.size();
    for (const auto& row : el_)
        if (row.size() < n) throw NumericsError::wrongDimensionsError();
    // Longer rows are cut to n, so only short rows are refused.
    for (auto& row : el_) row.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Input is read from the upper triangle and results go to the lower one, so no unread
        // input is overwritten. {{4,2},{2,5}} gives 2, then 2/2 = 1, then sqrt(5 - 1·1) = 2.
        for (std::size_t j = i; j < n; ++j) {
            double sum = el_[i][j];
            for (std::size_t k = i; k-- > 0;) sum -= el_[i][k] * el_[j][k];
            if (i == j) {
                if (sum < 0.0) throw NumericsError::choleskyDecompositionError();
                el_[i][i] = std::sqrt(sum);
            } else {
                el_[j][i] = sum / el_[i][i];
            }
        }
    }
    // Cleared only now, because the loops above still read these entries as input.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < i; ++k) el_[k][i] = 0.0;
}

void Cholesky::checkLength(const std::vector<double>& v) const {
    if (v.size() != el_.size()) throw NumericsError::wrongDimensionsError();
}

std::vector<double> Cholesky::solve(const std::vector<double>& b) const {
    checkLength(b);
    const std::size_t n = el_.size();
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        double sum = b[i];
        for (std::size_t k = i; k-- > 0;) sum -= el_[i][k] * x[k];
        x[i] = sum / el_[i][i];
    }
    // Back substitution with the transpose of L, done in place: entries after i are already final,
    // while x[i] still holds the forward result.
    for (std::size_t i = n; i-- > 0;) {
        double sum = x[i];
        for (std::size_t k = i + 1; k < n; ++k) sum -= el_[k][i] * x[k];
        x[i] = sum / el_[i][i];
    }
    return x;
}

std::vector<double> Cholesky::elsolve(const std::vector<double>& b) const {
    checkLength(b);
    const std::size_t n = el_.size();
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        double sum = b[i];
        for (std::size_t j = 0; j < i; ++j) sum -= el_[i][j] * y[j];
        y[i] = sum / el_[i][i];
    }
    return y;
}

std::vector<double> Cholesky::elmult(const std::vector<double>& y) const {
    checkLength(y);
    const std::size_t n = el_.size();
    std::vector<double> b(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j) b[i] += el_[i][j] * y[j];
    return b;
}

Cholesky::Matrix Cholesky::inverse() const {
    const std::size_t n = el_.size();
    Matrix r(n, std::vector<double>(n, 0.0));
    // Forward pass: entry (i, j) of the inverse of L is kept transposed at r[j][i], in the upper
    // triangle.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            double sum = i == j ? 1.0 : 0.0;
            for (std::size_t k = i; k-- > j;) sum -= el_[i][k] * r[j][k];
            r[j][i] = sum / el_[i][i];
        }
    }
    // Backward pass from the last row: r[j][k] with k > i is already final, and the result's
    // symmetry lets it stand for r[k][j].
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = 0; j <= i; ++j) {
            double sum = r[j][i];
            for (std::size_t k = i + 1; k < n; ++k) sum -= el_[k][i] * r[j][k];
            r[i][j] = r[j][i] = sum / el_[i][i];
        }
    }
    return r;
}

double Cholesky::logdet() const {
    double sum = 0.0;
    // The determinant is the squared product of the diagonal; summing logarithms keeps that
    // product from overflowing. A diagonal of 2, 2 gives 2·(ln 2 + ln 2) = ln 16.
    for (std::size_t i = 0; i < el_.size(); ++i) sum += std::log(el_[i][i]);
    return 2.0 * sum;
}

} // namespace NumericalMethods
