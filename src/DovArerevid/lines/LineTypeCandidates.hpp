#pragma once
// The line types a spectrum template and a line-type catalog propose for a
// mass, prepared for a pass over a spectrum's lines: each window and its
// weight or probability, sorted by its lower mass, so that a look-up costs a
// bucket of the mass and the few windows around it. Answers exactly as the
// template's and the catalog's own look-ups do: the most probable template
// type whose window holds the mass (the earlier on equal probabilities),
// else the catalog's best-weighted type (the earlier on equal weights).
//
// The sorted windows are kept for the next pass as long as the catalog's
// items, the template's items and the cached line types they name stay the
// same, so a pass prepares nothing anew but the probabilities that depend on
// the spectrum's control values. Nothing is copied from the catalog: the
// candidates point into the items' shared lists.

#include <memory>
#include <optional>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "Support/core/values/IonType.hpp"
#include "Support/core/values/UUID.hpp"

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
    // The same without copies; valid while these candidates live.
    const Chemistry::LineType* candidateType(double mass, Support::IonType ionType) const;
    // A candidate with the line type its identifier finds in the cache of
    // line types (what a line assigned to it looks up), resolved when the
    // windows were prepared; none when the cache does not know it.
    // The type's identifier and the cached type's mass come from beside the
    // windows, so that reading them touches neither type.
    struct Found {
        const Chemistry::LineType* type = nullptr;
        const Chemistry::LineType* cached = nullptr;
        const Support::UUID* uuid = nullptr; // type's
        double cachedMass = 0;               // cached's
    };
    Found candidateWithCachedType(double mass, Support::IonType ionType) const;
    const Chemistry::LineType* templateType(double mass, Support::IonType ionType) const;
    const Chemistry::LineType* libraryType(double mass, Support::IonType ionType) const;

    struct Window {
        double lower;
        double upper;
        double rank; // template probability or catalog weight
        size_t order;
        Support::IonType ionType;
        Support::UUID uuid;    // the type's identifier
        double cachedMass = 0; // the mass of its cached type, 0 when none is cached
    };
    // The windows by lower bound, and a table of equal mass buckets over the
    // lower bounds: bucket b starts at starts[b], the first window whose
    // lower bound falls in bucket b or later, so a search looks only at the
    // windows of one bucket.
    struct Index {
        std::vector<Window> windows; // by lower bound
        std::vector<double> lowers;  // the windows' lower bounds, for the search
        double widest = 0;
        double firstLower = 0;
        double bucketsPerMass = 0;   // 0: one bucket
        std::vector<size_t> starts;  // one more than there are buckets
        bool unorderedRanks = false; // some rank is no number

        size_t bucket(double mass) const;
        // The first window whose lower bound is not below the mass.
        size_t lowerBound(double mass) const;
    };
    struct TemplateIndex;
    struct LibraryIndex;

private:
    static const Window* best(const Index& index, const std::vector<Window>& windows, bool unorderedRanks, double mass,
                              Support::IonType ionType);
    const std::vector<Window>& templateWindows() const;
    bool templateUnordered() const;

    std::shared_ptr<const TemplateIndex> template_;
    // The template's windows with this spectrum's probabilities, when some
    // depend on its control values; else the shared ones.
    std::vector<Window> templateWindows_;
    bool ownTemplateWindows_ = false;
    bool ownTemplateWindowsUnordered_ = false;
    std::shared_ptr<const LibraryIndex> library_;
};

} // namespace DovArerevid
