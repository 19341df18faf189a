#include "Shardmill/packet/AdcChannelTable.hpp"

#include <unordered_map>

namespace Shardmill::AdcChannelTable {

namespace {

constexpr std::array<double, 7> polynomialA{2628.48, -8.510371, 0.009535758, -5.248035e-06,
                                            1.547892e-09, -2.355805e-13, 1.458685e-17};
constexpr std::array<double, 7> polynomialB{169.3338, -0.2771216, 0.0003083051, -1.93784e-07,
                                            6.488196e-11, -1.085139e-14, 7.020949e-19};
constexpr std::array<double, 7> polynomialC{237.826, -0.357745, 0.0004046077, -2.570411e-07,
                                            8.70639e-11, -1.476458e-14, 9.734887e-19};

// c0 + c1·x + c2·x·x + ..., each power built by repeated multiplication from
// the left and the terms summed in order, as the instrument team computes it.
double polynomial(const std::array<double, 7>& c, double x) {
    double sum = c[0];
    for (size_t i = 1; i < c.size(); ++i) {
        double term = c[i];
        for (size_t k = 0; k < i; ++k) term *= x;
        sum += term;
    }
    return sum;
}

} // namespace

std::optional<size_t> indexOf(int64_t rawValue) {
    if (rawValue >= 0 && rawValue <= 42) return static_cast<size_t>(rawValue);
    if (rawValue == 1000) return rows.size() - 1;
    return std::nullopt;
}

std::optional<size_t> indexOfMnemonic(std::string_view mnemonic) {
    // Asked for every decoded housekeeping item, so looked up by hash; the
    // first row of a mnemonic wins.
    static const auto index = [] {
        std::unordered_map<std::string_view, size_t> byMnemonic;
        for (size_t i = 0; i <= 38; ++i) byMnemonic.emplace(rows[i].mnemonic, i);
        return byMnemonic;
    }();
    const auto found = index.find(mnemonic);
    if (found == index.end()) return std::nullopt;
    return found->second;
}

double value(size_t index, int64_t count) {
    const Row& row = rows[index];
    const double x = static_cast<double>(count);
    switch (row.calibration) {
    case C::linear: {
        const double scaled = x * row.multiplier;
        return row.offset != 0 ? scaled + row.offset : scaled;
    }
    case C::polynomialA: return polynomial(polynomialA, x);
    case C::polynomialB: return polynomial(polynomialB, x);
    case C::polynomialC: return polynomial(polynomialC, x);
    case C::identity: return x;
    case C::zero: return 0.0;
    }
    return 0.0;
}

} // namespace Shardmill::AdcChannelTable
