/*
 * Rebuilds waveforms from database records in two stages. A shared start checks the record,
 * decompresses its samples, settles how raw and physical values relate and creates the waveform;
 * each public function then adds the flags, noise, times, features or fit that its kind needs.
 * Damaged blocks are collected in the issues object passed through the calls, while missing
 * mandatory properties and undecodable texts end the import of that waveform with an exception.
 * Later steps read what earlier ones stored, such as the raw data source and the fit, so their
 * order matters.
 */
#include "Instruments/definitions/Waveform+Remote.hpp"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "Instruments/definitions/RemoteEnumerations.hpp"
#include "NumericalMethods/fitting/ParameterInfo+Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Waveforms/waveform/ChangedGainContainer.hpp"
#include "remote-model/PayloadCodec.hpp"

namespace Instruments {

namespace {

using Waveforms::Waveform;
using F = Waveform::WaveformFeature;
using Method = Waveforms::RawDataConversionMethod;
using Source = Waveforms::RawDataSource;

// The blocks are copied byte for byte with no swapping, so a build for a big-endian machine has to
// stop here rather than yield wrong samples.
static_assert(std::endian::native == std::endian::little, "sample blocks are read as little-endian values");

// As many values as fit whole, copied in one piece.
template <typename T>
std::vector<T> values(const Support::Data& block) {
    // Integer division drops an incomplete last value: 10 bytes read as 4-byte floats give 2
    // values and ignore 2 bytes.
    std::vector<T> result(block.size() / sizeof(T));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes. Copying also avoids any demand on the block's alignment.
    if (!result.empty()) std::memcpy(result.data(), block.data(), result.size() * sizeof(T));
    return result;
}

// The block decompressed; a failure is reported and gives nothing.
std::optional<Support::Data> reportedBlock(const std::optional<Support::Data>& block,
                                           HaldenModels::CompressionAlgorithm algorithm,
                                           const WaveformDefinition& definition, InstrumentImportIssues& issues) {
    try {
        // An absent block returns nothing without a report; only a block that fails to decompress
        // adds an issue.
        return decompressedData(block, algorithm);
    } catch (const HaldenInstrumentError& error) {
        issues.addDamagedWaveform(definition.uuid, definition.shortName + ": " + error.what());
        return std::nullopt;
    }
}

// Selects the scaling in commonStart: described follows the definition's conversion method,
// gainStage scales by the conversion whatever that method is, and plain leaves amplitudes unscaled
// and ignores the record's DN samples.
enum class Kind { described, gainStage, plain };

// The checks, samples and waveform every kind starts with.
std::shared_ptr<Waveform> commonStart(const HaldenModels::HaldenWaveformDTO& dto, const WaveformDefinition& definition,
                                      Kind kind, InstrumentImportIssues& issues) {
    // These checks come before any block is touched, so a rejected record leaves no issue behind,
    // and the dereferences in the final make call are covered.
    if (!dto.startTime) throw HaldenInstrumentError::undefinedProperty("startTime");
    if (!dto.samplingTime) throw HaldenInstrumentError::undefinedProperty("samplingTime");
    if (!dto.id) throw HaldenInstrumentError::undefinedProperty("id");

    const Method method = definition.rawDataConversionMethod;
    // Amplitudes travel as physical values; under `factor` they become raw
    // ones again, under `table` and `none` they stay as they are.
    float amplitudeFactor = 1;
    // With a conversion of 2, a physical 0.5 becomes a raw 1.0, and the reciprocal 0.5 is handed
    // to the waveform below as its conversion factor. Both places must keep using the same
    // conversion.
    if ((kind == Kind::described && method == Method::factor) || kind == Kind::gainStage)
        amplitudeFactor = definition.conversion;

    std::vector<float> amplitudes;
    // An absent or damaged block leaves the amplitudes empty, and the waveform is still created.
    if (const auto block = reportedBlock(dto.amplitudes, dto.compression, definition, issues)) {
        amplitudes = values<float>(*block);
        if (amplitudeFactor != 1)
            for (float& a : amplitudes) a *= amplitudeFactor;
    }
    // Stays unset when the block is absent or damaged; a block too short for one value gives an
    // empty list instead.
    std::optional<std::vector<uint16_t>> amplitudesDN;
    if (kind != Kind::plain && dto.amplitudesDN)
        if (const auto block = reportedBlock(dto.amplitudesDN, dto.compression, definition, issues))
            amplitudesDN = values<uint16_t>(*block);

    float conversionFactor = 1;
    Source source = Source::waveform;
    Method waveformMethod = Method::factor;
    std::string table;
    switch (kind) {
    case Kind::described:
        // The conversion has to be non-zero here. Under table or none the factor stays 1, matching
        // the unscaled amplitudes above.
        if (method == Method::factor) conversionFactor = 1.0f / definition.conversion;
        source = definition.rawDataSource;
        waveformMethod = method;
        if (method == Method::table) table = definition.conversionTable;
        break;
    // The conversion table is passed along, but the method stays factor, in line with the scaling
    // applied to gain-stage amplitudes.
    case Kind::gainStage:
        conversionFactor = 1.0f / definition.conversion;
        source = definition.rawDataSource;
        table = definition.conversionTable;
        break;
    case Kind::plain: break;
    }
    return Waveform::make(std::move(amplitudes), std::move(amplitudesDN), *dto.startTime, *dto.samplingTime, *dto.id,
                          -1, std::string(), source, waveformMethod, conversionFactor, std::move(table));
}

void setNoise(Waveform& waveform, const HaldenModels::HaldenWaveformDTO& dto) {
    // A missing baseline or noise counts as 0.
    waveform.setPhysicalBaseline(float(dto.baseline.value_or(0)));
    waveform.setPhysicalRmsNoise(float(dto.rmsNoise.value_or(0)));
}

// Explicit sample times from the `times` block; without (or with fewer than
// two) the waveform stays equidistant.
void setTimes(Waveform& waveform, const HaldenModels::HaldenWaveformDTO& dto, const WaveformDefinition& definition,
              InstrumentImportIssues& issues) {
    std::vector<double> times;
    if (dto.times)
        if (const auto block = reportedBlock(dto.times, dto.compression, definition, issues))
            times = values<double>(*block);
    // A damaged block has already been reported by this point and ends up here like an absent one,
    // so the waveform falls back to its sampling time.
    if (times.size() < 2) {
        waveform.setIsEquidistant(true);
        return;
    }
    waveform.setSampleTimes(std::move(times));
}

// Stores each feature as a pair of time and amplitude, once physical and once raw. The raw data
// source set by commonStart decides where the raw amplitude comes from.
void setFeatures(Waveform& waveform, const HaldenModels::HaldenWaveformDTO& dto, const WaveformDefinition& definition) {
    struct Group {
        const std::optional<double>& amplitude;
        const std::optional<int64_t>& dn;
        const std::optional<double>& time;
        F physical;
        F raw;
    };
    const Group groups[] = {
        {dto.maximumAmplitude, dto.maximumAmplitudeDN, dto.maximumAmplitudeTime, F::physicalMaximumAmplitude,
         F::rawMaximumAmplitude},
        {dto.impactFeatureAmplitude, dto.impactFeatureAmplitudeDN, dto.impactFeatureTime, F::physicalImpactValue,
         F::rawImpactValue},
        {dto.gridFeatureAmplitude, dto.gridFeatureAmplitudeDN, dto.gridFeatureTime, F::physicalGridValue,
         F::rawGridValue},
        {dto.dustFeatureAmplitude, dto.dustFeatureAmplitudeDN, dto.dustFeatureTime, F::physicalDustValue,
         F::rawDustValue},
    };
    const bool dnSource = waveform.rawDataSource() == Source::dnSignal;
    const double baseline = dto.baseline.value_or(0);
    for (const auto& g : groups) {
        // A feature lacking its amplitude or time is left unset in both forms.
        if (!g.amplitude || !g.time) continue;
        waveform.setFeature(g.physical, std::vector<double>{*g.time, *g.amplitude});
        if (dnSource) {
            // A missing count leaves just the raw form unset; it is not calculated from the
            // physical amplitude.
            if (g.dn) waveform.setFeature(g.raw, std::vector<double>{*g.time, double(*g.dn)});
        } else {
            // Physical amplitudes count from the baseline, so it is added back before scaling:
            // amplitude 2, baseline 0.5 and conversion 4 give a raw 10. The baseline comes from
            // the record because setNoise has not run yet.
            waveform.setFeature(g.raw,
                                std::vector<double>{*g.time, (*g.amplitude + baseline) * double(definition.conversion)});
        }
    }
}

// The 10 % and 90 % points of a fitted auxiliary waveform.
void setFittedPercentPoints(Waveform& waveform, const WaveformDefinition& definition) {
    const auto rise = waveform.fittedRiseTime();
    const auto maximum = waveform.fittedMaximum();
    if (!rise || !maximum) return;
    const auto [t10, t90] = *rise;
    const double ymax = maximum->second;
    const double base = waveform.baseLine();
    // Raw levels are measured from zero, unless the definition has a dust charge feature; then
    // they start at the raw dust amplitude, or at the baseline if that is unset.
    double reference = 0;
    if (definition.auxiliaryHasDustChargeFeature) {
        const auto dust = waveform.rawDustValue();
        reference = dust ? (*dust)[1] : base;
    }
    // With base 10 and fitted maximum 90, a reference of 0 gives a span of 100 and levels 10 and
    // 90; a reference of 20 gives a span of 80 and levels 28 and 92.
    const double span = base + ymax - reference;
    waveform.setRaw10PercentAmplitude(Waveform::Pair{t10, reference + 0.1 * span});
    // The physical levels are plain fractions of the maximum amplitude, with no reference added: a
    // maximum of 5 gives 0.5 here and 4.5 below.
    if (const auto physical = waveform.physicalMaximumAmplitude())
        waveform.setPhysical10PercentAmplitude(Waveform::Pair{t10, 0.1 * (*physical)[1]});
    waveform.setRaw90PercentAmplitude(Waveform::Pair{t90, reference + 0.9 * span});
    if (const auto physical = waveform.physicalMaximumAmplitude())
        waveform.setPhysical90PercentAmplitude(Waveform::Pair{t90, 0.9 * (*physical)[1]});
}

template <typename T>
T decodedJSON(const std::string& text) {
    Support::JSONDecoder decoder;
    decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return decoder.decode<T>(std::string_view(text));
}

} // namespace

std::optional<Support::Data> decompressedData(const std::optional<Support::Data>& block,
                                              HaldenModels::CompressionAlgorithm algorithm) {
    if (!block) return std::nullopt;
    if (algorithm == HaldenModels::CompressionAlgorithm::none) return block;
    try {
        return HaldenModels::decompress(algorithm, *block);
    } catch (const std::exception& error) {
        // Rewrapping every standard exception in this type matters to reportedBlock, which catches
        // no other and would let the rest end the import.
        throw HaldenInstrumentError::waveformUncompressionFailed(std::string(HaldenModels::description(algorithm)) +
                                                                 " applied to Data(" + std::to_string(block->size()) +
                                                                 " bytes) caused error: " + error.what());
    }
}

std::shared_ptr<Waveform> waveform(const HaldenModels::HaldenWaveformDTO& dto, const WaveformDefinition& definition,
                                   std::optional<int64_t> preProcessingDenoising,
                                   std::optional<int64_t> preProcessingShrinking, bool isAuxiliary,
                                   InstrumentImportIssues& importIssues) {
    auto w = commonStart(dto, definition, Kind::described, importIssues);
    w->setIssues(Waveforms::WaveformIssues(dto.issues ? dto.issues->rawValue() : 0));
    w->setIsInverted(dto.isInverted.value_or(false));
    // Unlike the inverted flag, a missing selection counts as true.
    w->setIsSelected(dto.isSelected.value_or(true));
    w->setPreProcessingDenoising(preProcessingDenoising);
    w->setPreProcessingShrinking(preProcessingShrinking);
    if (isAuxiliary) {
        w->setId(channelIndex(definition.channel));
        // Features are stored as lists of two values, so the rise time is padded with a 0.
        if (dto.riseTime) w->setFeature(F::riseTime, std::vector<double>{*dto.riseTime, 0});
    }
    setFeatures(*w, dto, definition);
    setNoise(*w, dto);
    w->setTrendingModel(Remote::fromRemote(dto.baselineTrendModel));
    if (dto.baselineTrendModelParameters)
        w->setTrendingModelParameters(std::vector<float>(dto.baselineTrendModelParameters->begin(),
                                                         dto.baselineTrendModelParameters->end()));
    else
        w->setTrendingModelParameters(std::nullopt);
    const auto model = Remote::fromRemote(dto.fitModel);
    w->setFitModel(model);
    w->modify([&](Waveform::Values& v) {
        v.fitParameters = dto.fitParameters;
        v.fitParameterUncertainties = dto.fitParameterUncertainties;
        v.fitChi2 = dto.fitChi2;
        // Whether the waveform counts as fitted depends on the presence of parameters, not on the
        // model.
        v.isFitted = dto.fitParameters.has_value();
    });
    // The text is not even decoded when the model is none, so a malformed one can throw only where
    // a model exists.
    if (!model.isNone() && dto.fitParametersInfo)
        w->setFitParametersInfo(decodedJSON<Waveforms::WaveformModel::Parameters>(*dto.fitParametersInfo));
    setTimes(*w, dto, definition, importIssues);
    // Has to follow the features, noise and fit, since it reads the dust value, maximum amplitude,
    // baseline and fitted curve.
    if (isAuxiliary && w->isFitted()) setFittedPercentPoints(*w, definition);
    // A definition with fixed gain ignores any gain changes in the record.
    if (!definition.fixedGainRecording && dto.changedGain) {
        const auto gain = decodedJSON<Waveforms::ChangedGainContainer>(*dto.changedGain);
        w->setChangedGain(true);
        if (gain.qorGainSwitchTimes) w->setQorGainSwitchTimes(*gain.qorGainSwitchTimes);
        if (gain.qorGainSwitchIndices) w->setFeatureIndices(F::qorGainSwitchIndices, *gain.qorGainSwitchIndices);
        w->setQorStagnatedSwitch(gain.qorStagnatedSwitch);
    }
    return w;
}

std::shared_ptr<Waveform> waveform(const HaldenModels::HaldenWaveformDTO& dto, const GainStageDefinition& gainStage,
                                   const WaveformDefinition& definition, InstrumentImportIssues& importIssues) {
    auto w = commonStart(dto, definition, Kind::gainStage, importIssues);
    w->setIsClipped(dto.isClipped.value_or(false));
    w->setIsInverted(dto.isInverted.value_or(false));
    setNoise(*w, dto);
    // Runs after setNoise, so the recorded counts stand whatever that call wrote. A missing count
    // changes nothing.
    if (w->rawDataSource() == Source::dnSignal) {
        if (dto.baselineDN) w->setBaseLine(double(*dto.baselineDN));
        if (dto.rmsNoiseDN) w->setRmsNoise(double(*dto.rmsNoiseDN));
    }
    w->setIdentifier(gainStage.identifier());
    w->setId(gainStage.nr);
    w->setName("stage" + std::to_string(gainStage.nr));
    w->setGain(gainStage.gain);
    setTimes(*w, dto, definition, importIssues);
    return w;
}

std::shared_ptr<Waveform> plainWaveform(const HaldenModels::HaldenWaveformDTO& dto, InstrumentImportIssues& importIssues,
                                        const WaveformDefinition& definition) {
    auto w = commonStart(dto, definition, Kind::plain, importIssues);
    w->setIsClipped(dto.isClipped.value_or(false));
    w->setIsInverted(dto.isInverted.value_or(false));
    setNoise(*w, dto);
    // A times block in the record is not read for this kind, so a damaged one is not reported
    // either.
    w->setIsEquidistant(true);
    return w;
}

} // namespace Instruments
