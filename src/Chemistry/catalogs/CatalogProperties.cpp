/*
 * Copies a catalog's common header into another through the getters and setters, field by field,
 * so a reader on another thread can meet a mix of old and new values.
 */
#include "Chemistry/catalogs/CatalogProperties.hpp"

namespace Chemistry {

void CatalogProperties::copyCatalogProperties(const CatalogProperties& other) {
    if (this == &other) return;
    setName(other.name());
    setNameIDL(other.nameIDL());
    setIdentifier(other.identifier());
    setUUID(other.uuid());
    setVersion(other.version());
    setRevision(other.revision());
    setLastSaved(other.lastSaved());
    setLastRevisedBy(other.lastRevisedBy());
    setPrivateAccess(other.privateAccess());
    setIsDefault(other.isDefault());
    setCreatedOn(other.createdOn());
}

} // namespace Chemistry
