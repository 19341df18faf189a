/*
 * Checks how a waveform is made ready for evaluation: which conversion its raw data get, and which
 * parameters a grid feature fit starts from. The tests build a waveform in memory, pass it to
 * configureConversion or prepareGridFeatureFit and read the result back from the same object. For
 * the fit, the expected numbers come from running parameterInfos on a fresh default set, so the
 * tests pin down which inputs the preparation chooses and not the rules inside parameterInfos.
 * Whether the waveform counts as fitted decides between keeping its parameter objects and
 * replacing them.
 */
#include <gtest/gtest.h>

#include "DovArerevid/integration/Waveform+WaveformModel.hpp"
#include "Instruments/definitions/GridFeatureFit.hpp"
#include "TestLog/LogCapture.hpp"

using namespace DovArerevid;
using Waveforms::RawDataConversionMethod;
using Waveforms::RawDataSource;

namespace {

// Two sets made separately hold different shared objects, so they are compared by their numbers
// and not by their pointers.
std::vector<double> values(const Waveforms::Waveform::ParameterList& parameters) {
    std::vector<double> out;
    for (const auto& p : parameters)
        out.push_back(p->value());
    return out;
}

// Lays the limits of the parameters end to end in list order, so a shifted or swapped parameter
// shows up as a difference.
std::vector<double> limits(const Waveforms::Waveform::ParameterList& parameters) {
    std::vector<double> out;
    for (const auto& p : parameters) {
        const auto l = p->limits();
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

} // namespace

TEST(WaveformSetup, ConversionFollowsTheDefinition) {
    struct Case {
        RawDataSource source;
        float conversion;
        std::string table;
        RawDataConversionMethod method;
    };
    // A table counts only for dnSignal: with the source waveform and factor 1 the same table name
    // gives none. A factor of 2 without a table gives factor for both sources.
    const Case cases[] = {
        {RawDataSource::dnSignal, 2.0f, "", RawDataConversionMethod::factor},
        {RawDataSource::dnSignal, 1.0f, "ADC table", RawDataConversionMethod::table},
        {RawDataSource::waveform, 1.0f, "ADC table", RawDataConversionMethod::none},
        {RawDataSource::waveform, 2.0f, "", RawDataConversionMethod::factor},
    };
    for (const auto& c : cases) {
        Instruments::WaveformDefinition definition;
        definition.rawDataSource = c.source;
        definition.conversion = c.conversion;
        definition.conversionTable = c.table;
        auto waveform = Waveforms::Waveform::make();
        configureConversion(*waveform, &definition);
        EXPECT_EQ(waveform->rawDataSource(), c.source);
        EXPECT_EQ(waveform->rawDataConversionMethod(), c.method);
    }
    auto waveform = Waveforms::Waveform::make();
    // The method is set to table beforehand so that a reset to another method by the null
    // definition would be noticed.
    waveform->setRawDataConversionMethod(RawDataConversionMethod::table);
    configureConversion(*waveform, nullptr);
    EXPECT_EQ(waveform->rawDataConversionMethod(), RawDataConversionMethod::table);
}

TEST(WaveformSetup, GridFitStartsFromTheFeature) {
    const Instruments::GridSensorDefinition sensor(std::nullopt, "grid", Instruments::GridFeatureType::qpTarvik, {});
    struct Case {
        const char* name;
        std::optional<Waveforms::Waveform::Pair> feature;
        std::optional<double> time, amplitude;
    };
    // The fit works with times relative to the reference: 12 µs − 2 µs = 10 µs. A zero amplitude
    // drops the time as well, so the fit never starts from half a feature.
    const Case cases[] = {
        {"a feature at 12 µs after a reference of 2 µs", std::vector<double>{12e-6, 3e-14}, 10e-6, 3e-14},
        {"a zero amplitude counts as no feature", std::vector<double>{12e-6, 0}, std::nullopt, std::nullopt},
        {"no feature", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto waveform = Waveforms::Waveform::make();
        // A set that was never fitted is replaced by a fresh default one.
        const auto stale = Instruments::defaultParameterInfos(sensor.featureType);
        (*stale)[0]->setValue(123);
        waveform->setFitParametersInfo(stale);
        waveform->setPhysicalGridValue(c.feature);
        prepareGridFeatureFit(*waveform, sensor, 2e-6);
        const auto prepared = waveform->fitParametersInfo();
        ASSERT_TRUE(prepared);
        // Comparing the pointers shows that new objects were put in place, and not that the stale
        // ones were merely reset.
        EXPECT_NE((*prepared)[0], (*stale)[0]);
        const auto expected = *Instruments::defaultParameterInfos(sensor.featureType);
        // Changes the parameters behind the const list in place. No earlier fit is passed, and the
        // noise is taken from the same waveform the preparation used.
        Instruments::parameterInfos(sensor.featureType, expected, std::nullopt, sensor.gridPositions(), c.time,
                                    c.amplitude, double(waveform->physicalRmsNoise()), false);
        EXPECT_EQ(values(*prepared), values(expected));
        EXPECT_EQ(limits(*prepared), limits(expected));
    }
}

TEST(WaveformSetup, FittedSetIsKeptAndRefinedFromTheLastFit) {
    const Instruments::GridSensorDefinition sensor(std::nullopt, "grid", Instruments::GridFeatureType::qpTarvik, {});
    auto waveform = Waveforms::Waveform::make();
    const auto parameters = Instruments::defaultParameterInfos(sensor.featureType);
    waveform->setFitParametersInfo(parameters);
    std::vector<double> fitted;
    // Rising values 1e-6, 2e-6 and so on differ from each other, so fitted values given to the
    // wrong parameter would show.
    for (std::size_t i = 0; i < parameters->size(); ++i)
        fitted.push_back(1e-6 * double(i + 1));
    waveform->setFitParameters(fitted);
    waveform->setIsFitted(true);
    prepareGridFeatureFit(*waveform, sensor, 0);
    EXPECT_EQ((*waveform->fitParametersInfo())[0], (*parameters)[0]); // the same shared objects
    // A separate default set is needed here: the kept objects are changed by the preparation
    // itself, and comparing them with themselves would prove nothing.
    const auto expected = *Instruments::defaultParameterInfos(sensor.featureType);
    Instruments::parameterInfos(sensor.featureType, expected, fitted, sensor.gridPositions(), std::nullopt,
                                std::nullopt, double(waveform->physicalRmsNoise()), false);
    EXPECT_EQ(values(*parameters), values(expected));
}

TEST(WaveformSetup, NoParameterSetIsLogged) {
    const Instruments::GridSensorDefinition sensor(std::nullopt, "grid", Instruments::GridFeatureType::none, {});
    auto waveform = Waveforms::Waveform::make();
    // The capture has to exist before the call, or the message is gone by the time it is looked
    // for.
    TestLog::LogCapture capture("com.tarvik.DovArerevidInfo.Waveform+WaveformModel");
    prepareGridFeatureFit(*waveform, sensor, 0);
    EXPECT_FALSE(waveform->fitParametersInfo());
    EXPECT_NE(capture.text().find("error|Failed to create appropriate ParameterInfo objects for fit to "),
              std::string::npos);
}
