#include "Chemistry/clusters/ClusterTypeLibrary.hpp"

#include <algorithm>

namespace Chemistry {

const Support::UUID& ClusterTypeLibrary::defaultUUID() {
    static const Support::UUID id = *Support::UUID::parse("655D685C-7E66-44AB-869C-E7E97A83E471");
    return id;
}

CatalogState& ClusterTypeLibrary::state() {
    static CatalogState shared{std::string(typeName)};
    return shared;
}

std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::defaultLibrary() {
    static const std::shared_ptr<ClusterTypeLibrary> shared = [] {
        auto made = std::make_shared<ClusterTypeLibrary>();
        made->loadDefault();
        return made;
    }();
    return shared;
}

ClusterTypeLibrary::ClusterTypeLibrary() {
    setName("New Catalog");
    setVersion(formatVersion);
}

std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::copying(const ClusterTypeLibrary& other, bool keepUUID) {
    auto made = std::make_shared<ClusterTypeLibrary>();
    made->copyFrom(other);
    if (!keepUUID) made->renewUUID();
    return made;
}

void ClusterTypeLibrary::copyFrom(const ClusterTypeLibrary& other) {
    if (this == &other) return;
    copyCatalogProperties(other);
    setCatalogItems(other.catalogItems());
}

std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::copy() const {
    auto made = std::make_shared<ClusterTypeLibrary>();
    made->copyFrom(*this);
    return made;
}

void ClusterTypeLibrary::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid());
    c.encode("createdOn", createdOn());
    c.encode("name", name());
    c.encode("identifier", identifier());
    c.encode("version", version());
    c.encode("revision", revision());
    c.encode("lastSaved", lastSaved());
    c.encode("lastRevisedBy", lastRevisedBy());
    c.encodeOrNil("nameIDL", nameIDL());
    c.encode("privateAccess", privateAccess());
    c.encode("catalogItems", catalogItems());
    c.encode("isDefault", isDefault());
}

std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto uuid = c.decodeIfPresent<Support::UUID>("uuid");
    auto name = c.decode<std::string>("name");
    auto identifier = c.decode<std::string>("identifier");
    const auto version = c.decode<float>("version");
    const auto revision = c.decodeIfPresent<int64_t>("revision");
    const auto lastSaved = c.decodeIfPresent<Support::Date>("lastSaved");
    auto lastRevisedBy = c.decodeIfPresent<std::string>("lastRevisedBy");
    auto nameIDL = c.decodeIfPresent<std::string>("nameIDL");
    auto createdOn = c.decodeIfPresent<std::string>("createdOn");
    const auto privateAccess = c.decodeIfPresent<bool>("privateAccess");
    const auto isDefault = c.decodeIfPresent<bool>("isDefault");
    auto items = c.decode<std::vector<ClusterType>>("catalogItems");

    auto made = std::make_shared<ClusterTypeLibrary>();
    made->setUUID(uuid.value_or(Support::UUID()));
    made->setName(std::move(name));
    made->setIdentifier(std::move(identifier));
    made->setVersion(version);
    made->setRevision(revision.value_or(1));
    made->setLastSaved(lastSaved.value_or(Support::Date::now()));
    made->setLastRevisedBy(lastRevisedBy.value_or(""));
    made->setNameIDL(std::move(nameIDL));
    made->setCreatedOn(createdOn.value_or(ChemistryInfo::id()));
    made->setPrivateAccess(privateAccess.value_or(false));
    made->setIsDefault(isDefault.value_or(false));
    made->setCatalogItems(std::move(items));
    return made;
}

void ClusterTypeLibrary::loadDefault() {
    std::vector<ClusterType> found;
    for (const auto& id : ClusterType::builtInUUIDs()) {
        try {
            if (auto type = ClusterType::clusterType(id)) found.push_back(std::move(*type));
        } catch (const std::exception& error) {
            CatalogFiles::catalogLog()->error("ClusterTypeLibrary.loadDefault().216 Failed to load default types from "
                                              "data base: {}",
                                              error.what());
        }
    }
    setCatalogItems(std::move(found));
    setUUID(defaultUUID());
    setName(std::string(defaultName));
    setIdentifier(CatalogFiles::newIdentifier());
    setVersion(formatVersion);
}

std::map<std::string, int64_t> ClusterTypeLibrary::nameIndexDictionary() const {
    std::map<std::string, int64_t> index{{"Unknown", 0}};
    const auto items = catalogItems();
    for (size_t i = 0; i < items.size(); ++i) index[items[i].name] = int64_t(i) + 1;
    return index;
}

std::optional<ClusterType> ClusterTypeLibrary::clusterType(const LineType& cluster, const LineType& ion,
                                                           const std::optional<LineType>& molecule) const {
    return clusterType(cluster.formula(), molecule ? std::optional(molecule->formula()) : std::nullopt, ion.formula());
}

std::optional<ClusterType> ClusterTypeLibrary::clusterType(const std::string& clusterFormula,
                                                           const std::optional<std::string>& moleculeFormula,
                                                           const std::string& ionFormula) const {
    for (const auto& item : catalogItems()) {
        if (item.cluster().formula() != clusterFormula) continue;
        const auto bound = item.molecule();
        if (bound.has_value() != moleculeFormula.has_value()) continue;
        if (bound && bound->formula() != *moleculeFormula) continue;
        if (item.ion().formula() != ionFormula) continue;
        return item;
    }
    return std::nullopt;
}

} // namespace Chemistry
