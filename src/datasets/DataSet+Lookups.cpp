// What a data set's identifiers name in the reference database: the
// instrument definition, the projectile material and the impact target. A
// failed look-up writes one error line and gives nothing; it never throws.

#include "Chemistry/catalogs/TypeCatalogError.hpp"
#include "Chemistry/samples/Material.hpp"
#include "Chemistry/samples/Target.hpp"
#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "datasets/DataSet.hpp"
#include "datasets/DataSetsLogger.hpp"

namespace DataSets {

// The identifier is read once into a local, so the error line names the same one that was looked
// up even if the property changes meanwhile.
std::shared_ptr<Instruments::Spectrometer> DataSet::instrument() const {
    const auto uuid = instrumentID.read();
    try {
        return Instruments::storedSpectrometer(uuid);
    } catch (const std::exception& error) {
        DataSetsLogger::logger()->error("Failed to loacte instrument ({}) in app database: {}", uuid.uuidString(),
                                        error.what());
        return nullptr;
    }
}

void DataSet::setInstrument(const std::shared_ptr<const Instruments::Spectrometer>& spectrometer) {
    // A null spectrometer leaves the current identifier in place; setProjectileMaterial and
    // setTarget clear theirs instead.
    if (spectrometer) instrumentID.write(spectrometer->uuid.read());
}

std::optional<Chemistry::Material> DataSet::projectileMaterial() const {
    const auto uuid = projectileMaterialID.read();
    // Having no material assigned is a normal state, so it returns without an error line.
    if (!uuid) return std::nullopt;
    try {
        return Chemistry::Material::materialWithUUID(*uuid);
    } catch (const std::exception& error) {
        DataSetsLogger::logger()->error("Failed to loacte material ({}) in app database: {}", uuid->uuidString(),
                                        error.what());
        return std::nullopt;
    }
}

// Only the identifier is kept, so a later projectileMaterial() looks the material up afresh.
// Passing nothing removes the assignment.
void DataSet::setProjectileMaterial(const std::optional<Chemistry::Material>& material) {
    projectileMaterialID.write(material ? std::optional(material->id()) : std::nullopt);
}

std::shared_ptr<Chemistry::Target> DataSet::target() const {
    const auto uuid = impactTargetID.read();
    if (!uuid) return nullptr;
    try {
        // The target starts empty and load() fills it. If load() throws, this object is dropped,
        // so a partly filled target does not reach the caller.
        auto found = std::make_shared<Chemistry::Target>();
        found->load(uuid, false);
        return found;
    } catch (const Chemistry::TypeCatalogError& error) {
        // The case's text, then what went wrong; a database error's text
        // already ends with the database's message.
        if (error.errorCase() == Chemistry::TypeCatalogError::Case::referenceDatabaseError)
            DataSetsLogger::logger()->error("Failed to loacte target ({}) in app database: {}", uuid->uuidString(),
                                            error.what());
        else
            DataSetsLogger::logger()->error("Failed to loacte target ({}) in app database: {}: {}", uuid->uuidString(),
                                            error.what(), error.payload());
        return nullptr;
    } catch (const std::exception& error) {
        DataSetsLogger::logger()->error("Failed to loacte target ({}) in app database: {}", uuid->uuidString(),
                                        error.what());
        return nullptr;
    }
}

// Null clears the identifier, after which target() returns null without touching the database.
void DataSet::setTarget(const std::shared_ptr<const Chemistry::Target>& target) {
    impactTargetID.write(target ? std::optional(target->uuid()) : std::nullopt);
}

// An unset potential reads as 0 and cannot be told from a stored 0 here; read acceleratorPotential
// itself where that matters. A stored 2,500,000 V gives 2.5.
double DataSet::acceleratorPotentialInMegavolts() const {
    const auto potential = acceleratorPotential.read();
    if (!potential) return 0;
    return potential->converted(CustomUnits::UnitElectricPotentialDifference::megavolts()).value;
}

// The value is stored in volts: 2.5 becomes 2,500,000 V. Passing 0 stores a real 0 V and does not
// clear the property, so writing back what the getter gave for an unset potential makes it set.
void DataSet::setAcceleratorPotentialInMegavolts(double megavolts) {
    acceleratorPotential.write(
        PotentialMeasurement(megavolts * 1e6, CustomUnits::UnitElectricPotentialDifference::volts()));
}

} // namespace DataSets
