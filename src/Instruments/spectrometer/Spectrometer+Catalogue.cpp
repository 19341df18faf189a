/*
 * Reads a property list of instrument entries and builds spectrometers from them. A lookup by id
 * loads all entries of the file, takes the first with that id, converts it field by field and
 * copies the result into a fresh spectrometer. Unusable input mostly turns into defaults: a bad
 * file counts as having no entries, and a bad value takes a fallback or leaves the initial one.
 * Only an unknown catalogue location is thrown as an error here. The fixed identifiers at the end
 * stand apart from this path.
 */
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"

#include <fstream>
#include <iterator>

#include "Instruments/definitions/CatalogueValues.hpp"
#include "Instruments/definitions/InstrumentError.hpp"
#include "Instruments/spectrometer/SpectrometerError.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Instruments {

namespace {

using Dictionary = Support::CodingValue::Dictionary;
using Kind = Support::CodingValue::Kind;

// The dictionaries of a list, or none when any element is not a dictionary.
std::optional<std::vector<const Dictionary*>> dictionaries(const Dictionary& entry, std::string_view key) {
    const auto* list = Catalogue::array(entry, key);
    if (!list) return std::nullopt;
    // Holds pointers to the entry's own elements, so the result must not be used after the entry
    // is gone.
    std::vector<const Dictionary*> result;
    for (const auto& element : *list) {
        if (element.kind() != Kind::dictionary) return std::nullopt;
        result.push_back(&element.dictionary());
    }
    // A list that is present but empty gives an empty vector, not nullopt. Callers that write only
    // on a value therefore do write it.
    return result;
}

// All or nothing: a list of 0, 50 and a text gives nullopt, not the two numbers.
template <typename T>
std::optional<std::vector<T>> numbers(const Dictionary& entry, std::string_view key) {
    const auto* list = Catalogue::array(entry, key);
    if (!list) return std::nullopt;
    std::vector<T> result;
    for (const auto& element : *list) {
        if (!element.isNumber()) return std::nullopt;
        // Each number passes through double first, so for T = float it is rounded to the nearest
        // float.
        result.push_back(T(element.numberAsDouble()));
    }
    return result;
}

// Falls back in two steps: a missing or unknown code gives the object of `fallback`, and if that
// is unknown too, a default SpiceObject. It never fails, unlike the decoder of the keyed form.
Spice::SpiceObject spiceObject(std::optional<int64_t> code, int64_t fallback) {
    if (code)
        if (auto object = Spice::SpiceObject::fromRawValue(*code)) return *object;
    return Spice::SpiceObject::fromRawValue(fallback).value_or(Spice::SpiceObject());
}

} // namespace

// Starts from the values of make(). Fields written through value_or are overwritten even when the
// key is missing, while those written under an if keep their initial value.
std::shared_ptr<Spectrometer> spectrometerFromCatalogEntry(const Dictionary& e) {
    using namespace Catalogue;
    auto s = Spectrometer::make();
    // Text that does not parse as a UUID leaves the identifier from make() in place.
    if (auto uuid = Support::UUID::parse(text(e, "uuid").value_or(""))) s->uuid.write(*uuid);
    s->name.write(text(e, "name").value_or("?"));
    s->family.write(text(e, "family").value_or("?"));
    s->version.write(integer(e, "version").value_or(0));
    const auto type = text(e, "spectrometerType").value_or("");
    // The match is exact and case-sensitive, so "Linear" gives unknown.
    s->spectrometerType.write(type == "linear"       ? SpectrometerType::linear
                              : type == "reflectron" ? SpectrometerType::reflectron
                                                     : SpectrometerType::unknown);
    const auto polarity = text(e, "polarity").value_or("");
    // There is no unknown polarity: anything but "negative" and "dual" gives positive.
    s->polarity.write(polarity == "negative" ? Support::Polarity::negative
                      : polarity == "dual"   ? Support::Polarity::dual
                                             : Support::Polarity::positive);
    const auto sensor = text(e, "sensorType").value_or("");
    s->sensorType.write(sensor == "multiplier"          ? SensorType::multiplier
                        : sensor == "microChannelPlate" ? SensorType::microChannelPlate
                        : sensor == "channeltron"       ? SensorType::channeltron
                                                        : SensorType::unknown);
    s->sensorIdentifier.write(text(e, "sensorIdentifier").value_or("?"));
    s->sensorResponseTime.write(float(number(e, "sensorResponseTime").value_or(0)));
    s->sensorGain.write(float(number(e, "sensorGain").value_or(0)));
    s->dynodesNumber.write(integer(e, "dynodesNumber").value_or(0));
    // Stages are built only for two or more channels; a count of 1 or a missing key leaves the
    // initial stages. A count of 3 gives stages numbered 1, 2 and 3.
    if (const auto channels = integer(e, "dynodeChannels"); channels && *channels > 1) {
        std::vector<GainStageDefinition> stages;
        for (int64_t nr = 1; nr <= *channels; ++nr) {
            GainStageDefinition stage;
            stage.nr = nr;
            stages.push_back(std::move(stage));
        }
        s->dynodesDefinition.write(std::move(stages));
    }
    s->targetMaterial.write(text(e, "targetMaterial").value_or("?"));
    s->impactTarget.write(integer(e, "impactTarget").value_or(0));
    // Compares the optional itself: a missing key is unequal to the text and gives spectrum.
    s->referenceTime.write(text(e, "referenceTime") == "triggerTime" ? ReferenceTime::triggerTime
                                                                     : ReferenceTime::spectrum);
    s->hasTimeRange.write(boolean(e, "hasTimeRange").value_or(false));
    // Flag and range are independent: a range is taken even if its flag is false, and an unusable
    // list keeps the initial range.
    if (auto range = numbers<double>(e, "timeRange")) s->timeRange.write(*range);
    s->hasMassRange.write(boolean(e, "hasMassRange").value_or(false));
    if (auto range = numbers<double>(e, "massRange")) s->massRange.write(*range);
    if (auto stretch = text(e, "stretchParameterType"))
        s->stretchParameterType.write(*stretch == "variable" ? StretchParameterType::variable
                                      : *stretch == "script" ? StretchParameterType::script
                                                             : StretchParameterType::fix);
    // Must stay after the block above, because this key wins when both are present: "script"
    // together with a false here ends as fix.
    if (auto variable = boolean(e, "variableStretchParameter"))
        s->stretchParameterType.write(*variable ? StretchParameterType::variable : StretchParameterType::fix);
    s->stretchParameter.write(number(e, "stretchParameter").value_or(0));
    s->hasAdcNoise.write(boolean(e, "hasAdcNoise").value_or(false));
    s->adcNoise.write(numbers<float>(e, "adcNoise").value_or(std::vector<float>{}));
    s->hasPreprocessedData.write(boolean(e, "hasPreprocessedData").value_or(false));
    if (const auto* spectrum = dictionary(e, "spectrumDefinition"))
        s->spectrumDefinition.write(WaveformDefinition::fromCatalogue(*spectrum));
    Artefacts artefacts;
    // dictionaries serves only as a check that each element is a dictionary. The loop runs over
    // the original list because fromDictionary takes the element itself.
    if (const auto* list = array(e, "artefacts"); list && dictionaries(e, "artefacts"))
        for (const auto& element : *list) artefacts.push_back(Waveforms::ArtefactDefinition::fromDictionary(element));
    s->artefacts.write(std::move(artefacts));
    s->isArticulatable.write(boolean(e, "isArticulatable").value_or(false));
    s->sensitiveAreaTable.write(text(e, "sensitiveAreaTable").value_or(""));
    s->sensitiveArea.write(float(number(e, "sensitiveArea").value_or(0)));
    s->needsLabData.write(boolean(e, "needsLabData").value_or(false));
    s->accelerationLength.write(number(e, "accelerationLength").value_or(0));
    s->reflectronLength.write(number(e, "reflectronLength").value_or(0));
    std::vector<WaveformDefinition> auxiliary;
    // One element of another kind empties the whole list. The pointers lead into e, not into the
    // temporary vector, which the loop keeps alive.
    for (const auto* d : dictionaries(e, "auxiliaryDefinitions").value_or(std::vector<const Dictionary*>{}))
        auxiliary.push_back(WaveformDefinition::fromCatalogue(*d));
    s->auxiliaryDefinitions.write(std::move(auxiliary));
    std::vector<ElectrodeDefinition> electrodes;
    for (const auto* d : dictionaries(e, "electrodeDefinitions").value_or(std::vector<const Dictionary*>{}))
        electrodes.emplace_back(*d);
    s->electrodeDefinitions.write(std::move(electrodes));
    s->needsSpiceData.write(boolean(e, "needsSpiceData").value_or(false));
    s->spiceSC.write(spiceObject(integer(e, "spiceSC"), -82));
    s->spiceOrigin.write(spiceObject(integer(e, "spiceOrigin"), 699));
    // Written only when the list is usable; otherwise the initial value stays, whereas the two
    // lists above are written empty.
    if (auto observables = dictionaries(e, "orbitObservables")) {
        std::vector<Spice::SpiceItem> items;
        for (const auto* d : *observables) items.push_back(Spice::SpiceItem::fromDictionary(*d));
        s->orbitObservables.write(std::move(items));
    }
    return s;
}

std::vector<Dictionary> catalogEntries(const std::filesystem::path& catalogue) {
    std::ifstream in(catalogue, std::ios::binary);
    if (!in) return {};
    // Stream buffer iterators read raw bytes without skipping whitespace. The extra parentheses
    // keep the line from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A parse error ends as no entries, so the lookup by id then yields a default spectrometer
    // instead of an exception.
    try {
        const auto root = Support::PropertyListSerialization::value(bytes);
        if (root.kind() != Kind::array) return {};
        std::vector<Dictionary> entries;
        for (const auto& element : root.array()) {
            // Drops the entries already collected too: a dictionary followed by a number gives
            // none.
            if (element.kind() != Kind::dictionary) return {};
            entries.push_back(element.dictionary());
        }
        return entries;
    } catch (const std::exception&) {
        return {};
    }
}

std::shared_ptr<Spectrometer> spectrometerFromCatalog(int64_t catalogID, const std::filesystem::path& catalogue) {
    auto s = Spectrometer::make();
    for (const auto& entry : catalogEntries(catalogue)) {
        // The id is compared as an optional, so an entry without an integer id never matches, not
        // even for catalogID 0.
        if (entry.entries().empty() || Catalogue::integer(entry, "id") != catalogID) continue;
        s->copyFrom(*spectrometerFromCatalogEntry(entry));
        // Without this, a later entry with the same id would be copied over the first.
        break;
    }
    return s;
}

std::shared_ptr<Spectrometer> spectrometerFromCatalog(int64_t catalogID) {
    const auto& location = spectrometersCatalogURL();
    // Thrown only when there is no location. A known location whose file cannot be opened still
    // gives the default spectrometer.
    if (!location) throw SpectrometerError::fileDoesNotExist("Could not locate the spectrometers plist!");
    return spectrometerFromCatalog(catalogID, *location);
}

namespace BuiltInIdentifier {
namespace {
// Only called with the literals below, which parse.
Support::UUID fixed(const char* text) { return Support::UUID::parse(text).value_or(Support::UUID::nil()); }
} // namespace
// The static is parsed once, on the first call, and the reference stays valid until the program
// ends. Being local, it does not depend on the initialization order of other files. The functions
// below follow the same pattern. A mistyped literal would give the nil UUID, not an error.
const Support::UUID& tavo() {
    static const Support::UUID id = fixed("D521CB3F-B505-4714-8E4C-2FCE146FCC40");
    return id;
}
const Support::UUID& qor() {
    static const Support::UUID id = fixed("4DC7F89D-3C73-41CB-9AF5-02BBBA60DEF3");
    return id;
}
const Support::UUID& ruma() {
    static const Support::UUID id = fixed("1A9670A6-16C0-4795-BDDA-73A5C6592EFF");
    return id;
}
const Support::UUID& spare1() {
    static const Support::UUID id = fixed("81354F21-13A7-4C29-97E4-419220D39957");
    return id;
}
const Support::UUID& spare2() {
    static const Support::UUID id = fixed("43F3D486-C449-4E8C-BB41-8C34DCAE49D7");
    return id;
}
} // namespace BuiltInIdentifier

} // namespace Instruments
