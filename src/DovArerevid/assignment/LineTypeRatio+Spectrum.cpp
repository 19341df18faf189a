/*
 * Measures a line-type ratio by looking up one line for each formula and dividing their amplitudes
 * or areas. ratio picks the lines and rejects unusable ones; with saturation correction it swaps a
 * saturated line through substituteSaturatedLine and collects one factor per line. lineRatio then
 * computes the value with its uncertainty and applies the factors. An unmet condition on the way
 * ends in an empty result.
 */
#include "DovArerevid/assignment/LineTypeRatio+Spectrum.hpp"

#include <algorithm>
#include <cmath>

#include "Chemistry/elements/Atom.hpp"
#include "Chemistry/elements/Element.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/shapes/LineShape.hpp"

namespace DovArerevid {

namespace {

double value(const Line& line, bool useArea) { return useArea ? line.area() : double(line.amplitude()); }

std::shared_ptr<Line> firstLine(const MassSpectrum& spectrum, const std::string& formula) {
    // When several lines carry the same formula, the one that comes first in the spectrum's list
    // wins.
    for (const auto& line : spectrum.lines())
        if (line->lineTypeFormula() == formula) return line;
    return nullptr;
}

std::string isotopeText(const Chemistry::ElementRef& element, const Chemistry::Isotope& isotope) {
    return Chemistry::Atom::ofMassNumber(element, isotope.atomicNumber + isotope.neutronNumber, 1)->displayString();
}

} // namespace

std::optional<RatioValue> ratio(const Chemistry::LineTypeRatio& lineTypeRatio, const MassSpectrum* spectrum,
                                bool correctSaturation, bool useArea) {
    if (!spectrum) return std::nullopt;
    auto upper = firstLine(*spectrum, lineTypeRatio.upper.formula());
    auto lower = firstLine(*spectrum, lineTypeRatio.lower.formula());
    if (!upper || !lower) return std::nullopt;
    if (!correctSaturation) {
        if (upper->saturated() || lower->saturated()) return std::nullopt;
        if (value(*upper, useArea) <= 0 || value(*lower, useArea) <= 0) return std::nullopt;
        return lineRatio(*upper, *lower, std::nullopt, std::nullopt, useArea, *spectrum);
    }
    std::array<double, 2> factors{1.0, 1.0};
    // Holds pointers to the two local variables, so that assigning to line in the loop replaces
    // upper or lower itself. A line that is not saturated keeps its factor of 1.
    std::array<std::shared_ptr<Line>*, 2> pair{&upper, &lower};
    for (size_t i = 0; i < 2; ++i) {
        auto& line = *pair[i];
        if (line->saturated()) {
            const auto replacement = substituteSaturatedLine(*line, *spectrum, useArea);
            if (!replacement) return std::nullopt;
            line = replacement->first;
            factors[i] = replacement->second;
        } else if (line->amplitude() <= 0) {
            return std::nullopt;
        }
    }
    return lineRatio(*upper, *lower, factors[0], factors[1], useArea, *spectrum);
}

std::optional<RatioValue> lineRatio(const Line& upper, const Line& lower, std::optional<double> upperFactor,
                                    std::optional<double> lowerFactor, bool useArea, const MassSpectrum& spectrum) {
    double vU, vL, eU, eL;
    if (useArea) {
        const auto upperArea = upper.lineShape()->lineArea();
        const auto lowerArea = lower.lineShape()->lineArea();
        vU = upperArea && !upperArea->empty() ? (*upperArea)[0] : 0;
        vL = lower.area();
        eU = upperArea && upperArea->size() > 1 ? (*upperArea)[1] : 0;
        eL = lowerArea && lowerArea->size() > 1 ? (*lowerArea)[1] : 0;
    } else {
        vU = upper.amplitude();
        vL = lower.amplitude();
        eU = eL = spectrum.rmsNoise();
    }
    // A zero value would divide by zero in the ratio or in the relative errors below.
    if (vU == 0 || vL == 0) return std::nullopt;
    const double r = vU / vL;
    // The relative errors add in quadrature: 100 ± 3 over 50 ± 2 gives the ratio 2 with relative
    // errors 0.03 and 0.04, together 0.05, hence an uncertainty of 0.1.
    const double u = r * std::sqrt(std::pow(eU / vU, 2) + std::pow(eL / vL, 2));
    // The factors count only when both are given. They scale ratio and uncertainty alike, which
    // keeps the relative uncertainty: with factors 0.25 and 1, 2 ± 0.1 becomes 0.5 ± 0.025.
    if (upperFactor && lowerFactor) {
        if (*upperFactor == 0 || *lowerFactor == 0) return std::nullopt;
        return RatioValue{r * *upperFactor / *lowerFactor, u * *upperFactor / *lowerFactor};
    }
    return RatioValue{r, u};
}

std::optional<std::pair<std::shared_ptr<Line>, double>>
substituteSaturatedLine(const Line& line, const MassSpectrum& spectrum, bool useArea) {
    const auto type = line.lineType();
    if (!type || type->unknownStructure || !type->molecule.isElement()) return std::nullopt;
    const auto element = type->molecule.element();
    if (!element || element->isotopes.size() < 2) return std::nullopt;
    auto isotopes = element->isotopes;
    // Ascending order puts the least abundant isotope at index 0; the stable sort leaves isotopes
    // of equal abundance in their listed order.
    std::stable_sort(isotopes.begin(), isotopes.end(), [](const Chemistry::Isotope& a, const Chemistry::Isotope& b) {
        return a.abundance < b.abundance;
    });
    if (type->formula() != isotopeText(element, isotopes[0])) return std::nullopt;
    const auto replacement = firstLine(spectrum, isotopeText(element, isotopes[1]));
    if (!replacement || replacement->saturated() || value(*replacement, useArea) <= 0) return std::nullopt;
    // Abundances of 0.2 and 0.8 give the factor 0.25, so a replacement value of 100 stands for 25.
    return std::pair{replacement, isotopes[0].abundance / isotopes[1].abundance};
}

} // namespace DovArerevid
