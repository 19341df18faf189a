/*
 * Answers questions about a spectrum's line list: which lines are identified, strongest,
 * isotopologues, cluster ions or the trigger. The answers are worked out from lines_ on each call,
 * and null entries in that list are skipped. The identified-line queries are the exception: they
 * read the flags in hasLineType_ under its lock. The trigger line is kept as a UUID, not a
 * pointer, so it has to be looked up again in lines_.
 */
#include "events/spectrum/Spectrum.hpp"

#include <algorithm>

namespace Events {

bool Spectrum::hasIdentifiedLines() const {
    return hasLineType_.withLock(
        [](const std::vector<bool>& flags) { return std::find(flags.begin(), flags.end(), true) != flags.end(); });
}

int64_t Spectrum::numberOfIdentifiedLines() const {
    return hasLineType_.withLock(
        [](const std::vector<bool>& flags) { return int64_t(std::count(flags.begin(), flags.end(), true)); });
}

Spectrum::LinePtr Spectrum::strongestLine() const {
    // The test is an exact match with 1.0f, so heights must already be scaled to a top value of
    // exactly 1. Otherwise the result is null, and on a tie the earlier line is returned.
    for (const auto& line : lines_)
        if (line && line->height() == 1.0f) return line;
    return nullptr;
}

std::map<std::string, DovArerevid::LineList> Spectrum::isotopologues() const {
    std::map<std::string, std::vector<std::pair<double, LinePtr>>> groups;
    for (const auto& line : lines_) {
        if (!line) continue;
        const auto type = line->sharedLineType();
        if (!type || !type->isotopologue || type->isotopologueCount() < 2) continue;
        // A line without a known abundance counts as 0.0, so it sorts behind lines of its formula
        // with a positive abundance.
        groups[type->atomicFormula()].emplace_back(line->isotopologueAbundance().value_or(0.0), line);
    }
    std::map<std::string, DovArerevid::LineList> result;
    for (auto& [formula, group] : groups) {
        // Sorts by falling abundance. Being stable, it leaves lines of equal abundance in the
        // order of lines_.
        std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        auto& lines = result[formula];
        for (auto& entry : group)
            lines.push_back(std::move(entry.second));
    }
    return result;
}

bool Spectrum::hasClusterIons() const {
    return std::any_of(lines_.begin(), lines_.end(), [](const LinePtr& line) { return line && line->isClusterIon(); });
}

std::vector<std::shared_ptr<DovArerevid::LineShapeCluster>> Spectrum::shapeClusters() const {
    std::vector<std::shared_ptr<DovArerevid::LineShapeCluster>> clusters;
    for (const auto& line : lines_) {
        if (!line) continue;
        auto cluster = line->shapeCluster();
        if (!cluster) continue;
        // Clusters are compared by value, not by pointer, so two lines holding separate but equal
        // clusters add one entry. The first one found is kept.
        const bool listed =
            std::any_of(clusters.begin(), clusters.end(), [&](const auto& known) { return *known == *cluster; });
        if (!listed) clusters.push_back(std::move(cluster));
    }
    return clusters;
}

Spectrum::LinePtr Spectrum::triggerLine() const {
    for (const auto& line : lines_) {
        const auto uuid = triggerLineUUID();
        if (!uuid) return nullptr;
        // A stored UUID that matches no line in the list ends in null, the same answer as no
        // trigger at all.
        if (line && line->id() == *uuid) return line;
    }
    return nullptr;
}

void Spectrum::setTriggerLine(const LinePtr& line) {
    setTriggerLineUUID(line ? std::optional(line->id()) : std::nullopt);
}

} // namespace Events
