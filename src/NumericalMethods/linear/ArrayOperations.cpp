/*
 * Sums squares in parallel lanes and rearranges matrices given as lists of rows. Where columns are
 * gathered, the first row sets their number: longer rows are cut and shorter ones filled with
 * zeros.
 */
#include "NumericalMethods/linear/ArrayOperations.hpp"

namespace NumericalMethods {

namespace {

template <typename T, std::size_t Lanes>
T laneSumOfSquares(const std::vector<T>& a) {
    T lanes[Lanes] = {};
    const std::size_t n = a.size();
    // Largest multiple of the lane count: 11 floats in 8 lanes give one block, and the last 3 are
    // added singly. The order of addition affects rounding, so changing the lane count can change
    // the last digits.
    const std::size_t blocks = n / Lanes * Lanes;
    for (std::size_t i = 0; i < blocks; i += Lanes)
        for (std::size_t l = 0; l < Lanes; ++l) lanes[l] += a[i + l] * a[i + l];
    T sum = T(0);
    for (std::size_t l = 0; l < Lanes; ++l) sum += lanes[l];
    for (std::size_t i = blocks; i < n; ++i) sum += a[i] * a[i];
    return sum;
}

} // namespace

float sumOfSquares(const std::vector<float>& a) { return laneSumOfSquares<float, 8>(a); }
double sumOfSquares(const std::vector<double>& a) { return laneSumOfSquares<double, 4>(a); }

std::vector<std::vector<float>> transpose(const std::vector<std::vector<float>>& rows) {
    if (rows.empty()) return {};
    const std::size_t columns = rows[0].size();
    std::vector<std::vector<float>> result(columns, std::vector<float>());
    for (std::size_t c = 0; c < columns; ++c) {
        result[c].reserve(rows.size());
        for (const auto& row : rows) result[c].push_back(c < row.size() ? row[c] : 0.0f);
    }
    return result;
}

std::vector<double> flatten(const std::vector<std::vector<double>>& rows, int order) {
    std::vector<double> result;
    if (rows.empty()) return result;
    // Any order other than 102 is treated as row-major. The rows {1, 2} and {3} give 1, 3, 2, 0
    // here.
    if (order == 102) {
        const std::size_t columns = rows[0].size();
        result.reserve(columns * rows.size());
        for (std::size_t c = 0; c < columns; ++c)
            for (const auto& row : rows) result.push_back(c < row.size() ? row[c] : 0.0);
    } else {
        // Rows keep their own lengths, without filling or cutting, so the same rows give 1, 2, 3.
        for (const auto& row : rows) result.insert(result.end(), row.begin(), row.end());
    }
    return result;
}

} // namespace NumericalMethods
