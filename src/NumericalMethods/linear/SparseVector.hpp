#pragma once
// A dense vector of doubles as the sparse solvers take it: the right-hand
// sides, solutions and products of the sparse matrices and the
// conjugate-gradient solve of the total-variation differentiation.

#include <cstdint>
#include <span>
#include <vector>

namespace NumericalMethods {

class SparseVector {
public:
    // No view and no values (count 0).
    SparseVector() = default;
    // count zeros; a count of 0 or beyond 2^31 − 1 throws NumericsError.invalidArgument.
    explicit SparseVector(long count);
    // A copy of the values; empty or oversized arrays throw NumericsError.invalidArgument.
    explicit SparseVector(std::vector<double> values);
    // A view over values owned by the caller; data() stays empty.
    SparseVector(const double* pointer, long count);

    SparseVector(const SparseVector& other);
    SparseVector& operator=(const SparseVector& other);
    SparseVector(SparseVector&& other) noexcept;
    SparseVector& operator=(SparseVector&& other) noexcept;

    bool hasView() const { return hasView_; }
    int32_t count() const { return hasView_ ? static_cast<int32_t>(view_.size()) : 0; }
    std::span<const double> values() const { return view_; }
    const std::vector<double>& data() const { return data_; }

    // Euclidean norm √(n · mean of squares); 0 without values.
    double norm() const;

    SparseVector operator*(double s) const;
    SparseVector& operator*=(double s);
    SparseVector& operator/=(double s);
    // Element-wise over the length of the left (changed) operand; the other must be at least as long.
    SparseVector operator+(const SparseVector& other) const;
    SparseVector& operator+=(const SparseVector& other);
    SparseVector& operator-=(const SparseVector& other);

private:
    void makeOwned();
    void checkOperand(const SparseVector& other) const;
    std::vector<double> data_;
    std::span<const double> view_;
    bool hasView_ = false;
    bool external_ = false;
};

} // namespace NumericalMethods
