/*
 * Checks the sensor page over a live model, both by using its controls and by setting the model
 * directly. The sensor type, the gain stage switch and the signal type decide which rows and
 * whether the gain stage list are shown, while hidden rows keep their values. Adding or editing a
 * gain stage goes through a sheet, and the model's list changes only on OK. The page holds its own
 * selection and takes over the model's remembered one when the list appears.
 */
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "../PageControlsTesting.hpp"
#include "InstrumentsUI/sensor/SensorDefinitionsView.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "InstrumentsUI/views/ListButtonBar.hpp"
#include "viewkit/buttons/IconButtonStyle.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"

using namespace InstrumentsUI;
using namespace PageControlsTesting;
using Instruments::GainStageDefinition;
using Instruments::SensorType;
using Waveforms::WaveformType;

namespace {

GainStageDefinition stage(int64_t nr, float gain, WaveformType type) {
    GainStageDefinition s;
    s.nr = nr;
    s.gain = gain;
    s.waveformType = type;
    return s;
}

// The gain stage switch is turned on for every test here, because the list section is visible only
// while it is on.
struct Page : ShownPage<SensorDefinitionsView> {
    Page() : ShownPage([](auto& m) { m.isGainStage.set(true); }) {}
};

} // namespace

TEST(SensorDefinitionsView, RowsFollowTheSensorTypeAndTheGainStageSwitch) {
    Page p;
    auto* page = p.view.get();
    EXPECT_EQ(items(control<QComboBox>(page, "Ion Sensor Type")),
              (QStringList{"Unknown", "Multiplier", "MCP", "Channeltron"}));
    EXPECT_EQ(items(control<QComboBox>(page, "Raw Gain Stage Signal")), (QStringList{"DN", "V"}));
    // Brand and Dynodes # are shown for a multiplier only, so the type is chosen before anything
    // is typed into them.
    choose(control<QComboBox>(page, "Ion Sensor Type"), "Multiplier");
    type(lineEdit(page, "Brand"), "Hama");
    type(lineEdit(page, "Dynodes #"), "14");
    // Only the rows named in a case are checked. The cases run in order on one page and build on
    // each other: the two signal cases still have the MCP type, and the switch goes off last
    // because it hides the rows they look at.
    struct Case {
        const char* what;
        std::function<void(InstrumentViewModel&)> set;
        std::vector<std::pair<QString, bool>> shown;
        bool list;
    };
    const Case cases[] = {
        {"multiplier",
         [](auto& m) { m.sensorType.set(SensorType::multiplier); },
         {{"Brand", true}, {"Response Time", true}, {"Dynodes #", true}},
         true},
        {"MCP",
         [](auto& m) { m.sensorType.set(SensorType::microChannelPlate); },
         {{"Brand", false}, {"Response Time", true}, {"Dynodes #", false}},
         true},
        {"DN signal",
         [](auto& m) { m.rawGainStageDataSource.set(Waveforms::RawDataSource::dnSignal); },
         {{"Raw Gain Stage Signal", true}, {"Maximum DN Value", true}},
         true},
        {"V signal",
         [](auto& m) { m.rawGainStageDataSource.set(Waveforms::RawDataSource::waveform); },
         {{"Raw Gain Stage Signal", true}, {"Maximum DN Value", false}},
         true},
        {"no gain stages",
         [](auto& m) { m.isGainStage.set(false); },
         {{"Uses Gain Stage", true}, {"Raw Gain Stage Signal", false}, {"Maximum DN Value", false}},
         false},
    };
    for (const auto& c : cases) {
        c.set(*p.model);
        for (const auto& [label, shown] : c.shown)
            EXPECT_EQ(isRowShown(page, label), shown) << c.what << " " << label.toStdString();
        EXPECT_EQ(p.view->listSection()->isVisible(), c.list) << c.what;
    }
    // Back to a multiplier: the hidden rows kept their values.
    p.model->sensorType.set(SensorType::multiplier);
    EXPECT_EQ(lineEdit(page, "Brand")->text(), "Hama");
    EXPECT_EQ(p.model->sensorIdentifier(), "Hama");
    EXPECT_EQ(p.model->dynodesNumber(), 14);
}

TEST(SensorDefinitionsView, ResponseTimeInNanosecondsAndUndoNames) {
    Page p;
    auto* page = p.view.get();
    p.model->sensorResponseTime.set(2.5e-9f);
    EXPECT_EQ(lineEdit(page, "Response Time")->text(), "2.5 ns");
    // The field takes nanoseconds and the model holds seconds, so 12 becomes 1.2e-8.
    type(lineEdit(page, "Response Time"), "12");
    EXPECT_FLOAT_EQ(p.model->sensorResponseTime(), 1.2e-8f);
    type(lineEdit(page, "Response Time"), "fast");
    EXPECT_FLOAT_EQ(p.model->sensorResponseTime(), 1.2e-8f) << "unreadable text changes nothing";

    auto* stack = undoStack(page);
    // Drops the step of the edit above, so the table starts from an empty stack.
    stack->clear();
    // These are the values that undo must bring back. The DN signal also keeps the Maximum DN
    // Value row shown, which the last entry types into.
    p.model->rawGainMaximumDN.set(4095);
    p.model->rawGainStageDataSource.set(Waveforms::RawDataSource::dnSignal);
    // Each entry gives the undo name, the edit, and a check that the value from before the edit is
    // back. The response time to return to is the 1.2e-8 s left by the typing above.
    expectEachUndoable(
        stack, {
                   {"Ion Sensor Type", [&] { choose(control<QComboBox>(page, "Ion Sensor Type"), "Channeltron"); },
                    [&] { return p.model->sensorType() == SensorType::unknown; }},
                   {"Response Time", [&] { type(lineEdit(page, "Response Time"), "3"); },
                    [&] { return p.model->sensorResponseTime() == 1.2e-8f; }},
                   {"Uses Gain Stage", [&] { control<QCheckBox>(page, "Uses Gain Stage")->click(); },
                    [&] { return p.model->isGainStage(); }},
                   {"Raw Gain Stage Signal", [&] { choose(control<QComboBox>(page, "Raw Gain Stage Signal"), "V"); },
                    [&] { return p.model->rawGainStageDataSource() == Waveforms::RawDataSource::dnSignal; }},
                   {"Maximum DN", [&] { type(lineEdit(page, "Maximum DN Value"), "1023"); },
                    [&] { return p.model->rawGainMaximumDN() == 4095; }},
               });
    // The last step, Maximum DN, has been undone at this point, so redo brings back the typed
    // 1023.
    stack->redo();
    EXPECT_EQ(p.model->rawGainMaximumDN(), 1023) << "redo sets it again";
    const int before = stack->index();
    p.model->sensorType.set(SensorType::multiplier);
    type(lineEdit(page, "Brand"), "Other");
    EXPECT_EQ(stack->index(), before) << "the brand registers no undo step";
}

TEST(SensorDefinitionsView, DynodesTakeOnlyNumbersThatAreAnInteger) {
    Page p;
    p.model->sensorType.set(SensorType::multiplier);
    p.model->dynodesNumber.set(14);
    // The first three lie outside even the 64-bit integer range of about -9.2e18 to 9.2e18, and
    // nan and inf have no integer value. The field must refuse them before converting, as an
    // out-of-range conversion from floating point is undefined in C++.
    for (const char* text : {"1e30", "99999999999999999999", "-1e19", "nan", "inf"}) {
        type(lineEdit(p.view.get(), "Dynodes #"), text);
        EXPECT_EQ(p.model->dynodesNumber(), 14) << text;
        EXPECT_EQ(lineEdit(p.view.get(), "Dynodes #")->text(), "14") << text;
    }
    // Only the integer range limits the input; a negative number is accepted.
    type(lineEdit(p.view.get(), "Dynodes #"), "-3");
    EXPECT_EQ(p.model->dynodesNumber(), -3);
}

TEST(SensorDefinitionsView, AddsEditsAndRemovesGainStages) {
    Page p;
    auto* list = p.view->list();
    EXPECT_TRUE(list->emptyLabel()->isVisible());
    EXPECT_EQ(list->emptyLabel()->text(), "No Gain Stage defined yet");
    // Button 0 adds and button 1 removes. With no row selected, buttons 1 and 2 have nothing to
    // act on and are disabled.
    EXPECT_FALSE(list->bar()->button(1)->isEnabled());
    EXPECT_FALSE(list->bar()->button(2)->isEnabled());
    EXPECT_DOUBLE_EQ(list->bar()->button(1)->opacity(), 0.5);

    // The first template: nr 1, gain 0, undefined; the editor shows four rows.
    QTest::mouseClick(list->bar()->button(0), Qt::LeftButton);
    ASSERT_TRUE(p.view->sheet());
    EXPECT_TRUE(p.view->addDefinition());
    EXPECT_EQ(p.view->sheet()->definition().nr, 1);
    EXPECT_EQ(p.view->sheet()->form()->rowCount(), 4);
    EXPECT_EQ(p.view->sheet()->dynodeForm(), nullptr);
    QTest::mouseClick(p.view->sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(p.view->sheet());
    EXPECT_TRUE(p.model->gainStageDefinitions().empty()) << "Cancel adds nothing";

    QTest::mouseClick(list->bar()->button(0), Qt::LeftButton);
    // This pointer serves only until OK closes the sheet. Each later opening asks the view for its
    // sheet again.
    auto* sheet = p.view->sheet();
    type(lineEdit(sheet, "Gain"), "10");
    choose(control<QComboBox>(sheet, "Waveform"), "High Gain TOF");
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_FALSE(p.view->sheet());
    // A row shows the number, the gain with one decimal and the waveform's long name, which
    // differs from the picker: "High Gain TOF" there is "High Gain Waveform" here.
    EXPECT_EQ(p.rows(), QStringList{"1: 10.0 High Gain Waveform"});
    const auto first = p.model->gainStageDefinitions()[0]->id();
    EXPECT_EQ(p.view->selectedRowID(), first);

    // The next template copies the last stage with the next number.
    QTest::mouseClick(list->bar()->button(0), Qt::LeftButton);
    EXPECT_EQ(p.view->sheet()->definition().nr, 2);
    EXPECT_NE(p.view->sheet()->definition().uuid(), first);
    // Only the gain is typed. The waveform comes from the copied first stage, which is why row 2
    // also reads "High Gain Waveform".
    type(lineEdit(p.view->sheet(), "Gain"), "1");
    QTest::mouseClick(p.view->sheet()->okButton(), Qt::LeftButton);
    // Added straight to the model, without a sheet, to show that the list follows the model as
    // well.
    p.model->addGainStageDefinition(stage(3, 0.1f, WaveformType::lowGainWaveform));
    EXPECT_EQ(p.rows(),
              (QStringList{"1: 10.0 High Gain Waveform", "2: 1.0 High Gain Waveform", "3: 0.1 Low Gain Waveform"}));

    // Double click and "Edit" open their row; OK changes it in place.
    const auto second = p.model->gainStageDefinitions()[1]->id();
    // Another row is selected on purpose, so opening the second stage proves that the
    // double-clicked row counts and not the selection.
    p.view->list()->setSelectedRowID(first);
    auto* item = list->list()->item(1);
    emit list->list()->itemDoubleClicked(item);
    ASSERT_TRUE(p.view->sheet());
    EXPECT_EQ(p.view->sheet()->definition().uuid(), second);
    type(lineEdit(p.view->sheet(), "Gain"), "2");
    QTest::mouseClick(p.view->sheet()->okButton(), Qt::LeftButton);
    EXPECT_EQ(p.rows()[1], "2: 2.0 High Gain Waveform");
    EXPECT_FALSE(p.view->editDefinition());
    // The menu is built for the id of the third row and its first action is triggered without
    // showing it. The test deletes the menu itself once the sheet is closed.
    QMenu* menu = list->makeRowMenu(list->idAt(2));
    menu->actions().front()->trigger();
    ASSERT_TRUE(p.view->sheet());
    EXPECT_EQ(p.view->sheet()->definition().nr, 3);
    QTest::mouseClick(p.view->sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(p.view->sheet());
    delete menu;

    // Removal: the middle row selects the next, the last row the one before, the only row none.
    const auto third = p.model->gainStageDefinitions()[2]->id();
    p.view->list()->setSelectedRowID(second);
    QTest::mouseClick(list->bar()->button(1), Qt::LeftButton);
    EXPECT_EQ(p.view->selectedRowID(), third);
    // The list needs the focus for the key, because the click on the button may have left it
    // elsewhere.
    list->list()->setFocus();
    QTest::keyClick(list->list(), Qt::Key_Delete);
    EXPECT_EQ(p.view->selectedRowID(), first) << "the Delete key removes like the button";
    QTest::mouseClick(list->bar()->button(1), Qt::LeftButton);
    EXPECT_EQ(p.view->selectedRowID(), std::nullopt);
    EXPECT_TRUE(list->emptyLabel()->isVisible());
    // With no rows left, the key must do nothing.
    QTest::keyClick(list->list(), Qt::Key_Delete);
    EXPECT_TRUE(p.model->gainStageDefinitions().empty());
    EXPECT_TRUE(p.model->instrumentChanges().sensorDefinitionsDidChange);
}

TEST(SensorDefinitionsView, TakesTheRememberedSelectionWhenTheListAppears) {
    Page p;
    const auto a = *p.model->addGainStageDefinition(stage(1, 1, WaveformType::highGainWaveform));
    // Adding selects the new stage and remembers it in the model, so both ids are now b.
    const auto b = *p.model->addGainStageDefinition(stage(2, 2, WaveformType::lowGainWaveform));
    EXPECT_EQ(p.view->selectedRowID(), b);
    p.view->list()->setSelectedRowID(a); // a click changes only the page's selection
    EXPECT_EQ(p.model->gainStageDefinitionID(), b);
    // Off and on makes the list appear anew, and the page then drops the clicked a for the
    // remembered b. The list may not be visible at once, hence the wait.
    p.model->isGainStage.set(false);
    p.model->isGainStage.set(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.view->list()->isVisible(); }));
    EXPECT_EQ(p.view->selectedRowID(), b);
    // The window back from minimised keeps the click.
    p.view->list()->setSelectedRowID(a);
    // Restoring the window does not count as the list appearing, so the remembered b must not
    // replace the clicked a.
    minimizeAndRestore(p.view.get());
    EXPECT_EQ(p.view->selectedRowID(), a);
    // Pins the number of search keywords, so adding or removing one means changing this count too.
    EXPECT_EQ(SensorDefinitionsView::searchKeywords().size(), 14u);
}
