#include "DovArerevid/integration/BulgeFit.hpp"

#include <random>

namespace DovArerevid {

std::vector<BulgeFit> allBulgeFits() { return {BulgeFit::gauss, BulgeFit::slowDecay, BulgeFit::logNormal}; }

BulgeFit randomBulgeFit() {
    static thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<BulgeFit>(std::uniform_int_distribution<int64_t>(0, 2)(generator));
}

BulgeFit legacyBulgeFit(int64_t raw) {
    if (raw == 1) return BulgeFit::slowDecay;
    if (raw == 2) return BulgeFit::logNormal;
    return BulgeFit::gauss;
}

} // namespace DovArerevid
