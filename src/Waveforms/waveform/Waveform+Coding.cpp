// The stored form of a waveform: one keyed record, the same in property lists
// and JSON. Sample arrays are little-endian byte blocks without a header (two
// bytes per DN, four per float); optional values are written as null, except
// "rawCompressionFactor", which is left out when absent. Reading still
// understands the legacy keys "saturated", "convert2physicalUnit" and the
// integer model under "fitModel".

#include <bit>
#include <cstring>

#include "NumericalMethods/fitting/ParameterInfo+Coding.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

namespace {

// Each value is reinterpreted as an unsigned integer of its own size and its bytes are shifted out
// lowest first, so the block does not depend on the byte order of the machine: the DN 0x1234
// becomes the bytes 34 12. Floats keep their exact bit pattern. bit_cast needs equal sizes on both
// sides, so only element types of two or four bytes compile.
template <typename T>
Support::Data packed(const std::vector<T>& values) {
    Support::Data data;
    data.resize(values.size() * sizeof(T));
    for (size_t i = 0; i < values.size(); ++i) {
        auto bits = std::bit_cast<std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>(values[i]);
        for (size_t b = 0; b < sizeof(T); ++b) data[i * sizeof(T) + b] = uint8_t(bits >> (8 * b));
    }
    return data;
}

// Whole samples only: a trailing partial sample is dropped.
template <typename T>
std::vector<T> unpacked(const Support::Data& data) {
    using Bits = std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>;
    // The integer division does the dropping: seven bytes read as floats give one value, and the
    // last three bytes are never touched.
    std::vector<T> values(data.size() / sizeof(T));
    for (size_t i = 0; i < values.size(); ++i) {
        Bits bits = 0;
        // The byte is widened to Bits before the shift, so that the top byte of a float is not
        // shifted into the sign bit of an int. The bytes 34 12 give 0x0034 | 0x1200 = 0x1234, the
        // inverse of packed.
        for (size_t b = 0; b < sizeof(T); ++b) bits |= Bits(Bits(data[i * sizeof(T) + b]) << (8 * b));
        values[i] = std::bit_cast<T>(bits);
    }
    return values;
}

} // namespace

// Nearly everything is taken from the one copy v. The start times, the steps and the conversion
// method come from their accessors instead, and decode likewise puts these three into Contents
// rather than into Values. A key added here needs its counterpart in decode, read through
// decodeIfPresent if older records are to stay readable.
void Waveform::encode(Support::Encoder& encoder) const {
    const Values v = values();
    auto c = encoder.keyedContainer();
    c.encode("uuid", v.uuid);
    c.encodeOrNil("identifier", v.identifier);
    c.encode("id", v.id);
    c.encode("name", v.name);
    c.encode("shortName", v.shortName);
    c.encode("t0", t0());
    c.encode("dt", dt());
    c.encode("gain", v.gain);
    // Absent DN samples leave out the key altogether instead of writing null; decode asks for it
    // with decodeIfPresent and then leaves the field alone. The physical amplitudes below are
    // handled the same way.
    if (v.amplitudeDN) c.encode("amplitudeDN", packed(*v.amplitudeDN));
    c.encode("maximumDNvalue", v.maximumDNvalue);
    // The raw amplitudes are a plain vector, not an optional, so empty stands for absent and no
    // key is written.
    if (!v.rawAmplitudesUnsafe.empty()) c.encode("amplitude", packed(v.rawAmplitudesUnsafe));
    if (v.physicalAmplitudesUnsafe) c.encode("physicalAmplitudes", packed(*v.physicalAmplitudesUnsafe));
    c.encodeOrNil("scopeFileHigh", v.scopeFileHigh);
    c.encodeOrNil("scopeFileLow", v.scopeFileLow);
    c.encodeOrNil("creationTime", v.creationTime);
    c.encodeOrNil("preProcessingShrinking", v.preProcessingShrinking);
    c.encodeOrNil("preProcessingDenoising", v.preProcessingDenoising);
    c.encode("issues", v.issues);
    c.encode("method", v.method);
    c.encode("baseLine", v.baseLine);
    c.encode("rmsNoise", v.rmsNoise);
    c.encode("features", v.features);
    c.encode("trendingModel", v.trendingModel);
    c.encodeOrNil("trendingModelParameters", v.trendingModelParameters);
    c.encode("minLowGainAmplitude", v.minLowGainAmplitude);
    c.encode("scopeStartOffset", v.scopeStartOffset);
    // The model goes under its own key because "fitModel" is reserved for the legacy form. decode
    // looks for "fitModel" first, so writing both would hide this one.
    c.encode("fitModelWithUser", v.fitModel);
    c.encodeOrNil("fitParametersInfo", v.fitParametersInfo);
    c.encodeOrNil("fitParameters", v.fitParameters);
    c.encodeOrNil("fitParameterUncertainties", v.fitParameterUncertainties);
    c.encodeOrNil("fitChi2", v.fitChi2);
    c.encode("isFitted", v.isFitted);
    c.encode("diffT0", v.diffT0);
    c.encode("diffDt", v.diffDt);
    c.encode("alpha", v.alpha);
    c.encode("diffAmplitude", v.diffAmplitude);
    c.encode("isEquidistant", v.isEquidistant);
    c.encodeOrNil("sampleTimes", v.sampleTimes);
    c.encode("isInverted", v.isInverted);
    c.encode("changedGain", v.changedGain);
    c.encode("rawDataSource", v.rawDataSource);
    c.encode("rawDataConversionMethod", rawDataConversionMethod());
    c.encode("conversionFactor", v.conversionFactor);
    c.encode("conversionTable", v.conversionTable);
    // The map is flattened into one list in which each raw parameter code is followed by its
    // value, so two parameters give four elements. decode depends on this alternation and on the
    // even count that follows from it.
    c.withEncoder("physicalAmplitudeParameters", [&](Support::Encoder& e) {
        auto list = e.unkeyedContainer();
        for (const auto& [parameter, value] : v.physicalAmplitudeParametersUnsafe) {
            list.encode(Support::rawValue(parameter));
            list.encode(value);
        }
    });
    c.encodeOrNil("noiseModel", v.noiseModel);
    c.encodeOrNil("physicalAmplitude2ions", v.physicalAmplitude2ions);
    c.encode("artifacts", v.artifacts);
    c.encodeOrNil("gridFeatureParameters", v.gridFeatureParameters);
    c.encode("isSelected", v.isSelected);
    if (v.rawCompressionFactor) c.encode("rawCompressionFactor", *v.rawCompressionFactor);
}

// The record is collected in a Contents first, and make turns it into a waveform at the end. What
// has no place in Values, such as the uuid, the time base and the legacy saturation flag, travels
// in Contents itself. The legacy conversion factor is held back in a local and applied last.
std::shared_ptr<Waveform> Waveform::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Contents contents;
    Values& v = contents.values;
    // Kept optional, so a record without a uuid reaches make with the field empty.
    contents.uuid = c.decodeIfPresent<Support::UUID>("uuid");
    v.identifier = c.decodeIfPresent<std::string>("identifier");
    c.decode("id", v.id);
    c.decode("name", v.name);
    c.decode("shortName", v.shortName);
    c.decode("t0", contents.t0);
    c.decode("dt", contents.dt);
    c.decode("gain", v.gain);
    if (auto dn = c.decodeIfPresent<Support::Data>("amplitudeDN")) v.amplitudeDN = unpacked<uint16_t>(*dn);
    c.decodeIfPresent("maximumDNvalue", v.maximumDNvalue);
    if (auto raw = c.decodeIfPresent<Support::Data>("amplitude")) v.rawAmplitudesUnsafe = unpacked<float>(*raw);
    if (auto physical = c.decodeIfPresent<Support::Data>("physicalAmplitudes"))
        v.physicalAmplitudesUnsafe = unpacked<float>(*physical);
    v.scopeFileHigh = c.decodeIfPresent<URL>("scopeFileHigh");
    v.scopeFileLow = c.decodeIfPresent<URL>("scopeFileLow");
    v.creationTime = c.decodeIfPresent<Support::Date>("creationTime");
    v.preProcessingShrinking = c.decodeIfPresent<int64_t>("preProcessingShrinking");
    v.preProcessingDenoising = c.decodeIfPresent<int64_t>("preProcessingDenoising");
    // A record without this legacy flag counts as not saturated. The flag is handed to make
    // through Contents because encode has no key for it.
    contents.saturated = c.decodeIfPresent<bool>("saturated").value_or(false);
    c.decodeIfPresent("issues", v.issues);
    c.decode("method", v.method);
    // Only read here; it is applied through a setter, which needs the finished waveform.
    const auto convert2physicalUnit = c.decodeIfPresent<double>("convert2physicalUnit");
    c.decode("baseLine", v.baseLine);
    c.decode("rmsNoise", v.rmsNoise);
    c.decode("features", v.features);
    c.decode("trendingModel", v.trendingModel);
    v.trendingModelParameters = c.decodeIfPresent<std::vector<float>>("trendingModelParameters");
    c.decode("minLowGainAmplitude", v.minLowGainAmplitude);
    c.decode("scopeStartOffset", v.scopeStartOffset);
    // The legacy key wins when it is present, and "fitModelWithUser" is then not read. A legacy
    // model that fromCompat cannot translate becomes a default WaveformModel instead of failing
    // the whole record.
    if (auto compat = c.decodeIfPresent<WaveformModelCompat>("fitModel"))
        v.fitModel = WaveformModel::fromCompat(*compat).value_or(WaveformModel());
    else
        c.decode("fitModelWithUser", v.fitModel);
    v.fitParametersInfo = c.decodeIfPresent<ParameterList>("fitParametersInfo");
    v.fitParameters = c.decodeIfPresent<std::vector<double>>("fitParameters");
    v.fitParameterUncertainties = c.decodeIfPresent<std::vector<double>>("fitParameterUncertainties");
    v.fitChi2 = c.decodeIfPresent<double>("fitChi2");
    c.decode("isFitted", v.isFitted);
    c.decode("diffT0", v.diffT0);
    c.decode("diffDt", v.diffDt);
    c.decode("alpha", v.alpha);
    c.decode("diffAmplitude", v.diffAmplitude);
    c.decodeIfPresent("isEquidistant", v.isEquidistant);
    v.sampleTimes = c.decodeIfPresent<std::vector<double>>("sampleTimes");
    c.decodeIfPresent("isInverted", v.isInverted);
    c.decodeIfPresent("changedGain", v.changedGain);
    c.decodeIfPresent("rawDataSource", v.rawDataSource);
    c.decodeIfPresent("rawDataConversionMethod", contents.rawDataConversionMethod);
    c.decodeIfPresent("conversionFactor", v.conversionFactor);
    c.decodeIfPresent("conversionTable", v.conversionTable);
    c.withDecoder("physicalAmplitudeParameters", [&](const Support::Decoder& d) {
        // A null in place of the list leaves the parameter map as it is.
        if (d.decodeNil()) return;
        auto list = d.unkeyedContainer();
        // Checked before the loop, because each pass takes two elements and tests for the end only
        // once.
        if (list.count() % 2 != 0) d.throwDataCorrupted("physicalAmplitudeParameters holds an odd number of values");
        while (!list.isAtEnd()) {
            const auto code = list.decode<int64_t>();
            const auto value = list.decode<float>();
            const auto parameter = Support::fromRaw<Parameter>(code);
            // An unknown code rejects the record instead of being skipped, so no parameter is lost
            // silently.
            if (!parameter) d.throwDataCorrupted("Unknown waveform parameter " + std::to_string(code));
            // If a code occurs twice, the later value replaces the earlier one.
            v.physicalAmplitudeParametersUnsafe[*parameter] = value;
        }
    });
    v.noiseModel = c.decodeIfPresent<WaveformNoise>("noiseModel");
    v.physicalAmplitude2ions = c.decodeIfPresent<double>("physicalAmplitude2ions");
    c.decodeIfPresent("artifacts", v.artifacts);
    v.gridFeatureParameters = c.decodeIfPresent<GridParameters>("gridFeatureParameters");
    c.decodeIfPresent("isSelected", v.isSelected);
    v.rawCompressionFactor = c.decodeIfPresent<double>("rawCompressionFactor");

    // v refers into contents, so it must not be used after this move. convert2physicalUnit is a
    // separate local and is still valid.
    auto waveform = make(std::move(contents));
    if (convert2physicalUnit) waveform->setConvert2physicalUnit(*convert2physicalUnit);
    return waveform;
}

} // namespace Waveforms
