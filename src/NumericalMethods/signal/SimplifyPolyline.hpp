#pragma once
// Reduces a long sampled curve to about as many points as a plot can show, and
// remembers which samples it kept so that further curves on the same x axis
// (other channels) are reduced the same way. Used by the waveform plots, the
// accelerator processing and the bulge code; the method is a user preference.

#include <cstdint>
#include <future>
#include <utility>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace NumericalMethods {

enum class SimplifyPolylineMethod {
    radialDistance,
    douglasPeucker,
    lang,
    opheim,
    reumannWitkam,
    nthPoint,
    maxInWindow,
    absoluteMaxInWindow,
};

class SimplifyPolyline {
public:
    using Method = SimplifyPolylineMethod;
    using Curve = std::pair<std::vector<double>, std::vector<float>>;

    // Throws NumericsError.invalidArgument when the point budget comes out as 0.
    SimplifyPolyline(long nPoints, long nShow, double xLength, double xShowLength, float yLength);

    // The reduced curve; records the method and the kept samples for apply().
    // x and y must hold nPoints samples (NumericsError.invalidArgument otherwise).
    Curve simplify(const std::vector<double>& x, const std::vector<float>& y, Method method);
    // The same on a background task, on a copy of this value.
    std::future<Curve> simplifyAsync(std::vector<double> x, std::vector<float> y, Method method) const;
    // Further values reduced as the last simplification reduced y; before any
    // simplification the values come back unchanged with an error logged.
    std::vector<float> apply(const std::vector<float>& values) const;

    Curve radialDistance(const std::vector<double>& x, const std::vector<float>& y, float tolerance);
    Curve nthPoint(const std::vector<double>& x, const std::vector<float>& y);
    Curve maxInWindow(const std::vector<double>& x, const std::vector<float>& y);
    Curve absoluteMaxInWindow(const std::vector<double>& x, const std::vector<float>& y);
    // Line-generalisation methods; distances in x units with y multiplied by scale().
    Curve douglasPeucker(const std::vector<double>& x, const std::vector<float>& y, double tolerance);
    Curve lang(const std::vector<double>& x, const std::vector<float>& y, double tolerance, long lookAhead);
    Curve opheim(const std::vector<double>& x, const std::vector<float>& y, double tolerance, double maxDistance);
    Curve reumannWitkam(const std::vector<double>& x, const std::vector<float>& y, double tolerance);

    double xLength() const { return xLength_; }
    double xShowLength() const { return xShowLength_; }
    float yLength() const { return yLength_; }
    long nPoints() const { return nPoints_; }
    long nShow() const { return nShow_; }
    long nCulled() const { return nCulled_; }
    Method method() const { return method_; }
    // Positions of the kept samples, counted from 1.
    const std::vector<uint32_t>& keys() const { return keys_; }
    long pointsPerInterval() const { return pointsPerInterval_; }
    float scale() const { return scale_; }
    float tolerance() const { return tolerance_; }
    bool canApply() const { return canApply_; }

private:
    Curve windowMaxima(const std::vector<double>& x, const std::vector<float>& y, bool magnitude);
    Curve gather(const std::vector<double>& x, const std::vector<float>& y, std::vector<uint32_t> keys);
    double lineTolerance() const;

    double xLength_;
    double xShowLength_;
    float yLength_;
    long nPoints_;
    long nShow_;
    long nCulled_ = 0;
    Method method_ = Method::nthPoint;
    std::vector<uint32_t> keys_;
    long pointsPerInterval_ = 1;
    float scale_ = 0;
    float tolerance_ = 0;
    bool canApply_ = false;
};

} // namespace NumericalMethods

template <>
struct Support::EnumTable<NumericalMethods::SimplifyPolylineMethod> {
    using M = NumericalMethods::SimplifyPolylineMethod;
    static constexpr std::array<Support::EnumEntry<M, int64_t>, 8> entries{{
        {M::radialDistance, 0, "Radial Distance method"},
        {M::douglasPeucker, 1, "Douglas Peucker method"},
        {M::lang, 2, "Lang's method"},
        {M::opheim, 3, "Opheim method"},
        {M::reumannWitkam, 4, "Reumann Witkam's method"},
        {M::nthPoint, 5, "nth Point method"},
        {M::maxInWindow, 6, "Max. in Window"},
        {M::absoluteMaxInWindow, 7, "Absolute max. in window"},
    }};
};
