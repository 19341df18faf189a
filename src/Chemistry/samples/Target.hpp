#pragma once
// The surface the dust grains hit: a metal target (its material, serial and
// the contaminations it carries) or an ice target (a solvent and up to three
// solutes, each a built-in Substance named by its identity, with the solutes'
// molar concentrations). A shared, mutable catalog object of the chemistry
// catalogs (TypeCatalog.hpp): every property sits in its own Synchronized
// box; a target is one row of "TargetTable" or one archive file in the
// project's directory of targets. The default target is "Clean".
//
// Keyed form (inside archives): "id", "name", "identifier", "version",
// "revision", "lastSaved", "lastRevisedBy", "contaminations", "material",
// "serial", "info", "type", "solventID", "solute1ID", "solute1Molarity",
// "solute2ID", "solute2Molarity", "solute3ID", "solute3Molarity",
// "references", "privateAccess", "isDefault", "createdOn"; absent optionals
// are written as explicit nulls. Reading requires "name" to "lastRevisedBy"
// and "contaminations"; a missing "id" gives a new identity.
//
// Equality is by `id`.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/samples/Contamination.hpp"
#include "Chemistry/elements/Substance.hpp"
#include "Chemistry/catalogs/Catalog.hpp"
#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitMolarConcentration.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace HaldenModels {
struct HaldenTargetDTO;
} // namespace HaldenModels

namespace Chemistry {

enum class TargetType { metal = 0, ice = 1 };

using Molarity = CustomUnits::Measurement<CustomUnits::UnitMolarConcentration>;

class Target : public Catalog<Target>, public ChemistryDatabaseItem {
public:
    static constexpr std::string_view typeName = "Target";
    static constexpr std::string_view displayName = "Target";
    static constexpr std::string_view defaultName = "Clean";
    static constexpr float formatVersion = 3.0f;
    static constexpr std::string_view writerPrefix = "Failed to archive data at ";
    static constexpr std::string_view readerPrefix = "Failed to unarchive target from ";
    static constexpr std::string_view directoryPhrase = " catalogs does not exist!";
    static constexpr int saveSite = 255;
    static constexpr std::string_view savedLine = " Saved target <{} - {}>";
    static constexpr std::string_view updateLine = " Updated target {} ({}) in data base";
    static constexpr bool logsUpdateAfterWrite = true;
    static constexpr std::string_view deletedLine = "Deleted target {}";
    static constexpr std::string_view deleteFailedLine = "Failed to delete target {}";
    static constexpr std::string_view nilDeleteText = " Target object to delete is nil!";
    static constexpr int nilDeleteSite = 348;
    static constexpr int missingDeleteSite = 353;
    static constexpr std::string_view missingDeletePhrase = " Target ";
    // The mass window within which a contamination lies at a mass (exclusive).
    static constexpr double massTolerance = 0.15;

    static const Support::UUID& defaultUUID();

    // A fresh target: a new id, "Clean", version 3.0, revision 0, metal,
    // nothing else set.
    Target();
    struct Contents {
        TargetType type = TargetType::metal;
        std::vector<Contamination> contaminations;
        std::optional<std::string> material, serial;
        std::optional<Support::UUID> solventID, solute1ID, solute2ID, solute3ID;
        std::optional<Molarity> solute1Molarity, solute2Molarity, solute3Molarity;
        std::vector<Support::UUID> references;
        std::optional<std::string> info;
    };
    struct Stamps {
        Support::UUID id;
        std::string name, identifier;
        CatalogSource source = CatalogSource::dataBase;
        float version = formatVersion;
        int64_t revision = 0;
        Support::Date lastSaved = Support::Date::now();
        std::string lastRevisedBy;
        std::optional<std::string> createdOn; // the machine's identifier when absent
        bool privateAccess = false, isDefault = false;
    };
    // Every property given.
    Target(const Stamps& stamps, Contents contents);
    static std::shared_ptr<Target> metal(const Stamps& stamps, std::optional<std::string> material,
                                         std::optional<std::string> serial, std::vector<Support::UUID> references,
                                         std::optional<std::string> info, std::vector<Contamination> contaminations);
    static std::shared_ptr<Target> ice(const Stamps& stamps, const Support::UUID& solventID,
                                       std::optional<Support::UUID> solute1ID, std::optional<Molarity> solute1Molarity,
                                       std::optional<Support::UUID> solute2ID, std::optional<Molarity> solute2Molarity,
                                       std::optional<Support::UUID> solute3ID, std::optional<Molarity> solute3Molarity,
                                       std::vector<Support::UUID> references, std::optional<std::string> info);
    // The other target's contents; its id only when asked; the machine's
    // createdOn, both flags off.
    static std::shared_ptr<Target> duplicating(const Target& other, bool keepID);

    // Everything but nameIDL (id, source and createdOn included).
    void copyFrom(const Target& other);

    TargetType type() const { return type_.read(); }
    void setType(TargetType value) { type_.write(value); }
    std::vector<Contamination> contaminations() const { return contaminations_.read(); }
    void setContaminations(std::vector<Contamination> value) { contaminations_.write(std::move(value)); }
    std::optional<std::string> material() const { return material_.read(); }
    void setMaterial(std::optional<std::string> value) { material_.write(std::move(value)); }
    std::optional<std::string> serial() const { return serial_.read(); }
    void setSerial(std::optional<std::string> value) { serial_.write(std::move(value)); }
    std::optional<Support::UUID> solventID() const { return solventID_.read(); }
    void setSolventID(std::optional<Support::UUID> value) { solventID_.write(value); }
    // n in 1...3.
    std::optional<Support::UUID> soluteID(int n) const { return solutes_.at(n - 1).id.read(); }
    void setSoluteID(int n, std::optional<Support::UUID> value) { solutes_.at(n - 1).id.write(value); }
    std::optional<Molarity> soluteMolarity(int n) const { return solutes_.at(n - 1).molarity.read(); }
    void setSoluteMolarity(int n, std::optional<Molarity> value) { solutes_.at(n - 1).molarity.write(std::move(value)); }
    std::vector<Support::UUID> references() const { return references_.read(); }
    void setReferences(std::vector<Support::UUID> value) { references_.write(std::move(value)); }
    std::optional<std::string> info() const { return info_.read(); }
    void setInfo(std::optional<std::string> value) { info_.write(std::move(value)); }
    // The items of the catalog as the row writers see them: its contaminations.
    std::vector<Contamination> catalogItems() const { return contaminations(); }
    void setCatalogItems(std::vector<Contamination> value) { setContaminations(std::move(value)); }

    // Equality and identity by id.
    friend bool operator==(const Target& a, const Target& b) { return a.uuid() == b.uuid(); }
    std::string description() const { return name(); }
    // "Clean (<id>) v3.0 r0 - Metal:  0 contaminations"
    std::string debugDescription() const;

    static std::span<const CatalogField<Target>> codingFields();

    // Queries of the spectral-line code.
    std::optional<Substance> solvent() const { return Substance::substance(solventID()); }
    std::optional<Substance> solute(int n) const { return Substance::substance(soluteID(n)); }
    bool hasSolute1() const { return soluteID(1).has_value(); }
    bool hasSolute2() const { return soluteID(2).has_value(); }
    std::optional<Contamination> contamination(double mass) const;
    bool isContamination(double mass) const { return contamination(mass).has_value(); }
    bool isContamination(const std::optional<LineType>& lineType) const;
    bool hasContamination(const std::optional<LineType>& specie) const { return contamination(specie).has_value(); }
    std::optional<Contamination> contamination(const std::optional<LineType>& specie) const;
    bool hasContaminationWithReferenceSpecie(const std::optional<LineType>& referenceSpecie) const;
    // None (not an empty list) when no contamination has that reference species.
    std::optional<std::vector<Contamination>> contaminations(const std::optional<LineType>& referenceSpecie) const;

    // Older targets (version in [0, 3.0)) empty the contamination line-type registry.
    void upgradeContaminations() const;
    void upgrade() const;

    // Database operations through the chemistry reference database; without
    // one nothing is found, stored or deleted. Failures are ReferenceDatabaseError.
    static bool existsInDatabase(const std::optional<Support::UUID>& id);
    static std::shared_ptr<Target> databaseTarget(const std::optional<Support::UUID>& id);
    static std::shared_ptr<Target> databaseTarget(const std::string& name);
    static std::map<std::string, Support::UUID> databaseNames();
    static std::vector<std::shared_ptr<Target>> allDatabaseTargets();
    static void clearTargetCache();
    static std::shared_ptr<Target> copyFromDatabase(const std::optional<Support::UUID>& id);
    // These two wrap the database failures as TypeCatalogError.
    void saveToDatabase() const;
    void deleteFromDatabase() const;
    static std::map<std::string, Support::UUID> databaseCatalogs() { return databaseNames(); }

    // Catalog operations. Loads fail with TypeCatalogError.
    void loadDefault();
    void load(const std::optional<Support::UUID>& id, bool archive);
    void load(const std::string& name, const std::optional<std::string>& producer, bool archive);
    void loadIdentifier(const std::string& identifier, bool archive);
    void load(const CatalogPath& path) { Operations::load(*this, path); }
    void reload(bool archive) { load(std::optional(uuid()), archive); }
    static std::vector<CatalogEntry> catalogs(bool archive);
    static std::vector<std::string> catalogNames(bool archive);
    // Saves again the archives of older targets (while the contamination
    // line-type registry is empty); the first failure stops the pass.
    static void upgradeArchives(bool archive);

    // Remote records: molarities travel in molar.
    HaldenModels::HaldenTargetDTO dto() const;
    static std::optional<HaldenModels::HaldenTargetDTO> dto(const std::shared_ptr<Target>& target);
    static std::shared_ptr<Target> fromDTO(const HaldenModels::HaldenTargetDTO& dto);
    static std::shared_ptr<Target> target(const std::optional<HaldenModels::HaldenTargetDTO>& dto);
    using Content = HaldenModels::HaldenTargetDTO;
    Content content() const;
    static constexpr std::string_view contentName() { return "Target"; }

private:
    struct Solute {
        Synchronized<std::optional<Support::UUID>> id;
        Synchronized<std::optional<Molarity>> molarity;
    };
    void setStamps(const Stamps& stamps);
    void setContents(Contents contents);

    Synchronized<TargetType> type_{TargetType::metal};
    Synchronized<std::vector<Contamination>> contaminations_;
    Synchronized<std::optional<std::string>> material_;
    Synchronized<std::optional<std::string>> serial_;
    Synchronized<std::optional<Support::UUID>> solventID_;
    std::array<Solute, 3> solutes_;
    Synchronized<std::vector<Support::UUID>> references_;
    Synchronized<std::optional<std::string>> info_;
};

std::string_view description(TargetType type);

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::TargetType> {
    using E = Chemistry::TargetType;
    static constexpr std::string_view name = "TargetType";
    static constexpr std::array<EnumEntry<E, int64_t>, 2> entries{{{E::metal, 0, "Metal"}, {E::ice, 1, "Ice"}}};
};

// Stored as 0 or 1; 1 reads as ice, every other integer as metal.
template <>
struct Support::DatabaseValue<Chemistry::TargetType> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Chemistry::TargetType value) { return rawValue(value); }
    static Chemistry::TargetType fromDatabase(int64_t stored) {
        return stored == 1 ? Chemistry::TargetType::ice : Chemistry::TargetType::metal;
    }
};
