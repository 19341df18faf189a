#pragma once
// A sparse matrix in compressed sparse column form with the attributes the
// sparse solvers interpret (transpose flag, triangle, kind). The difference and
// diffusion operators of the total-variation differentiation are built as
// banded matrices of this type.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "NumericalMethods/linear/SparseVector.hpp"

namespace NumericalMethods {

enum class SparseTriangle { upper, lower };
enum class SparseKind { ordinary, triangular, unitTriangular, symmetric };

struct SparseAttributes {
    bool transpose = false;
    SparseTriangle triangle = SparseTriangle::upper;
    SparseKind kind = SparseKind::ordinary;
    bool operator==(const SparseAttributes&) const = default;
};

class SparseMatrix {
public:
    // The empty matrix: no view, 0 rows and 0 columns.
    SparseMatrix() = default;

    // One constant value per diagonal: entry (j − d, j) holds values[d], so every
    // offset must lie in 0 ..< values.size(). Throws NumericsError.invalidArgument
    // for an offset outside that range, sizes beyond 2^31 − 1 or no stored value.
    static SparseMatrix banded(const std::vector<double>& values, const std::vector<int>& offsets, long rows,
                               long columns);
    // One array of values per diagonal, consumed in column order.
    static SparseMatrix bandedFromDiagonals(const std::vector<std::vector<double>>& diagonals,
                                            const std::vector<int>& offsets, long rows, long columns,
                                            std::optional<SparseKind> kind = std::nullopt,
                                            std::optional<SparseTriangle> triangle = std::nullopt);
    // A square symmetric (upper) matrix with values on its diagonal.
    static SparseMatrix diagonal(const std::vector<double>& values);

    bool hasView() const { return hasView_; }
    int32_t rowCount() const { return hasView_ ? rows_ : 0; }
    int32_t columnCount() const { return hasView_ ? columns_ : 0; }
    const SparseAttributes& attributes() const { return attributes_; }
    const std::vector<double>& data() const { return data_; }
    const std::vector<int32_t>& rowIndices() const { return rowIndices_; }
    const std::vector<long>& columnStarts() const { return columnStarts_; }

    // Scalar arithmetic on the stored values only.
    SparseMatrix operator*(double s) const;
    SparseMatrix operator/(double s) const;
    SparseMatrix operator+(double s) const;
    SparseMatrix& operator*=(double s);
    SparseMatrix& operator/=(double s);
    SparseMatrix& operator+=(double s);

    // y = A·x as the attributes define A. Throws NumericsError.invalidArgument with
    // "SparseMatrix.*(_:_:):201 vector length does not match matrix' columns number!"
    // or "SparseMatrix.*(_:_:):205 vector is nil!".
    SparseVector operator*(const SparseVector& x) const;

    // y = A·x, or y += A·x when accumulate is set, on raw spans of the right lengths.
    void multiply(std::span<const double> x, std::span<double> y, bool accumulate) const;

private:
    static void checkSize(long rows, long columns);
    void finish(long rows, long columns, SparseAttributes attributes);

    std::vector<double> data_;
    std::vector<int32_t> rowIndices_;
    std::vector<long> columnStarts_;
    int32_t rows_ = 0;
    int32_t columns_ = 0;
    SparseAttributes attributes_;
    bool hasView_ = false;
};

SparseMatrix operator*(double s, const SparseMatrix& m);
SparseMatrix operator+(double s, const SparseMatrix& m);

} // namespace NumericalMethods
