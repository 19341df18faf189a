/*
 * Tests the conversion of a spectrometer to the record exchanged with the remote side and back.
 * The record is narrower than the spectrometer: auxiliary, spectrum and gain-stage definitions
 * travel in one flat list of waveforms told apart by flags, and some fields have no place at all.
 * The tests pin down which values survive the round trip, which fall back to defaults, what absent
 * fields turn into, and which malformed contents make the conversion throw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Instruments/definitions/InstrumentError.hpp"
#include "Instruments/spectrometer/Spectrometer+Remote.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/EncodingError.hpp"

using namespace Instruments;
namespace H = HaldenModels;

namespace {

// Builds a spectrometer with values set in nearly all areas, including ones the record cannot
// carry, such as impact target 2 and revision 9, so that a loss can be told from a value that was
// never set. The one auxiliary waveform, the spectrum and the one gain stage should give three
// waveform records.
std::shared_ptr<Spectrometer> full() {
    auto s = Spectrometer::make();
    s->name.write("Qor FM");
    s->family.write("Qor");
    s->version.write(4);
    s->spectrometerType.write(SpectrometerType::reflectron);
    s->sensorType.write(SensorType::channeltron);
    s->sensorIdentifier.write("CEM");
    s->sensorResponseTime.write(1.1e-8f);
    s->sensorGain.write(3.3e5f);
    s->dynodesNumber.write(12);
    s->isGainStage.write(false);
    s->targetMaterial.write("Gold");
    s->impactTarget.write(2);
    s->polarity.write(Support::Polarity::negative);
    s->referenceTime.write(ReferenceTime::triggerTime);
    s->hasTimeRange.write(true);
    s->timeRange.write({1e-7, 5e-6});
    s->stretchParameterType.write(StretchParameterType::script);
    s->stretchParameterScript.write("stretch.py");
    s->stretchParameter.write(6e-7);
    s->accelerationLength.write(0.2);
    s->needsSpiceData.write(true);
    s->spiceOrigin.write(Spice::SpiceObject(Spice::SpiceObject::saturn));
    s->sensitiveArea.write(0.1f);
    s->sensitiveAreaTable.write("table");
    s->hasAdcNoise.write(true);
    s->adcNoise.write({0.1f, 0.2f});
    s->eventDataSource.write(EventDataSource::ccsdsPackets);
    s->notes.write("notes");
    s->catalogVersion.write(2.0f);
    s->revision.write(9);
    WaveformDefinition aux;
    aux.channel = AuxiliaryChannel::wf2;
    aux.name = "Target";
    s->auxiliaryDefinitions.write({aux});
    WaveformDefinition spectrum;
    spectrum.name = "TOF";
    spectrum.hasBulge = true;
    s->spectrumDefinition.write(spectrum);
    GainStageDefinition stage(Support::UUID(), "ID1", 1, 10.5f, Waveforms::WaveformType::lowGainWaveform, 3, 900, 1e-9,
                              0.7f, true, true, false, false);
    s->dynodesDefinition.write({stage});
    s->electrodeDefinitions.write({ElectrodeDefinition(7, std::nullopt, 0, "n", "s", "y", "V", ElectrodeType::reflectronV)});
    s->artefacts.write({std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "ring", 1e-6, 2e-6, 0.5f)});
    return s;
}

} // namespace

TEST(SpectrometerRecord, RoundTripKeepsAndLosesWhatIsListed) {
    const auto s = full();
    const auto record = instrumentRecord(*s);
    // The list order is auxiliary, spectrum, gain stages. The size is asserted because the next
    // lines index into it.
    ASSERT_EQ(record.waveforms.size(), 3u);
    EXPECT_TRUE(record.waveforms[0].isAuxiliaryWaveform);
    EXPECT_TRUE(record.waveforms[1].isTimeOfFlightWaveform);
    EXPECT_TRUE(record.waveforms[2].isGainStageWaveform);
    EXPECT_EQ(record.polarity, H::SpectrometerPolarity::negative);
    // The stretch type here is script, but the record has just a flag for a variable stretch.
    // Script sets the flag, and reading the flag back gives variable, as checked among the losses
    // below.
    EXPECT_TRUE(record.hasVariableStretch);
    // The origin travels as a name and is looked up again on the way back.
    EXPECT_EQ(record.spiceOrigin, s->spiceOrigin.read().name());

    const auto back = spectrometer(record);
    // Kept.
    EXPECT_EQ(back->uuid.read(), s->uuid.read());
    EXPECT_EQ(back->familyAndVersion(), "Qor 4");
    EXPECT_EQ(back->name.read(), "Qor FM");
    EXPECT_EQ(back->spectrometerType.read(), SpectrometerType::reflectron);
    EXPECT_EQ(back->sensorType.read(), SensorType::channeltron);
    // Floats are compared exactly, so the record must not round them on the way.
    EXPECT_EQ(back->sensorResponseTime.read(), 1.1e-8f);
    EXPECT_EQ(back->sensorGain.read(), 3.3e5f);
    EXPECT_EQ(back->dynodesNumber.read(), 12);
    EXPECT_FALSE(back->isGainStage.read());
    EXPECT_EQ(back->polarity.read(), Support::Polarity::negative);
    EXPECT_EQ(back->referenceTime.read(), ReferenceTime::triggerTime);
    EXPECT_EQ(back->timeRange.read(), (std::vector<double>{1e-7, 5e-6}));
    EXPECT_EQ(back->stretchParameter.read(), 6e-7);
    EXPECT_EQ(back->sensitiveArea.read(), 0.1f);
    EXPECT_EQ(back->adcNoise.read().values(), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_TRUE(back->needsSpiceData.read());
    EXPECT_EQ(back->spiceSC.read().rawValue(), s->spiceSC.read().rawValue());
    EXPECT_EQ(back->spiceOrigin.read().value(), Spice::SpiceObject::saturn);
    EXPECT_EQ(back->eventDataSource.read(), EventDataSource::ccsdsPackets);
    EXPECT_EQ(back->notes.read(), "notes");
    EXPECT_EQ(back->electrodeDefinitions.read().values(), s->electrodeDefinitions.read().values());
    ASSERT_EQ(back->artefacts.read().size(), 1u);
    // Artefacts are held by shared pointer and the conversion makes new objects; comparing the
    // pointers would fail, so the contents are compared.
    EXPECT_EQ(*back->artefacts.read()[0], *s->artefacts.read()[0]);
    EXPECT_EQ(back->auxiliaryDefinitions.read()[0].uuid, s->auxiliaryDefinitions.read()[0].uuid);
    EXPECT_EQ(back->spectrumDefinition.read().name, "TOF");
    EXPECT_TRUE(back->spectrumDefinition.read().hasBulge);
    const auto stage = back->dynodesDefinition.read()[0];
    const auto original = s->dynodesDefinition.read()[0];
    EXPECT_EQ(stage.uuid(), original.uuid());
    EXPECT_EQ(stage.identifier(), "ID1");
    EXPECT_EQ(stage.gain, 10.5f);
    EXPECT_EQ(stage.clippingAmplitude, 0.7f);
    // Lost: stamps, impact target, script, table, the gain-stage flags and the script stretch type.
    EXPECT_EQ(back->catalogVersion.read(), 0.0f);
    // Revision 9 comes back as 0. A spectrometer read from a record has no save history and must
    // not be taken for the stored one with its stamps.
    EXPECT_EQ(back->revision.read(), 0);
    EXPECT_FALSE(back->impactTarget.read());
    EXPECT_EQ(back->stretchParameterScript.read(), "");
    EXPECT_EQ(back->sensitiveAreaTable.read(), "");
    EXPECT_EQ(back->stretchParameterType.read(), StretchParameterType::variable);
    // Scale and flags are not in the record, so the stage gets these values whatever it had
    // before.
    EXPECT_EQ(stage.scale, 1.0f);
    EXPECT_FALSE(stage.isDynode);
    EXPECT_TRUE(stage.useForMerging);
}

TEST(SpectrometerRecord, AbsentFieldsAndFlags) {
    H::HaldenInstrumentDTO record;
    record.spiceOrigin = Spice::SpiceObject(Spice::SpiceObject::saturn).name();
    const auto a = spectrometer(record), b = spectrometer(record);
    // As with catalogue entries, a record without a uuid gives a new one at each conversion.
    EXPECT_NE(a->uuid.read(), b->uuid.read());
    EXPECT_TRUE(a->auxiliaryDefinitions.read().empty());
    EXPECT_TRUE(a->dynodesDefinition.read().empty());
    // The record names an origin, yet that alone does not switch on the need for SPICE data.
    EXPECT_FALSE(a->needsSpiceData.read());
    EXPECT_EQ(a->spiceSC.read().rawValue(), -82);
    // From here on the absent numbers take defaults. They are not all zero, so a zero and an
    // absent field have to be kept apart in the record.
    EXPECT_EQ(a->stretchParameter.read(), 7e-7);
    EXPECT_EQ(a->stretchParameterRange.read(), (std::vector<double>{0.0006, 1e-6}));
    EXPECT_EQ(a->timeRange.read(), (std::vector<double>{0.0, 6.4e-6}));
    EXPECT_EQ(a->sensorResponseTime.read(), 0.0f);
    EXPECT_FALSE(a->orbitObservables.read());

    // Two time-of-flight records: the first one counts; a record with two flags counts twice.
    H::HaldenWaveformDefinitionDTO first, second;
    first.isTimeOfFlightWaveform = true;
    first.name = "first";
    second.isTimeOfFlightWaveform = true;
    // The second record is surplus as a spectrum but still counts as a gain stage. The flags are
    // tested one by one and do not exclude each other, so this list of two gives the spectrum
    // "first" and one gain stage.
    second.isGainStageWaveform = true;
    second.name = "second";
    record.waveforms = {first, second};
    const auto c = spectrometer(record);
    EXPECT_EQ(c->spectrumDefinition.read().name, "first");
    EXPECT_EQ(c->dynodesDefinition.read().size(), 1u);

    auto s = Spectrometer::make();
    // An empty range is written as absent, and absent reads as the default range. An empty range
    // therefore does not survive the round trip, as the last check of this test shows.
    s->stretchParameterRange.write({});
    s->needsSpiceData.write(false);
    const auto written = instrumentRecord(*s);
    EXPECT_FALSE(written.stretchParameterRange);
    EXPECT_FALSE(written.hasVariableStretch);
    // The spacecraft number is left out when no SPICE data is needed, even though the spectrometer
    // holds one.
    EXPECT_FALSE(written.spiceSC);
    EXPECT_FALSE(written.adcNoise);
    // The single record is the spectrum definition, which is written even for a new spectrometer.
    EXPECT_EQ(written.waveforms.size(), 1u); // no gain stages, no gain-stage records
    EXPECT_EQ(spectrometer(written)->stretchParameterRange.read(), (std::vector<double>{0.0006, 1e-6}));
}

TEST(SpectrometerRecord, Failures) {
    H::HaldenInstrumentDTO record;
    // Valid JSON, but without the other fields of an electrode, so the decoding error comes
    // through as it is.
    record.electrodeDefinitions = {"{\"id\": 1}"};
    EXPECT_THROW(spectrometer(record), Support::DecodingError);
    // Cleared so that the next failure can come from the waveform alone.
    record.electrodeDefinitions.clear();
    H::HaldenWaveformDefinitionDTO aux;
    aux.isAuxiliaryWaveform = true;
    // An object that is never closed, hence no JSON at all. Trouble inside a waveform is reported
    // as an instrument error, not as the decoding error above.
    aux.gridSensorDefinition = "{";
    record.waveforms = {aux};
    EXPECT_THROW(spectrometer(record), HaldenInstrumentError);

    // An artefact that cannot be written as JSON fails the conversion instead
    // of emptying the list.
    auto s = Spectrometer::make();
    // JSON has no number for NaN, which makes this artefact impossible to write. The check accepts
    // any standard exception, since what matters is that the caller learns of it.
    s->artefacts.write({std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "bad", std::nan(""), 1, 0)});
    EXPECT_THROW(instrumentRecord(*s), std::exception);
}
