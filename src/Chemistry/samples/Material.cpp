/*
 * Implements the material record: its keyed form, the grain physics and its storage behind a
 * process-wide cache. The physics brings measurements to plain SI numbers, solves for the radius
 * directly or by a root search, and derives core radius and core mass from a given grain radius.
 * Loads from the database feed the cache, except through fromDatabase, and store() writes the
 * database before the cache. Failed or impossible calculations come back as empty results.
 */
#include "Chemistry/samples/Material.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <shared_mutex>
#include <unordered_map>

#include "Chemistry/database/ReferenceDatabase+Materials.hpp"
#include "CustomUnits/units/Measurement+Coding.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "NumericalMethods/linear/Zbrent.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/formatting/Collation.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

namespace {

using CustomUnits::UnitDensity;
using CustomUnits::UnitLength;
using CustomUnits::UnitMass;

using Cache = Support::Synchronized<std::unordered_map<Support::UUID, Material>, std::shared_mutex>;

Cache& lookupCache() {
    static Cache shared;
    return shared;
}

// The whole batch goes in under one lock, so other threads see all of it or none. If an id occurs
// twice, the later material stays.
void cache(const std::vector<Material>& materials) {
    lookupCache().withLock([&](auto& map) {
        for (const auto& m : materials) map.insert_or_assign(m.id(), m);
    });
}

constexpr auto materialLog = Support::namedLogger<"Chemistry">;

// The plain numbers the grain physics works with.
std::optional<double> kilogramsPerCubicMetre(const std::optional<DensityMeasurement>& density) {
    if (!density) return std::nullopt;
    return density->converted(UnitDensity::kilogramsPerCubicMeter()).value;
}
std::optional<double> metres(const std::optional<LengthMeasurement>& length) {
    if (!length) return std::nullopt;
    return length->converted(UnitLength::meters()).value;
}

// These are 4π and −4π/3. The second is negative so that the residual below can add the grain's
// mass term to the wanted mass.
constexpr double fourPi = 12.566370614359172;
constexpr double minusFourPiThirds = -4.1887902047863905;

// The mass left over by a grain of radius r µm: a core of density ρ inside a
// shell of thickness t µm and density ρc; params {m·1e18, ρ, ρc, t·1e6}.
double coatedMassResidual(const NumericalMethods::RootParameters& params, double r) {
    // With q = t/r the core fills (1 − q)³ of the volume, and q·s expands to 1 − (1 − q)³, the
    // shell's share. For q = 0.5, s is 1.75 and q·s is 0.875, leaving 0.125 for the core. The
    // effective density mixes ρ and ρc by that share, and the result is zero where the sphere's
    // mass equals the wanted one.
    const auto& p = *params;
    const double q = p[3] / r;
    const double s = q * q - 3 * q + 3;
    const double effectiveDensity = p[1] + (p[2] - p[1]) * q * s;
    return p[0] + r * r * r * minusFourPiThirds * effectiveDensity;
}

} // namespace

Material::Material() = default;

Material::Material(Support::UUID id, std::string name, std::string material, std::optional<std::string> batch,
                   std::optional<std::string> sample, std::optional<std::string> producer,
                   std::optional<Support::Date> produced, std::optional<DensityMeasurement> density, bool isCoated,
                   std::optional<std::string> coating, std::optional<LengthMeasurement> coatingThickness,
                   std::optional<DensityMeasurement> coatingDensity, std::optional<std::string> note,
                   std::optional<Support::Date> createdAt, std::optional<Support::Date> updatedAt)
    : name(std::move(name)), material(std::move(material)), batch(std::move(batch)), sample(std::move(sample)),
      producer(std::move(producer)), produced(produced), isCoated(isCoated), coating(std::move(coating)),
      note(std::move(note)), createdAt(createdAt), updatedAt(updatedAt), id_(id), density_(std::move(density)),
      coatingThickness_(std::move(coatingThickness)), coatingDensity_(std::move(coatingDensity)) {}

// The ordinary copy constructor runs first and takes the guarded values; only then is the id
// replaced. Since equality looks at the id alone, a copy with a new id is unequal to its source
// despite equal content.
Material::Material(const Material& source, bool keepingIdentity) : Material(source) {
    if (!keepingIdentity) id_ = Support::UUID();
}

std::optional<Material> Material::copying(const std::optional<Material>& source, bool keepingIdentity) {
    if (!source) return std::nullopt;
    return Material(*source, keepingIdentity);
}

Material Material::defaultMaterial() {
    Material m;
    m.setDensity(CustomUnits::defaultDensity());
    return m;
}

void Material::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("id", id_);
    c.encode("name", name);
    c.encode("material", material);
    c.encodeOrNil("batch", batch);
    c.encodeOrNil("sample", sample);
    c.encodeOrNil("producer", producer);
    c.encodeOrNil("produced", produced);
    c.encodeOrNil("density", density());
    c.encode("isCoated", isCoated);
    c.encodeOrNil("coating", coating);
    c.encodeOrNil("coatingThickness", coatingThickness());
    c.encodeOrNil("coatingDensity", coatingDensity());
    c.encodeOrNil("note", note);
    c.encodeOrNil("createdAt", createdAt);
    c.encodeOrNil("updatedAt", updatedAt);
}

Material Material::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Material m;
    // Replaces the new id that the default constructor gave, so the decoded material equals the
    // encoded one and hits the same cache entry.
    m.id_ = c.decode<Support::UUID>("id");
    m.name = c.decodeIfPresent<std::string>("name").value_or("");
    m.material = c.decode<std::string>("material");
    m.batch = c.decodeIfPresent<std::string>("batch");
    m.sample = c.decodeIfPresent<std::string>("sample");
    m.producer = c.decodeIfPresent<std::string>("producer");
    m.produced = c.decodeIfPresent<Support::Date>("produced");
    m.setDensity(c.decodeIfPresent<DensityMeasurement>("density"));
    m.isCoated = c.decode<bool>("isCoated");
    m.coating = c.decodeIfPresent<std::string>("coating");
    m.setCoatingThickness(c.decodeIfPresent<LengthMeasurement>("coatingThickness"));
    m.setCoatingDensity(c.decodeIfPresent<DensityMeasurement>("coatingDensity"));
    m.note = c.decodeIfPresent<std::string>("note");
    m.createdAt = c.decodeIfPresent<Support::Date>("createdAt");
    m.updatedAt = c.decodeIfPresent<Support::Date>("updatedAt");
    return m;
}

std::optional<double> Material::radius(double mass) const {
    const auto rho = kilogramsPerCubicMetre(density());
    if (!rho) return std::nullopt;
    // Solves m = ρ·4π/3·r³ for r. At 3200 kg/m³ a mass of 1.34e-14 kg gives r³ of about 1e-18 m³,
    // hence a radius of about 1 µm.
    const double uncoated = std::pow(3 * mass / (*rho * fourPi), 1.0 / 3.0);
    if (!isCoated) return uncoated;
    const auto rhoCoating = kilogramsPerCubicMetre(coatingDensity());
    const auto thickness = metres(coatingThickness());
    if (!rhoCoating || !thickness) return std::nullopt;
    // The order must match the indices in coatedMassResidual. Lengths in µm make volumes µm³,
    // which are 1e-18 m³, so the mass is scaled by 1e18 to balance; densities stay in kg/m³.
    const NumericalMethods::RootParameters params = std::vector<double>{mass * 1e18, *rho, *rhoCoating, *thickness * 1e6};
    const double r0 = uncoated * 1e6;
    // The search is bracketed around the uncoated radius r0: a coating denser than the core puts
    // the root below r0, a lighter one above. At 3·r0 the volume is 27 times as large, so the
    // residual is negative there as long as the effective density exceeds ρ/27. Brent's method
    // relies on such a sign change.
    const auto root = NumericalMethods::zbrent(coatedMassResidual, params, 0.1 * r0, 3 * r0, 1e-10);
    if (!root || !std::isfinite(*root)) {
        materialLog()->error("radius(for: mass): Brent's method has failed for m = {:f} ", mass);
        return std::nullopt;
    }
    return *root * 1e-6;
}

std::optional<LengthMeasurement> Material::radius(const MassMeasurement& mass) const {
    const auto r = radius(mass.converted(UnitMass::kilograms()).value);
    if (!r) return std::nullopt;
    return LengthMeasurement(*r, UnitLength::meters());
}

std::optional<std::array<float, 2>> Material::radius(std::span<const float> massAndUncertainty) const {
    if (massAndUncertainty.size() < 2) return std::nullopt;
    const double m = massAndUncertainty[0], dm = massAndUncertainty[1];
    const auto r = radius(m);
    if (!r) return std::nullopt;
    // The radius grows with the cube root of the mass, so its relative uncertainty is a third of
    // the mass's: 6 % in mass becomes 2 % in radius. The work is done in double and narrowed to
    // float only here.
    return std::array<float, 2>{static_cast<float>(*r), static_cast<float>(*r * dm / m / 3)};
}

std::optional<std::array<LengthMeasurement, 2>> Material::radius(
    std::span<const MassMeasurement> massAndUncertainty) const {
    if (massAndUncertainty.size() < 2) return std::nullopt;
    // Each entry is converted by itself, so mass and uncertainty may come in different units.
    const double m = massAndUncertainty[0].converted(UnitMass::kilograms()).value;
    const double dm = massAndUncertainty[1].converted(UnitMass::kilograms()).value;
    const auto r = radius(m);
    if (!r) return std::nullopt;
    return std::array<LengthMeasurement, 2>{LengthMeasurement(*r, UnitLength::meters()),
                                            LengthMeasurement(*r * dm / m / 3, UnitLength::meters())};
}

std::optional<double> Material::coreRadius(double radius) const {
    if (!isCoated || radius == 0) return std::nullopt;
    const auto thickness = metres(coatingThickness());
    if (!thickness) return std::nullopt;
    // The limit matters when the coating is thicker than the grain's radius: 0.3 µm with a 0.5 µm
    // coating gives 0, not −0.2 µm, whose cube would make coreMass negative.
    return std::max(radius - *thickness, 0.0);
}

std::optional<LengthMeasurement> Material::coreRadius(const LengthMeasurement& radius) const {
    const auto r = coreRadius(radius.converted(UnitLength::meters()).value);
    if (!r) return std::nullopt;
    return LengthMeasurement(*r, UnitLength::meters());
}

// Without a core radius there is no core mass, so an uncoated material gives none, not the mass of
// the whole grain. A core radius of 0 gives a mass of 0.
std::optional<double> Material::coreMass(double radius) const {
    const auto core = coreRadius(radius);
    if (!core) return std::nullopt;
    const auto rho = kilogramsPerCubicMetre(density());
    if (!rho) return std::nullopt;
    // The product runs from left to right in double, so 4 / 3 is not an integer division. Grouping
    // it as (4 / 3) would give 1 and lose a quarter of the volume.
    return *rho * (*core * *core * *core * 4 / 3 * std::numbers::pi);
}

std::optional<MassMeasurement> Material::coreMass(const LengthMeasurement& radius) const {
    const auto m = coreMass(radius.converted(UnitLength::meters()).value);
    if (!m) return std::nullopt;
    return MassMeasurement(*m, UnitMass::kilograms());
}

// Goes past the cache in both directions: it neither answers from it nor adds what it finds.
// materialWithUUID is the cached counterpart.
std::optional<Material> Material::fromDatabase(const std::optional<Support::UUID>& uuid) {
    if (!uuid) return std::nullopt;
    const auto database = referenceDatabase();
    if (!database) return std::nullopt;
    return Chemistry::material(*database, *uuid);
}

void Material::store() const {
    // The database comes first, so a failed write throws before the cache changes. Without a
    // database the material is kept in the cache alone.
    if (const auto database = referenceDatabase()) upsert(*database, *this);
    cache({*this});
}

std::optional<Material> Material::materialWithUUID(const Support::UUID& uuid) {
    const auto cached = lookupCache().withLock([&](const auto& map) -> std::optional<Material> {
        const auto found = map.find(uuid);
        if (found == map.end()) return std::nullopt;
        return found->second;
    });
    // The lock is already released here, so the query below does not block other users of the
    // cache.
    if (cached) return cached;
    const auto database = referenceDatabase();
    if (!database) return std::nullopt;
    auto found = Chemistry::material(*database, uuid);
    // Only hits are remembered; an unknown id is looked up in the database again on each call.
    if (found) lookupCache().withLock([&](auto& map) { map.insert_or_assign(uuid, *found); });
    return found;
}

std::vector<Material> Material::materials(const std::optional<std::string>& kind) {
    const auto database = referenceDatabase();
    // No kind means an empty list, not every material; loadFromReferenceDatabase is the call for
    // all of them.
    if (!database || !kind) return {};
    auto found = Chemistry::materials(*database, kind);
    cache(found);
    return found;
}

std::vector<Material> Material::loadFromReferenceDatabase() {
    const auto database = referenceDatabase();
    if (!database) return {};
    auto found = Chemistry::materials(*database);
    // Stability keeps materials whose names compare equal, such as those differing only in case,
    // in the order the database gave.
    std::stable_sort(found.begin(), found.end(), [](const Material& a, const Material& b) {
        return Support::localizedCaseInsensitiveLess(a.name, b.name);
    });
    cache(found);
    return found;
}

std::vector<std::string> Material::materialKinds() {
    const auto database = referenceDatabase();
    if (!database) return {};
    return Chemistry::materialKinds(*database);
}

// Later look-ups go to the database again. Materials stored while none was attached are lost,
// since the cache was their only home.
void Material::resetCache() { lookupCache().write({}); }

} // namespace Chemistry
