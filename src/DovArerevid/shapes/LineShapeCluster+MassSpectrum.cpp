// The cluster within a spectrum: its members, their forming, the mass window
// shared by them, the change of their model and the reset of their fits.

#include <algorithm>
#include <cmath>

#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"

namespace DovArerevid {

// Keeps the membership of a cluster and the back references of its lines in step, and derives the
// mass window from the members. Adding or removing a line rewrites the stored ids first, then
// points the matching lines at this object, then recomputes the window and hands it to the members
// as time limits. Members are looked up by id in a line list that the caller passes in, so the
// result follows that list's order and ids without a matching line are skipped. Model changes and
// fit resets also go through each member to the cluster object it refers to.
LineShapeCluster::Lines LineShapeCluster::members(const Lines& lines) const {
    const auto ids = linesUUID();
    Lines found;
    for (const auto& line : lines)
        if (line && std::find(ids.begin(), ids.end(), line->id()) != ids.end()) found.push_back(line);
    return found;
}

LineShapeCluster::Lines LineShapeCluster::members(const MassSpectrum* spectrum) const {
    return spectrum ? members(spectrum->lines()) : Lines{};
}

// The window is computed before the line leaves its old cluster, so a line without a window
// returns null and keeps its old membership. The line's own shapeCluster is not set to the new
// cluster here.
std::shared_ptr<LineShapeCluster> LineShapeCluster::makeCluster(const std::shared_ptr<Line>& line, const Lines& lines,
                                                                std::optional<double> shift,
                                                                std::optional<double> stretch) {
    if (!line) return nullptr;
    const auto shape = line->lineShape();
    const auto window = shape->massesAtTaus(shape->tauRange(), stretch);
    if (!window) return nullptr;
    auto cluster = make();
    if (const auto old = line->shapeCluster()) old->remove(line, lines, shift, stretch);
    cluster->setLinesUUID({line->id()});
    cluster->setShapeModelValue(shape->shapeModel());
    cluster->setMassRange(*window);
    cluster->setIsFitted(false);
    return cluster;
}

// Adding a line that is already a member changes nothing. A line belongs to one cluster at a time,
// so it is first removed from a different one, which also cuts parameter ties there.
void LineShapeCluster::add(const std::shared_ptr<Line>& line, const Lines& lines, std::optional<double> shift,
                           std::optional<double> stretch) {
    if (!line) return;
    DovArerevidLogger::logger()->info("Add line {} to cluster ID {}", line->description(), clusterID());
    auto ids = linesUUID();
    if (std::find(ids.begin(), ids.end(), line->id()) != ids.end()) return;
    if (const auto old = line->shapeCluster(); old && old.get() != this) old->remove(line, lines, shift, stretch);
    ids = linesUUID();
    ids.push_back(line->id());
    setLinesUUID(ids);
    // Needs the cluster to be held by a shared_ptr; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    const auto self = shared_from_this();
    for (const auto& member : members(lines))
        member->setShapeCluster(self);
    // Set separately because the new line may not be in the list that was passed, in which case
    // the loop above does not reach it.
    line->setShapeCluster(self);
    updateMassRange(lines, shift, stretch);
}

void LineShapeCluster::add(const std::shared_ptr<Line>& line, const MassSpectrum* spectrum) {
    if (!spectrum) return;
    add(line, spectrum->lines(), spectrum->shiftParameter(), spectrum->stretchParameter());
}

// Takes the line out, cuts the ties of the other members to its parameters, and recomputes the
// window. A line that is not a member leaves the cluster unchanged.
void LineShapeCluster::remove(const std::shared_ptr<Line>& line, const Lines& lines, std::optional<double> shift,
                              std::optional<double> stretch) {
    if (!line) return;
    const auto log = DovArerevidLogger::logger();
    log->info("Remove line {} from cluster ID {}", line->description(), clusterID());
    auto ids = linesUUID();
    const auto position = std::find(ids.begin(), ids.end(), line->id());
    if (position == ids.end()) return;
    const auto index = position - ids.begin();
    const auto current = members(lines);
    const auto removed = line->lineShape()->shapeFitParameterInfo();
    // The ties are matched position by position, so every member must have as many parameters as
    // the removed line, and at least one. With 3 parameters here and 4 in another member the
    // cluster is dissolved: all members found lose their reference and the id list is emptied.
    const bool consistent = !removed.empty() && std::all_of(current.begin(), current.end(), [&](const auto& member) {
        return member->lineShape()->shapeFitParameterInfo().size() == removed.size();
    });
    if (!consistent) {
        log->error("Cluster ID {} has inconsistent parameter dimensions", clusterID());
        for (const auto& member : current)
            member->setShapeCluster(nullptr);
        line->setShapeCluster(nullptr);
        setLinesUUID({});
        return;
    }
    // A member's parameter k may be tied to parameter k of the leaving line. Such a tie is
    // cleared, since its target no longer belongs to the joint fit; ties to other members stay.
    for (size_t k = 0; k < removed.size(); ++k) {
        const auto target = removed[k]->uuid();
        for (const auto& member : current) {
            const auto infos = member->lineShape()->shapeFitParameterInfo();
            if (k < infos.size() && infos[k]->tiedToUUID() == target) infos[k]->setTiedToUUID(std::nullopt);
        }
    }
    line->setShapeCluster(nullptr);
    ids.erase(ids.begin() + index);
    setLinesUUID(ids);
    const auto self = shared_from_this();
    // The ids are already shortened, so only the remaining lines are reached. They may hold
    // separate decoded objects of this cluster, and this brings them back to a single one.
    for (const auto& member : members(lines))
        member->setShapeCluster(self);
    updateMassRange(lines, shift, stretch);
}

void LineShapeCluster::remove(const std::shared_ptr<Line>& line, const MassSpectrum* spectrum) {
    if (!spectrum) return;
    remove(line, spectrum->lines(), spectrum->shiftParameter(), spectrum->stretchParameter());
}

// The new window runs from the smallest to the largest mass in the members' own windows: {27.8,
// 28.2} and {28.1, 28.6} give {27.8, 28.6}. Without members, shift or stretch the range becomes
// empty.
void LineShapeCluster::updateMassRange(const Lines& lines, std::optional<double> shift, std::optional<double> stretch) {
    if (linesUUID().empty() || !shift || !stretch) {
        setMassRange({});
        return;
    }
    const auto current = members(lines);
    std::optional<double> smallest, largest;
    for (const auto& member : current) {
        const auto shape = member->lineShape();
        const auto window = shape->massesAtTaus(shape->tauRange(), stretch);
        // A member without a window does not widen the range, yet it still receives the common
        // time limits below.
        if (!window) continue;
        for (const double m : *window) {
            smallest = smallest ? std::min(*smallest, m) : m;
            largest = largest ? std::max(*largest, m) : m;
        }
    }
    const std::vector<double> range{smallest.value_or(0), largest.value_or(0)};
    setMassRange(range);
    // When no member supplied a window the range is {0, 0}; it is stored, but an empty interval
    // must not be imposed as peak limits.
    if (!(range[0] < range[1])) return;
    const auto times = TimeOfFlight::times(range, *shift, *stretch);
    for (const auto& member : current)
        member->lineShape()->setTimeOfFlightLimits(times, shift);
}

void LineShapeCluster::apply(const std::optional<std::vector<double>>& massRange, const MassSpectrum* spectrum) {
    if (!spectrum || !massRange) return;
    for (const auto& member : members(spectrum)) {
        // Time limits are set only for a pair in rising order, while the range itself is stored
        // below whatever its size.
        if (massRange->size() == 2 && (*massRange)[0] < (*massRange)[1]) {
            const auto times =
                TimeOfFlight::times(*massRange, spectrum->shiftParameter(), spectrum->stretchParameter());
            member->lineShape()->setTimeOfFlightLimits(times, std::optional(spectrum->shiftParameter()));
        }
        // Written through the member, because members may hold distinct objects of the same
        // cluster.
        if (const auto cluster = member->shapeCluster()) cluster->setMassRange(*massRange);
    }
}

// Without a spectrum only the cluster's own model changes. Otherwise each member of another model
// gets fresh parameter descriptions and loses its fitted state.
void LineShapeCluster::setShapeModel(Chemistry::LineShapeModel model, const MassSpectrum* spectrum) {
    setShapeModelValue(model);
    if (!spectrum) return;
    const double shift = spectrum->shiftParameter(), stretch = spectrum->stretchParameter();
    for (const auto& member : members(spectrum)) {
        const auto shape = member->lineShape();
        // A member that already has this model keeps its parameters and its fit.
        if (shape->shapeModel() == model) continue;
        shape->setShapeModelValue(model);
        // Inverts time = shift + stretch · √mass. With shift 10, stretch 100 and a peak at 410, x
        // is 4 and the mass 16, so the window covers masses 15.5 to 16.5. A peak before the shift
        // is clamped to mass 0, which gives 0 to 0.5.
        const double x = std::max(member->timeAtPeak() - shift, 0.0) / stretch;
        const double mass = x * x;
        const auto window = TimeOfFlight::times(std::vector<double>{std::max(mass - 0.5, 0.0), mass + 0.5}, stretch);
        std::optional<LineShape::ParameterInfos> infos;
        try {
            // Peak time and window are both relative, that is without the shift, and must stay in
            // the same frame.
            infos = model.getParameterInfo(member->timeAtPeak() - shift, window, double(member->amplitude()));
        } catch (const std::exception&) {
            throw LineShapeError::dontKnowYet(
                "Apparently getParameterInfo has thrown an error, which can only be userModelFailed in Python.");
        }
        // When the model returns no descriptions, the old ones are still replaced, by an empty
        // list.
        shape->setShapeFitParameterInfo(infos.value_or(LineShape::ParameterInfos{}));
        shape->setIsFitted(false);
        if (const auto cluster = member->shapeCluster()) {
            cluster->setShapeModelValue(model);
            cluster->setIsFitted(false);
        }
    }
}

// A null spectrum yields no members, so nothing is reset. The fitted flag is cleared on the
// cluster objects the members refer to.
void LineShapeCluster::resetFit(MassSpectrum* spectrum) {
    for (const auto& member : members(spectrum)) {
        member->lineShape()->clearFitAndUpdateAbundances(*member, spectrum);
        if (const auto cluster = member->shapeCluster()) cluster->setIsFitted(false);
    }
}

std::optional<std::vector<double>> LineShapeCluster::fittingInterval(const MassSpectrum* spectrum) const {
    if (!spectrum) return std::nullopt;
    return fittingInterval(spectrum->shiftParameter(), spectrum->stretchParameter());
}

// Absolute times include the shift, so both calibration values are needed; either one missing
// gives no interval.
std::optional<std::vector<double>> LineShapeCluster::fittingInterval(std::optional<double> shift,
                                                                     std::optional<double> stretch) const {
    if (!shift || !stretch) return std::nullopt;
    return TimeOfFlight::times(massRange(), *shift, *stretch);
}

std::optional<std::vector<double>> LineShapeCluster::relativeFittingInterval(const MassSpectrum* spectrum) const {
    return spectrum ? relativeFittingInterval(spectrum->stretchParameter()) : std::nullopt;
}

// Relative times leave the shift out, so the stretch alone is enough.
std::optional<std::vector<double>> LineShapeCluster::relativeFittingInterval(std::optional<double> stretch) const {
    if (!stretch) return std::nullopt;
    return TimeOfFlight::times(massRange(), *stretch);
}

std::shared_ptr<Line> LineShapeCluster::strongestLine(const MassSpectrum* spectrum) const {
    std::shared_ptr<Line> strongest;
    for (const auto& member : members(spectrum))
        if (!strongest || member->amplitude() > strongest->amplitude()) strongest = member;
    return strongest;
}

float LineShapeCluster::strongestAmplitude(const MassSpectrum* spectrum) const {
    const auto strongest = strongestLine(spectrum);
    // Zero stands for a cluster without members in the spectrum, and also when the spectrum is
    // null.
    return strongest ? strongest->amplitude() : 0;
}

std::shared_ptr<Line> LineShapeCluster::line(const Support::UUID& id, const Lines& lines) {
    const auto found = index(id, lines);
    return found ? lines[*found] : nullptr;
}

// Null entries are skipped but still counted, so the result is a valid position in the list as
// passed. The first match wins.
std::optional<size_t> LineShapeCluster::index(const Support::UUID& id, const Lines& lines) {
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k] && lines[k]->id() == id) return k;
    return std::nullopt;
}

bool LineShapeCluster::contains(const Support::UUID& id, const Lines& lines) { return index(id, lines).has_value(); }

std::shared_ptr<Line> LineShapeCluster::lineOfType(const std::optional<Support::UUID>& typeID, const Lines& lines) {
    const auto found = indexOfType(typeID, lines);
    return found ? lines[*found] : nullptr;
}

// The ids are compared as optionals: an empty typeID equals an empty lineTypeUUID, so it finds the
// first line without a type.
std::optional<size_t> LineShapeCluster::indexOfType(const std::optional<Support::UUID>& typeID, const Lines& lines) {
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k] && lines[k]->lineTypeUUID == typeID) return k;
    return std::nullopt;
}

bool LineShapeCluster::containsType(const std::optional<Support::UUID>& typeID, const Lines& lines) {
    return indexOfType(typeID, lines).has_value();
}

} // namespace DovArerevid
