// The keyed form of a data set: one flat record of the 32 keys of
// CodingKeys. Every key is written, an absent optional as null; reading
// requires 11 keys and takes an absent or null "calibrationRating" as fair.
// Nothing is versioned, generated or logged.

#include <type_traits>

#include "CustomUnits/units/Measurement+Coding.hpp"
#include "datasets/CodingKeys.hpp"
#include "datasets/DataSet.hpp"

namespace DataSets {

namespace {

using K = CodingKeys;

} // namespace

// Properties are read one after another with no lock here over the whole record, so a caller that
// needs a consistent record must not let the data set change meanwhile. A new property needs a
// line here, one in decode and a row in the CodingKeys table.
void DataSet::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    // 32 is the number of entries written below: 12 that always have a value and 20 that may be
    // null.
    c.reserve(32);
    c.encode(stringValue(K::id), id.read());
    c.encode(stringValue(K::instrumentID), instrumentID.read());
    c.encode(stringValue(K::name), name.read());
    c.encode(stringValue(K::campaign), campaign.read());
    c.encodeOrNil(stringValue(K::datasetIdentifier), datasetIdentifier.read());
    c.encode(stringValue(K::recorded), recorded.read());
    c.encode(stringValue(K::experimenter), experimenter.read());
    c.encode(stringValue(K::labOperator), labOperator.read());
    c.encode(stringValue(K::processor), processor.read());
    c.encode(stringValue(K::dustSource), dustSource.read());
    c.encode(stringValue(K::polarity), polarity.read());
    c.encode(stringValue(K::description), description.read());
    c.encodeOrNil(stringValue(K::projectileMaterialID), projectileMaterialID.read());
    // Measurements are handed over as held, without a conversion here, unlike the remote form,
    // which turns potentials into volts first.
    c.encodeOrNil(stringValue(K::instrumentAccelerationVoltage), instrumentAccelerationVoltage.read());
    c.encodeOrNil(stringValue(K::instrumentReflectronVoltage), instrumentReflectronVoltage.read());
    c.encodeOrNil(stringValue(K::instrumentDetectorVoltage), instrumentDetectorVoltage.read());
    c.encodeOrNil(stringValue(K::instrumentTemperature), instrumentTemperature.read());
    c.encodeOrNil(stringValue(K::impactLoaction), impactLoaction.read());
    c.encodeOrNil(stringValue(K::impactAngle), impactAngle.read());
    c.encodeOrNil(stringValue(K::impactTarget), impactTarget.read());
    c.encodeOrNil(stringValue(K::impactTargetID), impactTargetID.read());
    c.encodeOrNil(stringValue(K::impactDistance), impactDistance.read());
    c.encodeOrNil(stringValue(K::acceleratorPotential), acceleratorPotential.read());
    c.encodeOrNil(stringValue(K::lineTypeLibraryID), lineTypeLibraryID.read());
    c.encodeOrNil(stringValue(K::compositionTypeLibraryID), compositionTypeLibraryID.read());
    c.encodeOrNil(stringValue(K::spectrumTemplateID), spectrumTemplateID.read());
    // Written every time, although decode also accepts a record without it.
    c.encode(stringValue(K::calibrationRating), calibrationRating.read());
    c.encodeOrNil(stringValue(K::instrumentFocusingVoltage1), instrumentFocusingVoltage1.read());
    c.encodeOrNil(stringValue(K::instrumentFocusingVoltage2), instrumentFocusingVoltage2.read());
    c.encodeOrNil(stringValue(K::instrumentFocusingVoltage3), instrumentFocusingVoltage3.read());
    c.encodeOrNil(stringValue(K::createdAt), createdAt.read());
    c.encodeOrNil(stringValue(K::updatedAt), updatedAt.read());
}

// Collects all values in a Properties first and builds the data set last, so a failure at any key
// throws before a data set exists. Values are found by key, so the order of the reads need not
// match encode; it only decides which failure is met first.
std::shared_ptr<DataSet> DataSet::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    // T is deduced from the Properties field passed in, so changing a field's type also changes
    // how its key is decoded. The null check is compiled for text fields only, and a missing key
    // skips it and is left to the decode call below.
    const auto required = [&]<typename T>(K key, T& out) {
        // A property list holds null as the text "$null": a required text
        // holding it has no value, as a JSON null has none.
        if constexpr (std::is_same_v<T, std::string>)
            if (c.contains(stringValue(key)))
                c.withDecoder(stringValue(key), [](const Support::Decoder& value) {
                    // Without this, a null "campaign" in a property list would come in as the five
                    // characters "$null" instead of failing.
                    if (value.decodeNil()) value.throwTypeMismatch("String");
                });
        out = c.decode<T>(stringValue(key));
    };
    // An absent or null key leaves the field without a value and does not stop the reading.
    const auto optional = [&]<typename T>(K key, std::optional<T>& out) {
        out = c.decodeIfPresent<T>(stringValue(key));
    };
    Properties p;
    required(K::id, p.id);
    required(K::instrumentID, p.instrumentID);
    required(K::name, p.name);
    required(K::campaign, p.campaign);
    optional(K::datasetIdentifier, p.datasetIdentifier);
    required(K::recorded, p.recorded);
    required(K::experimenter, p.experimenter);
    required(K::labOperator, p.labOperator);
    required(K::processor, p.processor);
    // This is the one key with a substitute value: the field is not optional, so a missing rating
    // has to become some Quality.
    p.calibrationRating = c.decodeIfPresent<Quality>(stringValue(K::calibrationRating)).value_or(Quality::fair);
    required(K::dustSource, p.dustSource);
    required(K::polarity, p.polarity);
    required(K::description, p.description);
    optional(K::projectileMaterialID, p.projectileMaterialID);
    optional(K::instrumentAccelerationVoltage, p.instrumentAccelerationVoltage);
    optional(K::instrumentReflectronVoltage, p.instrumentReflectronVoltage);
    optional(K::instrumentDetectorVoltage, p.instrumentDetectorVoltage);
    optional(K::instrumentFocusingVoltage1, p.instrumentFocusingVoltage1);
    optional(K::instrumentFocusingVoltage2, p.instrumentFocusingVoltage2);
    optional(K::instrumentFocusingVoltage3, p.instrumentFocusingVoltage3);
    optional(K::instrumentTemperature, p.instrumentTemperature);
    optional(K::impactLoaction, p.impactLoaction);
    optional(K::impactAngle, p.impactAngle);
    optional(K::impactTarget, p.impactTarget);
    optional(K::impactTargetID, p.impactTargetID);
    optional(K::impactDistance, p.impactDistance);
    optional(K::acceleratorPotential, p.acceleratorPotential);
    optional(K::lineTypeLibraryID, p.lineTypeLibraryID);
    optional(K::compositionTypeLibraryID, p.compositionTypeLibraryID);
    optional(K::spectrumTemplateID, p.spectrumTemplateID);
    optional(K::createdAt, p.createdAt);
    optional(K::updatedAt, p.updatedAt);
    // By now the 11 required fields have been set from the record; the optional ones hold a value
    // or nothing.
    return make(std::move(p));
}

} // namespace DataSets
