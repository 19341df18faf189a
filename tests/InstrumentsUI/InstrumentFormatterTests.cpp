/*
 * Checks the texts the instrument editor shows for numbers and table rows, and the way back from
 * typed text to a stored value. The formatter tests convert between stored values and display
 * units, both directly and through the view model's text accessors. The row tests compare the
 * one-line texts built from definitions, then check that a row announces a replaced definition and
 * takes its identity from the definition's UUID.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "InstrumentsUI/formatters/InstrumentFormatter.hpp"
#include "InstrumentsUI/formatters/SpectrumConversionFormatter.hpp"
#include "InstrumentsUI/rows/DefinitionTableRow.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"

using namespace InstrumentsUI;
using Waveforms::RawDataSource;

TEST(SpectrumConversionFormatter, ShowsPerMicroampereWithTheRawDataUnit) {
    const SpectrumConversionFormatter volts(RawDataSource::waveform), counts(RawDataSource::dnSignal);
    // The stored factor is a million times the shown one: 2.5e6 / 1e6 gives 2.5, and 1.23456 is
    // shortened to 1.23.
    EXPECT_EQ(volts.string(2.5e6), "2.5 V/µA");
    EXPECT_EQ(counts.string(2.5e6), "2.5 DN/µA");
    EXPECT_EQ(volts.string(1.23456e6), "1.23 V/µA");
    // Parsing multiplies by 1e6 again, with or without the unit. Text that holds no number gives
    // nullopt, not zero.
    EXPECT_EQ(volts.number("2.5"), 2.5e6f);
    EXPECT_EQ(volts.number("2.5 V/µA"), 2.5e6f);
    EXPECT_EQ(counts.number("2.5 DN/µA"), 2.5e6f);
    EXPECT_EQ(volts.number("volts"), std::nullopt);
    EXPECT_EQ(volts.number(""), std::nullopt);
    // With no data source given, the number stands without a unit.
    EXPECT_EQ(SpectrumConversionFormatter().string(2.5e6), "2.5");
}

TEST(SpectrumConversionFormatter, TheViewModelsTextEditsTheFactor) {
    InstrumentViewModel m(std::nullopt, false, ViewKit::Binding<bool>::constant(true));
    m.spectrumConversion.set(2.5e6f);
    EXPECT_EQ(m.spectrumConversionText(), "2.5 V/µA");
    // Only the unit follows the data source; the stored factor stays 2.5e6.
    m.rawSpectrumDataSource.set(RawDataSource::dnSignal);
    EXPECT_EQ(m.spectrumConversionText(), "2.5 DN/µA");
    m.setSpectrumConversionText("4 DN/µA");
    EXPECT_EQ(m.spectrumConversion(), 4e6f);
    // Unreadable text is ignored, so the 4e6 from the previous entry survives.
    m.setSpectrumConversionText("four");
    EXPECT_EQ(m.spectrumConversion(), 4e6f);
}

TEST(InstrumentFormatter, ScalesToTheDisplayUnits) {
    const InstrumentFormatter f("en_US");
    EXPECT_EQ(f.musFormatter.string(1.5e-6), "1.500 µs");
    EXPECT_EQ(f.percentFormatter.string(0.25), "25.0 %");
    EXPECT_EQ(f.degreeFormatter.string(45), "45º");
    EXPECT_EQ(f.fCVoltFormatter.string(2e-15), "2.0 fC");
    EXPECT_EQ(f.mmFormatter.number("12 mm"), 0.012);
    EXPECT_EQ(f.measurementFormatter.locale(), "en_US");
}

TEST(DefinitionTableRows, OneLineTexts) {
    auto artefact = std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "Noise", 1.5e-6, 2.0e-6, 0.0f);
    EXPECT_EQ(ArtefactDefinitionTableRow::make(artefact)->displayText(), "Noise: (1.5µs...2.0µs)");
    // An empty name drops the parentheses as well as the prefix.
    artefact->setName("");
    EXPECT_EQ(ArtefactDefinitionTableRow::make(artefact)->displayText(), "1.5µs...2.0µs");
    const Instruments::ElectrodeDefinition electrode(1, std::nullopt, 3, "Reflectron", "Ref", "R", "V",
                                                     Instruments::ElectrodeType::reflectronV);
    EXPECT_EQ(ElectrodeDefinitionTableRow::make(electrode)->displayText(), "3: R (Reflectron voltage)");
    Instruments::GainStageDefinition stage;
    stage.nr = 2;
    stage.gain = 10;
    stage.waveformType = Waveforms::WaveformType::highGainWaveform;
    EXPECT_EQ(GainStageDefinitionTableRow::make(stage)->displayText(), "2: 10.0 High Gain Waveform");
}

TEST(DefinitionTableRows, AnnounceReplacementsAndFollowTheUuid) {
    Instruments::WaveformDefinition definition;
    const auto row = WaveformDefinitionTableRow::make(definition);
    const auto twin = WaveformDefinitionTableRow::make(definition);
    EXPECT_EQ(row->id(), twin->id());
    EXPECT_FALSE(row->refresh);
    // A spy records only what is emitted after it is made, so both must exist before
    // setDefinition().
    QSignalSpy before(row.get(), &TableRow::willChange), after(row.get(), &TableRow::definitionChanged);
    auto renamed = definition;
    renamed.name = "Grid";
    row->setDefinition(renamed);
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);
    EXPECT_EQ(row->id(), definition.uuid);
    // Each row holds its own definition, so renaming one leaves its twin alone.
    EXPECT_EQ(twin->definition().name, definition.name);
    row->setDefinition(Instruments::WaveformDefinition());
    EXPECT_NE(row->id(), definition.uuid);
}
