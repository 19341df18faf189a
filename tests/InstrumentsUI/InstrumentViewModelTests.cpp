/*
 * Checks how the editor's view model mirrors a stored spectrometer definition: loading fills the
 * mirrors, and setting a mirror writes back to the definition and marks the model as changed. Most
 * write-backs run from one table, where a case prepares the stored data, edits a mirror and states
 * the mark, the raised flags and the stored result it expects. Separate tests cover the defaults,
 * writes of a value already held, clearing the mark, loading ranges of different lengths, and row
 * creation. The last two exercise the text conversions for noise levels and version numbers
 * without a model.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "InstrumentsUI/viewmodel/AdcNoiseText.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"

using namespace InstrumentsUI;
using Instruments::Spectrometer;
using VM = InstrumentViewModel;

namespace {

// No identifier is passed, so the model starts on the built-in default instrument and needs no
// database entry.
std::unique_ptr<VM> freshModel() {
    return std::make_unique<VM>(std::nullopt, false, ViewKit::Binding<bool>::constant(true));
}

// The raised flags by name.
std::vector<std::string> raised(const InstrumentChanges& c) {
    // The names come out in the fixed order of these checks, not in the order the flags were
    // raised, so expected lists must follow it: lab before artefact, for example.
    std::vector<std::string> names;
    if (c.sensorDefinitionsDidChange) names.push_back("sensor");
    if (c.electrodeDefinitionsDidChange) names.push_back("electrode");
    if (c.labDefinitionsDidChange) names.push_back("lab");
    if (c.auxDefinitionsDidChange) names.push_back("aux");
    if (c.spiceDefinitionsDidChange) names.push_back("spice");
    if (c.artefactDefinitionsDidChange) names.push_back("artefact");
    return names;
}

// One edit of a mirror on a model showing a default definition: `before`
// changes the stored definition behind the model's back, `edit` writes the
// mirror, then the mark, the raised flags and what the definition holds.
struct WriteCase {
    const char* what;
    // May be left empty when the stored definition needs no preparation; the loop tests it before
    // calling, because calling an empty std::function throws.
    std::function<void(Spectrometer&)> before;
    std::function<void(VM&)> edit;
    // The expected value of instrumentDidChange after the edit.
    bool marks;
    // Compared as a whole with the result of raised(), so an extra flag fails the case too. An
    // empty list beside a true mark means the edit counts as a change but touches no group of
    // definitions.
    std::vector<std::string> flags;
    // Gets the model as well as the definition, because the name case also checks the window
    // title.
    std::function<bool(const Spectrometer&, const VM&)> holds;
};

using V = std::vector<double>;
using FL = std::vector<float>;

// The raw maximum DN is kept as the conversion of the gain stage waveform. The cases using this
// show rounding to whole numbers with halves going away from zero: 1023.5 gives 1024, 2.5 gives 3
// and -2.5 gives -3.
float gainMaximum(const Spectrometer& s) { return s.gainStageWaveformDefinition.read().conversion; }
FL noise(const Spectrometer& s) { return s.adcNoise.read(); }

const WriteCase writeCases[] = {
    {"sensor gain",
     {},
     [](VM& m) { m.sensorGain.set(2e6f); },
     true,
     {"sensor"},
     [](const Spectrometer& s, const VM&) { return s.sensorGain.read() == 2e6f; }},
    {"sensor gain unchanged",
     {},
     [](VM& m) { m.sensorGain.set(m.sensorGain()); },
     false,
     {},
     [](const Spectrometer& s, const VM&) { return s.sensorGain.read() == 1e6f; }},
    {"sensor type",
     {},
     [](VM& m) { m.sensorType.set(Instruments::SensorType::channeltron); },
     true,
     {"sensor"},
     [](const Spectrometer& s, const VM&) { return s.sensorType.read() == Instruments::SensorType::channeltron; }},
    {"gain stage flag",
     {},
     [](VM& m) { m.isGainStage.set(false); },
     true,
     {"sensor"},
     [](const Spectrometer& s, const VM&) { return !s.isGainStage.read(); }},
    {"lab data",
     {},
     [](VM& m) { m.needsLabData.set(true); },
     true,
     {"lab"},
     [](const Spectrometer& s, const VM&) { return s.needsLabData.read(); }},
    {"SPICE data",
     {},
     [](VM& m) { m.needsSpiceData.set(true); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return s.needsSpiceData.read(); }},
    {"spacecraft",
     {},
     [](VM& m) { m.spiceSC.set(Spice::SpiceObject(Spice::SpiceObject::earth)); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         return s.spiceSC.read() == Spice::SpiceObject(Spice::SpiceObject::earth);
     }},
    {"origin",
     {},
     [](VM& m) { m.spiceOrigin.set(Spice::SpiceObject(Spice::SpiceObject::earth)); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         return s.spiceOrigin.read() == Spice::SpiceObject(Spice::SpiceObject::earth);
     }},
    {"spectrometer type",
     {},
     [](VM& m) { m.spectrometerType.set(Instruments::SpectrometerType::reflectron); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         return s.spectrometerType.read() == Instruments::SpectrometerType::reflectron;
     }},
    {"name",
     {},
     [](VM& m) { m.name.set("Lab model"); },
     true,
     {},
     [](const Spectrometer& s, const VM& m) { return s.name.read() == "Lab model" && m.windowTitle() == "Lab model"; }},
    {"notes emptied",
     [](Spectrometer& s) { s.notes.write("old"); },
     [](VM& m) {
         // A mirror set to the value it already holds writes nothing back, so the text must first
         // become something other than empty for the last step to count.
         m.notes.set("x");
         // Drops the mark left by "x", so that the mark checked afterwards can come only from
         // emptying the notes.
         m.instrumentDidChange.set(false);
         // Empty text is stored as absent notes, not as an empty string.
         m.notes.set("");
     },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return !s.notes.read().has_value(); }},
    {"notes on absent notes",
     {},
     [](VM& m) { m.notes.set("a"); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return s.notes.read() == std::optional<std::string>("a"); }},
    {"target material",
     {},
     [](VM& m) { m.targetMaterial.set("Ag"); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return s.targetMaterial.read() == std::optional<std::string>("Ag"); }},
    {"impact target",
     {},
     [](VM& m) { m.impactTarget.set(5); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return s.impactTarget.read() == std::optional<int64_t>(5); }},
    {"maximum DN 1023.5",
     {},
     [](VM& m) { m.rawGainMaximumDN.set(1023.5f); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return gainMaximum(s) == 1024.0f; }},
    {"maximum DN -2.5",
     {},
     [](VM& m) { m.rawGainMaximumDN.set(-2.5f); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return gainMaximum(s) == -3.0f; }},
    {"maximum DN 1023.6 over 1024",
     [](Spectrometer& s) { s.gainStageWaveformDefinition.withLock([](auto& d) { d.conversion = 1024; }); },
     [](VM& m) { m.rawGainMaximumDN.set(1023.6f); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return gainMaximum(s) == 1024.0f; }},
    {"maximum DN 2.5",
     {},
     [](VM& m) { m.rawGainMaximumDN.set(2.5f); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return gainMaximum(s) == 3.0f; }},
    {"ADC noise list",
     {},
     [](VM& m) { m.adcNoiseString.set("1.5, 2e-3 x 4"); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         // Commas and blanks both separate levels, and the "x", which is no number, is skipped
         // without losing the 4 behind it.
         return noise(s) == FL{1.5f, 0.002f, 4.0f};
     }},
    {"ADC noise emptied",
     [](Spectrometer& s) {
         s.adcNoise.write(FL{1, 2});
     },
     [](VM& m) {
         // As with the notes, the text has to differ from the empty one before it is emptied, and
         // the mark is reset in between.
         m.adcNoiseString.set("x");
         m.instrumentDidChange.set(false);
         m.adcNoiseString.set("");
     },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return noise(s).empty(); }},
    {"ADC noise blanks and commas",
     [](Spectrometer& s) { s.adcNoise.write(FL{1}); },
     [](VM& m) { m.adcNoiseString.set(" , "); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return noise(s).empty(); }},
    {"ADC noise giving the stored list",
     [](Spectrometer& s) {
         // The stored list already equals what the text will give. The case still expects a mark,
         // so the mark follows the edited text and not a comparison of the levels.
         s.adcNoise.write(FL{3, 4});
     },
     [](VM& m) { m.adcNoiseString.set("3,4"); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         return noise(s) == FL{3, 4};
     }},
    {"time range end on three values",
     [](Spectrometer& s) {
         // Changed after loading, so the mirrors still show the default definition's range and not
         // these three values.
         s.timeRange.write(V{1e-6, 2e-6, 3e-6});
     },
     [](VM& m) { m.timeRangeEnd.set(1e-5); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         // The write stores a fresh pair from the two mirrors: the start is the 0 shown, not the
         // stored 1e-6, and the third value is gone.
         return s.timeRange.read() == V{0, 1e-5};
     }},
    {"time range end on an empty range",
     [](Spectrometer& s) { s.timeRange.write(V{}); },
     [](VM& m) { m.timeRangeEnd.set(5e-6); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         // An empty stored range is no obstacle, since the whole pair is written and not just its
         // second element.
         return s.timeRange.read() == V{0, 5e-6};
     }},
    {"stretch range start on an empty range",
     [](Spectrometer& s) { s.stretchParameterRange.write(V{}); },
     [](VM& m) { m.stretchParameterRangeStart.set(2e-4); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         // The two ends are not put in order: the new start 2e-4 is stored beside an end of 1e-6,
         // although that is smaller.
         return s.stretchParameterRange.read() == V{2e-4, 1e-6};
     }},
    {"stretch range end on an empty range shown as loaded",
     [](Spectrometer& s) {
         s.stretchParameterRange.write(V{});
         s.timeRange.write(V{});
     },
     [](VM& m) {
         // Loads the same definition again now that its ranges are empty. Without this the mirrors
         // would keep the values loaded before the ranges were emptied.
         m.update(m.spectrometer());
         m.stretchParameterRangeEnd.set(2e-3);
         m.timeRangeStart.set(1e-7);
     },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         // The end not edited comes from what an empty range shows: 6e-7 as the stretch start and
         // 6.4e-6 as the time end.
         return s.stretchParameterRange.read() == V{6e-7, 2e-3} && s.timeRange.read() == V{1e-7, 6.4e-6};
     }},
    {"stretch range end",
     {},
     [](VM& m) { m.stretchParameterRangeEnd.set(2e-3); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         // The start 0.0006 is the default definition's own, in contrast to the 6e-7 shown for an
         // empty range.
         return s.stretchParameterRange.read() == V{0.0006, 2e-3};
     }},
    {"spectrum data source",
     {},
     [](VM& m) { m.rawSpectrumDataSource.set(Waveforms::RawDataSource::dnSignal); },
     true,
     {},
     [](const Spectrometer& s, const VM&) {
         return s.spectrumDefinition.read().rawDataSource == Waveforms::RawDataSource::dnSignal;
     }},
    {"conversion table",
     {},
     [](VM& m) { m.rawSpectrumConversionTable.set("FM1"); },
     true,
     {},
     [](const Spectrometer& s, const VM&) { return s.spectrumDefinition.read().conversionTable == "FM1"; }},
};

} // namespace

TEST(InstrumentViewModel, MadeWithoutIdentifierShowsTheDefaults) {
    const auto m = freshModel();
    EXPECT_EQ(m->spectrometerID(), Instruments::BuiltInIdentifier::tavo());
    // The title is built from family and version here, although the name is "Unknown". Once a
    // definition has been loaded through update, the tests expect its name as the title.
    EXPECT_EQ(m->windowTitle(), "TAVO (19)");
    EXPECT_EQ(m->selectedFamily(), "TAVO");
    EXPECT_EQ(m->selectedVersion(), 19);
    EXPECT_EQ(m->name(), "Unknown");
    EXPECT_TRUE(m->electrodeDefinitions().empty());
    EXPECT_FALSE(m->instrumentDidChange());
    EXPECT_TRUE(raised(m->instrumentChanges()).empty());
}

// The steps must keep this order: load, check that loading left no mark, change the stored data,
// edit, compare. Each case gets its own model and definition, so no mark or flag carries over from
// the case before.
TEST(InstrumentViewModel, WritesEveryMirrorBackIntoTheSpectrometer) {
    for (const auto& c : writeCases) {
        const auto m = freshModel();
        auto s = Spectrometer::make();
        m->update(s);
        // A mark left by loading would make the later check pass without any write-back, so this
        // ends the test at once.
        ASSERT_FALSE(m->instrumentDidChange()) << c.what;
        // Runs after update on purpose: the mirrors then still show the old values while the
        // definition already holds others.
        if (c.before) c.before(*s);
        c.edit(*m);
        EXPECT_EQ(m->instrumentDidChange(), c.marks) << c.what;
        EXPECT_EQ(raised(m->instrumentChanges()), c.flags) << c.what;
        EXPECT_TRUE(c.holds(*s, *m)) << c.what;
    }
}

// The stored values are set to 5 while the mirrors keep their own. A write-back that runs would
// overwrite the 5, and one that is skipped leaves it standing.
TEST(InstrumentViewModel, WritingTheHeldValueRunsNoWriteBackExceptTheFirstSpectrumConversion) {
    const auto m = freshModel();
    auto& s = *m->spectrometer();
    // Behind the mirrors' back, so a write-back that runs finds a difference.
    s.sensorGain.write(5.0f);
    s.spectrumDefinition.withLock([](auto& d) { d.conversion = 5.0f; });
    QSignalSpy announced(m.get(), &VM::willChange);

    m->sensorGain.set(m->sensorGain());
    EXPECT_FALSE(m->instrumentDidChange());
    EXPECT_EQ(s.sensorGain.read(), 5.0f);
    // The change is announced even though the value is the same and nothing is written back.
    EXPECT_EQ(announced.count(), 1);

    m->spectrumConversion.set(m->spectrumConversion());
    EXPECT_TRUE(m->instrumentDidChange());
    // The first set does write, although the value is the one held: the mirror's 1 replaces the
    // stored 5.
    EXPECT_EQ(s.spectrumDefinition.read().conversion, 1.0f);

    m->instrumentDidChange.set(false);
    s.spectrumDefinition.withLock([](auto& d) { d.conversion = 5.0f; });
    // The same value a second time behaves like the other mirrors, so the stored 5 survives and no
    // mark appears.
    m->spectrumConversion.set(1.0f);
    EXPECT_FALSE(m->instrumentDidChange());
    EXPECT_EQ(s.spectrumDefinition.read().conversion, 5.0f);
}

TEST(InstrumentViewModel, ClearingTheChangeMarkClearsEveryFlag) {
    const auto m = freshModel();
    m->markChanged(&InstrumentChanges::labDefinitionsDidChange);
    m->markChanged(&InstrumentChanges::artefactDefinitionsDidChange);
    // Makes the following false a real change of the mark and not a write of the value it already
    // holds.
    m->instrumentDidChange.set(true);
    EXPECT_EQ(raised(m->instrumentChanges()), (std::vector<std::string>{"lab", "artefact"}));
    m->instrumentDidChange.set(false);
    EXPECT_TRUE(raised(m->instrumentChanges()).empty());
}

TEST(InstrumentViewModel, UpdateShowsTheDefinitionWithoutMarkingIt) {
    struct UpdateCase {
        FL noise;
        const char* noiseText;
        V timeRange, stretchRange;
        // What the mirrors show for the ranges above: the first and last value if there are
        // several, the same value twice if there is one. So {2e-6} shows 2e-6 and 2e-6, and {1e-6,
        // 2e-6, 3e-6} shows 1e-6 and 3e-6.
        double timeStart, timeEnd, stretchStart, stretchEnd;
        bool timeRangeRewritten; // an empty range shown as the mirrors' initial pair is left as it is
    };
    const UpdateCase cases[] = {
        {{0.5f, 1.25f}, "0.5 1.25", {1e-6, 2e-6}, {1e-4, 2e-4}, 1e-6, 2e-6, 1e-4, 2e-4, true},
        {{3.0f, 0.002f, 1e-5f}, "3.0 0.002 1e-05", {}, {}, 0, 6.4e-6, 6e-7, 6e-7, false},
        {{}, "", {2e-6}, {3e-4}, 2e-6, 2e-6, 3e-4, 3e-4, true},
        {{}, "", {1e-6, 2e-6, 3e-6}, {1e-4, 2e-4, 3e-4}, 1e-6, 3e-6, 1e-4, 3e-4, true},
    };
    for (const auto& c : cases) {
        // A new model for each case, because an empty range shows the mirrors' initial values,
        // which an earlier load would have replaced.
        const auto m = freshModel();
        auto s = Spectrometer::make();
        s->adcNoise.write(c.noise);
        s->timeRange.write(c.timeRange);
        s->stretchParameterRange.write(c.stretchRange);
        s->notes.write(std::nullopt);
        s->name.write("Shown");
        m->update(s);
        EXPECT_EQ(m->adcNoiseString(), c.noiseText);
        EXPECT_EQ(m->timeRangeStart(), c.timeStart);
        EXPECT_EQ(m->timeRangeEnd(), c.timeEnd);
        EXPECT_EQ(m->stretchParameterRangeStart(), c.stretchStart);
        EXPECT_EQ(m->stretchParameterRangeEnd(), c.stretchEnd);
        // What is shown is what is stored.
        if (c.timeRangeRewritten) {
            EXPECT_EQ(s->timeRange.read(), (V{c.timeStart, c.timeEnd}));
        }
        // Holds for the empty stretch range as well: it becomes {6e-7, 6e-7}, while the empty time
        // range is left alone.
        EXPECT_EQ(s->stretchParameterRange.read(), (V{c.stretchStart, c.stretchEnd}));
        EXPECT_EQ(m->notes(), "");
        EXPECT_EQ(m->windowTitle(), "Shown");
        // Loading may rewrite the stored ranges, yet that does not count as an edit by the user.
        EXPECT_FALSE(m->instrumentDidChange());
        EXPECT_TRUE(raised(m->instrumentChanges()).empty());
    }
}

TEST(InstrumentViewModel, UpdateMakesOneRowPerDefinitionAndSelectsTheFirst) {
    const auto m = freshModel();
    auto s = Spectrometer::make();
    m->update(s);
    EXPECT_TRUE(m->electrodeDefinitions().empty());
    EXPECT_FALSE(m->electrodeDefinitionID().has_value());

    const auto tavo = Instruments::spectrometerFromCatalog(1);
    m->update(tavo);
    const std::vector<Instruments::ElectrodeDefinition> electrodes = tavo->electrodeDefinitions.read();
    ASSERT_EQ(m->electrodeDefinitions().size(), electrodes.size());
    // Needed before front() below, which is undefined on an empty vector.
    ASSERT_FALSE(electrodes.empty());
    EXPECT_EQ(m->electrodeDefinitionID(), std::optional(electrodes.front().uuid));
    EXPECT_EQ(m->gainStageDefinitions().size(), tavo->dynodesDefinition.read().size());
    EXPECT_EQ(m->auxiliaryDefinitions().size(), tavo->auxiliaryDefinitions.read().size());
    // A row's refresh marks the model.
    m->electrodeDefinitions().front()->refresh();
    EXPECT_TRUE(m->instrumentDidChange());
}

TEST(InstrumentViewModel, NoiseTextReadsBackToTheSameLevels) {
    // Mixes very small, very large, negative and zero levels with ones that need many digits, such
    // as 123456.79, so a text with too few digits would read back as a different float.
    const FL levels{0.1f, 1e-7f, 3e7f, -2.5f, 16777216.0f, 1e-4f, 0.0f, 123456.79f};
    const auto back = adcNoiseLevels(adcNoiseText(levels));
    ASSERT_EQ(back.size(), levels.size()) << adcNoiseText(levels);
    // Compares bit patterns, which is stricter than ==: that would accept -0 for 0.
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(back[i]), std::bit_cast<uint32_t>(levels[i])) << adcNoiseText(levels);
}

TEST(InstrumentViewModel, VersionTextsBecomeNumbers) {
    // Texts that are no number are dropped and the rest keep their order; a single leading sign is
    // accepted.
    EXPECT_EQ(versionNumbers({"3", "+4", "-1", "x2", ""}), (std::vector<int64_t>{3, 4, -1}));
    // Doubled or lone signs, surrounding blanks and values beyond 64 bits are dropped. The one
    // text left is the largest int64_t, which must still be accepted.
    EXPECT_EQ(versionNumbers({"+-1", "--1", "-", "+", " 5", "5 ", "99999999999999999999", "9223372036854775807"}),
              (std::vector<int64_t>{9223372036854775807}));
}
