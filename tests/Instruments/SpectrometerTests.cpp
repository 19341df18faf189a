/*
 * Checks the spectrometer object on its own, without a database: its defaults, how copies are kept
 * apart, its JSON form, and the look-ups over its auxiliary definitions. Definitions are made with
 * Spectrometer::make and changed through the read and write calls of their properties, so a value
 * that was read out has to be written back to take effect. The look-ups come in two kinds that are
 * easy to confuse: member functions search by the channel stored in a definition, while some of
 * the free functions go by its position in the list.
 */
#include <gtest/gtest.h>

#include "Instruments/spectrometer/Spectrometer+AuxiliaryChannels.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Instruments;

namespace {

WaveformDefinition onChannel(AuxiliaryChannel channel, Waveforms::WaveformType type, std::string name) {
    WaveformDefinition d;
    d.channel = channel;
    d.waveformType = type;
    d.name = std::move(name);
    return d;
}

// Encodes a copy because the encoder is given a pointer to a non-const object and s is const. The
// result is a separate object, so comparing it with s really tests the JSON form.
std::shared_ptr<Spectrometer> roundTrip(const Spectrometer& s) {
    const auto json = Support::JSONEncoder().encode(std::shared_ptr<Spectrometer>(s.copy()));
    return Support::JSONDecoder().decode<std::shared_ptr<Spectrometer>>(json);
}

} // namespace

TEST(Spectrometer, DefaultsAndCopies) {
    const auto a = Spectrometer::make(), b = Spectrometer::make();
    EXPECT_NE(a->uuid.read(), b->uuid.read());
    EXPECT_EQ(a->familyAndVersion(), "Unknown 1");
    EXPECT_TRUE(a->isGainStage.read());
    EXPECT_EQ(a->eventDataSource.read(), EventDataSource::scopeData);
    EXPECT_EQ(a->timeRange.read(), (std::vector<double>{0.0, 6.4e-6}));
    EXPECT_EQ(a->stretchParameterRange.read(), (std::vector<double>{0.0006, 0.000001}));
    EXPECT_EQ(a->spiceSC.read().rawValue(), -82);
    EXPECT_EQ(a->spiceOrigin.read().value(), Spice::SpiceObject::saturn);
    EXPECT_FALSE(a->hasOrbitObservables());
    // An absent list and a present but empty one must both count as having no observables.
    a->orbitObservables.write(std::vector<Spice::SpiceItem>{});
    EXPECT_FALSE(a->hasOrbitObservables());

    a->artefacts.write({std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "spike", 1e-6, 2e-6, 0.5f)});
    a->name.write("Tavo");
    // Copying an object onto itself must not clear or lose its values.
    a->copyFrom(*a);
    EXPECT_EQ(a->name.read(), "Tavo");
    const auto c = a->copy();
    EXPECT_EQ(c->uuid.read(), a->uuid.read());
    // Artefacts are held by shared pointer, so copying the list alone would leave both
    // spectrometers with the same objects. The copy has to clone them, and renaming one must not
    // reach the other.
    EXPECT_NE(c->artefacts.read()[0], a->artefacts.read()[0]);
    c->artefacts.read()[0]->setName("other");
    EXPECT_EQ(a->artefacts.read()[0]->name(), "spike");
    c->name.write("Qor");
    EXPECT_EQ(a->name.read(), "Tavo");

    // Lists read out share storage until a new list is written.
    const auto first = a->auxiliaryDefinitions.read();
    EXPECT_TRUE(first.sharesStorage(a->auxiliaryDefinitions.read()));
    // modified builds a new list and leaves first alone. A list read earlier is thus a snapshot
    // that later writes do not change.
    a->auxiliaryDefinitions.write(first.modified([](auto& v) { v.emplace_back(); }));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(a->auxiliaryDefinitions.read().size(), 1u);
}

TEST(Spectrometer, KeyedFormRoundTripAndDefaults) {
    auto s = Spectrometer::make();
    s->name.write("Ruma");
    s->version.write(3);
    s->isGainStage.write(false);
    s->dynodesDefinition.write({GainStageDefinition()});
    s->auxiliaryDefinitions.write({onChannel(AuxiliaryChannel::wf2, Waveforms::WaveformType::targetWaveform, "T")});
    s->electrodeDefinitions.write({ElectrodeDefinition(1, std::nullopt, 0, "a", "b", "c", "V", ElectrodeType::detectorV)});
    s->adcNoise.write({0.5f, -0.25f});
    s->artefacts.write({std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "x", 1, 2, 0)});
    const auto json = Support::JSONEncoder().encode(s);
    // Absent optional values are written as explicit nulls; their keys are not left out.
    for (const char* key : {"\"targetMaterial\":null", "\"impactTarget\":null", "\"orbitObservables\":null", "\"notes\":null"})
        EXPECT_NE(json.find(key), std::string::npos) << key;
    const auto back = roundTrip(*s);
    EXPECT_EQ(back->uuid.read(), s->uuid.read());
    EXPECT_EQ(back->name.read(), "Ruma");
    EXPECT_EQ(back->version.read(), 3);
    EXPECT_FALSE(back->isGainStage.read());
    EXPECT_EQ(back->auxiliaryDefinitions.read().values(), s->auxiliaryDefinitions.read().values());
    EXPECT_EQ(back->electrodeDefinitions.read().values(), s->electrodeDefinitions.read().values());
    EXPECT_EQ(back->dynodesDefinition.read().values(), s->dynodesDefinition.read().values());
    EXPECT_EQ(back->adcNoise.read().values(), (std::vector<float>{0.5f, -0.25f}));
    EXPECT_EQ(back->artefacts.read()[0]->uuid(), s->artefacts.read()[0]->uuid());
    EXPECT_EQ(back->spiceSC.read().rawValue(), -82);
    EXPECT_FALSE(back->notes.read());

    // Changes the first match in a copy of the text. If the match is missing, the check records it
    // and std::string::replace then throws out_of_range, so a changed JSON layout cannot pass
    // unnoticed.
    auto replace = [&](std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    auto sparse = json;
    // Each pattern includes the comma that follows, so the remaining text is still valid JSON. The
    // patterns also depend on the exact values written above and on output without spaces.
    for (const char* key : {"\"eventDataSource\":2,", "\"accelerationLength\":0,", "\"reflectronLength\":0,",
                            "\"isGainStage\":false,"})
        sparse = replace(sparse, key, "");
    const auto defaults = Support::JSONDecoder().decode<std::shared_ptr<Spectrometer>>(sparse);
    EXPECT_EQ(defaults->eventDataSource.read(), EventDataSource::scopeData);
    // The removed key held false, so true can only come from the default.
    EXPECT_TRUE(defaults->isGainStage.read());
    // Not each key may be missing: without catalogVersion decoding fails instead of using a
    // default.
    EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<Spectrometer>>(replace(json, "\"catalogVersion\"", "\"other\"")),
                 Support::DecodingError);
    // Decoding JSON is strict about codes. Type 3 and the object number below throw here, and are
    // not turned into an unknown value.
    EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<Spectrometer>>(replace(json, "\"spectrometerType\":0", "\"spectrometerType\":3")),
                 Support::DecodingError);
    EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<Spectrometer>>(replace(json, "\"spiceSC\":-82", "\"spiceSC\":123456789")),
                 Support::DecodingError);
}

TEST(Spectrometer, AuxiliaryChannelQueries) {
    auto s = Spectrometer::make();
    EXPECT_FALSE(s->hasAnyGridSensor());
    WaveformDefinition grid = onChannel(AuxiliaryChannel::wf1, Waveforms::WaveformType::ionGridWaveform, "G");
    grid.transmission = 0.8f;
    // A conversion of zero counts as not set for conversion(), which returns nothing, whereas
    // auxiliaryConversion further down returns the plain 0.
    grid.conversion = 0;
    WaveformDefinition target = onChannel(AuxiliaryChannel::wf2, Waveforms::WaveformType::highGainTargetWaveform, "T");
    target.electrodeType = AuxiliaryElectrodeType::electrode;
    target.isReference = true;
    target.scalingFactor = 2.5f;
    target.conversion = 0.5f;
    target.waveformModel = Waveforms::WaveformModel(Waveforms::WaveformModel::Case::diffuse);
    // A second definition on wf2. The single-value queries below must use the first one in the
    // list, so the name stays T.
    WaveformDefinition later = onChannel(AuxiliaryChannel::wf2, Waveforms::WaveformType::other, "later");
    s->auxiliaryDefinitions.write({grid, target, later});

    EXPECT_EQ(s->channelName(AuxiliaryChannel::wf2), "T");
    // The stored float is widened, so the expected value is double(0.8f), which is not equal to
    // 0.8.
    EXPECT_EQ(s->transmission(AuxiliaryChannel::wf1), double(0.8f));
    EXPECT_EQ(s->transmission(AuxiliaryChannel::wf2), 0.0);
    EXPECT_FALSE(s->transmission(AuxiliaryChannel::wf5));
    EXPECT_FALSE(s->conversion(AuxiliaryChannel::wf1));
    EXPECT_EQ(s->conversion(AuxiliaryChannel::wf2), 0.5);
    // The flag decides whether the stored factor of 2.5 is applied; without it the result is a
    // neutral 1.
    EXPECT_EQ(s->scalingFactor(AuxiliaryChannel::wf2, false), 1.0);
    EXPECT_EQ(s->scalingFactor(AuxiliaryChannel::wf2, true), 2.5);
    EXPECT_TRUE(s->isTarget(AuxiliaryChannel::wf2));
    EXPECT_FALSE(s->isTarget(AuxiliaryChannel::wf1));
    // No definition uses wf7. The version with a default answers collection, yet
    // isChargeCollection stays false, so the two cannot replace each other.
    EXPECT_EQ(s->signalTypeOrDefault(AuxiliaryChannel::wf7), SignalType::collection);
    EXPECT_FALSE(s->signalType(AuxiliaryChannel::wf7));
    EXPECT_FALSE(s->isChargeCollection(AuxiliaryChannel::wf7));
    // The diffuse case counts as having a model although waveformModel returns nothing for it, so
    // a true answer here does not promise a usable model.
    EXPECT_TRUE(s->hasWaveformModel(AuxiliaryChannel::wf2));
    EXPECT_FALSE(s->waveformModel(AuxiliaryChannel::wf2));
    // One entry per definition in list order, so wf2 appears twice.
    EXPECT_EQ(s->auxiliaryChannels(),
              (std::vector<AuxiliaryChannel>{AuxiliaryChannel::wf1, AuxiliaryChannel::wf2, AuxiliaryChannel::wf2}));
    EXPECT_EQ(s->auxiliaryConversion(Waveforms::WaveformType::ionGridWaveform), 0.0f);
    EXPECT_FALSE(s->auxiliaryConversion(Waveforms::WaveformType::velocityGridWaveform));
}

TEST(Spectrometer, DefinitionsByPositionAndChannel) {
    auto s = Spectrometer::make();
    const auto d1 = onChannel(AuxiliaryChannel::wf3, Waveforms::WaveformType::targetWaveform, "D1");
    const auto d2 = onChannel(AuxiliaryChannel::wf1, Waveforms::WaveformType::ionGridWaveform, "D2");
    const auto d3 = onChannel(AuxiliaryChannel::wf3, Waveforms::WaveformType::other, "D3");
    const auto u = onChannel(AuxiliaryChannel::undefined, Waveforms::WaveformType::other, "U");
    // Positions and channels disagree on purpose: D1 is first but on wf3, D2 is second but on wf1,
    // and D3 is third and also on wf3.
    s->auxiliaryDefinitions.write({d1, d2, d3});
    std::shared_ptr<const Spectrometer> cs = s;
    EXPECT_EQ(sortedAuxiliaryChannels(cs),
              (std::vector<AuxiliaryChannel>{AuxiliaryChannel::wf1, AuxiliaryChannel::wf3, AuxiliaryChannel::wf3}));
    const auto map = auxiliaryDefinitionMap(cs);
    // D1 and D3 share wf3 and the later one wins in the map. This is the reverse of the member
    // queries, where the first one wins.
    EXPECT_EQ(map.at(AuxiliaryChannel::wf3).name, "D3");
    EXPECT_EQ(map.at(AuxiliaryChannel::wf1).name, "D2");
    const auto ordered = orderedAuxiliaryDefinitions(cs);
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].second.name, "D2");
    EXPECT_EQ(ordered[1].second.name, "D3");
    // Here the channel serves as a position: wf1 means the first entry, D1, although D1 itself is
    // on wf3. wf4 would be a fourth entry and gives nothing.
    EXPECT_EQ(auxiliaryDefinition(AuxiliaryChannel::wf1, cs)->name, "D1");
    EXPECT_EQ(auxiliaryDefinition(AuxiliaryChannel::wf3, cs)->name, "D3");
    EXPECT_FALSE(auxiliaryDefinition(AuxiliaryChannel::wf4, cs));
    EXPECT_FALSE(auxiliaryDefinition(AuxiliaryChannel::undefined, cs));
    EXPECT_EQ(auxiliaryWaveformType(AuxiliaryChannel::wf2, cs), Waveforms::WaveformType::ionGridWaveform);
    s->auxiliaryDefinitions.write({u, d2});
    // The undefined channel sorts behind the real ones, even though its definition comes first in
    // the list.
    EXPECT_EQ(sortedAuxiliaryChannels(cs).back(), AuxiliaryChannel::undefined);
    EXPECT_TRUE(sortedAuxiliaryChannels(nullptr).empty());
    EXPECT_FALSE(nonEmptyAuxiliaryDefinitions(nullptr));
    s->auxiliaryDefinitions.write({});
    EXPECT_FALSE(nonEmptyAuxiliaryDefinitions(cs));

    EXPECT_TRUE(availableGains(cs).empty());
    s->dynodesDefinition.write({GainStageDefinition(), GainStageDefinition()});
    // The gains follow from the number of stages, not from their contents: two default stages give
    // gain1 and gain2.
    EXPECT_EQ(availableGains(cs), (std::vector<Gain>{Gain::gain1, Gain::gain2}));
    EXPECT_TRUE(availableGains(nullptr).empty());
}

TEST(Spectrometer, SpectrumConversionTable) {
    auto s = Spectrometer::make();
    EXPECT_FALSE(s->spectrumConversionTable());
    auto definition = s->spectrumDefinition.read();
    // read hands out a value that can be edited freely, and the change takes effect only with the
    // write below.
    definition.rawDataSource = Waveforms::RawDataSource::dnSignal;
    definition.conversionTable = "missing";
    s->spectrumDefinition.write(definition);
    // A table that is named but cannot be found is an error, in contrast to the default definition
    // above, which simply has no table.
    EXPECT_THROW(s->spectrumConversionTable(), Waveforms::ConversionTableError);
}
