/*
 * Holds a dense vector either in its own storage or as a window on the caller's memory, with norm,
 * count and operand reads going through view_. The first in-place change copies external values
 * into data_, so the caller's numbers are not written to. While values are owned, view_ must span
 * this object's data_, which is why copies, moves and makeOwned bind it again.
 */
#include "NumericalMethods/linear/SparseVector.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {
void checkCount(long count) {
    if (count <= 0 || count > std::numeric_limits<int32_t>::max())
        throw NumericsError::invalidArgument("SparseVector: count " + std::to_string(count) +
                                             " must lie between 1 and 2^31 - 1");
}
} // namespace

SparseVector::SparseVector(long count) {
    checkCount(count);
    data_.assign(static_cast<std::size_t>(count), 0.0);
    view_ = data_;
    hasView_ = true;
}

SparseVector::SparseVector(std::vector<double> values) : data_(std::move(values)) {
    checkCount(static_cast<long>(data_.size()));
    view_ = data_;
    hasView_ = true;
}

// Copies of such a vector share the pointer, so the caller's memory must outlive them as well,
// until an in-place change gives them their own storage.
SparseVector::SparseVector(const double* pointer, long count) {
    checkCount(count);
    view_ = std::span<const double>(pointer, static_cast<std::size_t>(count));
    hasView_ = true;
    external_ = true;
}

SparseVector::SparseVector(const SparseVector& other)
    : data_(other.data_), view_(other.view_), hasView_(other.hasView_), external_(other.external_) {
    // The copied span still points into the other vector's buffer, so an owning copy has to bind
    // to its own.
    if (!external_) view_ = data_;
}

SparseVector& SparseVector::operator=(const SparseVector& other) {
    if (this != &other) {
        data_ = other.data_;
        hasView_ = other.hasView_;
        external_ = other.external_;
        view_ = external_ ? other.view_ : std::span<const double>(data_);
    }
    return *this;
}

SparseVector::SparseVector(SparseVector&& other) noexcept
    : data_(std::move(other.data_)), view_(other.view_), hasView_(other.hasView_), external_(other.external_) {
    if (!external_) view_ = data_;
    // The source becomes an empty vector with count 0, which the arithmetic operators reject until
    // it is assigned again.
    other.view_ = {};
    other.hasView_ = false;
}

SparseVector& SparseVector::operator=(SparseVector&& other) noexcept {
    if (this != &other) {
        data_ = std::move(other.data_);
        hasView_ = other.hasView_;
        external_ = other.external_;
        view_ = external_ ? other.view_ : std::span<const double>(data_);
        other.view_ = {};
        other.hasView_ = false;
    }
    return *this;
}

void SparseVector::makeOwned() {
    if (!hasView_) throw NumericsError::invalidArgument("SparseVector: operation on an empty vector");
    if (external_) {
        data_.assign(view_.begin(), view_.end());
        external_ = false;
    }
    view_ = data_;
}

void SparseVector::checkOperand(const SparseVector& other) const {
    if (!hasView_ || !other.hasView_ || other.count() < count())
        throw NumericsError::invalidArgument("SparseVector: the second operand is empty or shorter than the first");
}

double SparseVector::norm() const {
    const std::size_t n = view_.size();
    // Without values the mean below would be 0/0.
    if (n == 0) return 0.0;
    double sum = 0.0;
    for (double v : view_) sum += v * v;
    return std::sqrt(static_cast<double>(n) * (sum / static_cast<double>(n)));
}

SparseVector SparseVector::operator*(double s) const {
    // The copy may still view the caller's memory; *= gives it its own storage before scaling.
    SparseVector result(*this);
    result *= s;
    return result;
}

SparseVector& SparseVector::operator*=(double s) {
    makeOwned();
    for (double& v : data_) v *= s;
    return *this;
}

SparseVector& SparseVector::operator/=(double s) {
    makeOwned();
    for (double& v : data_) v /= s;
    return *this;
}

SparseVector SparseVector::operator+(const SparseVector& other) const {
    SparseVector result(*this);
    result += other;
    return result;
}

SparseVector& SparseVector::operator+=(const SparseVector& other) {
    // The check comes before makeOwned, so a refused operand leaves this vector as it was. A
    // longer operand is read only up to this length: {1, 2} += {10, 20, 30} gives {11, 22}.
    checkOperand(other);
    const auto o = other.values();
    makeOwned();
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] += o[i];
    return *this;
}

SparseVector& SparseVector::operator-=(const SparseVector& other) {
    checkOperand(other);
    const auto o = other.values();
    makeOwned();
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] -= o[i];
    return *this;
}

} // namespace NumericalMethods
