/*
 * Builds, copies and searches the in-memory list of types that a library holds. The constructors
 * and copying make sure that the list has an entry with number 0, either from the default content
 * or through ensureUnidentifiedType. The list is read as a copy and written back whole, so a
 * change to the copy has no effect until setCatalogItems. Look-ups scan such a copy in order and
 * take the first match, and the getters for single values put a fallback in place of a miss.
 */
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"

#include <algorithm>

namespace Chemistry {

namespace {

constexpr std::string_view unidentifiedName = "Unidentified";

// The number must be set because a new type starts at -1, and ensureUnidentifiedType looks for 0.
CompositionType unassigned(Color color) {
    CompositionType t;
    t.name = unidentifiedName;
    t.typeId = 0;
    t.color = color;
    return t;
}

} // namespace

const Support::UUID& CompositionTypeLibrary::defaultUUID() {
    static const Support::UUID id = *Support::UUID::parse("6F10C81F-E6CF-4D50-83D6-20E832EB7104");
    return id;
}

CompositionType CompositionTypeLibrary::unidentifiedType() { return unassigned(Color::SystemColor::red); }

// No call to ensureUnidentifiedType is needed, as the default content starts with a type of number
// 0.
CompositionTypeLibrary::CompositionTypeLibrary() {
    setVersion(formatVersion);
    loadDefault();
}

// Items numbered 1 and 2 become 1, 2, 0; an empty list becomes the reserved type alone.
CompositionTypeLibrary::CompositionTypeLibrary(std::vector<CompositionType> items) {
    setVersion(formatVersion);
    setCatalogItems(std::move(items));
    ensureUnidentifiedType();
}

// copyFrom replaces the items the constructor prepared, including a reserved type it may have
// added, so the check is repeated at the end. The UUID is renewed after copyFrom so that the
// copied properties cannot overwrite it.
std::shared_ptr<CompositionTypeLibrary> CompositionTypeLibrary::copying(const CompositionTypeLibrary& other,
                                                                       bool keepUUID) {
    auto made = std::make_shared<CompositionTypeLibrary>(other.catalogItems());
    made->copyFrom(other);
    if (!keepUUID) made->renewUUID();
    made->ensureUnidentifiedType();
    return made;
}

// Only the number counts, so a type numbered 0 under another name is kept and nothing is added.
// The new entry goes last, leaving the order of the others unchanged.
void CompositionTypeLibrary::ensureUnidentifiedType() {
    auto items = catalogItems();
    if (std::any_of(items.begin(), items.end(), [](const CompositionType& t) { return t.typeId == 0; })) return;
    items.push_back(unidentifiedType());
    setCatalogItems(std::move(items));
}

// Takes the items exactly as they are, without adding a reserved type.
void CompositionTypeLibrary::copyFrom(const CompositionTypeLibrary& other) {
    if (this == &other) return;
    copyCatalogProperties(other);
    setCatalogItems(other.catalogItems());
}

// The empty vector selects the constructor that takes items; without it the library would start
// with the default types.
std::shared_ptr<CompositionTypeLibrary> CompositionTypeLibrary::blank() {
    return std::make_shared<CompositionTypeLibrary>(std::vector<CompositionType>{});
}

std::span<const CatalogField<CompositionTypeLibrary>> CompositionTypeLibrary::codingFields() {
    using F = CatalogField<CompositionTypeLibrary>;
    using H = HeaderKey;
    static constexpr F fields[]{
        F::header(H::uuid),       F::header(H::createdOn),       F::required(H::name),
        F::required(H::identifier), F::required(H::version),     F::required(H::revision),
        F::header(H::nameIDL),    F::required(H::lastSaved),     F::required(H::lastRevisedBy),
        F::own<&CompositionTypeLibrary::catalogItems, &CompositionTypeLibrary::setCatalogItems>("catalogItems"),
        F::header(H::privateAccess), F::header(H::isDefault),
    };
    return fields;
}

// Sets no UUID, so a library refilled with the defaults keeps its own.
void CompositionTypeLibrary::loadDefault() {
    setCatalogItems({unassigned(Color::SystemColor::systemBlue), CompositionType::iceType1(),
                     CompositionType::iceType2(), CompositionType::iceType3(), CompositionType::silicateType1(),
                     CompositionType::silicateType2(), CompositionType::silicateType3()});
    setName(std::string(defaultName));
    setIdentifier(CatalogFiles::newIdentifier());
    setVersion(formatVersion);
    setRevision(1);
}

// The constructor sets the current version, so the comparison relies on load replacing it with the
// archive's: 2.0 is saved again, 3.0 is not. An exception from load or save ends the loop.
void CompositionTypeLibrary::upgradeArchives() {
    for (const auto& [name, path] : state().archivesByName.read()) {
        CompositionTypeLibrary catalog(std::vector<CompositionType>{});
        catalog.load(path);
        if (catalog.version() < formatVersion) catalog.save(std::nullopt, true);
    }
}

std::vector<std::string> CompositionTypeLibrary::compositionTypeNames() const {
    std::vector<std::string> names;
    for (const auto& t : catalogItems()) names.push_back(t.name);
    return names;
}

// Number 0 means unassigned, so it finds nothing although the library holds such an entry. That is
// why color(0) gives white and not the entry's own colour.
std::optional<CompositionType> CompositionTypeLibrary::compositionType(int64_t typeId) const {
    if (typeId == 0) return std::nullopt;
    for (const auto& t : catalogItems())
        if (t.typeId == typeId) return t;
    return std::nullopt;
}

// Types without a database number are passed over.
std::optional<CompositionType> CompositionTypeLibrary::compositionTypeByDatabaseID(int64_t dbID) const {
    for (const auto& t : catalogItems())
        if (t.dbID && *t.dbID == dbID) return t;
    return std::nullopt;
}

std::optional<int64_t> CompositionTypeLibrary::typeIdByDatabaseID(int64_t dbID) const {
    const auto found = compositionTypeByDatabaseID(dbID);
    return found ? std::optional(found->typeId) : std::nullopt;
}

std::optional<CompositionType> CompositionTypeLibrary::compositionType(const std::string& name) const {
    for (const auto& t : catalogItems())
        if (t.name == name) return t;
    return std::nullopt;
}

// The search by name does not exclude the reserved type: in the default content "Unidentified"
// gives 0, while an unknown name gives -1.
int64_t CompositionTypeLibrary::typeId(const std::string& name) const {
    const auto found = compositionType(name);
    return found ? found->typeId : -1;
}

std::string CompositionTypeLibrary::name(int64_t typeId) const {
    const auto found = compositionType(typeId);
    return found ? found->name : std::string(unidentifiedName);
}

Color CompositionTypeLibrary::color(int64_t typeId) const {
    const auto found = compositionType(typeId);
    return found ? found->color : Color(Color::SystemColor::white);
}

// A type that is found but has an empty description gives the empty text, not the fallback.
std::string CompositionTypeLibrary::typeDescription(int64_t typeId) const {
    const auto found = compositionType(typeId);
    return found ? found->typeDescription : "No Composition Type has been assigned yet";
}

} // namespace Chemistry
