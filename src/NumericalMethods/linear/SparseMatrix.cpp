/*
 * Builds sparse matrices column by column and multiplies them by vectors. Each builder checks the
 * sizes, lays out one start per column with the row indices and values, and calls finish last,
 * which closes the final column and turns the view on. The scalar operators change only the value
 * array, so the pattern of stored positions stays as built. The product reads the attributes to
 * decide which stored entries count and where they land.
 */
#include "NumericalMethods/linear/SparseMatrix.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

// Dimensions and row indices are kept as int32_t, so larger sizes are refused before a builder
// narrows them. Zero passes here, but finish then rejects the matrix because nothing was stored.
void SparseMatrix::checkSize(long rows, long columns) {
    constexpr long limit = std::numeric_limits<int32_t>::max();
    if (rows < 0 || columns < 0 || rows > limit || columns > limit)
        throw NumericsError::invalidArgument("SparseMatrix: " + std::to_string(rows) + " x " +
                                             std::to_string(columns) + " exceeds 32-bit dimensions");
}

void SparseMatrix::finish(long rows, long columns, SparseAttributes attributes) {
    // The closing start lets column j run from columnStarts_[j] to columnStarts_[j + 1] for the
    // last column too.
    columnStarts_.push_back(static_cast<long>(data_.size()));
    if (data_.empty()) throw NumericsError::invalidArgument("SparseMatrix: the matrix stores no value");
    rows_ = static_cast<int32_t>(rows);
    columns_ = static_cast<int32_t>(columns);
    attributes_ = attributes;
    hasView_ = true;
}

SparseMatrix SparseMatrix::banded(const std::vector<double>& values, const std::vector<int>& offsets, long rows,
                                  long columns) {
    checkSize(rows, columns);
    // values is indexed by the offset itself, not by its place in offsets: with values {-1, 1} and
    // offsets {0, 1} the main diagonal holds -1 and the one above it 1.
    for (int d : offsets)
        if (d < 0 || static_cast<std::size_t>(d) >= values.size())
            throw NumericsError::invalidArgument("SparseMatrix.banded: offset " + std::to_string(d) +
                                                 " has no value");
    SparseMatrix m;
    m.columnStarts_.reserve(static_cast<std::size_t>(columns) + 1);
    for (long j = 0; j < columns; ++j) {
        m.columnStarts_.push_back(static_cast<long>(m.data_.size()));
        for (int d : offsets) {
            // Positions outside the matrix are dropped, so column 0 has no entry for offset 1. An
            // offset listed twice stores two entries at one position, which multiply adds up.
            const long i = j - d;
            if (i >= 0 && i < rows) {
                m.rowIndices_.push_back(static_cast<int32_t>(i));
                m.data_.push_back(values[static_cast<std::size_t>(d)]);
            }
        }
    }
    m.finish(rows, columns, {});
    return m;
}

SparseMatrix SparseMatrix::bandedFromDiagonals(const std::vector<std::vector<double>>& diagonals,
                                               const std::vector<int>& offsets, long rows, long columns,
                                               std::optional<SparseKind> kind,
                                               std::optional<SparseTriangle> triangle) {
    checkSize(rows, columns);
    if (offsets.size() > diagonals.size())
        throw NumericsError::invalidArgument("SparseMatrix.bandedFromDiagonals: more offsets than diagonals");
    SparseMatrix m;
    // One read position per diagonal, advanced only when a value is stored. For offset 1 in a 3 x
    // 3 matrix, {5, 6, 7} puts 5 at (0, 1) and 6 at (1, 2), and 7 is not used.
    std::vector<std::size_t> cursor(offsets.size(), 0);
    m.columnStarts_.reserve(static_cast<std::size_t>(columns) + 1);
    for (long j = 0; j < columns; ++j) {
        m.columnStarts_.push_back(static_cast<long>(m.data_.size()));
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            const long i = j - offsets[k];
            const auto& diagonal = diagonals[k];
            if (i >= 0 && j < static_cast<long>(diagonal.size()) && i < rows && cursor[k] < diagonal.size()) {
                m.rowIndices_.push_back(static_cast<int32_t>(i));
                m.data_.push_back(diagonal[cursor[k]++]);
            }
        }
    }
    SparseAttributes attributes;
    attributes.kind = kind.value_or(SparseKind::ordinary);
    attributes.triangle = triangle.value_or(SparseTriangle::upper);
    m.finish(rows, columns, attributes);
    return m;
}

SparseMatrix SparseMatrix::diagonal(const std::vector<double>& values) {
    const long n = static_cast<long>(values.size());
    checkSize(n, n);
    SparseMatrix m;
    m.data_ = values;
    m.rowIndices_.resize(values.size());
    m.columnStarts_.resize(values.size());
    for (long i = 0; i < n; ++i) {
        m.rowIndices_[static_cast<std::size_t>(i)] = static_cast<int32_t>(i);
        m.columnStarts_[static_cast<std::size_t>(i)] = i;
    }
    SparseAttributes attributes;
    attributes.kind = SparseKind::symmetric;
    attributes.triangle = SparseTriangle::upper;
    m.finish(n, n, attributes);
    return m;
}

SparseMatrix SparseMatrix::operator*(double s) const { return SparseMatrix(*this) *= s; }
SparseMatrix SparseMatrix::operator/(double s) const { return SparseMatrix(*this) /= s; }
SparseMatrix SparseMatrix::operator+(double s) const { return SparseMatrix(*this) += s; }

SparseMatrix& SparseMatrix::operator*=(double s) {
    for (double& v : data_) v *= s;
    return *this;
}
SparseMatrix& SparseMatrix::operator/=(double s) {
    for (double& v : data_) v /= s;
    return *this;
}
SparseMatrix& SparseMatrix::operator+=(double s) {
    for (double& v : data_) v += s;
    return *this;
}

SparseMatrix operator*(double s, const SparseMatrix& m) { return m * s; }
SparseMatrix operator+(double s, const SparseMatrix& m) { return m + s; }

// x and y must not overlap, since y is written while x is still being read. A matrix without a
// view acts as zero: y is cleared, or kept when accumulating.
void SparseMatrix::multiply(std::span<const double> x, std::span<double> y, bool accumulate) const {
    if (!accumulate) std::fill(y.begin(), y.end(), 0.0);
    if (!hasView_) return;
    const SparseKind kind = attributes_.kind;
    const bool upper = attributes_.triangle == SparseTriangle::upper;
    // A symmetric matrix equals its transpose, so the flag is ignored for it.
    const bool transpose = attributes_.transpose && kind != SparseKind::symmetric;
    for (int32_t j = 0; j < columns_; ++j) {
        const long begin = columnStarts_[static_cast<std::size_t>(j)];
        const long end = columnStarts_[static_cast<std::size_t>(j) + 1];
        for (long p = begin; p < end; ++p) {
            const int32_t i = rowIndices_[static_cast<std::size_t>(p)];
            const double v = data_[static_cast<std::size_t>(p)];
            if (kind != SparseKind::ordinary) {
                // Only the stored triangle takes part; the unit kinds supply their own diagonal.
                if (upper ? i > j : i < j) continue;
                if (kind == SparseKind::unitTriangular && i == j) continue;
            }
            // An off-diagonal entry stands for both (i, j) and (j, i), while a diagonal one counts
            // once. The value 2 at (0, 1) with x = {1, 3} adds 6 to y[0] and 2 to y[1].
            if (kind == SparseKind::symmetric) {
                y[i] += v * x[j];
                if (i != j) y[j] += v * x[i];
            } else if (transpose) {
                y[j] += v * x[i];
            } else {
                y[i] += v * x[j];
            }
        }
    }
    // The implied ones on the diagonal add x itself, over the shorter side if the matrix is
    // rectangular.
    if (kind == SparseKind::unitTriangular) {
        const std::size_t n = std::min(static_cast<std::size_t>(std::min(rows_, columns_)), x.size());
        for (std::size_t i = 0; i < n; ++i) y[i] += x[i];
    }
}

SparseVector SparseMatrix::operator*(const SparseVector& x) const {
    // A vector without a view has count 0, so it fails here against a built matrix and reaches the
    // next check only when the matrix is empty too.
    if (x.count() != columnCount())
        throw NumericsError::invalidArgument(
            "SparseMatrix.*(_:_:):201 vector length does not match matrix' columns number!");
    if (!x.hasView()) throw NumericsError::invalidArgument("SparseMatrix.*(_:_:):205 vector is nil!");
    // A transposed product has one result per column; the symmetric exception matches the one in
    // multiply.
    const int32_t outRows = attributes_.transpose && attributes_.kind != SparseKind::symmetric ? columns_ : rows_;
    std::vector<double> y(static_cast<std::size_t>(outRows), 0.0);
    multiply(x.values(), y, true);
    return SparseVector(std::move(y));
}

} // namespace NumericalMethods
