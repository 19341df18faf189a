#pragma once
// A unit kind that is the product of two others (length = speed × duration).
// A kind adopts it by specialising UnitProduct with its Factor1, Factor2 and
// Product kinds, the canonical triple of units in which products and quotients
// are computed, and its preferred triples (empty unless it gives its own).

#include <memory>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitDuration.hpp"
#include "CustomUnits/units/UnitLength.hpp"
#include "CustomUnits/units/UnitSpeed.hpp"

namespace CustomUnits {

template <typename F1, typename F2, typename P>
struct UnitTriple {
    std::shared_ptr<const F1> factor1;
    std::shared_ptr<const F2> factor2;
    std::shared_ptr<const P> product;
};

template <typename Kind>
struct UnitProduct; // specialised by the kinds that are products

template <>
struct UnitProduct<UnitLength> {
    using Factor1 = UnitSpeed;
    using Factor2 = UnitDuration;
    using Product = UnitLength;
    using Triple = UnitTriple<Factor1, Factor2, Product>;

    // (m/s, s, m)
    static Triple canonicalUnits() {
        return {UnitSpeed::metersPerSecond(), UnitDuration::seconds(), UnitLength::meters()};
    }
    // (km/s, s, m), then (m/s, s, m).
    static std::vector<Triple> unitTriples() {
        return {{UnitSpeed::kilometersPerSecond(), UnitDuration::seconds(), UnitLength::meters()},
                canonicalUnits()};
    }
};

template <typename P>
using Factor1Of = typename UnitProduct<P>::Factor1;
template <typename P>
using Factor2Of = typename UnitProduct<P>::Factor2;

// a × b, computed in the canonical triple; the result is in its product unit.
template <typename P>
Measurement<P> product(const Measurement<Factor1Of<P>>& a, const Measurement<Factor2Of<P>>& b) {
    const auto canonical = UnitProduct<P>::canonicalUnits();
    return {a.converted(canonical.factor1).value * b.converted(canonical.factor2).value, canonical.product};
}

// m ÷ x: a product divided by a first factor gives a second factor.
template <typename P>
Measurement<Factor2Of<P>> quotient(const Measurement<P>& m, const Measurement<Factor1Of<P>>& x) {
    const auto canonical = UnitProduct<P>::canonicalUnits();
    return {m.converted(canonical.product).value / x.converted(canonical.factor1).value, canonical.factor2};
}

// m ÷ y: a product divided by a second factor gives a first factor.
template <typename P>
Measurement<Factor1Of<P>> quotient(const Measurement<P>& m, const Measurement<Factor2Of<P>>& y) {
    const auto canonical = UnitProduct<P>::canonicalUnits();
    return {m.converted(canonical.product).value / y.converted(canonical.factor2).value, canonical.factor1};
}

// The first preferred triple whose units at the two compared positions equal
// the given units; the canonical triple when none does.
template <typename P>
typename UnitProduct<P>::Triple triple(const std::shared_ptr<const Factor1Of<P>>& factor1,
                                       const std::shared_ptr<const Factor2Of<P>>& factor2) {
    for (const auto& t : UnitProduct<P>::unitTriples())
        if (sameUnit(t.factor1, factor1) && sameUnit(t.factor2, factor2)) return t;
    return UnitProduct<P>::canonicalUnits();
}

template <typename P>
typename UnitProduct<P>::Triple triple(const std::shared_ptr<const P>& product,
                                       const std::shared_ptr<const Factor2Of<P>>& factor2) {
    for (const auto& t : UnitProduct<P>::unitTriples())
        if (sameUnit(t.product, product) && sameUnit(t.factor2, factor2)) return t;
    return UnitProduct<P>::canonicalUnits();
}

template <typename P>
typename UnitProduct<P>::Triple triple(const std::shared_ptr<const P>& product,
                                       const std::shared_ptr<const Factor1Of<P>>& factor1) {
    for (const auto& t : UnitProduct<P>::unitTriples())
        if (sameUnit(t.product, product) && sameUnit(t.factor1, factor1)) return t;
    return UnitProduct<P>::canonicalUnits();
}

} // namespace CustomUnits
