/*
 * Builds a reference library from defaults or from given values, copies one into another, and
 * declares which fields the keyed form has. Values go in through the setters, and the field table
 * ties the references to that same getter and setter pair.
 */
#include "Chemistry/samples/ReferenceLibrary.hpp"

namespace Chemistry {

ReferenceLibrary::ReferenceLibrary() { setVersion(formatVersion); }

ReferenceLibrary::ReferenceLibrary(Support::UUID id, std::string name, float version, int64_t revision,
                                   Support::Date lastSaved, std::string lastRevisedBy, bool privateAccess,
                                   bool isDefault, std::optional<std::string> createdOn,
                                   std::vector<Reference> references) {
    setUUID(id);
    setName(std::move(name));
    // The given version is kept rather than replaced by formatVersion, so a library built from
    // older data still reports the version it came with.
    setVersion(version);
    setRevision(revision);
    setLastSaved(lastSaved);
    setLastRevisedBy(std::move(lastRevisedBy));
    setPrivateAccess(privateAccess);
    setIsDefault(isDefault);
    // Only an absent machine falls back to this one; an empty text is passed on as given.
    setCreatedOn(createdOn.value_or(ChemistryInfo::id()));
    setReferences(std::move(references));
}

void ReferenceLibrary::copyFrom(const ReferenceLibrary& other) {
    if (this == &other) return;
    setUUID(other.uuid());
    setName(other.name());
    setVersion(other.version());
    setRevision(other.revision());
    setLastSaved(other.lastSaved());
    setLastRevisedBy(other.lastRevisedBy());
    setReferences(other.references());
}

std::span<const CatalogField<ReferenceLibrary>> ReferenceLibrary::codingFields() {
    using F = CatalogField<ReferenceLibrary>;
    using H = HeaderKey;
    // Static storage keeps the returned span valid after the call. The UUID is the one header
    // value given its key text here, "id".
    static constexpr F fields[]{
        F::required(H::uuid, "id"),   F::required(H::name),          F::required(H::version),
        F::required(H::revision),     F::required(H::lastSaved),     F::required(H::lastRevisedBy),
        F::own<&ReferenceLibrary::references, &ReferenceLibrary::setReferences>("references"),
        F::header(H::privateAccess),  F::header(H::isDefault),       F::header(H::createdOn),
    };
    return fields;
}

} // namespace Chemistry
