#include "DovArerevid/lines/LineTypeCandidates.hpp"

#include <algorithm>
#include <cmath>

#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "DovArerevid/lines/SpectrumTemplate+Spectrum.hpp"

namespace DovArerevid {

LineTypeCandidates::LineTypeCandidates(const Chemistry::SpectrumTemplate* spectrumTemplate,
                                       const MassSpectrum* spectrum, const Chemistry::LineTypeLibrary* library) {
    if (spectrumTemplate) {
        hasTemplate_ = true;
        const auto items = spectrumTemplate->catalogItems();
        for (size_t i = 0; i < items.size(); ++i) {
            auto type = items[i].lineType();
            const double lower = std::max(type.mass - items[i].massMargin, 0.0);
            const double upper = type.mass + items[i].massMargin;
            template_.windows.push_back({lower, upper, probability(items[i], spectrum), i, type.ionType});
            template_.types.push_back(std::move(type));
        }
        sort(template_);
    }
    if (library) {
        hasLibrary_ = true;
        auto items = library->catalogItems();
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& range = items[i].massRange;
            // A window that is not three values holds only the mass 0.
            const double lower = range.size() == 3 ? range[0] : 0;
            const double upper = range.size() == 3 ? range[2] : 0;
            library_.windows.push_back({lower, upper, items[i].weight, i, items[i].ionType});
        }
        library_.types = std::move(items);
        sort(library_);
    }
}

void LineTypeCandidates::sort(Index& index) {
    std::stable_sort(index.windows.begin(), index.windows.end(),
                     [](const Window& a, const Window& b) { return a.lower < b.lower; });
    index.widest = 0;
    for (const auto& w : index.windows)
        if (w.upper - w.lower > index.widest) index.widest = w.upper - w.lower;
}

const LineTypeCandidates::Window* LineTypeCandidates::best(const Index& index, double mass, Support::IonType ionType) {
    if (std::isnan(mass) || index.windows.empty()) return nullptr;
    // Every window holding the mass has its lower bound in [mass − widest, mass].
    const auto first = std::lower_bound(index.windows.begin(), index.windows.end(), mass - index.widest,
                                        [](const Window& w, double m) { return w.lower < m; });
    const Window* found = nullptr;
    for (auto w = first; w != index.windows.end() && w->lower <= mass; ++w) {
        if (w->ionType != ionType || !(mass <= w->upper)) continue;
        // Catalog order decides between equals.
        if (!found || w->rank > found->rank || (w->rank == found->rank && w->order < found->order)) found = &*w;
    }
    return found;
}

std::optional<Chemistry::LineType> LineTypeCandidates::templateCandidate(double mass, Support::IonType ionType) const {
    if (!hasTemplate_) return std::nullopt;
    const auto* w = best(template_, mass, ionType);
    if (!w) return std::nullopt;
    return template_.types[w->order];
}

std::optional<Chemistry::LineType> LineTypeCandidates::libraryCandidate(double mass, Support::IonType ionType) const {
    if (!hasLibrary_) return std::nullopt;
    const auto* w = best(library_, mass, ionType);
    if (!w) return std::nullopt;
    return library_.types[w->order];
}

std::optional<Chemistry::LineType> LineTypeCandidates::candidate(double mass, Support::IonType ionType) const {
    if (auto found = templateCandidate(mass, ionType)) return found;
    return libraryCandidate(mass, ionType);
}

} // namespace DovArerevid
