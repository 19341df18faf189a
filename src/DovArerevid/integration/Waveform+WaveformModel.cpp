/*
 * Prepares a waveform for conversion to physical amplitudes and for the fit of its grid feature.
 * configureConversion copies the raw-data source from the definition and derives the conversion
 * method from it. prepareGridFeatureFit makes sure a parameter set exists, then hands it over with
 * the last fit, the grid feature and the noise to be filled in, so it has to run before the fit.
 */
#include "DovArerevid/integration/Waveform+WaveformModel.hpp"

#include "Instruments/definitions/GridFeatureFit.hpp"
#include "Support/core/errors/Logging.hpp"

namespace DovArerevid {

namespace {

std::shared_ptr<spdlog::logger> log() {
    static const auto shared = Support::namedLogger<"com.tarvik.DovArerevidInfo.Waveform+WaveformModel">();
    return shared;
}

} // namespace

void configureConversion(Waveforms::Waveform& waveform, const Instruments::WaveformDefinition* definition) {
    if (!definition) return;
    // The source must be set first, because the choice below reads it back from the waveform.
    // Stored amplitudes with a conversion of 0.5 use the factor, and with exactly 1 they need no
    // conversion.
    waveform.setRawDataSource(definition->rawDataSource);
    Waveforms::RawDataConversionMethod method;
    if (waveform.rawDataSource() == Waveforms::RawDataSource::dnSignal)
        method = definition->conversionTable.empty() ? Waveforms::RawDataConversionMethod::factor
                                                     : Waveforms::RawDataConversionMethod::table;
    else
        method = definition->conversion != 1.0f ? Waveforms::RawDataConversionMethod::factor
                                                : Waveforms::RawDataConversionMethod::none;
    waveform.setRawDataConversionMethod(method);
}

void prepareGridFeatureFit(Waveforms::Waveform& waveform, const Instruments::GridSensorDefinition& gridSensor,
                           double referenceTime) {
    const auto fitted = waveform.fitParameters();
    if (!waveform.fitParametersInfo() || !fitted || fitted->empty())
        waveform.setFitParametersInfo(Instruments::defaultParameterInfos(gridSensor.featureType));
    // Read again because the set may just have been replaced, and it can still be missing.
    const auto parameters = waveform.fitParametersInfo();
    if (!parameters) {
        log()->error("Failed to create appropriate ParameterInfo objects for fit to {}", waveform.fitModel().name());
        return;
    }
    const auto previous = waveform.isFitted() ? waveform.fitParameters() : std::nullopt;
    std::optional<double> gridTime;
    std::optional<double> gridAmplitude;
    // Time and amplitude are passed together or not at all. A feature at 12 with a reference time
    // of 2 gives a grid time of 10.
    if (const auto feature = waveform.physicalGridValue(); feature && feature->size() >= 2 && (*feature)[1] != 0) {
        gridTime = (*feature)[0] - referenceTime;
        gridAmplitude = (*feature)[1];
    }
    Instruments::parameterInfos(gridSensor.featureType, *parameters, previous, gridSensor.gridPositions(), gridTime,
                                gridAmplitude, static_cast<double>(waveform.physicalRmsNoise()), false);
}

} // namespace DovArerevid
