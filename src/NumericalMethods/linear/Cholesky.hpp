#pragma once
// Cholesky factorisation A = L·Lᵀ of a symmetric positive-definite matrix with
// the solves, product, inverse and log-determinant the factor makes cheap. The
// Gaussian-mixture model factorises its covariances with it.

#include <vector>

namespace NumericalMethods {

class Cholesky {
public:
    using Matrix = std::vector<std::vector<double>>;

    // Reads only the upper triangle (row ≤ column) of the square matrix a.
    // Throws NumericsError.choleskyDecompositionError when a diagonal sum is
    // negative, NumericsError.wrongDimensionsError when a is not square.
    explicit Cholesky(const Matrix& a);

    // x with A·x = b.
    std::vector<double> solve(const std::vector<double>& b) const;
    // y with L·y = b.
    std::vector<double> elsolve(const std::vector<double>& b) const;
    // L·y.
    std::vector<double> elmult(const std::vector<double>& y) const;
    Matrix inverse() const;
    double logdet() const;

    // The factor L (upper triangle zero).
    const Matrix& el() const { return el_; }

private:
    void checkLength(const std::vector<double>& v) const;
    Matrix el_;
};

} // namespace NumericalMethods
