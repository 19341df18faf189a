// A line's link to its line type, its measures under a given calibration,
// saturation, the grading of its identification and its text forms.

#include <cmath>

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "NumericalMethods/DoubleDescription.hpp"

namespace DovArerevid {

// The line stores only the type's uuid and looks the type up on each call, so a changed uuid takes
// effect at the next call. Null stands for no uuid or no type found.
std::shared_ptr<const Chemistry::LineType> Line::sharedLineType() const {
    if (!lineTypeUUID) return nullptr;
    try {
        return Chemistry::LineType::sharedLineType(*lineTypeUUID);
    } catch (const std::exception&) {
        return nullptr; // an unreadable reference database counts as no type
    }
}

// Gives the caller a copy of its own, independent of the shared type.
std::optional<Chemistry::LineType> Line::lineType() const {
    const auto type = sharedLineType();
    if (!type) return std::nullopt;
    return *type;
}

// Keeps only the uuid: other changes made to the passed type are lost, and later reads give the
// type that the lookup finds for that uuid.
void Line::setLineTypeValue(const std::optional<Chemistry::LineType>& type) {
    lineTypeUUID = type ? std::optional(type->uuid) : std::nullopt;
}

std::string Line::withLineType(const std::function<std::string(const Chemistry::LineType&)>& text) const {
    const auto type = lineType();
    return type ? text(*type) : "???";
}

std::string Line::lineTypeFormula() const {
    return withLineType([](const Chemistry::LineType& t) { return t.formula(); });
}
std::string Line::lineTypeFormulaIDL() const {
    return withLineType([](const Chemistry::LineType& t) { return t.formulaIDL(); });
}
std::string Line::lineTypeLabel() const {
    return withLineType([](const Chemistry::LineType& t) { return t.displayName(); });
}
std::string Line::lineTypeShortName() const {
    return withLineType([](const Chemistry::LineType& t) { return t.shortName; });
}
std::string Line::lineTypeFormulaWithCharge() const {
    return withLineType([](const Chemistry::LineType& t) { return t.formulaWithCharge(); });
}
std::string Line::lineTypeElementalFormula() const {
    return withLineType([](const Chemistry::LineType& t) { return t.elementalFormula(); });
}

// 0 means that no type is known; the weight and nucleon number follow the same rule.
double Line::lineTypeMass() const {
    const auto type = lineType();
    return type ? type->mass : 0;
}
double Line::lineTypeWeight() const {
    const auto type = lineType();
    return type ? type->weight : 0;
}
int64_t Line::lineTypeNucleonNumber() const {
    const auto type = lineType();
    return type ? type->massNumber() : 0;
}
bool Line::isClusterIon() const {
    const auto type = lineType();
    return type && type->clusterIon.has_value();
}
std::optional<Chemistry::ClusterIon> Line::clusterIon() const {
    const auto type = lineType();
    return type ? type->clusterIon : std::nullopt;
}
bool Line::isIsotopologue() const {
    const auto type = lineType();
    return type && type->isotopologue;
}
// An abundance is given only for an isotopologue, even though other types have the field too.
std::optional<double> Line::isotopologueAbundance() const {
    const auto type = lineType();
    if (!type || !type->isotopologue) return std::nullopt;
    return type->abundance;
}

// Needs both calibration values; 0 stands for "not calibrated", and `description(shift, stretch)`
// relies on that to leave the mass out.
double Line::mass(std::optional<double> shift, std::optional<double> stretch) const {
    if (!shift || !stretch) return 0;
    return TimeOfFlight::mass(timeAtPeak(), *shift, *stretch);
}

double Line::timeSinceShift(std::optional<double> shift) const { return shift ? timeAtPeak() - *shift : 0; }

// Two zeros, not an empty list, keep the result a pair without a calibration.
std::vector<double> Line::massesAtFWHM(std::optional<double> shift, std::optional<double> stretch) const {
    if (!shift || !stretch) return {0, 0};
    return TimeOfFlight::masses(timesAtFWHM(), *shift, *stretch);
}

double Line::massWidth(std::optional<double> shift, std::optional<double> stretch) const {
    if (!shift || !stretch) return 0;
    const auto masses = massesAtFWHM(shift, stretch);
    return masses.size() < 2 ? 0 : masses[1] - masses[0];
}

// The test for a positive width avoids a division by zero and a negative resolution. A mass of 100
// with a width of 0.02 gives 5000; without a calibration the width is 0 and so is the result.
double Line::massResolution(std::optional<double> shift, std::optional<double> stretch) const {
    const double width = massWidth(shift, stretch);
    return width > 0 ? mass(shift, stretch) / width : 0;
}

double Line::widthAtFWHM() const {
    const auto times = timesAtFWHM();
    return times.size() < 2 ? 0 : times[1] - times[0];
}

double Line::reducedWidthAtFWHM(std::optional<double> shift) const {
    const auto taus = tauAtFWHM(shift);
    return taus ? (*taus)[1] - (*taus)[0] : 0;
}

bool Line::isShapeFitted() const { return lineShape()->isFitted(); }

// The flag is set above 99 % of the limit and cleared again below it: with a limit of 1000, a sum
// of 995 is saturated and 980 is not. The setter runs only on a change.
void Line::updateSaturation(double limit) {
    const float sum = amplitude() + baseline();
    const bool isSaturated = sum > 0.99f * float(limit);
    if (isSaturated != saturated()) setSaturated(isSaturated);
}

void Line::assessQuality(std::optional<double> shift, std::optional<double> stretch,
                         const QualityThresholds& thresholds) {
    // The temporary shared pointer lives until the call ends, so the raw pointer stays valid
    // throughout the grading.
    assessQuality(shift, stretch, thresholds, sharedLineType().get());
}

void Line::assessQuality(std::optional<double> shift, std::optional<double> stretch,
                         const QualityThresholds& thresholds, const Chemistry::LineType* type,
                         std::optional<double> knownMass) {
    // A known mass takes precedence over the calibrated one. Without a type the value is unused,
    // because `grade` then gets no type mass.
    const double m = !type ? 0 : knownMass ? *knownMass : mass(shift, stretch);
    grade(type ? &type->mass : nullptr, m, thresholds, quality());
}

void Line::grade(const double* typeMass, double mass, const QualityThresholds& thresholds, Quality current) {
    // Stays `fail` when the line has no type mass to compare with.
    auto graded = Quality::fail;
    if (typeMass) {
        const float delta = float(std::fabs(mass - *typeMass));
        // Goes from the strictest level down and stops at the first threshold that holds the
        // difference; levels missing from the map are skipped. With thresholds 0.001 at level 4
        // and 0.01 at level 3, a difference of 0.005 stops at 3, and the cast below takes 4.
        int level = 4;
        for (; level >= 0; --level)
            if (const auto found = thresholds.find(level); found != thresholds.end() && found->second >= delta) break;
        // No threshold holds the difference: the grade stays.
        if (level < 0) return;
        graded = static_cast<Quality>(level + 1); // levels 0…4 grade fail…excellent
    }
    // An unchanged grade is not written again.
    if (graded != current) setQuality(graded);
}

namespace {

// The leading space belongs to the text, so a line without a type leaves no gap before the
// quality.
std::string identification(const std::optional<Chemistry::LineType>& type) {
    return type ? " id: " + type->uuid.uuidString() : "";
}

} // namespace

std::string Line::description() const {
    const auto type = lineType();
    // The factor turns seconds into microseconds: 0.00002 is shown as 20. The quality text needs
    // the namespace-qualified `description`, because the member functions of that name hide the
    // free one.
    return "time: " + NumericalMethods::doubleDescription(timeAtPeak() * 1000000) + "\u00b5s " +
           (type ? type->formula() : "???") + identification(type) +
           " quality: " + std::string(DovArerevid::description(quality()));
}

std::string Line::description(std::optional<double> shift, std::optional<double> stretch) const {
    const double m = mass(shift, stretch);
    // Falls back to the form without a mass when the calibration is incomplete or gives a mass of
    // exactly 0.
    if (!shift || !stretch || m == 0) return description();
    const auto type = lineType();
    return "time: " + NumericalMethods::doubleDescription(timeAtPeak() * 1000000) +
           "\u00b5s mass: " + NumericalMethods::doubleDescription(m) + "amu " + (type ? type->formula() : "???") +
           identification(type) + " quality: " + std::string(DovArerevid::description(quality()));
}

} // namespace DovArerevid
