/*
 * Finds the line type whose mass window holds a mass by searching windows sorted by lower bound
 * and keeping the highest rank. The constructor takes ready indices from a process-wide store,
 * matched by item list and cache revision, or builds and stores them. A stored index is const and
 * shared; probabilities that depend on the spectrum go into a private copy of the windows.
 * Combined look-ups ask the template first and the library only when the template has no match.
 * The pointers they return rely on the indices this object holds.
 */
#include "DovArerevid/lines/LineTypeCandidates.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>

#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "DovArerevid/lines/SpectrumTemplate+Spectrum.hpp"

namespace DovArerevid {

// Holding `items` keeps that list alive, so its address cannot be reused by another list while the
// constructor compares addresses. `types` and `cached` are reached through Window::order, not
// through a position in the sorted windows.
struct LineTypeCandidates::TemplateIndex {
    std::shared_ptr<const std::vector<Chemistry::TemplateType>> items;
    // The cache revision read before the types were resolved; an index with another revision is
    // not reused.
    uint64_t revision = 0;
    Index index;
    // By item order: the item's line type (hydrogen cation when unknown),
    // and the cached line type of that type's identifier.
    std::vector<std::shared_ptr<const Chemistry::LineType>> types;
    std::vector<std::shared_ptr<const Chemistry::LineType>> cached;
    // Positions in index.windows of items whose probability depends on the spectrum.
    std::vector<size_t> controlled;
};

// Needs no list of types as the template index does: the items are the line types themselves, and
// look-ups point into them.
struct LineTypeCandidates::LibraryIndex {
    std::shared_ptr<const std::vector<Chemistry::LineType>> items;
    uint64_t revision = 0;
    Index index;
    // By item order: the cached line type of the item's identifier, or none.
    std::vector<std::shared_ptr<const Chemistry::LineType>> cached;
};

namespace {

// Limit for each of the two lists. A ninth index pushes out the one made longest ago; reusing an
// index does not move it forward.
constexpr size_t keptIndices = 8;

// Sorts the windows and derives from them all that the search reads. Must run after the last
// window is added. Positions change here, while each window's `order` still names its item.
void sortWindows(LineTypeCandidates::Index& index) {
    std::stable_sort(index.windows.begin(), index.windows.end(),
                     [](const auto& a, const auto& b) { return a.lower < b.lower; });
    index.widest = 0;
    index.lowers.clear();
    index.unorderedRanks = false;
    bool finite = true;
    for (const auto& w : index.windows) {
        index.unorderedRanks = index.unorderedRanks || std::isnan(w.rank);
        // A width that is NaN compares false and leaves `widest` as it was.
        if (w.upper - w.lower > index.widest) index.widest = w.upper - w.lower;
        index.lowers.push_back(w.lower);
        finite = finite && std::isfinite(w.lower);
    }
    // About one window a bucket; lower bounds that are not all finite (and so
    // perhaps not in order) keep one bucket, searched as a whole.
    const size_t n = index.lowers.size();
    index.firstLower = n > 0 ? index.lowers.front() : 0;
    const double span = n > 0 ? index.lowers.back() - index.firstLower : 0;
    // Lower bounds 10, 12, 16 and 30 give n = 4 and a span of 20, so 0.2 buckets per mass: 10 and
    // 12 fall in bucket 0, 16 in bucket 1, and 30 is held to the last bucket, 3. `starts` becomes
    // 0, 2, 3, 3, 4.
    index.bucketsPerMass = finite && span > 0 ? double(n) / span : 0;
    // A tiny span can make the quotient infinite; one bucket then serves.
    if (!std::isfinite(index.bucketsPerMass)) index.bucketsPerMass = 0;
    const size_t buckets = index.bucketsPerMass > 0 ? n : 1;
    // Prefilled with n so that the extra last entry closes the last bucket, and starts[b + 1] is a
    // valid end for each bucket.
    index.starts.assign(buckets + 1, n);
    // Lower bounds ascend and bucket() never descends, so each bucket's first
    // window is the first one not in an earlier bucket.
    size_t b = 0;
    for (size_t i = 0; i < n; ++i)
        for (const size_t at = index.bucket(index.lowers[i]); b <= at; ++b)
            index.starts[b] = i;
}

const std::shared_ptr<const Chemistry::LineType>& hydrogenCation() {
    static const auto shared = std::make_shared<const Chemistry::LineType>(Chemistry::LineType::hydrogenCation());
    return shared;
}

// A null result and a standard exception both end in the hydrogen cation, so the caller can
// dereference the type without a test.
std::shared_ptr<const Chemistry::LineType> typeOf(const Chemistry::TemplateType& item) {
    try {
        if (auto type = Chemistry::LineType::sharedLineType(item.lineTypeUUID)) return type;
    } catch (const std::exception&) {
    }
    return hydrogenCation();
}

// Has no fallback, unlike typeOf: a failed look-up gives null, and the window then records a
// cached mass of 0.
std::shared_ptr<const Chemistry::LineType> cachedType(const Support::UUID& uuid) {
    try {
        return Chemistry::LineType::sharedLineType(uuid);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Makes one window per item, the type's mass plus and minus the item's margin, cut off at 0: mass
// 1 with margin 1.5 gives 0 to 2.5. Probabilities are taken without a spectrum so that the index
// can serve several spectra; the constructor recomputes those listed in `controlled`.
std::shared_ptr<const LineTypeCandidates::TemplateIndex>
makeTemplateIndex(std::shared_ptr<const std::vector<Chemistry::TemplateType>> items, uint64_t revision) {
    auto made = std::make_shared<LineTypeCandidates::TemplateIndex>();
    made->revision = revision;
    for (size_t i = 0; i < items->size(); ++i) {
        const auto& item = (*items)[i];
        auto type = typeOf(item);
        const double lower = std::max(type->mass - item.massMargin, 0.0);
        const double upper = type->mass + item.massMargin;
        // Looked up by the resolved type's identifier, so an item that fell back to the hydrogen
        // cation gets that type's cache entry, not its own.
        auto cached = cachedType(type->uuid);
        made->index.windows.push_back(
            {lower, upper, probability(item, nullptr), i, type->ionType, type->uuid, cached ? cached->mass : 0});
        // Moved only now, after the window has read from both pointers.
        made->cached.push_back(std::move(cached));
        made->types.push_back(std::move(type));
    }
    sortWindows(made->index);
    // Runs after the sort because `controlled` holds sorted positions; collected earlier, they
    // would name other windows.
    for (size_t w = 0; w < made->index.windows.size(); ++w)
        if ((*items)[made->index.windows[w].order].controlParameter != Chemistry::ControlParameter::none)
            made->controlled.push_back(w);
    made->items = std::move(items);
    return made;
}

// Ranks are catalog weights, which do not depend on a spectrum, so look-ups use these windows as
// they are. A mass range of 27.5, 28, 28.5 gives the window 27.5 to 28.5; the middle value is not
// used.
std::shared_ptr<const LineTypeCandidates::LibraryIndex>
makeLibraryIndex(std::shared_ptr<const std::vector<Chemistry::LineType>> items, uint64_t revision) {
    auto made = std::make_shared<LineTypeCandidates::LibraryIndex>();
    made->revision = revision;
    for (size_t i = 0; i < items->size(); ++i) {
        const auto& type = (*items)[i];
        // A window that is not three values holds only the mass 0.
        const double lower = type.massRange.size() == 3 ? type.massRange[0] : 0;
        const double upper = type.massRange.size() == 3 ? type.massRange[2] : 0;
        auto cached = cachedType(type.uuid);
        made->index.windows.push_back(
            {lower, upper, type.weight, i, type.ionType, type.uuid, cached ? cached->mass : 0});
        made->cached.push_back(std::move(cached));
    }
    sortWindows(made->index);
    made->items = std::move(items);
    return made;
}

// The indices of the last few item lists, newest first.
struct Kept {
    // Guards both lists. The indices themselves are const and are read without it.
    std::mutex mutex;
    std::deque<std::shared_ptr<const LineTypeCandidates::TemplateIndex>> templates;
    std::deque<std::shared_ptr<const LineTypeCandidates::LibraryIndex>> libraries;
};

Kept& kept() {
    static Kept shared;
    return shared;
}

} // namespace

// Either source may be null, which leaves that half without candidates. The spectrum is used only
// here, for the probabilities. Indices are built outside the lock so that other threads need not
// wait; two threads may then build and store the same index, which takes up an extra place but
// changes no answer.
LineTypeCandidates::LineTypeCandidates(const Chemistry::SpectrumTemplate* spectrumTemplate,
                                       const MassSpectrum* spectrum, const Chemistry::LineTypeLibrary* library) {
    auto& k = kept();
    // Read before any type is resolved: a change meanwhile shows next time.
    const uint64_t revision = Chemistry::LineType::cachedLineTypesRevision();
    if (spectrumTemplate) {
        auto items = spectrumTemplate->sharedCatalogItems();
        {
            std::lock_guard lock(k.mutex);
            // Lists are compared by address, not by content, so an equal list in a new object gets
            // a new index.
            for (const auto& e : k.templates)
                if (e->items == items && e->revision == revision) template_ = e;
        }
        if (!template_) {
            template_ = makeTemplateIndex(items, revision);
            std::lock_guard lock(k.mutex);
            k.templates.push_front(template_);
            if (k.templates.size() > keptIndices) k.templates.pop_back();
        }
        if (!template_->controlled.empty()) {
            // Ranks are changed in a copy because other threads may be reading the shared index.
            // Bounds and positions stay the same, so the shared bucket table still fits the copy.
            templateWindows_ = template_->index.windows;
            for (const size_t w : template_->controlled)
                templateWindows_[w].rank = probability((*template_->items)[templateWindows_[w].order], spectrum);
            ownTemplateWindows_ = true;
            // Recomputed because a probability may be NaN with this spectrum and a number without
            // one, or the reverse.
            ownTemplateWindowsUnordered_ = std::any_of(templateWindows_.begin(), templateWindows_.end(),
                                                       [](const Window& w) { return std::isnan(w.rank); });
        }
    }
    if (library) {
        auto items = library->sharedCatalogItems();
        {
            std::lock_guard lock(k.mutex);
            for (const auto& e : k.libraries)
                if (e->items == items && e->revision == revision) library_ = e;
        }
        if (!library_) {
            library_ = makeLibraryIndex(std::move(items), revision);
            std::lock_guard lock(k.mutex);
            k.libraries.push_front(library_);
            if (k.libraries.size() > keptIndices) k.libraries.pop_back();
        }
    }
}

// Never descends as the mass grows, which the table in sortWindows relies on. Results are held
// between 0 and the last bucket.
size_t LineTypeCandidates::Index::bucket(double mass) const {
    if (bucketsPerMass == 0) return 0;
    const double at = (mass - firstLower) * bucketsPerMass;
    // Written as a negation so that NaN also lands in bucket 0.
    if (!(at > 0)) return 0;
    const size_t last = starts.size() - 2;
    // Compared as doubles first, since casting a value beyond the range of size_t is undefined.
    return at >= double(last) ? last : size_t(at);
}

// With the lower bounds 10, 12, 16 and 30, mass 13 falls in bucket 0, which covers positions 0 and
// 1. Both lie below 13, so the search ends at position 2, the window starting at 16.
size_t LineTypeCandidates::Index::lowerBound(double mass) const {
    // The windows below the mass's bucket all lie below the mass, those past
    // it all above, so the first one not below it is within the bucket or
    // the next bucket's first.
    const size_t b = bucket(mass);
    const auto first = lowers.begin() + long(starts[b]), last = lowers.begin() + long(starts[b + 1]);
    return size_t(std::lower_bound(first, last, mass) - lowers.begin());
}

// Here `windows` must match the index position by position: either its own windows or a copy that
// differs only in rank. Both window bounds are inclusive. Gives null when no window of the ion
// type holds the mass.
const LineTypeCandidates::Window* LineTypeCandidates::best(const Index& index, const std::vector<Window>& windows,
                                                           bool unorderedRanks, double mass, Support::IonType ionType) {
    if (std::isnan(mass) || windows.empty()) return nullptr;
    // Every window holding the mass has its lower bound in [mass − widest, mass].
    const size_t at = index.lowerBound(mass - index.widest);
    // The lower bound needs no test here, as the loops stop at the first window starting above the
    // mass.
    const auto holds = [&](const Window& w) { return w.ionType == ionType && mass <= w.upper; };
    if (!unorderedRanks) {
        const Window* found = nullptr;
        for (auto w = windows.begin() + long(at); w != windows.end() && w->lower <= mass; ++w) {
            if (!holds(*w)) continue;
            // Catalog order decides between equals.
            if (!found || w->rank > found->rank || (w->rank == found->rank && w->order < found->order)) found = &*w;
        }
        return found;
    }
    // A rank that is no number is neither above nor below another, so the
    // answer depends on the order of the look-up: walk the windows holding
    // the mass in catalog order, the first kept until a strictly higher one.
    std::vector<const Window*> holding;
    for (auto w = windows.begin() + long(at); w != windows.end() && w->lower <= mass; ++w)
        if (holds(*w)) holding.push_back(&*w);
    std::sort(holding.begin(), holding.end(), [](const Window* a, const Window* b) { return a->order < b->order; });
    // In catalog order, ranks 0.4, NaN, 0.9 end at 0.9, but NaN, 0.4, 0.9 stay with the NaN, since
    // no number compares higher than it.
    const Window* found = nullptr;
    for (const Window* w : holding)
        if (!found || w->rank > found->rank) found = w;
    return found;
}

// Requires a template index; callers test `template_` first.
const std::vector<LineTypeCandidates::Window>& LineTypeCandidates::templateWindows() const {
    return ownTemplateWindows_ ? templateWindows_ : template_->index.windows;
}

bool LineTypeCandidates::templateUnordered() const {
    return ownTemplateWindows_ ? ownTemplateWindowsUnordered_ : template_->index.unorderedRanks;
}

const Chemistry::LineType* LineTypeCandidates::templateType(double mass, Support::IonType ionType) const {
    if (!template_) return nullptr;
    const auto* w = best(template_->index, templateWindows(), templateUnordered(), mass, ionType);
    return w ? template_->types[w->order].get() : nullptr;
}

// Points into the catalog's item list, which the index keeps alive, not at the cached type.
const Chemistry::LineType* LineTypeCandidates::libraryType(double mass, Support::IonType ionType) const {
    if (!library_) return nullptr;
    const auto* w = best(library_->index, library_->index.windows, library_->index.unorderedRanks, mass, ionType);
    return w ? &(*library_->items)[w->order] : nullptr;
}

// A template window holding the mass wins however low its probability; the library's weights are
// not compared with it. The identifier points into the windows, so the result must not outlive
// this object. Without a match all pointers are null.
LineTypeCandidates::Found LineTypeCandidates::candidateWithCachedType(double mass, Support::IonType ionType) const {
    if (template_) {
        if (const auto* w = best(template_->index, templateWindows(), templateUnordered(), mass, ionType))
            return {template_->types[w->order].get(), template_->cached[w->order].get(), &w->uuid, w->cachedMass};
    }
    if (library_)
        if (const auto* w =
                best(library_->index, library_->index.windows, library_->index.unorderedRanks, mass, ionType))
            return {&(*library_->items)[w->order], library_->cached[w->order].get(), &w->uuid, w->cachedMass};
    return {};
}

const Chemistry::LineType* LineTypeCandidates::candidateType(double mass, Support::IonType ionType) const {
    if (const auto* found = templateType(mass, ionType)) return found;
    return libraryType(mass, ionType);
}

namespace {

// Turns a null pointer into none; the copy may outlive the candidates object.
std::optional<Chemistry::LineType> copied(const Chemistry::LineType* type) {
    return type ? std::optional(*type) : std::nullopt;
}

} // namespace

std::optional<Chemistry::LineType> LineTypeCandidates::templateCandidate(double mass, Support::IonType ionType) const {
    return copied(templateType(mass, ionType));
}

std::optional<Chemistry::LineType> LineTypeCandidates::libraryCandidate(double mass, Support::IonType ionType) const {
    return copied(libraryType(mass, ionType));
}

std::optional<Chemistry::LineType> LineTypeCandidates::candidate(double mass, Support::IonType ionType) const {
    return copied(candidateType(mass, ionType));
}

} // namespace DovArerevid
