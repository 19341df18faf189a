// Waveforms and features of older documents, stored as keyed-archive objects
// ("Waveform.Waveform" / "Spectrum.Waveform", "Waveform.Feature" /
// "Spectrum.Feature"). Missing keys and values of another type read as the
// fallbacks; the archive is never written any more.

#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

namespace {

using Support::KeyedArchiveObject;

// The member as an object of the expected kind, or nothing.
template <typename T, typename F>
std::optional<T> member(const KeyedArchiveObject& object, std::string_view key, F&& read) {
    // The lookup and the read share one try block, so a member that throws in either costs only
    // its own value and not the whole waveform.
    try {
        const auto value = object.decodeObject(key);
        if (value.isNull()) return std::nullopt;
        return read(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> string(const KeyedArchiveObject& o, std::string_view key) {
    return member<std::string>(o, key, [](const KeyedArchiveObject& v) { return v.string(); });
}

std::optional<std::vector<double>> numbers(const KeyedArchiveObject& o, std::string_view key) {
    return member<std::vector<double>>(o, key, [](const KeyedArchiveObject& v) {
        std::vector<double> values;
        // An element that throws drops the whole list, not just itself, so the remaining numbers
        // never shift to other positions.
        for (const auto& element : v.arrayElements()) values.push_back(element.number());
        return values;
    });
}

std::optional<Support::Data> data(const KeyedArchiveObject& o, std::string_view key) {
    return member<Support::Data>(o, key, [](const KeyedArchiveObject& v) { return v.data(); });
}

// An archived NSURL: its "NS.relative" string (with "NS.base" when present), or a plain string.
std::optional<URL> url(const KeyedArchiveObject& o, std::string_view key) {
    return member<URL>(o, key, [](const KeyedArchiveObject& v) {
        if (v.className().empty()) return URL{v.string()};
        std::string text = v.decodeObject("NS.relative").string();
        const auto base = v.decodeObject("NS.base");
        // The base is put in front as plain text, so "data/" and "run1" give "data/run1"; a base
        // of the base itself is not followed.
        if (!base.isNull() && !base.className().empty()) text = base.decodeObject("NS.relative").string() + text;
        return URL{text};
    });
}

// A number member read as NSCoder does: 0 when missing or not a number.
double scalar(const KeyedArchiveObject& o, std::string_view key) {
    try {
        return o.decodeDouble(key);
    } catch (const std::exception&) {
        return 0;
    }
}
int64_t integer(const KeyedArchiveObject& o, std::string_view key) {
    try {
        return o.decodeInteger(key);
    } catch (const std::exception&) {
        return 0;
    }
}
bool boolean(const KeyedArchiveObject& o, std::string_view key) {
    try {
        return o.decodeBool(key);
    } catch (const std::exception&) {
        return false;
    }
}

// Class names accepted for an archived feature. Entries of other classes are skipped while the
// features are read, so a further name has to be added here.
bool isFeatureClass(const std::string& name) {
    return name == "Waveform.Feature" || name == "Spectrum.Feature" || name == "FeatureArchivable";
}

} // namespace

// Missing members do not fail the feature: texts become empty and numbers 0.
Feature Waveform::featureFromArchivedObject(const KeyedArchiveObject& object) {
    Feature feature;
    feature.name = string(object, "name").value_or("");
    feature.symbol = string(object, "symbol").value_or("");
    feature.time = scalar(object, "time");
    feature.amplitude = scalar(object, "amplitude");
    return feature;
}

// Collects everything in plain contents first and builds the waveform from them near the end; only
// the conversion unit is set on the finished waveform.
std::shared_ptr<Waveform> Waveform::fromArchivedObject(const KeyedArchiveObject& o) {
    Contents contents;
    Values& v = contents.values;
    v.identifier = string(o, "identifier");
    v.id = integer(o, "id");
    v.name = string(o, "name").value_or("");
    v.shortName = string(o, "shortName").value_or("");
    contents.t0 = numbers(o, "t0").value_or(std::vector<double>{});
    contents.dt = numbers(o, "dt").value_or(std::vector<double>{});
    v.gain = float(scalar(o, "gain"));
    if (auto dn = data(o, "amplitudeDN")) {
        // Two bytes make one sample, low byte first whatever the host's byte order: 0x34, 0x12
        // gives 0x1234, or 4660. The integer division drops an odd byte at the end.
        std::vector<uint16_t> samples(dn->size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = uint16_t((*dn)[2 * i] | (uint16_t((*dn)[2 * i + 1]) << 8));
        v.amplitudeDN = std::move(samples);
    }
    if (auto raw = data(o, "amplitude")) {
        std::vector<float> samples(raw->size() / 4);
        for (size_t i = 0; i < samples.size(); ++i) {
            uint32_t bits = 0;
            // Builds the bit pattern low byte first: 00 00 80 3F gives 0x3F800000, which is 1.0 as
            // a float. The cast comes before the shift because a promoted int could overflow when
            // shifted by 24.
            for (size_t b = 0; b < 4; ++b) bits |= uint32_t((*raw)[4 * i + b]) << (8 * b);
            samples[i] = std::bit_cast<float>(bits);
        }
        v.rawAmplitudesUnsafe = std::move(samples);
    }
    v.scopeFileHigh = url(o, "scopeFileHigh");
    v.scopeFileLow = url(o, "scopeFileLow");
    v.creationTime = member<Support::Date>(o, "creationTime", [](const KeyedArchiveObject& d) { return d.date(); });
    // A missing key reads as 0 and is still stored as a present value; hasUnshrunkDN treats that 0
    // as unshrunk.
    v.preProcessingShrinking = integer(o, "preProcessingShrinking");
    v.preProcessingDenoising = integer(o, "preProcessingDenoising");
    contents.saturated = boolean(o, "saturated");
    v.method = integer(o, "method");
    v.baseLine = scalar(o, "baseLine");
    v.rmsNoise = scalar(o, "rmsNoise");

    try {
        const auto features = o.decodeObject("features");
        if (!features.isNull()) {
            const std::string className = features.className();
            // Matching a part of the class name covers both NSDictionary and NSMutableDictionary,
            // and likewise the array classes below.
            if (className.find("Dictionary") != std::string::npos) {
                for (const auto& [key, value] : features.dictionaryEntries())
                    if (isFeatureClass(value.className()))
                        v.features.insert_or_assign(key.string(), featureFromArchivedObject(value));
            } else if (className.find("Array") != std::string::npos) {
                for (const auto& element : features.arrayElements())
                    if (isFeatureClass(element.className())) {
                        Feature feature = featureFromArchivedObject(element);
                        // An array carries no keys, so the feature's own name becomes the key. Of
                        // several features with the same name, or with none, the last one stays.
                        v.features.insert_or_assign(feature.name, std::move(feature));
                    }
            }
        }
    } catch (const std::exception&) {
        // A failure partway through drops the features already read as well, so the waveform has
        // either the full set or none.
        v.features.clear();
    }

    const int64_t trend = integer(o, "detrendingModel");
    // A number that matches no known model falls back to none.
    v.trendingModel = Support::fromRaw<TrendingModel>(trend).value_or(TrendingModel::none);
    if (auto parameters = numbers(o, "detrendingModelParameters"))
        v.trendingModelParameters = std::vector<float>(parameters->begin(), parameters->end());
    v.minLowGainAmplitude = float(scalar(o, "minLowGainAmplitude"));
    v.scopeStartOffset = scalar(o, "scopeStartOffset");
    v.fitModel = WaveformModel::fromIndex(integer(o, "fitModel")).value_or(WaveformModel());
    // As with the number lists, one parameter that throws leaves the whole list absent.
    v.fitParametersInfo = member<ParameterList>(o, "fitParametersInfo", [](const KeyedArchiveObject& list) {
        ParameterList parameters;
        for (const auto& element : list.arrayElements())
            parameters.push_back(NumericalMethods::ParameterInfo::fromArchivedObject(element));
        return parameters;
    });
    v.fitParameters = numbers(o, "fitParameters");
    v.fitParameterUncertainties = numbers(o, "fitParameterUncertainties");
    v.isFitted = boolean(o, "isFitted");
    v.diffT0 = scalar(o, "diffT0");
    v.diffDt = scalar(o, "diffDt");
    v.alpha = scalar(o, "alpha");
    if (auto diff = numbers(o, "diffAmplitude")) v.diffAmplitude.assign(diff->begin(), diff->end());

    // These settings are fixed here and not looked up in the archive.
    v.maximumDNvalue = 65535;
    v.isEquidistant = true;
    // With this source the floats read from "amplitude" are the raw samples. DN samples from the
    // archive stay stored beside them, but isEmpty, rawAmplitudes and samplingPoints do not look
    // at them.
    v.rawDataSource = RawDataSource::waveform;
    v.isSelected = true;
    contents.rawDataConversionMethod = RawDataConversionMethod::none;
    auto waveform = make(std::move(contents));
    // An archive without the factor keeps the default conversion.
    if (o.containsValue("convert2physicalUnit")) {
        // scalar gives 0 for an unreadable value as well as for a stored 0; either way the default
        // conversion stays in place.
        const double unit = scalar(o, "convert2physicalUnit");
        if (unit != 0) waveform->setConvert2physicalUnit(unit);
    }
    return waveform;
}

} // namespace Waveforms
