#pragma once
// One sample of a material of which projectile grains are made: what it is
// (name, kind of material, batch, sample, producer, production date), the
// bulk density and, for coated grains, the coating with its thickness and
// density. Data sets name their projectile material by `id()`; the event
// analysis turns grain masses into radii through `radius`.
//
// Grain physics converts every measurement to kilograms, kg/m³ and metres
// first and answers in kilograms and metres. A coated grain's radius comes
// from Brent's search in micrometres (tolerance 1e-10 µm).
//
// The density, coating thickness and coating density are each read and
// written as one guarded step; a copy of a material takes their values, so
// editing a copy never changes the material it was copied from.
//
// Keyed form: all fifteen keys written ("id", "name", "material", "batch",
// "sample", "producer", "produced", "density", "isCoated", "coating",
// "coatingThickness", "coatingDensity", "note", "createdAt", "updatedAt"),
// absent values as null; "id", "material" and "isCoated" are required, a
// missing "name" reads as the empty text.
//
// Equal by `id` alone. Materials are cached process-wide by id; the rows of
// the reference database ("MaterialTable") are read and written through it.

#include <array>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/catalogs/CodingKeyTable.hpp"
#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitDensity.hpp"
#include "CustomUnits/units/UnitLength.hpp"
#include "CustomUnits/units/UnitMass.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace HaldenModels {
struct HaldenMaterialDTO;
} // namespace HaldenModels

namespace Chemistry {

using DensityMeasurement = CustomUnits::Measurement<CustomUnits::UnitDensity>;
using LengthMeasurement = CustomUnits::Measurement<CustomUnits::UnitLength>;
using MassMeasurement = CustomUnits::Measurement<CustomUnits::UnitMass>;

// A value read and written under its own lock; a copy takes the value, not the lock.
template <typename T>
class GuardedValue {
public:
    GuardedValue() = default;
    explicit GuardedValue(T value) : value_(std::move(value)) {}
    GuardedValue(const GuardedValue& other) : value_(other.read()) {}
    GuardedValue& operator=(const GuardedValue& other) {
        if (this != &other) write(other.read());
        return *this;
    }
    T read() const {
        std::scoped_lock lock(mutex_);
        return value_;
    }
    void write(T value) {
        std::scoped_lock lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

class Material : public ChemistryDatabaseItem {
public:
    static constexpr std::string_view willChangeNotification = "com.tarvik.Chemistry.Material.willChange";
    static constexpr std::string_view didChangeNotification = "com.tarvik.Chemistry.Material.didChange";
    static constexpr CodingKeyTable<15> codingKeys{{{
        {"id", 0}, {"material", 1}, {"batch", 2}, {"sample", 3}, {"producer", 4}, {"produced", 5},
        {"density", 6}, {"isCoated", 7}, {"coating", 8}, {"coatingThickness", 9}, {"coatingDensity", 10},
        {"note", 11}, {"createdAt", 12}, {"updatedAt", 14}, {"name", 15},
    }}};

    // A new id, empty name and kind, not coated, nothing else.
    Material();
    // Every field given, in field order.
    Material(Support::UUID id, std::string name, std::string material, std::optional<std::string> batch,
             std::optional<std::string> sample, std::optional<std::string> producer,
             std::optional<Support::Date> produced, std::optional<DensityMeasurement> density, bool isCoated,
             std::optional<std::string> coating, std::optional<LengthMeasurement> coatingThickness,
             std::optional<DensityMeasurement> coatingDensity, std::optional<std::string> note,
             std::optional<Support::Date> createdAt, std::optional<Support::Date> updatedAt);
    // A copy with the source's id, or a new one.
    Material(const Material& source, bool keepingIdentity);
    static std::optional<Material> copying(const std::optional<Material>& source, bool keepingIdentity);
    // A new id, 3200 kg/m³, not coated; a new value on every call.
    static Material defaultMaterial();

    const Support::UUID& id() const { return id_; }
    std::string name;
    std::string material;
    std::optional<std::string> batch;
    std::optional<std::string> sample;
    std::optional<std::string> producer;
    std::optional<Support::Date> produced;
    bool isCoated = false;
    std::optional<std::string> coating;
    std::optional<std::string> note;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    std::optional<DensityMeasurement> density() const { return density_.read(); }
    void setDensity(std::optional<DensityMeasurement> value) { density_.write(std::move(value)); }
    std::optional<LengthMeasurement> coatingThickness() const { return coatingThickness_.read(); }
    void setCoatingThickness(std::optional<LengthMeasurement> value) { coatingThickness_.write(std::move(value)); }
    std::optional<DensityMeasurement> coatingDensity() const { return coatingDensity_.read(); }
    void setCoatingDensity(std::optional<DensityMeasurement> value) { coatingDensity_.write(std::move(value)); }

    const std::string& description() const { return name; }
    friend bool operator==(const Material& a, const Material& b) { return a.id_ == b.id_; }

    void encode(Support::Encoder& encoder) const;
    static Material decode(const Support::Decoder& decoder);

    // The record of the remote research database: densities in kg/m³ and the
    // thickness in metres, whatever units the material holds; no dates sent.
    using Content = HaldenModels::HaldenMaterialDTO;
    Content content() const;
    static std::string_view contentName() { return "Material"; }
    static std::optional<Content> dto(const std::optional<Material>& material);
    // A new id when the record has none.
    explicit Material(const Content& dto);
    static std::optional<Material> fromDTO(const std::optional<Content>& dto);

    // Grain physics. The radius in metres of a grain of mass m kg; none
    // without a density, or for a coated grain without coating density and
    // thickness, or when the search fails.
    std::optional<double> radius(double mass) const;
    std::optional<LengthMeasurement> radius(const MassMeasurement& mass) const;
    // Mass and its uncertainty in; radius r and r·Δm/m/3 out (none for fewer than two entries).
    std::optional<std::array<float, 2>> radius(std::span<const float> massAndUncertainty) const;
    std::optional<std::array<LengthMeasurement, 2>> radius(std::span<const MassMeasurement> massAndUncertainty) const;
    // The core of a coated grain of radius r m: r − thickness (0 at least); none
    // when not coated, for r = 0 or without a thickness.
    std::optional<double> coreRadius(double radius) const;
    std::optional<LengthMeasurement> coreRadius(const LengthMeasurement& radius) const;
    // The mass in kg of that core at the material's density.
    std::optional<double> coreMass(double radius) const;
    std::optional<MassMeasurement> coreMass(const LengthMeasurement& radius) const;

    // Persistence on the reference database with the process-wide cache by id.
    // Without a database only the cache answers; a database failure is a
    // Support::ReferenceDatabaseError and leaves the cache as it was.
    static std::optional<Material> fromDatabase(const std::optional<Support::UUID>& uuid);
    void store() const;
    // By id: the cache, then the database (the field `material` holds the kind).
    static std::optional<Material> materialWithUUID(const Support::UUID& uuid);
    static std::vector<Material> materials(const std::optional<std::string>& kind);
    // Every stored material, by name (case-insensitive, stable).
    static std::vector<Material> loadFromReferenceDatabase();
    static std::vector<std::string> materialKinds();
    static void resetCache();

private:
    Support::UUID id_;
    GuardedValue<std::optional<DensityMeasurement>> density_;
    GuardedValue<std::optional<LengthMeasurement>> coatingThickness_;
    GuardedValue<std::optional<DensityMeasurement>> coatingDensity_;
};

} // namespace Chemistry
