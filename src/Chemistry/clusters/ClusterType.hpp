#pragma once
// One family of cluster ions: the line type of the charge-carrying ion, of
// the repeating unit and of an optional further molecule (each by its UUID),
// with a name, colour, group label and integer identifier. The line types
// are looked up on access; one not found reads as the built-in hydrogen ion,
// the built-in water, or no molecule.
//
// Keyed form (catalog archives; drag and drop as JSON under
// "com.tarvik.Chemistry.clusterType"): "id", "ionUUID", "moleculeUUID" (null
// when absent), "clusterUUID", "group", "name", "color", "uuid", "createdOn",
// "privateAccess", "isDefault". Reading: "id", "group", "name" and "color"
// are required; a missing "uuid" or "ionUUID" gives a fresh UUID, a missing
// "clusterUUID" the molecule's UUID or else the built-in water's, a missing
// "createdOn" this machine's identifier.
//
// Equal by content (same UUID, or the same three line types and name) but
// hashed by UUID alone: containers key cluster types by `uuid`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/catalogs/Color.hpp"
#include "Chemistry/catalogs/RecordLookup.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/catalogs/RecordDefaults.hpp"

namespace Chemistry {

class ClusterType : public ChemistryDatabaseItem {
public:
    static constexpr std::string_view transferType = "com.tarvik.Chemistry.clusterType";

    Support::UUID uuid;
    Support::UUID ionUUID = RecordDefaults::hydrogenIonLineTypeUUID();
    std::optional<Support::UUID> moleculeUUID;
    Support::UUID clusterUUID = RecordDefaults::waterLineTypeUUID();
    std::string name{RecordDefaults::clusterTypeName};
    Color color;
    std::string createdOn;
    bool privateAccess = false;
    bool isDefault = false;
    int64_t clusterId = -1;
    std::string group{RecordDefaults::clusterTypeGroup};

    ClusterType() = default;
    // Only the line types' identifiers are kept.
    static ClusterType fromLineTypes(std::string name, const LineType& cluster, const std::optional<LineType>& molecule,
                                     const LineType& ion, std::string group, Color color,
                                     std::optional<Support::UUID> uuid, int64_t clusterId, bool privateAccess,
                                     bool isDefault);

    // The built-in default cluster types' identifiers, in catalog order.
    static const std::vector<Support::UUID>& builtInUUIDs();

    LineType ion() const;
    void setIon(const LineType& lineType) { ionUUID = lineType.uuid; }
    LineType cluster() const;
    void setCluster(const LineType& lineType) { clusterUUID = lineType.uuid; }
    std::optional<LineType> molecule() const;
    void setMolecule(const std::optional<LineType>& lineType);
    // The mass of the ion with one repeating unit (and the molecule); the sort key.
    double mass() const;
    // "molecule: <formula> ion: <formula> name: <name>"
    std::string description() const;

    friend bool operator==(const ClusterType& a, const ClusterType& b);
    friend bool operator<(const ClusterType& a, const ClusterType& b) { return a.mass() < b.mass(); }

    void encode(Support::Encoder& encoder) const;
    static ClusterType decode(const Support::Decoder& decoder);

    // Look-up through the process-wide cache, then the reference database
    // (whose rows the reference tables read); a miss is not remembered.
    static std::optional<ClusterType> clusterType(const std::optional<Support::UUID>& uuid);
    // The type found, or a fresh one with every default (not the UUID asked for).
    static ClusterType clusterTypeOrDefault(const std::optional<Support::UUID>& uuid);
    // The reference database's types of these line types (no molecule: the
    // rows stored without one); none without a database. The cache is
    // neither read nor filled.
    static std::optional<std::vector<ClusterType>> clusterTypes(const Support::UUID& ion, const Support::UUID& cluster,
                                                                const std::optional<Support::UUID>& molecule);
    // Stores the type (in the database when attached) and caches it.
    static void store(const ClusterType& type);
    static void addToCache(const std::optional<ClusterType>& type);
    // The database halves of the look-up and of storing (nothing without a database).
    static std::optional<ClusterType> databaseClusterType(const Support::UUID& uuid);
    static void storeInDatabase(const ClusterType& type);
    static void resetCache();
    // Stamps the line type with the catalog it was found in and remembers it.
    static void registerLineType(LineType& lineType, const std::string& catalogName,
                                 const std::string& catalogIdentifier);
    static std::optional<LineType> referencedLineType(const Support::UUID& uuid);
};

} // namespace Chemistry
