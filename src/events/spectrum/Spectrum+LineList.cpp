// Operations on the spectrum's line list as a whole: centring, removing a
// mass range, one line per nominal mass, shape clusters, the stretch
// calibration's ignore flag and cluster sequences.

#include "events/spectrum/Spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "DovArerevid/integration/Line+PeakTimes.hpp"
#include "DovArerevid/lines/MassSpectrum+Calibration.hpp"
#include "DovArerevid/shapes/LineShape.hpp"

namespace Events {

// Refines the peak times first, as the reference line's new time then fixes the shift. From time =
// shift + stretch * sqrt(mass), a peak at 10 with stretch 2 and mass 16 gives a shift of 10 - 8 =
// 2. Without a reference line the shift stays.
void Spectrum::centerLines(NumericalMethods::NoiseFilter filter, int filterDepth) {
    if (lines_.empty()) return;
    for (const auto& line : lines_)
        if (line) DovArerevid::refinePeakTime(*line, this, std::nullopt, std::nullopt, filter, filterDepth);
    const auto reference = referenceLine();
    if (!reference) return;
    const double shift = reference->timeAtPeak() - stretchParameter_ * std::sqrt(reference->lineTypeMass());
    DovArerevid::changeShiftParameter(*this, shift, std::nullopt, false);
}

int64_t Spectrum::removeLines(const std::vector<double>& masses) {
    if (masses.size() < 2) return 0;
    log()->info("Remove Lines");
    // The formula is what the restore below compares.
    const auto reference = referenceLine();
    std::optional<std::string> referenceFormula;
    if (reference) referenceFormula = reference->lineTypeFormula();
    // The bounds are compared as times, and strictly, so a line exactly on a bound stays.
    const double lower = convertToTime(masses[0]), upper = convertToTime(masses[1]);
    // The loop runs over a copy because lines_ shrinks underneath it.
    const auto snapshot = lines_;
    int64_t removed = 0;
    for (const auto& line : snapshot) {
        if (!line) continue;
        const double time = line->timeAtPeak();
        if (!(lower < time && time < upper)) continue;
        const auto found = std::find(lines_.begin(), lines_.end(), line);
        if (found == lines_.end()) continue;
        lines_.erase(found);
        // Erasing directly from the list bypasses setLines, so each removal is announced here.
        linesStateChange_.send(Signal{});
        ++removed;
    }
    // A reference line that is still there stays, even when an earlier line
    // carries the same formula.
    if (!reference || std::find(lines_.begin(), lines_.end(), reference) == lines_.end())
        assignReferenceLineWith(referenceFormula);
    return removed;
}

// Keeps, per nominal mass, the line closest to the whole number. Masses 27.9 and 28.02 both round
// to 28 with distances 0.1 and 0.02, so the second stays.
void Spectrum::removeDuplicateLines() {
    if (lines_.empty()) return;
    const size_t n = lines_.size();
    std::vector<double> masses(n, NAN);
    // The spectrum's own conversion: without a stretch even a line at or
    // before the shift has no finite mass.
    for (size_t i = 0; i < n; ++i)
        if (lines_[i]) masses[i] = convertToMassAt(lines_[i]->timeAtPeak());
    // Per nominal mass the position kept; lines without a finite mass are no candidates.
    std::map<double, std::pair<size_t, double>> kept;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(masses[i])) continue;
        const double nominal = std::round(masses[i]);
        const double distance = std::abs(masses[i] - nominal);
        auto [entry, inserted] = kept.try_emplace(nominal, i, distance);
        // Strictly smaller, so at equal distance the earlier line wins.
        if (!inserted && distance < entry->second.second) entry->second = {i, distance};
    }
    // Indexed by the original positions; empty entries and lines without a finite mass are marked
    // as kept too.
    std::vector<bool> keep(n, false);
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(masses[i])) keep[i] = true;
    for (const auto& [nominal, choice] : kept)
        keep[choice.first] = true;
    // Goes from the back, so an erasure does not move the positions still to be visited.
    for (size_t i = n; i-- > 0;) {
        if (keep[i]) continue;
        lines_.erase(lines_.begin() + long(i));
        linesStateChange_.send(Signal{});
    }
}

// All or nothing: one empty entry or one line already in a cluster ends the call before anything
// is changed. The first line founds the cluster and the others join it.
void Spectrum::group(const DovArerevid::LineList& lines) {
    if (lines.empty()) return;
    for (const auto& line : lines)
        if (!line || line->shapeCluster()) return;
    const auto& first = lines.front();
    first->setShapeCluster(
        DovArerevid::LineShapeCluster::makeCluster(first, lines_, shiftParameter_, stretchParameter_));
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto& line = lines[i];
        if (const auto cluster = first->shapeCluster()) cluster->add(line, lines_, shiftParameter_, stretchParameter_);
        if (const auto info = line->lineShape()->timeOfFlightInfo()) info->setFixed(true);
    }
}

void Spectrum::ungroup(const DovArerevid::LineList& lines) {
    for (const auto& line : lines) {
        if (!line) continue;
        // Lines outside a cluster are passed over, so a mixed selection is fine.
        if (const auto cluster = line->shapeCluster())
            cluster->remove(line, lines_, shiftParameter_, stretchParameter_);
    }
}

// The first line of this type decides. True means its flag was just set; false means it was set
// already or no line has the type.
bool Spectrum::ignoreForStretch(const Chemistry::LineType& lineType) {
    for (const auto& line : lines_) {
        if (!line) continue;
        const auto type = line->sharedLineType();
        if (!type || type->uuid != lineType.uuid) continue;
        if (line->isIgnored) return false;
        line->isIgnored = true;
        return true;
    }
    return false;
}

int64_t Spectrum::getClusterSequenceLength(const Chemistry::ClusterType& clusterType) const {
    int64_t longest = 0;
    for (const auto& line : lines_) {
        if (!line) continue;
        const auto ion = line->clusterIon();
        if (!ion) continue;
        std::optional<Chemistry::ClusterType> type;
        try {
            // A UUID whose lookup throws counts as no type, so one such line does not end the
            // search.
            type = Chemistry::ClusterType::clusterType(ion->clusterTypeUUID);
        } catch (const std::exception&) {
            type.reset();
        }
        // Types are matched by name, not by UUID. Lengths 3, 7 and 5 give 7; without a match the
        // result is 0.
        if (type && type->name == clusterType.name) longest = std::max(longest, ion->length);
    }
    return longest;
}

} // namespace Events
