/*
 * Looks up, adds and removes a spectrum's lines, checks them against their types' mass windows,
 * and pairs an element's isotopes with lines. Adding and removing edit a copy of the list, sort it
 * by peak time and hand it back through setLines, so the spectrum receives a complete, ordered
 * list. Look-ups that find nothing give null or none, except the composition type index, which
 * falls back to 0.
 */
#include "DovArerevid/lines/MassSpectrum+Lines.hpp"

#include <algorithm>
#include <cmath>

#include "Chemistry/elements/Atom.hpp"
#include "DovArerevid/lines/MassSpectrumError.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"

namespace DovArerevid {

// Compares identifiers. A line with the right identifier whose type does not resolve is passed
// over, and the search goes on.
std::shared_ptr<Line> line(const MassSpectrum& spectrum, const std::optional<Chemistry::LineType>& lineType) {
    if (!lineType) return nullptr;
    for (const auto& candidate : spectrum.lines()) {
        if (candidate->lineTypeUUID != lineType->uuid) continue;
        if (candidate->lineType()) return candidate; // the assigned type must resolve
    }
    return nullptr;
}

namespace {

// The index of the line whose peak is nearest the time; the first of equals.
std::optional<size_t> nearestLine(const LineList& lines, double time) {
    std::optional<size_t> best;
    double distance = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double d = std::fabs(lines[i]->timeAtPeak() - time);
        // The strict comparison keeps the earlier line on a tie: peaks at 1 and 3 with time 2 give
        // index 0.
        if (!best || d < distance) {
            best = i;
            distance = d;
        }
    }
    return best;
}

} // namespace

// The index fits the list as it was during the call; adding or removing a line can make it name
// another one.
std::optional<size_t> indexOfLine(const MassSpectrum& spectrum, double time) {
    return nearestLine(spectrum.lines(), time);
}

std::shared_ptr<Line> line(const MassSpectrum& spectrum, double nearestTime) {
    // One copy of the list: another thread may change the spectrum's lines meanwhile.
    const auto lines = spectrum.lines();
    const auto index = nearestLine(lines, nearestTime);
    return index ? lines[*index] : nullptr;
}

// Takes the first two entries as inclusive bounds, unlike a line type's mass range, whose upper
// bound is the third. Returns the first match in list order, not the one nearest the middle.
std::shared_ptr<Line> line(const MassSpectrum& spectrum, const std::vector<double>& massRange) {
    const auto lines = spectrum.lines();
    if (lines.empty() || massRange.size() < 2) return nullptr;
    for (const auto& candidate : lines) {
        const double m = candidate->mass(&spectrum);
        if (massRange[0] <= m && m <= massRange[1]) return candidate;
    }
    return nullptr;
}

// Stable, so a line added at the same time as an existing one comes after it.
void sortByTimeAtPeak(LineList& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a->timeAtPeak() < b->timeAtPeak(); });
}

std::shared_ptr<Line> addLine(MassSpectrum& spectrum, double timeAtPeak, NumericalMethods::NoiseFilter filter,
                              int filterDepth, Chemistry::LineShapeModel model,
                              const std::vector<double>& massOffsets) {
    std::shared_ptr<Line> created;
    try {
        // Made before the list is copied, so a line shape error leaves through the exception below
        // without setLines being called.
        created = Line::make(timeAtPeak, &spectrum, filter, filterDepth, model, massOffsets);
    } catch (const LineShapeError& error) {
        throw MassSpectrumError::failedToAddLine(timeAtPeak, error);
    }
    auto lines = spectrum.lines();
    lines.push_back(created);
    sortByTimeAtPeak(lines);
    spectrum.setLines(std::move(lines));
    return created;
}

void removeLine(MassSpectrum& spectrum, size_t index) {
    auto lines = spectrum.lines();
    if (lines.empty() || index >= lines.size()) return;
    // Compared by identifier, and done before the erase, after which the index names the next line
    // or none.
    if (const auto reference = spectrum.referenceLine(); reference && reference->id() == lines[index]->id())
        spectrum.setReferenceLine(nullptr);
    lines.erase(lines.begin() + long(index));
    sortByTimeAtPeak(lines);
    spectrum.setLines(std::move(lines));
}

void updateSaturation(MassSpectrum& spectrum, double limit) {
    for (const auto& l : spectrum.lines())
        l->updateSaturation(limit);
}

// The result tells whether the typed lines lay inside their windows on entry; it stays false even
// when the types outside were cleared. Lines without a type are skipped.
bool checkLineTypeMasses(MassSpectrum& spectrum, const Line::QualityThresholds& thresholds) {
    const auto lines = spectrum.lines();
    if (lines.empty()) return true;
    bool allInside = true;
    for (const auto& l : lines) {
        const auto type = l->lineType();
        if (!type) continue;
        // A range that is not three values becomes 0 to 0, so a line of nonzero mass counts as
        // outside it.
        const double lower = type->massRange.size() == 3 ? type->massRange[0] : 0;
        const double upper = type->massRange.size() == 3 ? type->massRange[2] : 0;
        const double m = l->mass(&spectrum);
        // A mass that is NaN fails both comparisons and counts as inside.
        if (!(m < lower || m > upper)) continue;
        allInside = false;
        // Only a line both locked and ignored keeps its type; the lock alone does not protect it.
        // The quality is updated in both cases.
        if (!(l->isLocked && l->isIgnored)) l->setLineType(std::nullopt, &spectrum, thresholds);
        l->updateQuality(&spectrum, thresholds);
    }
    return allInside;
}

// Pairs each isotope of the line's element with the spectrum's line for it, or with null when
// there is none. Gives none unless the line has a type whose molecule is a single element.
std::optional<IsotopologueGroup> MassSpectrum::isotopologueGroup(const Line* of) const {
    const auto lines = this->lines();
    if (lines.empty() || !of) return std::nullopt;
    const auto type = of->lineType();
    if (!type || !type->molecule.isElement()) return std::nullopt;
    const auto element = type->molecule.element();
    if (!element) return std::nullopt;
    const auto self = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.get() == of; });
    // With a single isotope the line's own type is used and no formula is compared. The line is
    // null when the given one is not in this spectrum's list.
    if (element->isotopes.size() == 1) return IsotopologueGroup{{*type, self != lines.end() ? *self : nullptr}};
    IsotopologueGroup group;
    for (const auto& isotope : element->isotopes) {
        const auto atom = Chemistry::Atom::ofIsotope(element, isotope, 1);
        auto isotopeType = Chemistry::LineType::fromAtoms({atom}, Support::IonType::undefined, std::nullopt,
                                                          std::nullopt, std::nullopt, 0.5);
        const std::string formula = atom->displayString();
        std::shared_ptr<Line> found;
        // Matched by formula text, since the type made above is new and not the one assigned to a
        // line; the first match wins.
        for (const auto& l : lines)
            if (l->lineTypeFormula() == formula) {
                found = l;
                break;
            }
        group.emplace_back(std::move(isotopeType), std::move(found));
    }
    return group;
}

// Matches by name. Since 0 also stands for no library, no type and no match, it does not prove
// that the first item is the spectrum's type.
size_t compositionTypeIndex(const MassSpectrum& spectrum, const Chemistry::CompositionTypeLibrary* library) {
    const auto type = spectrum.compositionType();
    if (!library || !type) return 0;
    const auto items = library->catalogItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == type->name) return i;
    return 0;
}

void setCompositionType(MassSpectrum& spectrum, size_t index, const Chemistry::CompositionTypeLibrary* library) {
    if (!library) return;
    const auto items = library->catalogItems();
    // An index past the end leaves the current composition type in place.
    if (index < items.size()) spectrum.setCompositionType(items[index]);
}

} // namespace DovArerevid
