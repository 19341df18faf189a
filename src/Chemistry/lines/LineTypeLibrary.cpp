// The line catalog's values, keyed form, copies, default library, loading,
// upgrade and deletion.
#include "Chemistry/lines/LineTypeLibrary.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Chemistry/catalogs/ChemistryError.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Chemistry {

// Creates, copies and fills line catalogs from the default property list or from a catalog file,
// and names the fields of their keyed form. Loading a file reads it into a separate object, copies
// that into this one, runs the upgrade and only then links the cluster catalog if asked. The
// default list is parsed in full before any setter runs, so a failure there changes nothing. Items
// are read and replaced as whole lists.
const Support::UUID& LineTypeLibrary::defaultUUID() {
    static const Support::UUID id = *Support::UUID::parse("A2DC8871-28E6-489D-BB38-9B74DBC13671");
    return id;
}

LineTypeLibrary::LineTypeLibrary() { setVersion(formatVersion); }

// An exception while the default list is loaded leaves the constructor, so no half-filled catalog
// results.
LineTypeLibrary::LineTypeLibrary(bool defaultItems) : LineTypeLibrary() {
    if (!defaultItems) return;
    loadDefault();
    setName(std::string(defaultName));
}

std::shared_ptr<LineTypeLibrary> LineTypeLibrary::copying(const LineTypeLibrary& other, bool keepingUUID) {
    auto made = std::make_shared<LineTypeLibrary>();
    made->copyFrom(other);
    // This and the steps below have to follow copyFrom, which takes over the other's source and,
    // as keepingUUID relies on, its UUID.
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

std::span<const CatalogField<LineTypeLibrary>> LineTypeLibrary::codingFields() {
    using F = CatalogField<LineTypeLibrary>;
    using H = HeaderKey;
    using L = LineTypeLibrary;
    // Static, because the returned span only refers to the array. Moving an entry changes the
    // order in which the keys are written.
    static constexpr F fields[]{
        F::required(H::name),
        F::required(H::identifier),
        F::required(H::version),
        F::own<&L::catalogIsotopes, &L::setCatalogIsotopes>("catalogIsotopes"),
        F::header(H::nameIDL),
        F::required(H::revision),
        F::required(H::lastSaved),
        F::required(H::lastRevisedBy),
        F::own<&L::clusterCatalogUUID, &L::setClusterCatalogUUID>("clusterCatalogUUID"),
        F::own<&L::clusterCatalogName, &L::setClusterCatalogName>("clusterCatalogName"),
        F::own<&L::clusterCatalogNameIDL, &L::setClusterCatalogNameIDL>("clusterCatalogNameIDL"),
        F::own<&L::clusterCatalogIdentifier, &L::setClusterCatalogIdentifier>("clusterCatalogIdentifier"),
        F::own<&L::clusterCatalogRevision, &L::setClusterCatalogRevision>("clusterCatalogRevision"),
        F::own<&L::catalogItems, &L::setCatalogItems>("catalogItems"),
        F::header(H::uuid),
        F::header(H::createdOn),
        F::header(H::privateAccess),
        F::header(H::isDefault),
    };
    return fields;
}

std::vector<LineType> LineTypeLibrary::defaultLibraryItems(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ChemistryError::missingResource("Could not locate the default library plist!");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Support::CodingValue root;
    try {
        // A parser exception is turned into the same ChemistryError as a root of the wrong kind,
        // so callers see one error for both.
        root = Support::PropertyListSerialization::value(bytes);
    } catch (const std::exception&) {
        throw ChemistryError::unreadableResource("Failed to cast plist to array!");
    }
    if (root.kind() != Support::CodingValue::Kind::array)
        throw ChemistryError::unreadableResource("Failed to cast plist to array!");
    std::vector<LineType> items;
    for (const auto& entry : root.array()) {
        // One odd entry does not stop the load: of three entries with a string in the middle, the
        // two dictionaries can still give line types.
        if (entry.kind() != Support::CodingValue::Kind::dictionary) continue;
        if (auto lineType = LineType::fromDefaultLibraryEntry(entry.dictionary(), 0.5))
            items.push_back(std::move(*lineType));
    }
    return items;
}

void LineTypeLibrary::loadDefaultLibrary() {
    const auto& url = ChemistryInfo::defaultLibraryURL();
    if (!url) throw ChemistryError::missingResource("Could not locate the default library plist!");
    // Reading comes first: if it throws, neither the items nor the name, version and isotope flag
    // have been touched.
    setCatalogItems(defaultLibraryItems(*url));
    setName(std::string(defaultName));
    setVersion(formatVersion);
    setCatalogIsotopes(true);
}

// The identifier is renewed only here; loadDefaultLibrary alone sets none.
void LineTypeLibrary::loadDefault() {
    loadDefaultLibrary();
    setIdentifier(CatalogFiles::newIdentifier());
}

void LineTypeLibrary::load(const CatalogPath& path, bool withClusters) {
    const auto read = unarchive(path);
    // Thrown before copyFrom, so an unreadable file leaves this catalog as it was.
    if (!read)
        throw TypeCatalogError::unarchiveError("LineTypeLibrary.load(url:withClusters:):260 Failed to unarchive "
                                               "LineTypeLibrary catalog @ " +
                                               path.string() + "!");
    copyFrom(*read);
    CatalogFiles::catalogLog()->info("{} catalog <{} - {}>", typeName, name(), identifier());
    upgrade();
    // Needs the cluster UUID brought in by copyFrom; true selects the archives, as the catalog
    // itself came from a file.
    if (withClusters) linkClusterTypeLibrary(true);
}

// The version decides only whether a line is logged: 3.0 logs and 3.2 does not, but the atoms are
// checked either way.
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
            // A failure is logged and the loop goes on, so one bad atom does not stop a load.
            if (!atom->checkMassNumber(true))
                CatalogFiles::catalogLog()->error(" Failed to fix Atom object {} in line type {}", atom->displayString(),
                                                  lineType.description());
        }
    }
}

// Works on a library of its own, loaded without its cluster catalog. The stable sort keeps line
// types of equal mass in catalog order.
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
