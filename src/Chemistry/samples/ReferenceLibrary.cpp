#include "Chemistry/samples/ReferenceLibrary.hpp"

namespace Chemistry {

CatalogState& ReferenceLibrary::state() {
    static CatalogState shared{std::string(typeName)};
    return shared;
}

ReferenceLibrary::ReferenceLibrary() { setVersion(formatVersion); }

ReferenceLibrary::ReferenceLibrary(Support::UUID id, std::string name, float version, int64_t revision,
                                   Support::Date lastSaved, std::string lastRevisedBy, bool privateAccess,
                                   bool isDefault, std::optional<std::string> createdOn,
                                   std::vector<Reference> references) {
    setUUID(id);
    setName(std::move(name));
    setVersion(version);
    setRevision(revision);
    setLastSaved(lastSaved);
    setLastRevisedBy(std::move(lastRevisedBy));
    setPrivateAccess(privateAccess);
    setIsDefault(isDefault);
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

std::shared_ptr<ReferenceLibrary> ReferenceLibrary::copy() const {
    auto made = std::make_shared<ReferenceLibrary>();
    made->copyFrom(*this);
    return made;
}

void ReferenceLibrary::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("id", uuid());
    c.encode("name", name());
    c.encode("version", version());
    c.encode("revision", revision());
    c.encode("lastSaved", lastSaved());
    c.encode("lastRevisedBy", lastRevisedBy());
    c.encode("references", references());
    c.encode("privateAccess", privateAccess());
    c.encode("isDefault", isDefault());
    c.encode("createdOn", createdOn());
}

std::shared_ptr<ReferenceLibrary> ReferenceLibrary::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto id = c.decode<Support::UUID>("id");
    auto name = c.decode<std::string>("name");
    const auto version = c.decode<float>("version");
    const auto revision = c.decode<int64_t>("revision");
    const auto lastSaved = c.decode<Support::Date>("lastSaved");
    auto lastRevisedBy = c.decode<std::string>("lastRevisedBy");
    const auto privateAccess = c.decodeIfPresent<bool>("privateAccess").value_or(false);
    const auto isDefault = c.decodeIfPresent<bool>("isDefault").value_or(false);
    auto createdOn = c.decodeIfPresent<std::string>("createdOn");
    auto references = c.decode<std::vector<Reference>>("references");
    return std::make_shared<ReferenceLibrary>(id, std::move(name), version, revision, lastSaved,
                                              std::move(lastRevisedBy), privateAccess, isDefault,
                                              std::move(createdOn), std::move(references));
}

} // namespace Chemistry
