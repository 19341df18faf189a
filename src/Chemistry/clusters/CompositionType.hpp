#pragma once
// One class of dust composition (an ice class, a silicate class, ...): a
// fixed UUID, a name, the class number (`typeId`, keyed "id"), database,
// main and sub numbers, a description, a density, two IDL colour indices
// and a display colour.
//
// Keyed form (catalog archives; drag and drop as JSON under
// "com.tarvik.Chemistry.lineType", the identifier line types use): all
// thirteen keys written, absent numbers as null; "uuid" missing reads as a
// fresh one, "privateAccess" and "isDefault" missing as false.
//
// Equal by UUID, or by name, database number and density; hashed by UUID
// alone: containers key composition types by `uuid`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/catalogs/Color.hpp"
#include "Chemistry/catalogs/RecordLookup.hpp"
#include "Support/core/values/UUID.hpp"

namespace HaldenModels {
struct HaldenCompositionTypeDTO;
} // namespace HaldenModels

namespace Chemistry {

class CompositionType : public ChemistryDatabaseItem {
public:
    static constexpr std::string_view transferType = "com.tarvik.Chemistry.lineType";

    Support::UUID uuid;
    std::string name;
    int64_t typeId = -1;
    std::optional<int64_t> dbID;
    int64_t mainTypeID = 0;
    int64_t subTypeID = 0;
    std::string typeDescription;
    float density = 0;
    std::optional<int64_t> idlColorTable;
    std::optional<int64_t> idlColor;
    Color color = Color::SystemColor::systemRed;
    bool privateAccess = false;
    bool isDefault = false;

    // The built-in classes.
    static const CompositionType& iceType1();
    static const CompositionType& iceType2();
    static const CompositionType& iceType3();
    static const CompositionType& silicateType1();
    static const CompositionType& silicateType2();
    static const CompositionType& silicateType3();
    static const CompositionType& type4();
    static const CompositionType& type5();
    static const CompositionType& type6();

    // "<name>: <description>"
    std::string description() const { return name + ": " + typeDescription; }
    // The colour to draw with: the label colour for black.
    Color displayColor() const { return color == Color(Color::SystemColor::black) ? Color::label() : color; }

    friend bool operator==(const CompositionType& a, const CompositionType& b) {
        return a.uuid == b.uuid || (a.name == b.name && a.dbID == b.dbID && a.density == b.density);
    }

    void encode(Support::Encoder& encoder) const;
    static CompositionType decode(const Support::Decoder& decoder);

    // The record of the remote research database: identity, name,
    // description and density; read back with every other field at its
    // default (class number -1, plain red).
    using Content = HaldenModels::HaldenCompositionTypeDTO;
    Content content() const;
    static std::string_view contentName() { return "Composition Type"; }
    static CompositionType fromDTO(const Content& dto);

    // Look-up through the process-wide cache, then the reference database
    // (whose rows the reference tables read); a miss is not remembered.
    static std::optional<CompositionType> compositionType(const Support::UUID& uuid);
    // None for no UUID; the type found, else a fresh one with every default.
    static std::optional<CompositionType> compositionTypeOrDefault(const std::optional<Support::UUID>& uuid);
    static void addToCache(const CompositionType& type);
    // Every stored type, each put into the cache; none without a database.
    static std::vector<CompositionType> loadFromReferenceDatabase();
    // Inserts the type's row (a stored UUID fails), then caches it; nothing without a database.
    static void store(const CompositionType& type);
    // The database half of the look-up (none without a database).
    static std::optional<CompositionType> databaseCompositionType(const Support::UUID& uuid);
    static void resetCache();
    static void preload(const CompositionType& type);
    static std::optional<CompositionType> preloaded(const Support::UUID& uuid);
};

} // namespace Chemistry
