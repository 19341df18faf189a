#pragma once
// The descriptive record of one data set of dust-impact measurements: the
// instrument, campaign and people, the calibration rating, dust source and
// polarity, the instrument voltages and temperature, the impact geometry, the
// projectile material and target, and the chemistry catalogs of its analysis.
//
// A shared object (std::shared_ptr), made on one thread and read and written
// on others: each of its 32 properties sits in its own SyncedProperty box
// (`set->name.read()`, `set->name.write("Run 7")`). A single read or write is
// whole; reading several properties gives no consistent picture while another
// thread writes. Measurements keep the unit they are given.
//
// Equal and hashed by `id` alone. The keyed form (DataSet+Coding.cpp) writes
// all 32 keys of CodingKeys, absent optionals as null; the remote form
// (DataSet+Remote.cpp) is HaldenDataSetDTO, with volts, metres, degrees
// Celsius and degrees of angle.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitAngle.hpp"
#include "CustomUnits/units/UnitElectricPotentialDifference.hpp"
#include "CustomUnits/units/UnitLength.hpp"
#include "CustomUnits/units/UnitTemperature.hpp"
#include "DovArerevid/classification/ImpactType.hpp"
#include "DovArerevid/lines/Quality.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/IonType.hpp"
#include "Support/core/values/UUID.hpp"
#include "datasets/SyncedProperty.hpp"

namespace HaldenModels {
struct HaldenDataSetDTO;
}
namespace Instruments {
class Spectrometer;
}
namespace Chemistry {
class Material;
class Target;
} // namespace Chemistry

namespace DataSets {

using Quality = DovArerevid::Quality;
using ImpactType = DovArerevid::ImpactType;
using IonType = Support::IonType;
using PotentialMeasurement = CustomUnits::Measurement<CustomUnits::UnitElectricPotentialDifference>;
using TemperatureMeasurement = CustomUnits::Measurement<CustomUnits::UnitTemperature>;
using LengthMeasurement = CustomUnits::Measurement<CustomUnits::UnitLength>;
using AngleMeasurement = CustomUnits::Measurement<CustomUnits::UnitAngle>;

class DataSet {
public:
    static constexpr std::string_view defaultDescription = "Better data is the enemy of good data";

    // The 32 values of a record in declaration order, with the defaults of a
    // new record: fresh random identifiers, empty texts, two recording dates
    // (now, taken one after the other), fair, unknown dust source, undefined
    // polarity, the default description, every optional absent.
    struct Properties {
        Support::UUID id;
        Support::UUID instrumentID;
        std::string name;
        std::string campaign;
        std::optional<int64_t> datasetIdentifier;
        std::vector<Support::Date> recorded{Support::Date::now(), Support::Date::now()};
        std::string experimenter;
        std::string labOperator;
        std::string processor;
        Quality calibrationRating = Quality::fair;
        ImpactType dustSource = ImpactType::unknown;
        IonType polarity = IonType::undefined;
        std::string description{defaultDescription};
        std::optional<Support::UUID> projectileMaterialID;
        std::optional<PotentialMeasurement> instrumentAccelerationVoltage;
        std::optional<PotentialMeasurement> instrumentReflectronVoltage;
        std::optional<PotentialMeasurement> instrumentDetectorVoltage;
        std::optional<PotentialMeasurement> instrumentFocusingVoltage1;
        std::optional<PotentialMeasurement> instrumentFocusingVoltage2;
        std::optional<PotentialMeasurement> instrumentFocusingVoltage3;
        std::optional<TemperatureMeasurement> instrumentTemperature;
        std::optional<std::vector<LengthMeasurement>> impactLoaction;
        std::optional<std::vector<AngleMeasurement>> impactAngle;
        std::optional<std::string> impactTarget;
        std::optional<Support::UUID> impactTargetID;
        std::optional<LengthMeasurement> impactDistance;
        std::optional<PotentialMeasurement> acceleratorPotential;
        std::optional<Support::UUID> lineTypeLibraryID;
        std::optional<Support::UUID> compositionTypeLibraryID;
        std::optional<Support::UUID> spectrumTemplateID;
        std::optional<Support::Date> createdAt;
        std::optional<Support::Date> updatedAt;

        friend bool operator==(const Properties&, const Properties&) = default;
    };

    // A record with the defaults of Properties.
    DataSet();
    // Every property as given; nothing is derived, checked or normalised.
    explicit DataSet(Properties properties);
    static std::shared_ptr<DataSet> make() { return std::make_shared<DataSet>(); }
    static std::shared_ptr<DataSet> make(Properties properties) {
        return std::make_shared<DataSet>(std::move(properties));
    }
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    SyncedProperty<Support::UUID> id;
    SyncedProperty<Support::UUID> instrumentID;
    SyncedProperty<std::string> name;
    SyncedProperty<std::string> campaign;
    SyncedProperty<std::optional<int64_t>> datasetIdentifier;
    SyncedProperty<std::vector<Support::Date>> recorded;
    SyncedProperty<std::string> experimenter;
    SyncedProperty<std::string> labOperator;
    SyncedProperty<std::string> processor;
    SyncedProperty<Quality> calibrationRating;
    SyncedProperty<ImpactType> dustSource;
    SyncedProperty<IonType> polarity;
    SyncedProperty<std::string> description;
    SyncedProperty<std::optional<Support::UUID>> projectileMaterialID;
    SyncedProperty<std::optional<PotentialMeasurement>> instrumentAccelerationVoltage;
    SyncedProperty<std::optional<PotentialMeasurement>> instrumentReflectronVoltage;
    SyncedProperty<std::optional<PotentialMeasurement>> instrumentDetectorVoltage;
    SyncedProperty<std::optional<PotentialMeasurement>> instrumentFocusingVoltage1;
    SyncedProperty<std::optional<PotentialMeasurement>> instrumentFocusingVoltage2;
    SyncedProperty<std::optional<PotentialMeasurement>> instrumentFocusingVoltage3;
    SyncedProperty<std::optional<TemperatureMeasurement>> instrumentTemperature;
    SyncedProperty<std::optional<std::vector<LengthMeasurement>>> impactLoaction;
    SyncedProperty<std::optional<std::vector<AngleMeasurement>>> impactAngle;
    SyncedProperty<std::optional<std::string>> impactTarget;
    SyncedProperty<std::optional<Support::UUID>> impactTargetID;
    SyncedProperty<std::optional<LengthMeasurement>> impactDistance;
    SyncedProperty<std::optional<PotentialMeasurement>> acceleratorPotential;
    SyncedProperty<std::optional<Support::UUID>> lineTypeLibraryID;
    SyncedProperty<std::optional<Support::UUID>> compositionTypeLibraryID;
    SyncedProperty<std::optional<Support::UUID>> spectrumTemplateID;
    SyncedProperty<std::optional<Support::Date>> createdAt;
    SyncedProperty<std::optional<Support::Date>> updatedAt;

    // Every property read through its box, one after the other (no snapshot).
    Properties properties() const;
    // Every property written through its box, in declaration order.
    void setProperties(Properties properties);

    // Deep copies: copyFrom takes every property of `other`, id and
    // instrumentID included (from itself it changes nothing); copy() is a new
    // record with boxes of its own, equal to this one.
    void copyFrom(const DataSet& other);
    std::shared_ptr<DataSet> copy() const;

    friend bool operator==(const DataSet& a, const DataSet& b) { return a.id.read() == b.id.read(); }

    // Look-ups in the reference database. Each read is a new look-up and a
    // new object; a failed one writes one error line and gives none, an
    // absent identifier gives none without a line.
    std::shared_ptr<Instruments::Spectrometer> instrument() const;
    // None leaves instrumentID as it is.
    void setInstrument(const std::shared_ptr<const Instruments::Spectrometer>& spectrometer);
    std::optional<Chemistry::Material> projectileMaterial() const;
    void setProjectileMaterial(const std::optional<Chemistry::Material>& material);
    std::shared_ptr<Chemistry::Target> target() const;
    // Sets or clears impactTargetID; the text impactTarget stays.
    void setTarget(const std::shared_ptr<const Chemistry::Target>& target);

    // The accelerator potential in MV: 0 when absent; setting stores volts.
    double acceleratorPotentialInMegavolts() const;
    void setAcceleratorPotentialInMegavolts(double megavolts);

    // The process-wide registry by id (strong references, replaced by a
    // later registration of the same id, never dropped by itself).
    static void registerDataSet(const std::shared_ptr<DataSet>& dataSet);
    static std::shared_ptr<DataSet> registered(const std::optional<Support::UUID>& id);

    // Four lines: identity and quality; the three persons; instrument and
    // target; polarity, dust source and material. Performs the three look-ups.
    std::string debugDescription() const;

    // Keyed form.
    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<DataSet> decode(const Support::Decoder& decoder);

    // Remote form (ContentConvertable): the record with the projectile
    // material looked up first, then the target; no time stamps are sent.
    using Content = HaldenModels::HaldenDataSetDTO;
    Content dto() const;
    Content content() const;
    static std::string_view contentName() { return "Data Set DTO"; }
    static std::optional<Content> dto(const std::shared_ptr<const DataSet>& dataSet);
    // A new record; a fresh id when the remote record has none.
    static std::shared_ptr<DataSet> fromDTO(const Content& dto);
    static std::shared_ptr<DataSet> fromDTO(const std::optional<Content>& dto);
};

} // namespace DataSets

template <> struct std::hash<DataSets::DataSet> {
    size_t operator()(const DataSets::DataSet& dataSet) const noexcept {
        return std::hash<Support::UUID>()(dataSet.id.read());
    }
};

template <> struct Support::Coding<std::shared_ptr<DataSets::DataSet>> {
    static void encode(Encoder& encoder, const std::shared_ptr<DataSets::DataSet>& value) {
        if (value)
            value->encode(encoder);
        else
            encoder.encodeNil();
    }
    static std::shared_ptr<DataSets::DataSet> decode(const Decoder& decoder) {
        return DataSets::DataSet::decode(decoder);
    }
};
