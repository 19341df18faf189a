/*
 * Exercises the spectrum page: which rows are shown, how values are written and read as text,
 * which controls register undo steps, how the table picker fills, and how artefact regions are
 * added, edited and removed. Values set on the view model are checked in the widgets, and widget
 * edits are checked in the view model or in the spectrometer under it. The case tables run on a
 * single page without a reset, so their order matters. The folder of conversion tables is a static
 * setting that outlives a page and has to be put back after use.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

#include "../PageControlsTesting.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "InstrumentsUI/spectrum/SpectrumDefinitionsView.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "InstrumentsUI/views/ListButtonBar.hpp"
#include "Waveforms/processing/ConversionTable.hpp"
#include "viewkit/buttons/IconButtonStyle.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"

using namespace InstrumentsUI;
using namespace PageControlsTesting;
using Waveforms::ArtefactDefinition;
using Waveforms::RawDataConversionMethod;
using Waveforms::RawDataSource;

namespace {

// Starts with gain stages off, because they hide the Raw Signal, Conversion Method and
// preprocessing rows that several tests operate.
struct Page : ShownPage<SpectrumDefinitionsView> {
    Page() : ShownPage([](auto& m) { m.isGainStage.set(false); }) {}
};

// A project folder of conversion tables for the test's time.
struct TablesFolder {
    TablesFolder() { Waveforms::ConversionTable::setTablesDirectory(dir.path().toStdString()); }
    // The destructor body runs before dir is destroyed, so the setting is cleared while the folder
    // still exists and later tests do not look into a removed one.
    ~TablesFolder() { Waveforms::ConversionTable::setTablesDirectory(std::nullopt); }
    // One character of content is enough here, since the tests use only the file's name, which the
    // picker lists.
    void add(const std::string& name) const {
        std::ofstream(dir.filePath(QString::fromStdString(name)).toStdString()) << "x";
    }
    QTemporaryDir dir;
};

} // namespace

TEST(SpectrumDefinitionsView, RowsFollowTheirSwitches) {
    Page p;
    auto* page = p.view.get();
    struct Case {
        const char* what;
        std::function<void(InstrumentViewModel&)> set;
        // Only the rows named here are checked; a case says nothing about the others.
        std::vector<std::pair<QString, bool>> shown;
    };
    const Case cases[] = {
        {"no conversion",
         [](auto& m) { m.rawSpectrumDataConversionMethod.set(RawDataConversionMethod::none); },
         {{"Raw Signal", true}, {"Factor", false}, {"Conversion Table", false}, {"Waveform is preprocessed", true}}},
        {"factor",
         [](auto& m) { m.rawSpectrumDataConversionMethod.set(RawDataConversionMethod::factor); },
         {{"Factor", true}, {"Conversion Table", false}}},
        {"table",
         [](auto& m) { m.rawSpectrumDataConversionMethod.set(RawDataConversionMethod::table); },
         {{"Factor", false}, {"Conversion Table", true}}},
        {"gain stages",
         [](auto& m) { m.isGainStage.set(true); },
         {{"Raw Signal", false},
          {"Conversion Method", false},
          {"Conversion Table", false},
          {"Waveform is preprocessed", false},
          {"Affected by ADC Noise", true},
          {"Reference Time", true}}},
        {"ADC noise off", [](auto& m) { m.hasAdcNoise.set(false); }, {{"ADC Noise Pattern", false}}},
        {"ADC noise on", [](auto& m) { m.hasAdcNoise.set(true); }, {{"ADC Noise Pattern", true}}},
        {"no time range", [](auto& m) { m.hasTimeRange.set(false); }, {{"Time range", false}}},
        {"time range", [](auto& m) { m.hasTimeRange.set(true); }, {{"Time range", true}}},
    };
    // Each case starts from the state the previous one left. The gain stage case follows the table
    // case, so its hidden Conversion Table row was visible just before, and the cases after it run
    // with gain stages on.
    for (const auto& c : cases) {
        c.set(*p.model);
        for (const auto& [label, shown] : c.shown)
            EXPECT_EQ(isRowShown(page, label), shown) << c.what << " " << label.toStdString();
    }
    // The row of this box is hidden by now, but its entries can still be read.
    EXPECT_EQ(items(control<QComboBox>(page, "Conversion Method")), (QStringList{"None", "Factor", "Table"}));
    EXPECT_EQ(items(control<QComboBox>(page, "Reference Time")),
              (QStringList{"Spectrum", "Trigger Time", "Spectrometer Defined"}));
}

TEST(SpectrumDefinitionsView, FactorNoisePatternAndTimeRangeTexts) {
    Page p;
    auto* page = p.view.get();
    p.model->rawSpectrumDataConversionMethod.set(RawDataConversionMethod::factor);
    // The factor is stored per ampere and shown per microampere: 2.5e6 V/A is 2.5 V/µA. Typing 4
    // below therefore stores 4e6.
    p.model->spectrumConversion.set(2.5e6f);
    p.model->rawSpectrumDataSource.set(RawDataSource::waveform);
    EXPECT_EQ(lineEdit(page, "Factor")->text(), "2.5 V/µA");
    choose(control<QComboBox>(page, "Raw Signal"), "DN");
    EXPECT_EQ(lineEdit(page, "Factor")->text(), "2.5 DN/µA");
    EXPECT_EQ(p.model->spectrumConversion(), 2.5e6f) << "the unit changes, the factor does not";
    QTest::keyClicks(lineEdit(page, "Factor"), "x");
    EXPECT_EQ(p.model->spectrumConversion(), 2.5e6f) << "an unreadable factor changes nothing";
    type(lineEdit(page, "Factor"), "4");
    EXPECT_EQ(p.model->spectrumConversion(), 4e6f);
    EXPECT_EQ(lineEdit(page, "Factor")->text(), "4 DN/µA");

    p.model->hasAdcNoise.set(true);
    const struct {
        const char* text;
        // Empty pieces between commas and the stray x are skipped and do not end the reading, so
        // the numbers after them still count: 1, 2, 3.5 and 0.4. Empty text gives an empty
        // pattern.
        std::vector<float> pattern;
    } noises[] = {{"1, 2,,3.5 x 4e-1", {1, 2, 3.5f, 0.4f}}, {"", {}}};
    for (const auto& n : noises) {
        type(lineEdit(page, "ADC Noise Pattern"), n.text);
        EXPECT_EQ(p.model->spectrometer()->adcNoise.read(), n.pattern) << n.text;
    }
    type(lineEdit(page, "ADC Noise Pattern"), "1 2.5");
    p.model->hasAdcNoise.set(false);
    p.model->hasAdcNoise.set(true);
    EXPECT_EQ(lineEdit(page, "ADC Noise Pattern")->text(), "1 2.5") << "hidden, the text stays";

    // An instrument without a time range shows 0 and 6.4 µs.
    auto empty = Instruments::Spectrometer::make();
    empty->timeRange.write({});
    // The switch below is set after this update, once the page works on the new instrument.
    p.model->update(empty);
    p.model->hasTimeRange.set(true);
    EXPECT_EQ(lineEdit(page, "Time range", 0)->text(), "0.000 µs");
    EXPECT_EQ(lineEdit(page, "Time range", 1)->text(), "6.400 µs");
    type(lineEdit(page, "Time range", 1), "40");
    // Typing only the end writes both values. The start is filled in with the 0 on display, and 40
    // µs becomes 4e-5 s.
    EXPECT_EQ(empty->timeRange.read(), (std::vector<double>{0, 4e-5}));
    p.model->timeRangeStart.set(1e-5);
    p.model->timeRangeEnd.set(2.5e-5);
    EXPECT_EQ(lineEdit(page, "Time range", 0)->text(), "10.000 µs");
    EXPECT_EQ(lineEdit(page, "Time range", 1)->text(), "25.000 µs");
}

TEST(SpectrumDefinitionsView, UndoPerControl) {
    Page p;
    auto* page = p.view.get();
    // Both switches go on before the stack is cleared. The rows edited below are then visible, and
    // the set-up leaves no steps behind.
    p.model->hasTimeRange.set(true);
    p.model->hasAdcNoise.set(true);
    auto* stack = undoStack(page);
    stack->clear();
    // The order keeps each edited row visible. Choosing Factor shows the factor field for the next
    // edit, the ADC noise box is clicked off and on again before its pattern is typed, and the
    // time range is switched off last because that hides its fields.
    const struct {
        const char* name; // empty: the control registers no step
        std::function<void()> edit;
    } cases[] = {
        {"Raw Spectrum Signal", [&] { choose(control<QComboBox>(page, "Raw Signal"), "V"); }},
        {"Raw Spectrum Conversion", [&] { choose(control<QComboBox>(page, "Conversion Method"), "Factor"); }},
        {"", [&] { type(lineEdit(page, "Factor"), "3"); }},
        {"Raw Spectrum Conversion", [&] { choose(control<QComboBox>(page, "Conversion Method"), "Table"); }},
        {"Preprocessed Waveform", [&] { control<QCheckBox>(page, "Waveform is preprocessed")->click(); }},
        {"Has ADC Noise", [&] { control<QCheckBox>(page, "Affected by ADC Noise")->click(); }},
        {"Has ADC Noise", [&] { control<QCheckBox>(page, "Affected by ADC Noise")->click(); }},
        {"", [&] { type(lineEdit(page, "ADC Noise Pattern"), "1 2"); }},
        {"Time range", [&] { type(lineEdit(page, "Time range", 0), "1"); }},
        {"Time range", [&] { type(lineEdit(page, "Time range", 1), "2"); }},
        {"Reference Time", [&] { choose(control<QComboBox>(page, "Reference Time"), "Trigger Time"); }},
        {"Has Time Range", [&] { control<QCheckBox>(page, "Instrument Time Range")->click(); }},
    };
    for (const auto& c : cases) {
        const int before = stack->index();
        c.edit();
        // The first character of an empty name is 0, so the index has to stay put for those
        // controls and move by exactly one for the others.
        EXPECT_EQ(stack->index(), before + (*c.name ? 1 : 0)) << c.name;
        if (*c.name) {
            EXPECT_EQ(stack->undoText(), c.name);
        }
    }
    // The newest steps are Has Time Range and, before it, Reference Time. The first undo therefore
    // switches the range on again, and only the second turns the reference from trigger time back
    // to spectrum.
    const auto reference = p.model->referenceTime();
    stack->undo();
    EXPECT_TRUE(p.model->hasTimeRange());
    stack->undo();
    EXPECT_NE(p.model->referenceTime(), reference);
    EXPECT_EQ(p.model->referenceTime(), Instruments::ReferenceTime::spectrum);
}

TEST(SpectrumDefinitionsView, ConversionTablesAreReadWhenThePageIsShown) {
    // Declared before the page, so the first table is in place when the page is shown, and the
    // page is gone before the folder is.
    TablesFolder folder;
    folder.add("FM1");
    Page p;
    auto* picker = p.view->conversionTablePicker();
    EXPECT_EQ(items(picker), QStringList{"FM1"});
    folder.add("FM2");
    // Showing the page again makes the picker read the folder a second time.
    p.view->hide();
    p.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.view.get()));
    QStringList names = items(picker);
    // Sorted so that the check does not depend on the order in which the folder is listed.
    names.sort();
    EXPECT_EQ(names, (QStringList{"FM1", "FM2"})) << "a table added meanwhile can be chosen";
    choose(picker, "FM2");
    EXPECT_EQ(p.model->rawSpectrumConversionTable(), "FM2");
    // Choosing a table registers no undo step, unlike choosing the conversion method.
    EXPECT_EQ(undoStack(p.view.get())->count(), 0);
    p.model->rawSpectrumConversionTable.set("Gone");
    EXPECT_EQ(picker->currentText(), "Gone") << "a stored name without a file stays listed";
    // FM1 and FM2 from the folder, plus the stored name.
    EXPECT_EQ(picker->count(), 3);
}

TEST(SpectrumDefinitionsView, AddsEditsAndRemovesArtefactRegions) {
    Page p;
    auto* list = p.view->list();
    EXPECT_TRUE(list->emptyLabel()->isVisible());
    EXPECT_EQ(list->emptyLabel()->text(), "No Artefacts defined yet");
    // Button 0 opens the sheet for a new region and button 1 removes the selected one. An empty
    // list has nothing to remove.
    EXPECT_FALSE(list->bar()->button(1)->isEnabled());
    EXPECT_DOUBLE_EQ(list->bar()->button(2)->opacity(), 0.5);

    QTest::mouseClick(list->bar()->button(0), Qt::LeftButton);
    ASSERT_TRUE(p.view->sheet());
    // With no region to copy, the template has an empty name and both times at zero.
    EXPECT_EQ(lineEdit(p.view->sheet(), "Name")->text(), "");
    EXPECT_EQ(lineEdit(p.view->sheet(), "Until")->text(), "0.000 µs");
    QTest::mouseClick(p.view->sheet()->okButton(), Qt::LeftButton);
    EXPECT_TRUE(p.view->sheet()) << "an unchanged template cannot be added";
    QTest::mouseClick(p.view->sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(p.view->sheet());
    EXPECT_TRUE(p.model->artefactsDefinitions().empty());

    p.model->addArtefactDefinition(std::make_shared<ArtefactDefinition>(Support::UUID(), "Ringing", 1e-6, 2.5e-6, 0));
    p.model->addArtefactDefinition(std::make_shared<ArtefactDefinition>(Support::UUID(), "", 3e-6, 4e-6, 0));
    // A region with a name puts its range in parentheses, one without a name shows the range
    // alone. Rows round to one decimal, while the sheet's fields show three.
    EXPECT_EQ(p.rows(), (QStringList{"Ringing: (1.0µs...2.5µs)", "3.0µs...4.0µs"}));
    QTest::mouseClick(list->bar()->button(0), Qt::LeftButton);
    auto* sheet = p.view->sheet();
    EXPECT_EQ(lineEdit(sheet, "From")->text(), "3.000 µs") << "a copy of the last region";
    // The copy has to be changed before OK accepts it; the region goes from 3...4 µs to 3...5 µs.
    type(lineEdit(sheet, "Until"), "5");
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    ASSERT_EQ(p.rows().size(), 3);
    EXPECT_EQ(p.rows()[2], "3.0µs...5.0µs");
    // Taken in row order once all three regions exist, so that rows can be followed by id while
    // others are removed.
    const auto ids = [&] {
        std::vector<Support::UUID> v;
        for (const auto& row : p.model->artefactsDefinitions())
            v.push_back(row->id());
        return v;
    }();
    EXPECT_EQ(p.view->selectedRowID(), ids[2]);
    // The copied region gets an id of its own, otherwise the selection could not tell it from the
    // row it came from.
    EXPECT_NE(ids[2], ids[1]);

    // The menu is built on request and the caller deletes it. Its first action opens the sheet for
    // row 0, which is not the selected row, so the later check can show that editing leaves the
    // selection alone.
    QMenu* menu = list->makeRowMenu(list->idAt(0));
    menu->actions().front()->trigger();
    delete menu;
    ASSERT_TRUE(p.view->sheet());
    type(lineEdit(p.view->sheet(), "From"), "2");
    QTest::mouseClick(p.view->sheet()->okButton(), Qt::LeftButton);
    EXPECT_EQ(p.rows()[0], "Ringing: (2.0µs...2.5µs)");
    EXPECT_EQ(p.view->selectedRowID(), ids[2]) << "editing keeps the selection";

    // The middle row selects the next, the last row the first, the only row none.
    list->setSelectedRowID(ids[1]);
    QTest::mouseClick(list->bar()->button(1), Qt::LeftButton);
    EXPECT_EQ(p.view->selectedRowID(), ids[2]);
    // The Delete key is handled by the inner list, so the focus goes there after the click on the
    // button.
    list->list()->setFocus();
    QTest::keyClick(list->list(), Qt::Key_Delete);
    EXPECT_EQ(p.view->selectedRowID(), ids[0]);
    QTest::keyClick(list->list(), Qt::Key_Delete);
    EXPECT_EQ(p.view->selectedRowID(), std::nullopt);
    EXPECT_TRUE(list->emptyLabel()->isVisible());
    EXPECT_EQ(SpectrumDefinitionsView::searchKeywords().size(), 9u);
}
