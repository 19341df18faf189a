/*
 * Checks sparse matrices built from diagonals, their products with vectors, and the vector
 * arithmetic. The matrices are stored by column: the column starts delimit slices of the row
 * indices and data, which the tests compare directly before multiplying. Vectors either own their
 * values or view a caller's array. Mismatched sizes are reported by exceptions.
 */
#include "NumericalMethods/linear/SparseMatrix.hpp"

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"

using namespace NumericalMethods;

TEST(SparseMatrix, BandedForwardDifference) {
    const auto m = SparseMatrix::banded({-1, 1}, {0, 1}, 3, 4);
    // Column 1 occupies positions 1 and 2, holding -1 in row 1 and then 1 in row 0. Within a
    // column the entries follow the order of the diagonals, so the row indices are not sorted.
    EXPECT_EQ(m.columnStarts(), (std::vector<long>{0, 1, 3, 5, 6}));
    EXPECT_EQ(m.rowIndices(), (std::vector<int32_t>{0, 1, 0, 2, 1, 2}));
    EXPECT_EQ(m.data(), (std::vector<double>{-1, -1, 1, -1, 1, 1}));
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.columnCount(), 4);
    // Each row subtracts neighbours: 4 - 1 = 3, 9 - 4 = 5, 16 - 9 = 7.
    const auto y = m * SparseVector(std::vector<double>{1, 4, 9, 16});
    EXPECT_EQ(std::vector<double>(y.values().begin(), y.values().end()), (std::vector<double>{3, 5, 7}));
    EXPECT_THROW(SparseMatrix::banded({1}, {1}, 3, 3), NumericsError);
    EXPECT_THROW(SparseMatrix::banded({1}, {0}, 0, 3), NumericsError);
}

TEST(SparseMatrix, DiagonalScalarArithmeticAndProducts) {
    const auto d = SparseMatrix::diagonal({2, 3});
    const auto y = d * SparseVector(std::vector<double>{1, 1});
    EXPECT_EQ(std::vector<double>(y.values().begin(), y.values().end()), (std::vector<double>{2, 3}));
    // The scalar is added to the stored entries only; the zeros off the diagonal stay implicit, so
    // there are still two row indices.
    const auto plus = SparseMatrix::diagonal({1, 1}) + 1.0;
    EXPECT_EQ(plus.data(), (std::vector<double>{2, 2}));
    EXPECT_EQ(plus.rowIndices().size(), 2u);
    EXPECT_EQ((2.0 * d).data(), (std::vector<double>{4, 6}));
    EXPECT_EQ((d / 2.0).data(), (std::vector<double>{1, 1.5}));
    EXPECT_EQ(SparseMatrix().rowCount(), 0);

    try {
        // Three values against two columns; the exception must come before any element is read,
        // with exactly this text.
        d * SparseVector(std::vector<double>{1, 1, 1});
        FAIL();
    } catch (const NumericsError& e) {
        EXPECT_STREQ(e.what(), "SparseMatrix.*(_:_:):201 vector length does not match matrix' columns number!");
    }
    EXPECT_THROW(SparseMatrix() * SparseVector(), NumericsError);
}

TEST(SparseMatrix, SymmetricLowerFromDiagonals) {
    // diagonal [4, 5, 6], sub-diagonal [1, 2] stored as the lower triangle.
    const auto m = SparseMatrix::bandedFromDiagonals({{1, 2}, {4, 5, 6}}, {-1, 0}, 3, 3, SparseKind::symmetric,
                                                     SparseTriangle::lower);
    // Column 0 stores 4 and 1, column 1 stores 5 and 2, column 2 only 6.
    EXPECT_EQ(m.columnStarts(), (std::vector<long>{0, 2, 4, 5}));
    // The product mirrors the stored triangle: the rows are 4 + 1 = 5, 1 + 5 + 2 = 8 and 2 + 6 =
    // 8.
    const auto y = m * SparseVector(std::vector<double>{1, 1, 1});
    EXPECT_EQ(std::vector<double>(y.values().begin(), y.values().end()), (std::vector<double>{5, 8, 8}));
    // An upper diagonal begins at its column d and reads only j < count.
    const auto u = SparseMatrix::bandedFromDiagonals({{7, 8, 9}}, {1}, 3, 3);
    // 7 lands in column 1 and 8 in column 2; 9 would need a column 3 and is left out. Column 0 is
    // empty, hence the repeated 0 in the starts.
    EXPECT_EQ(u.data(), (std::vector<double>{7, 8}));
    EXPECT_EQ(u.columnStarts(), (std::vector<long>{0, 0, 1, 2}));
}

TEST(SparseVector, ArithmeticAndRefusals) {
    SparseVector v(std::vector<double>{3, 4});
    EXPECT_EQ(v.norm(), 5.0);
    EXPECT_EQ(SparseVector().norm(), 0.0);
    EXPECT_EQ(SparseVector().count(), 0);
    EXPECT_EQ(SparseVector(3L).count(), 3);
    const double external[] = {1, 2};
    SparseVector view(external, 2);
    // A view holds no values of its own, so data() is empty while arithmetic still reads the
    // caller's array, which must outlive the view.
    EXPECT_TRUE(view.data().empty());
    SparseVector sum = v + view;
    EXPECT_EQ(sum.data(), (std::vector<double>{4, 6}));
    // The steps run {4, 6}, {3, 4}, {6, 8} and finally {1.5, 2}.
    sum -= view;
    sum *= 2;
    sum /= 4;
    EXPECT_EQ(sum.data(), (std::vector<double>{1.5, 2}));
    EXPECT_EQ((v * 2).data(), (std::vector<double>{6, 8}));
    SparseVector copy = view;
    copy *= 10; // the copy takes its own values, the caller's stay
    EXPECT_EQ(external[0], 1.0);
    EXPECT_EQ(copy.data(), (std::vector<double>{10, 20}));
    // An explicitly empty vector is refused, although a default-constructed one with count 0 is
    // allowed.
    EXPECT_THROW(SparseVector(std::vector<double>{}), NumericsError);
    EXPECT_THROW(SparseVector(0L), NumericsError);
    EXPECT_THROW(v += SparseVector(std::vector<double>{1}), NumericsError);
}
