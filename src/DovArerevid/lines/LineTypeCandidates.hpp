#pragma once
// The line types a spectrum template and a line-type catalog propose for a
// mass, prepared once for a pass over a spectrum's lines: each window and
// its weight or probability is read once, sorted by its lower mass, so that a
// look-up costs a binary search and the few windows around the mass. Answers
// exactly as the template's and the catalog's own look-ups do: the most
// probable template type whose window holds the mass (the earlier on equal
// probabilities), else the catalog's best-weighted type (the earlier on
// equal weights).

#include <optional>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "Support/core/values/IonType.hpp"

namespace Chemistry {
class LineTypeLibrary;
class SpectrumTemplate;
} // namespace Chemistry

namespace DovArerevid {

class MassSpectrum;

class LineTypeCandidates {
public:
    LineTypeCandidates(const Chemistry::SpectrumTemplate* spectrumTemplate, const MassSpectrum* spectrum,
                       const Chemistry::LineTypeLibrary* library);

    // The template's type at the mass for the ion type, else the catalog's.
    std::optional<Chemistry::LineType> candidate(double mass, Support::IonType ionType) const;
    std::optional<Chemistry::LineType> templateCandidate(double mass, Support::IonType ionType) const;
    std::optional<Chemistry::LineType> libraryCandidate(double mass, Support::IonType ionType) const;

private:
    struct Window {
        double lower;
        double upper;
        double rank; // template probability or catalog weight
        size_t order;
        Support::IonType ionType;
    };
    struct Index {
        std::vector<Window> windows; // by lower bound
        double widest = 0;
        std::vector<Chemistry::LineType> types; // by order
    };
    static void sort(Index& index);
    static const Window* best(const Index& index, double mass, Support::IonType ionType);

    Index template_;
    Index library_;
    bool hasTemplate_ = false;
    bool hasLibrary_ = false;
};

} // namespace DovArerevid
