// The line catalog's values, keyed form, copies, default library, loading,
// upgrade and deletion.
#include "Chemistry/lines/LineTypeLibrary.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Chemistry/catalogs/ChemistryError.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Chemistry {

const Support::UUID& LineTypeLibrary::defaultUUID() {
    static const Support::UUID id = *Support::UUID::parse("A2DC8871-28E6-489D-BB38-9B74DBC13671");
    return id;
}

CatalogState& LineTypeLibrary::state() {
    static CatalogState shared{std::string(typeName)};
    return shared;
}

LineTypeLibrary::LineTypeLibrary() { setVersion(formatVersion); }

LineTypeLibrary::LineTypeLibrary(bool defaultItems) : LineTypeLibrary() {
    if (!defaultItems) return;
    loadDefault();
    setName(std::string(defaultName));
}

std::shared_ptr<LineTypeLibrary> LineTypeLibrary::copying(const LineTypeLibrary& other, bool keepingUUID) {
    auto made = std::make_shared<LineTypeLibrary>();
    made->copyFrom(other);
    made->setSource(CatalogSource::dataBase);
    made->setClusterTypeLibrary(nullptr);
    if (!keepingUUID) made->renewUUID();
    return made;
}

void LineTypeLibrary::copyFrom(const LineTypeLibrary& other) {
    if (this == &other) return;
    setSource(other.source());
    copyCatalogProperties(other);
    setCatalogIsotopes(other.catalogIsotopes());
    setClusterCatalogUUID(other.clusterCatalogUUID());
    setClusterCatalogName(other.clusterCatalogName());
    setClusterCatalogNameIDL(other.clusterCatalogNameIDL());
    setClusterCatalogIdentifier(other.clusterCatalogIdentifier());
    setClusterCatalogRevision(other.clusterCatalogRevision());
    setCatalogItems(other.catalogItems());
}

std::shared_ptr<LineTypeLibrary> LineTypeLibrary::copy() const {
    auto made = std::make_shared<LineTypeLibrary>();
    made->copyFrom(*this);
    return made;
}

void LineTypeLibrary::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("name", name());
    c.encode("identifier", identifier());
    c.encode("version", version());
    c.encode("catalogIsotopes", catalogIsotopes());
    c.encodeOrNil("nameIDL", nameIDL());
    c.encode("revision", revision());
    c.encode("lastSaved", lastSaved());
    c.encode("lastRevisedBy", lastRevisedBy());
    c.encodeOrNil("clusterCatalogUUID", clusterCatalogUUID());
    c.encode("clusterCatalogName", clusterCatalogName());
    c.encodeOrNil("clusterCatalogNameIDL", clusterCatalogNameIDL());
    c.encode("clusterCatalogIdentifier", clusterCatalogIdentifier());
    c.encode("clusterCatalogRevision", clusterCatalogRevision());
    c.encode("catalogItems", catalogItems());
    c.encode("uuid", uuid());
    c.encode("createdOn", createdOn());
    c.encode("privateAccess", privateAccess());
    c.encode("isDefault", isDefault());
}

std::shared_ptr<LineTypeLibrary> LineTypeLibrary::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto uuid = c.decodeIfPresent<Support::UUID>("uuid");
    auto name = c.decode<std::string>("name");
    auto identifier = c.decode<std::string>("identifier");
    auto nameIDL = c.decodeIfPresent<std::string>("nameIDL");
    const auto version = c.decode<float>("version");
    const auto revision = c.decode<int64_t>("revision");
    const auto lastSaved = c.decode<Support::Date>("lastSaved");
    auto lastRevisedBy = c.decode<std::string>("lastRevisedBy");
    const auto catalogIsotopes = c.decode<bool>("catalogIsotopes");
    const auto clusterUUID = c.decodeIfPresent<Support::UUID>("clusterCatalogUUID");
    auto clusterName = c.decode<std::string>("clusterCatalogName");
    auto clusterNameIDL = c.decodeIfPresent<std::string>("clusterCatalogNameIDL");
    auto clusterIdentifier = c.decode<std::string>("clusterCatalogIdentifier");
    const auto clusterRevision = c.decode<int64_t>("clusterCatalogRevision");
    auto createdOn = c.decodeIfPresent<std::string>("createdOn");
    const auto privateAccess = c.decodeIfPresent<bool>("privateAccess");
    const auto isDefault = c.decodeIfPresent<bool>("isDefault");
    auto items = c.decode<std::vector<LineType>>("catalogItems");

    auto made = std::make_shared<LineTypeLibrary>();
    made->setUUID(uuid.value_or(Support::UUID()));
    made->setCreatedOn(createdOn.value_or(ChemistryInfo::id()));
    made->setName(std::move(name));
    made->setIdentifier(std::move(identifier));
    made->setNameIDL(std::move(nameIDL));
    made->setVersion(version);
    made->setRevision(revision);
    made->setLastSaved(lastSaved);
    made->setLastRevisedBy(std::move(lastRevisedBy));
    made->setCatalogIsotopes(catalogIsotopes);
    made->setClusterCatalogUUID(clusterUUID);
    made->setClusterCatalogName(std::move(clusterName));
    made->setClusterCatalogNameIDL(std::move(clusterNameIDL));
    made->setClusterCatalogIdentifier(std::move(clusterIdentifier));
    made->setClusterCatalogRevision(clusterRevision);
    made->setPrivateAccess(privateAccess.value_or(false));
    made->setIsDefault(isDefault.value_or(false));
    made->setCatalogItems(std::move(items));
    return made;
}

std::vector<LineType> LineTypeLibrary::defaultLibraryItems(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ChemistryError::missingResource("Could not locate the default library plist!");
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Support::CodingValue root;
    try {
        root = Support::PropertyListSerialization::value(bytes);
    } catch (const std::exception&) {
        throw ChemistryError::unreadableResource("Failed to cast plist to array!");
    }
    if (root.kind() != Support::CodingValue::Kind::array)
        throw ChemistryError::unreadableResource("Failed to cast plist to array!");
    std::vector<LineType> items;
    for (const auto& entry : root.array()) {
        if (entry.kind() != Support::CodingValue::Kind::dictionary) continue;
        if (auto lineType = LineType::fromDefaultLibraryEntry(entry.dictionary(), 0.5))
            items.push_back(std::move(*lineType));
    }
    return items;
}

void LineTypeLibrary::loadDefaultLibrary() {
    const auto& url = ChemistryInfo::defaultLibraryURL();
    if (!url) throw ChemistryError::missingResource("Could not locate the default library plist!");
    setCatalogItems(defaultLibraryItems(*url));
    setName(std::string(defaultName));
    setVersion(formatVersion);
    setCatalogIsotopes(true);
}

void LineTypeLibrary::loadDefault() {
    loadDefaultLibrary();
    setIdentifier(CatalogFiles::newIdentifier());
}

void LineTypeLibrary::load(const CatalogPath& path, bool withClusters) {
    const auto read = unarchive(path);
    if (!read)
        throw TypeCatalogError::unarchiveError("LineTypeLibrary.load(url:withClusters:):260 Failed to unarchive "
                                               "LineTypeLibrary catalog @ " +
                                               path.string() + "!");
    copyFrom(*read);
    CatalogFiles::catalogLog()->info("{} catalog <{} - {}>", typeName, name(), identifier());
    upgrade();
    if (withClusters) linkClusterTypeLibrary(true);
}

void LineTypeLibrary::upgrade() {
    const float stored = version();
    if (stored < formatVersion)
        CatalogFiles::catalogLog()->info("Upgrade line type library {} from version {:f} to {:f}", name(), stored,
                                         formatVersion);
    fixAtoms();
}

void LineTypeLibrary::fixAtoms() {
    for (const auto& lineType : catalogItems()) {
        if (lineType.unknownStructure) continue;
        for (const auto& atom : lineType.molecule.atoms) {
            if (!atom->checkMassNumber(true))
                CatalogFiles::catalogLog()->error(" Failed to fix Atom object {} in line type {}", atom->displayString(),
                                                  lineType.description());
        }
    }
}

void LineTypeLibrary::deleteCatalog(const LineTypeLibrary* catalog, bool archive) {
    Operations::deleteCatalog(catalog, archive);
}

std::vector<LineType> LineTypeLibrary::lineTypes(const std::optional<Support::UUID>& uuid, Support::IonType ionType,
                                                 bool all, bool archive) {
    LineTypeLibrary library;
    library.load(uuid, archive);
    auto items = library.lineTypes(ionType, all);
    std::stable_sort(items.begin(), items.end(), [](const LineType& a, const LineType& b) { return a.mass < b.mass; });
    return items;
}

bool LineTypeLibrary::containsClusterIons() const {
    const auto items = catalogItems();
    return std::any_of(items.begin(), items.end(), [](const LineType& t) { return t.clusterIon.has_value(); });
}

} // namespace Chemistry
