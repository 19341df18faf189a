/*
 * Moves a data set's 32 values between the plain Properties aggregate and the individually locked
 * boxes of the record. Construction and setProperties() carry values in, properties() carries them
 * out, and copyFrom() and copy() are built from these two paths. No lock covers a whole transfer,
 * so callers that need matching values must keep writers away themselves. A new property has to be
 * added to the aggregate, the class, the constructor and both transfer methods, or copies will
 * lose it.
 */
#include "datasets/DataSet.hpp"

namespace DataSets {

// Delegates so that the defaults live only in Properties; the aggregate is built anew on each
// call, which gives each record its own identifiers and recording dates.
DataSet::DataSet() : DataSet(Properties{}) {}

// Takes the aggregate by value, so its strings and vectors can be moved into the boxes. Members
// are initialised in the order of their declaration in the class, whatever the order here; each
// initialiser uses a different field of p, so none reads a moved-from value.
DataSet::DataSet(Properties p)
    : id(p.id), instrumentID(p.instrumentID), name(std::move(p.name)), campaign(std::move(p.campaign)),
      datasetIdentifier(p.datasetIdentifier), recorded(std::move(p.recorded)), experimenter(std::move(p.experimenter)),
      labOperator(std::move(p.labOperator)), processor(std::move(p.processor)), calibrationRating(p.calibrationRating),
      dustSource(p.dustSource), polarity(p.polarity), description(std::move(p.description)),
      projectileMaterialID(p.projectileMaterialID),
      instrumentAccelerationVoltage(std::move(p.instrumentAccelerationVoltage)),
      instrumentReflectronVoltage(std::move(p.instrumentReflectronVoltage)),
      instrumentDetectorVoltage(std::move(p.instrumentDetectorVoltage)),
      instrumentFocusingVoltage1(std::move(p.instrumentFocusingVoltage1)),
      instrumentFocusingVoltage2(std::move(p.instrumentFocusingVoltage2)),
      instrumentFocusingVoltage3(std::move(p.instrumentFocusingVoltage3)),
      instrumentTemperature(std::move(p.instrumentTemperature)), impactLoaction(std::move(p.impactLoaction)),
      impactAngle(std::move(p.impactAngle)), impactTarget(std::move(p.impactTarget)), impactTargetID(p.impactTargetID),
      impactDistance(std::move(p.impactDistance)), acceleratorPotential(std::move(p.acceleratorPotential)),
      lineTypeLibraryID(p.lineTypeLibraryID), compositionTypeLibraryID(p.compositionTypeLibraryID),
      spectrumTemplateID(p.spectrumTemplateID), createdAt(p.createdAt), updatedAt(p.updatedAt) {}

// The designated initialisers must follow the declaration order of Properties. A field left out
// would still compile and take its default: without .recorded, for instance, the result would hold
// two current dates instead of the stored ones. If another thread writes name and then campaign
// after name was read here, the result pairs the old name with the new campaign.
DataSet::Properties DataSet::properties() const {
    return {
        .id = id.read(),
        .instrumentID = instrumentID.read(),
        .name = name.read(),
        .campaign = campaign.read(),
        .datasetIdentifier = datasetIdentifier.read(),
        .recorded = recorded.read(),
        .experimenter = experimenter.read(),
        .labOperator = labOperator.read(),
        .processor = processor.read(),
        .calibrationRating = calibrationRating.read(),
        .dustSource = dustSource.read(),
        .polarity = polarity.read(),
        .description = description.read(),
        .projectileMaterialID = projectileMaterialID.read(),
        .instrumentAccelerationVoltage = instrumentAccelerationVoltage.read(),
        .instrumentReflectronVoltage = instrumentReflectronVoltage.read(),
        .instrumentDetectorVoltage = instrumentDetectorVoltage.read(),
        .instrumentFocusingVoltage1 = instrumentFocusingVoltage1.read(),
        .instrumentFocusingVoltage2 = instrumentFocusingVoltage2.read(),
        .instrumentFocusingVoltage3 = instrumentFocusingVoltage3.read(),
        .instrumentTemperature = instrumentTemperature.read(),
        .impactLoaction = impactLoaction.read(),
        .impactAngle = impactAngle.read(),
        .impactTarget = impactTarget.read(),
        .impactTargetID = impactTargetID.read(),
        .impactDistance = impactDistance.read(),
        .acceleratorPotential = acceleratorPotential.read(),
        .lineTypeLibraryID = lineTypeLibraryID.read(),
        .compositionTypeLibraryID = compositionTypeLibraryID.read(),
        .spectrumTemplateID = spectrumTemplateID.read(),
        .createdAt = createdAt.read(),
        .updatedAt = updatedAt.read(),
    };
}

// Replaces every value, so an absent optional in p clears the stored one rather than leaving it.
void DataSet::setProperties(Properties p) {
    // Equality and hashing use the id, so a record must not change it here while it serves as a
    // key in a hashed container. It is also written first: a concurrent reader can see the new id
    // beside the old name.
    id.write(p.id);
    instrumentID.write(p.instrumentID);
    name.write(std::move(p.name));
    campaign.write(std::move(p.campaign));
    datasetIdentifier.write(p.datasetIdentifier);
    recorded.write(std::move(p.recorded));
    experimenter.write(std::move(p.experimenter));
    labOperator.write(std::move(p.labOperator));
    processor.write(std::move(p.processor));
    calibrationRating.write(p.calibrationRating);
    dustSource.write(p.dustSource);
    polarity.write(p.polarity);
    description.write(std::move(p.description));
    projectileMaterialID.write(p.projectileMaterialID);
    instrumentAccelerationVoltage.write(std::move(p.instrumentAccelerationVoltage));
    instrumentReflectronVoltage.write(std::move(p.instrumentReflectronVoltage));
    instrumentDetectorVoltage.write(std::move(p.instrumentDetectorVoltage));
    instrumentFocusingVoltage1.write(std::move(p.instrumentFocusingVoltage1));
    instrumentFocusingVoltage2.write(std::move(p.instrumentFocusingVoltage2));
    instrumentFocusingVoltage3.write(std::move(p.instrumentFocusingVoltage3));
    instrumentTemperature.write(std::move(p.instrumentTemperature));
    impactLoaction.write(std::move(p.impactLoaction));
    impactAngle.write(std::move(p.impactAngle));
    impactTarget.write(std::move(p.impactTarget));
    impactTargetID.write(p.impactTargetID);
    impactDistance.write(std::move(p.impactDistance));
    acceleratorPotential.write(std::move(p.acceleratorPotential));
    lineTypeLibraryID.write(p.lineTypeLibraryID);
    compositionTypeLibraryID.write(p.compositionTypeLibraryID);
    spectrumTemplateID.write(p.spectrumTemplateID);
    // Both time stamps are stored as given; updatedAt is not set to the time of this write.
    createdAt.write(p.createdAt);
    updatedAt.write(p.updatedAt);
}

// The source is read completely into a temporary before the first write, so no box of one record
// is held while waiting for a box of the other, and two records may be copied into each other at
// once without deadlock. Copying a record from itself while another thread writes can put an older
// value back.
void DataSet::copyFrom(const DataSet& other) { setProperties(other.properties()); }

std::shared_ptr<DataSet> DataSet::copy() const {
    // The new record starts with default identifiers and dates, all overwritten by the next step,
    // so the copy ends with this record's id and compares equal to it.
    auto made = make();
    made->copyFrom(*this);
    return made;
}

} // namespace DataSets
