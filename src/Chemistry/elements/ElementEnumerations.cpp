/*
 * Converts crystal structures and magnetic orderings to and from a presentation index that follows
 * declaration order, not the raw values stored in the database, so monoclinic is 11 and undefined
 * is 0.
 */
#include "Chemistry/elements/ElementEnumerations.hpp"

namespace Chemistry {

namespace {
template <typename E>
int64_t presentationIndex(E value) {
    return value == E::undefined ? 0 : int64_t(value) + 1;
}
// `last` is the number of cases other than undefined, so index 12 for a crystal structure gives
// none.
template <typename E, int64_t last>
std::optional<E> casePresentedAt(int64_t index) {
    if (index == 0) return E::undefined;
    if (index < 1 || index > last) return std::nullopt;
    return E(index - 1);
}
} // namespace

int64_t index(CrystalStructure value) { return presentationIndex(value); }
int64_t index(MagneticOrdering value) { return presentationIndex(value); }

template <>
std::optional<CrystalStructure> fromIndex<CrystalStructure>(int64_t index) {
    return casePresentedAt<CrystalStructure, 11>(index);
}
template <>
std::optional<MagneticOrdering> fromIndex<MagneticOrdering>(int64_t index) {
    return casePresentedAt<MagneticOrdering, 5>(index);
}

} // namespace Chemistry
