/*
 * Rebuilds an accelerator from an archived record whose quantities may be stored in several
 * generations of format. Each reader tries the newest form first, measurements that carry their
 * own unit, and falls back to plain numbers in a fixed legacy unit. The constructor collects
 * everything in one Values object and hands it to Accelerator::make at the end. A form that cannot
 * be read as measurements counts as absent, which is what starts the fallback.
 */
#include "DovArerevid/legacy/AcceleratorArchivable.hpp"

#include "CustomUnits/units/Dimension+KeyedArchive.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/legacy/ArchivedWaveform.hpp"

namespace DovArerevid {

namespace {

using Object = Support::KeyedArchiveObject;

// An NSMeasurement whose unit is of the kind's class.
template <typename Kind> std::optional<CustomUnits::Measurement<Kind>> measurement(const Object& object) {
    try {
        if (object.isNull() || object.className() != "NSMeasurement") return std::nullopt;
        const auto unit = object.decodeObject("NS.unit");
        // The unit's class must match the requested kind, so a mass stored under a speed key is
        // rejected instead of being read as a number of the wrong dimension.
        if (unit.className() != CustomUnits::ArchiveClass<Kind>::name) return std::nullopt;
        return CustomUnits::Measurement<Kind>(object.decodeDouble("NS.value"), CustomUnits::unarchiveUnit<Kind>(unit));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An array member all of whose elements are measurements of the kind.
template <typename Kind>
std::optional<std::vector<CustomUnits::Measurement<Kind>>> measurements(LegacyUnarchiver& archive, const Object& object,
                                                                        std::string_view key) {
    const auto elements = archive.elements(object, key);
    if (!elements) return std::nullopt;
    std::vector<CustomUnits::Measurement<Kind>> list;
    for (const auto& element : *elements) {
        auto value = measurement<Kind>(element);
        // One unreadable element rejects the whole list, since skipping it would shift the
        // positions of the others. An empty array is a valid, empty list and stops any fallback.
        if (!value) return std::nullopt;
        list.push_back(std::move(*value));
    }
    return list;
}

// "K2" as measurements, else "K1" as numbers in the legacy unit, else "K" as
// a Float followed by a zero.
template <typename Kind, typename Make>
std::vector<CustomUnits::Measurement<Kind>> threeStep(LegacyUnarchiver& archive, const Object& object,
                                                      const std::string& key, Make make) {
    // For "speedQD" the keys tried are "speedQD2", "speedQD1" and then "speedQD". The first two
    // may yield lists of any length.
    if (auto list = measurements<Kind>(archive, object, key + "2")) return std::move(*list);
    if (auto numbers = archive.doubles(object, key + "1")) {
        std::vector<CustomUnits::Measurement<Kind>> list;
        for (double value : *numbers)
            list.push_back(make(value));
        return list;
    }
    // The oldest form has a single value, and the added zero makes it a pair: a stored 5.5 under
    // "speedQD" becomes 5.5 km/s and 0 km/s.
    return {make(double(LegacyUnarchiver::decodeFloat(object, key))), make(0)};
}

// "K2" as one measurement, else "K" as a Double in the legacy unit.
template <typename Kind, typename Make>
CustomUnits::Measurement<Kind> twoStep(const Object& object, const std::string& key, Make make) {
    // A member that exists but is no measurement of this kind also falls through to the plain
    // number.
    if (const auto member = LegacyUnarchiver::memberObject(object, key + "2"))
        if (auto value = measurement<Kind>(*member)) return std::move(*value);
    return make(LegacyUnarchiver::decodeDouble(object, key));
}

// The flag must match how the plain numbers were stored, Float or Double; the constructor reads
// edge times as Float and feature times as Double. If neither form can be read the list is empty.
std::vector<Duration> durations(LegacyUnarchiver& archive, const Object& object, const std::string& key,
                                bool floatNumbers) {
    if (auto list = measurements<CustomUnits::UnitDuration>(archive, object, key + "2")) return std::move(*list);
    std::vector<Duration> list;
    if (floatNumbers) {
        if (const auto numbers = archive.floats(object, key))
            for (float value : *numbers)
                list.push_back(CustomUnits::seconds(value));
    } else if (const auto numbers = archive.doubles(object, key)) {
        for (double value : *numbers)
            list.push_back(CustomUnits::seconds(value));
    }
    return list;
}

LabProcessingMethod processingMethod(const Object& object) {
    const auto member = LegacyUnarchiver::memberObject(object, "processingMethod");
    if (!member) return LabProcessingMethod::unprocessed;
    try {
        const auto bytes = member->data();
        // The method is the first byte of a data object, with empty data read as 0. Values up to 6
        // are cast directly, so the enumeration's numbering has to stay as archived; 7 or more
        // gives unprocessed.
        const int method = bytes.empty() ? 0 : bytes.front();
        return method <= 6 ? LabProcessingMethod(method) : LabProcessingMethod::unprocessed;
    } catch (const std::exception&) {
        return LabProcessingMethod::unprocessed;
    }
}

} // namespace

AcceleratorArchivable::AcceleratorArchivable(LegacyUnarchiver& archive, const Object& object) {
    // Registered before the waveform member is read, so that the archived class name resolves to
    // the ArchivedWaveform reader.
    archive.registerClass("Waveform.Waveform", LegacyClass::waveform);
    Accelerator::Values values;
    if (const auto waveform = archive.member<ArchivedWaveform>(object, "waveform"))
        values.waveform = waveform->waveform();
    // The legacy units are part of the old format and differ between the groups: plain QD speeds
    // are in km/s, plain PSU speeds in m/s.
    values.speedQD = threeStep<CustomUnits::UnitSpeed>(archive, object, "speedQD", CustomUnits::kilometersPerSecond);
    values.massQD = threeStep<CustomUnits::UnitMass>(archive, object, "massQD", CustomUnits::kilograms);
    values.radiusQD = threeStep<CustomUnits::UnitLength>(archive, object, "radiusQD", CustomUnits::meters);
    values.chargeQD = threeStep<CustomUnits::UnitElectricCharge>(archive, object, "chargeQD", CustomUnits::coulombs);
    values.featureCharge =
        threeStep<CustomUnits::UnitElectricCharge>(archive, object, "featureCharge", CustomUnits::coulombs);
    values.speedPSU = twoStep<CustomUnits::UnitSpeed>(object, "speedPSU", CustomUnits::metersPerSecond);
    values.radiusPSU = twoStep<CustomUnits::UnitLength>(object, "radiusPSU", CustomUnits::meters);
    values.chargePSU = twoStep<CustomUnits::UnitElectricCharge>(object, "chargePSU", CustomUnits::coulombs);
    values.eventTime = LegacyUnarchiver::decodeDouble(object, "eventTime");
    values.edgeTime = durations(archive, object, "edgeTime", true);
    values.featureTimes = durations(archive, object, "featureTimes", false);
    values.edgeS2N = archive.floats(object, "edgeS2N").value_or(std::vector<float>{});
    values.featureEdgeIndex = archive.integers(object, "featureEdgeIndex").value_or(std::vector<int64_t>{});
    values.featureEdgeSegments =
        archive.floatLists(object, "featureEdgeSegments").value_or(std::vector<std::vector<float>>{});
    values.featureFit = archive.floatLists(object, "featureFit").value_or(std::vector<std::vector<float>>{});
    values.isIncomplete = LegacyUnarchiver::decodeBool(object, "isIncomplete");
    // The PSU mass and identifier are not read from the record; they get fixed neutral values.
    values.massPSU = CustomUnits::kilograms(0);
    values.identifierPSU = "";
    values.dataProcessingMethod = processingMethod(object);
    accelerator_ = Accelerator::make(std::move(values));
}

} // namespace DovArerevid
