// A data set and the data-set record of the remote research database.
// Measurements travel as bare numbers: potentials in volts, lengths in
// metres, the temperature in degrees Celsius and the impact angles in
// degrees, each converted from whatever unit the data set holds. Empty texts
// go out absent (the name excepted) and absent ones come in empty; the
// projectile material and the target travel as whole records, looked up
// here by identifier (material first) and read back by their ids; the remote
// time stamps come in and are never sent.

#include "Chemistry/samples/Material.hpp"
#include "Chemistry/samples/Target.hpp"
#include "datasets/DataSet.hpp"
#include "datasets/RemoteEnumerations.hpp"
#include "remote-model/ContentConvertable.hpp"
#include "remote-model/HaldenDataSetDTO.hpp"

namespace DataSets {

namespace {

using CustomUnits::UnitAngle;
using CustomUnits::UnitElectricPotentialDifference;
using CustomUnits::UnitLength;
using CustomUnits::UnitTemperature;

// An empty text and an absent one become the same on the remote side; fromDTO turns absent back
// into empty, so the local value survives a round trip.
std::optional<std::string> absentWhenEmpty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// Kind is deduced from the measurement alone, since the nested Kind::Ptr cannot take part in
// deduction. A potential of 2.5 kV with volts as the unit gives 2500, and no measurement gives no
// number, never 0.
template <typename Kind>
std::optional<double> valueIn(const std::optional<CustomUnits::Measurement<Kind>>& measurement,
                              const typename Kind::Ptr& unit) {
    if (!measurement) return std::nullopt;
    return measurement->converted(unit).value;
}

template <typename Kind>
std::optional<std::vector<double>> valuesIn(const std::optional<std::vector<CustomUnits::Measurement<Kind>>>& list,
                                            const typename Kind::Ptr& unit) {
    // Absent and empty stay different: no list gives nothing, while an empty list goes out as an
    // empty list. Otherwise there is one number per measurement, in the same order.
    if (!list) return std::nullopt;
    std::vector<double> values;
    values.reserve(list->size());
    for (const auto& measurement : *list)
        values.push_back(measurement.converted(unit).value);
    return values;
}

// The inverse of valueIn, with the unit supplied by the caller because the bare number does not
// carry one. Neither argument reveals Kind, so callers must name it, as in
// measurementIn<UnitLength>.
template <typename Kind>
std::optional<CustomUnits::Measurement<Kind>> measurementIn(const std::optional<double>& value,
                                                            const typename Kind::Ptr& unit) {
    if (!value) return std::nullopt;
    return CustomUnits::Measurement<Kind>(*value, unit);
}

// The inverse of valuesIn, again keeping absent apart from empty. The unit must be the one dto()
// used for the same field, or the numbers change their meaning.
template <typename Kind>
std::optional<std::vector<CustomUnits::Measurement<Kind>>>
measurementsIn(const std::optional<std::vector<double>>& values, const typename Kind::Ptr& unit) {
    if (!values) return std::nullopt;
    std::vector<CustomUnits::Measurement<Kind>> list;
    list.reserve(values->size());
    for (const double value : *values)
        list.emplace_back(value, unit);
    return list;
}

} // namespace

// Stops the build here if a change to DataSet's conversion methods breaks the concept.
static_assert(HaldenModels::ContentConvertable<DataSet>);

// Not a plain copy: each call looks up the material and the target, so it can query the reference
// database and log errors. The properties are read one by one, with no lock here over the whole.
DataSet::Content DataSet::dto() const {
    const auto& volts = UnitElectricPotentialDifference::volts();
    const auto& meters = UnitLength::meters();
    HaldenModels::HaldenDataSetDTO remote;
    remote.id = id.read();
    remote.instrumentID = instrumentID.read();
    remote.name = name.read();
    remote.campaign = absentWhenEmpty(campaign.read());
    remote.datasetIdentifier = datasetIdentifier.read();
    remote.recorded = recorded.read();
    remote.experimenter = absentWhenEmpty(experimenter.read());
    remote.labOperator = absentWhenEmpty(labOperator.read());
    remote.processor = absentWhenEmpty(processor.read());
    remote.calibrationRating = remoteQuality(calibrationRating.read());
    remote.dustSource = remoteImpactType(dustSource.read());
    remote.polarity = remoteIonType(polarity.read());
    remote.description = absentWhenEmpty(description.read());
    // Having no material identifier and failing to find the material both pass nothing on, and the
    // identifier is not sent separately. The receiver therefore cannot tell the two cases apart.
    remote.projectileMaterial = Chemistry::Material::dto(projectileMaterial());
    remote.acceleratorPotential = valueIn(acceleratorPotential.read(), volts);
    remote.impactDistance = valueIn(impactDistance.read(), meters);
    remote.impactLoaction = valuesIn(impactLoaction.read(), meters);
    remote.impactAngle = valuesIn(impactAngle.read(), UnitAngle::degrees());
    // The names cross over here: the local impactTarget travels as impactTargetMaterial, while the
    // remote impactTarget carries the record found through impactTargetID. fromDTO undoes the same
    // swap.
    remote.impactTargetMaterial = impactTarget.read();
    remote.impactTarget = Chemistry::Target::dto(target());
    remote.instrumentAccelerationVoltage = valueIn(instrumentAccelerationVoltage.read(), volts);
    remote.instrumentReflectronVoltage = valueIn(instrumentReflectronVoltage.read(), volts);
    remote.instrumentDetectorVoltage = valueIn(instrumentDetectorVoltage.read(), volts);
    remote.instrumentFocusingVoltage1 = valueIn(instrumentFocusingVoltage1.read(), volts);
    remote.instrumentFocusingVoltage2 = valueIn(instrumentFocusingVoltage2.read(), volts);
    remote.instrumentFocusingVoltage3 = valueIn(instrumentFocusingVoltage3.read(), volts);
    // Celsius differs from kelvin by an offset, not just a factor, so 293.15 K goes out as 20.
    remote.instrumentTemperature = valueIn(instrumentTemperature.read(), UnitTemperature::celsius());
    remote.lineTypeLibraryID = lineTypeLibraryID.read();
    remote.compositionTypeLibraryID = compositionTypeLibraryID.read();
    remote.spectrumTemplateID = spectrumTemplateID.read();
    return remote;
}

// Shares dto()'s cost, since nothing is cached between calls.
DataSet::Content DataSet::content() const { return dto(); }

std::optional<DataSet::Content> DataSet::dto(const std::shared_ptr<const DataSet>& dataSet) {
    if (!dataSet) return std::nullopt;
    return dataSet->dto();
}

// Builds the data set from the record alone, without a database look-up. Measurements come back in
// the transfer units, so a potential held as 2.5 kV before sending returns as 2500 V: the same
// quantity, but not the same unit.
std::shared_ptr<DataSet> DataSet::fromDTO(const Content& remote) {
    const auto& volts = UnitElectricPotentialDifference::volts();
    const auto& meters = UnitLength::meters();
    Properties p;
    // A record without an id gets a default-constructed UUID, and dto() will send that id from
    // then on.
    p.id = remote.id.value_or(Support::UUID());
    p.instrumentID = remote.instrumentID;
    p.name = remote.name;
    p.campaign = remote.campaign.value_or("");
    p.datasetIdentifier = remote.datasetIdentifier;
    // Only an absent list is replaced, by two separate readings of the current time, the second of
    // which may be slightly later. A list that is present is taken as it is, even when empty.
    p.recorded = remote.recorded ? *remote.recorded : std::vector{Support::Date::now(), Support::Date::now()};
    p.experimenter = remote.experimenter.value_or("");
    p.labOperator = remote.labOperator.value_or("");
    p.processor = remote.processor.value_or("");
    p.calibrationRating = quality(remote.calibrationRating);
    p.dustSource = impactType(remote.dustSource);
    p.polarity = ionType(remote.polarity);
    p.description = remote.description.value_or("");
    // Just the id of the nested record is kept. A missing record and a record without an id both
    // leave the material unassigned, and a later projectileMaterial() depends on the reference
    // database knowing that id.
    p.projectileMaterialID = remote.projectileMaterial ? remote.projectileMaterial->id : std::nullopt;
    p.instrumentAccelerationVoltage =
        measurementIn<UnitElectricPotentialDifference>(remote.instrumentAccelerationVoltage, volts);
    p.instrumentReflectronVoltage =
        measurementIn<UnitElectricPotentialDifference>(remote.instrumentReflectronVoltage, volts);
    p.instrumentDetectorVoltage =
        measurementIn<UnitElectricPotentialDifference>(remote.instrumentDetectorVoltage, volts);
    p.instrumentFocusingVoltage1 =
        measurementIn<UnitElectricPotentialDifference>(remote.instrumentFocusingVoltage1, volts);
    p.instrumentFocusingVoltage2 =
        measurementIn<UnitElectricPotentialDifference>(remote.instrumentFocusingVoltage2, volts);
    p.instrumentFocusingVoltage3 =
        measurementIn<UnitElectricPotentialDifference>(remote.instrumentFocusingVoltage3, volts);
    p.instrumentTemperature = measurementIn<UnitTemperature>(remote.instrumentTemperature, UnitTemperature::celsius());
    p.impactLoaction = measurementsIn<UnitLength>(remote.impactLoaction, meters);
    p.impactAngle = measurementsIn<UnitAngle>(remote.impactAngle, UnitAngle::degrees());
    // The free target material and the target's identifier are independent, so either can be
    // present without the other.
    p.impactTarget = remote.impactTargetMaterial;
    p.impactTargetID = remote.impactTarget ? remote.impactTarget->id : std::nullopt;
    p.impactDistance = measurementIn<UnitLength>(remote.impactDistance, meters);
    p.acceleratorPotential = measurementIn<UnitElectricPotentialDifference>(remote.acceleratorPotential, volts);
    p.lineTypeLibraryID = remote.lineTypeLibraryID;
    p.compositionTypeLibraryID = remote.compositionTypeLibraryID;
    p.spectrumTemplateID = remote.spectrumTemplateID;
    p.createdAt = remote.createdAt;
    p.updatedAt = remote.updatedAt;
    return make(std::move(p));
}

// Dereferencing selects the overload that takes a Content, so this call does not come back to
// itself.
std::shared_ptr<DataSet> DataSet::fromDTO(const std::optional<Content>& remote) {
    if (!remote) return nullptr;
    return fromDTO(*remote);
}

} // namespace DataSets
