// The auxiliary waveform editor dialog offscreen, used as a new user would:
// which rows each tab shows, where Return moves the focus, what OK and Cancel
// hand back, undo, the parameter table and the alert.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <memory>
#include <stdexcept>

#include "../MessageBoxButtons.hpp"
#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionEditorView.hpp"
#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionRows.hpp"
#include "InstrumentsUI/auxiliary/ParameterTableModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "InstrumentsUI/views/FormattedNumberField.hpp"
#include "viewkit/windows/UndoProvider.hpp"

using namespace InstrumentsUI;
using Instruments::AuxiliaryElectrodeType;
using Instruments::GridFeatureType;
using Instruments::SignalType;
using Instruments::WaveformDefinition;
using Waveforms::RawDataConversionMethod;
using Waveforms::WaveformModel;
using Waveforms::WaveformType;
using Editor = AuxiliaryDefinitionEditorView;
using Tab = Editor::Tab;

namespace {

// Leaves the electrode, signal and conversion settings at their defaults; tests that depend on a
// particular one set it themselves.
WaveformDefinition ionGrid() {
    WaveformDefinition d;
    d.name = "Ion Grid";
    d.shortName = "IG";
    d.unit = "V";
    d.waveformType = WaveformType::ionGridWaveform;
    return d;
}

// An editor opened over a shown window, recording what its callback receives.
struct EditorTest : ::testing::Test {
    // The parent of the editor. It has to outlive it, which TearDown sees to by deleting the
    // editor while the window still exists.
    QWidget window;
    std::vector<WaveformDefinition> received;
    // Noted inside the callback, since afterwards it could not be told whether the dialog closed
    // before or after handing out its definition.
    bool closedWhenReceived = false;
    // A QPointer turns null when the editor deletes itself on closing, so it never dangles.
    QPointer<Editor> editor;

    // An assertion that fails in here leaves only this function, not the test that called it. The
    // maker defaults to an empty function, and only the alert test passes one of its own.
    void open(const WaveformDefinition& d, AuxiliaryDefinitionEditorModel::ParameterMaker maker = {}) {
        window.resize(700, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The callback reads the editor member, which is already assigned by the time OK can be
        // clicked.
        editor = new Editor(
            d,
            [this](const WaveformDefinition& edited) {
                received.push_back(edited);
                closedWhenReceived = !editor->isVisible();
            },
            &window, std::move(maker));
        // Closing schedules the deletion for the event loop and does not delete at once.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        // Returns without waiting for the dialog to finish, so the test itself can go on and work
        // the controls.
        editor->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    }
    // Covers both ends of a test: an editor still open is deleted, and for one already gone the
    // pointer is null, which delete accepts.
    void TearDown() override { delete editor.data(); }

    // The rows shown on a tab, by their controls' names.
    std::vector<std::string> shownRows(Tab tab) {
        // The tab has to be chosen first, because rows of the other tabs do not count as shown:
        // the Recording cases do not list "Name".
        editor->selectTab(tab);
        std::vector<std::string> names;
        // The expected lists follow the order of this vector, not the layout on screen. A row
        // whose control is missing here, such as the one for shortName, does not turn up in any
        // result, so a new row must be added here to be tested.
        std::vector<QWidget*> controls{editor->waveformTypePicker(), editor->nameField(), editor->identifierPicker(),
                                       editor->unitField(), editor->rawDataPicker(), editor->rawConversionPicker(),
                                       editor->conversionField(), editor->conversionTablePicker(),
                                       editor->minimumNoiseField(), editor->singleGainToggle(),
                                       editor->fieldWidget(Editor::Field::isReference), editor->electrodeTypePicker(),
                                       editor->signalPicker(), editor->beamStrengthField(), editor->transmissionField(),
                                       editor->impactChargeToggle(), editor->impactChargeIsMaximumToggle(),
                                       editor->featureTypePicker(), editor->gridList(), editor->waveformModelPicker(),
                                       editor->parameterTable(), editor->trendModelPicker()};
        // The null test comes first, so a control that does not exist is passed over like a hidden
        // one.
        for (auto* control : controls)
            if (control && editor->isRowShown(control)) names.push_back(control->objectName().toStdString());
        return names;
    }

    // Key events need the widget to hold the focus, and that needs an active window. A test calls
    // activateWindow and waits for it before using this.
    void pressReturn(QWidget* widget) {
        widget->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->hasFocus(); }));
        QTest::keyClick(widget, Qt::Key_Return);
    }
};

using Rows = std::vector<std::string>;

// One definition, one tab and the complete list of rows expected there. A row too many fails the
// case just as a missing one does. An empty setup leaves the ion grid as it is.
struct VisibilityCase {
    const char* what;
    std::function<void(WaveformDefinition&)> setup;
    Tab tab;
    Rows shown;
};

const VisibilityCase visibilityCases[] = {
    {"raw conversion none",
     [](WaveformDefinition& d) { d.rawDataConversionMethod = RawDataConversionMethod::none; },
     Tab::recording,
     {"Unit", "Raw Data", "Raw Conversion", "Fixed Gain Amplifier"}},
    {"raw conversion factor",
     [](WaveformDefinition& d) { d.rawDataConversionMethod = RawDataConversionMethod::factor; },
     Tab::recording,
     {"Unit", "Raw Data", "Raw Conversion", "Conversion Factor", "Fixed Gain Amplifier"}},
    {"raw conversion table",
     [](WaveformDefinition& d) { d.rawDataConversionMethod = RawDataConversionMethod::table; },
     Tab::recording,
     {"Unit", "Raw Data", "Raw Conversion", "Conversion Table", "Minimum Noise", "Fixed Gain Amplifier"}},
    {"electrode with collection",
     [](WaveformDefinition& d) {
         // An electrode shows the beam strength but neither signal nor transmission. The grid in
         // the next case shows those two and no beam strength.
         d.electrodeType = AuxiliaryElectrodeType::electrode;
         d.signalType = SignalType::collection;
     },
     Tab::electrode,
     {"Electrode Type", "Beam Strength"}},
    {"grid with influence",
     [](WaveformDefinition& d) {
         // Set explicitly although the base is an ion grid, because ionGrid() does not choose an
         // electrode type.
         d.electrodeType = AuxiliaryElectrodeType::grid;
         d.signalType = SignalType::influence;
     },
     Tab::electrode,
     {"Electrode Type", "Signal", "Transmission"}},
    {"target waveform",
     [](WaveformDefinition& d) {
         // The waveform type decides on the reference row. Target and high gain target share one,
         // the secondary target has its own for the alternate target, and the low gain target has
         // none. All four use an electrode, so nothing else differs.
         d.waveformType = WaveformType::targetWaveform;
         d.electrodeType = AuxiliaryElectrodeType::electrode;
     },
     Tab::electrode,
     {"Is Reference Signal", "Electrode Type", "Beam Strength"}},
    {"high gain target waveform",
     [](WaveformDefinition& d) {
         d.waveformType = WaveformType::highGainTargetWaveform;
         d.electrodeType = AuxiliaryElectrodeType::electrode;
     },
     Tab::electrode,
     {"Is Reference Signal", "Electrode Type", "Beam Strength"}},
    {"secondary target waveform",
     [](WaveformDefinition& d) {
         // The row name differs from the one for the plain target because the toggle stands for
         // another field of the definition.
         d.waveformType = WaveformType::secondaryTargetWaveform;
         d.electrodeType = AuxiliaryElectrodeType::electrode;
     },
     Tab::electrode,
     {"Is Reference Signal (alternate target)", "Electrode Type", "Beam Strength"}},
    {"low gain target waveform",
     [](WaveformDefinition& d) {
         d.waveformType = WaveformType::lowGainTargetWaveform;
         d.electrodeType = AuxiliaryElectrodeType::electrode;
     },
     Tab::electrode,
     {"Electrode Type", "Beam Strength"}},
    {"feature none, impact charge off",
     [](WaveformDefinition& d) { d.hasImpactChargeFeature = false; },
     Tab::features,
     {"Has Impact Charge Feature", "Feature Type:"}},
    {"triangle feature, impact charge on",
     [](WaveformDefinition& d) {
         // Two rows depend on two separate settings here: the impact charge adds the maximum
         // amplitude toggle, and a sensor with grids adds the grid list.
         d.hasImpactChargeFeature = true;
         d.gridSensorDefinition =
             Instruments::GridSensorDefinition(std::nullopt, "", GridFeatureType::triangle, defaultGrids(GridFeatureType::triangle));
     },
     Tab::features,
     {"Has Impact Charge Feature", "Impact Charge Feature is Maximum Amplitude", "Feature Type:", "gridList"}},
    {"model none", {}, Tab::waveform, {"Waveform Model", "Baseline Trend Model"}},
    {"a waveform model",
     [](WaveformDefinition& d) { d.waveformModel = WaveformModel(WaveformModel::Case::diffuse); },
     Tab::waveform,
     {"Waveform Model", "parameterTable", "Baseline Trend Model"}},
};

} // namespace

TEST_F(EditorTest, ShowsTheRowsThatApply) {
    for (const auto& c : visibilityCases) {
        SCOPED_TRACE(c.what);
        // A new definition for each case, so that one setup does not build on the one before.
        auto d = ionGrid();
        if (c.setup) c.setup(d);
        open(d);
        // Checked before shownRows changes the tab.
        EXPECT_EQ(editor->selectedTab(), Tab::signal);
        EXPECT_EQ(shownRows(c.tab), c.shown);
        // Each pass opens another editor, and TearDown would delete only the last.
        delete editor.data();
    }
}

TEST_F(EditorTest, OpensOnSignalWithItsFiveTabsAndOKDisabled) {
    open(ionGrid());
    QStringList tabs;
    // Reads the titles off the tab bar, so their order is checked along with their wording.
    for (int i = 0; i < editor->tabBar()->count(); ++i) tabs << editor->tabBar()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Signal", "Recording", "Electrode", "Features", "Waveform"}));
    EXPECT_EQ(shownRows(Tab::signal), (Rows{"Waveform Type", "Name", "Identifier"}));
    // OK stays disabled until something was edited, which keeps an untouched definition from being
    // handed out as a change.
    EXPECT_FALSE(editor->okButton()->isEnabled());
    QTest::keyClicks(editor->nameField(), "X");
    EXPECT_TRUE(editor->okButton()->isEnabled());
    // Removes the X again, so the name reads "Ion Grid" as it did at the start. OK follows the
    // model's mark, and that stays.
    QTest::keyClick(editor->nameField(), Qt::Key_Backspace);
    EXPECT_TRUE(editor->okButton()->isEnabled()) << "changed back is still changed";
}

TEST_F(EditorTest, ChoosingATargetMakesItAnElectrode) {
    open(ionGrid());
    ASSERT_TRUE(editor->waveformTypePicker()->choose("Target"));
    // Beam Strength is the sign of an electrode; a grid would show Signal and Transmission here.
    // The reference row comes with the target type.
    EXPECT_EQ(shownRows(Tab::electrode), (Rows{"Is Reference Signal", "Electrode Type", "Beam Strength"}));
}

TEST_F(EditorTest, ImpactChargeOffHidesAndKeepsItsDetail) {
    auto d = ionGrid();
    d.hasImpactChargeFeature = true;
    // Starts as true so that a reset could be seen. Switching the feature off only hides the
    // detail row, and switching it on again must bring back the same choice.
    d.impactChargeFeatureIsMaximumAmplitude = true;
    open(d);
    editor->selectTab(Tab::features);
    editor->impactChargeToggle()->click();
    EXPECT_FALSE(editor->isRowShown(editor->impactChargeIsMaximumToggle()));
    editor->impactChargeToggle()->click();
    EXPECT_TRUE(editor->isRowShown(editor->impactChargeIsMaximumToggle()));
    EXPECT_TRUE(editor->impactChargeIsMaximumToggle()->isChecked());
}

TEST_F(EditorTest, ReturnMovesTheFocusAlongTheChain) {
    open(ionGrid());
    // Without an active window no widget can hold the keyboard focus, and each pressReturn would
    // time out.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    pressReturn(editor->nameField());
    EXPECT_TRUE(editor->fieldWidget(Editor::Field::shortName)->hasFocus());
    // Starts at the symbol field directly: the chain goes by the field that holds the focus, not
    // by the steps taken before.
    pressReturn(editor->fieldWidget(Editor::Field::symbol));
    EXPECT_TRUE(editor->identifierPicker()->hasFocus());
    // The factor method shows no table picker: Return in the factor leaves nothing focused.
    editor->selectTab(Tab::recording);
    pressReturn(editor->conversionField());
    // The chain keeps its own idea of the current entry. It moves on to the conversion tables even
    // though no widget there can take the focus, so the two checks differ on purpose.
    EXPECT_EQ(editor->focusChain().focusedEntry(), size_t(Editor::Field::conversionTables));
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    // The last feature toggle goes back to the name, on its own tab.
    editor->selectTab(Tab::features);
    pressReturn(editor->fieldWidget(Editor::Field::hasBulge));
    EXPECT_EQ(editor->focusChain().focusedEntry(), size_t(Editor::Field::name));
    // Walking the rows, the shown (rounded) numbers included, edits nothing.
    editor->selectTab(Tab::electrode);
    pressReturn(editor->transmissionField());
    // Return commits a field as it stands. A rounded number written back would count as an edit,
    // enable OK and leave an undo step.
    EXPECT_FALSE(editor->okButton()->isEnabled());
    EXPECT_EQ(ViewKit::undoStack(editor)->count(), 0);
}

TEST_F(EditorTest, OKHandsOutOneDefinitionAfterClosing) {
    const auto d = ionGrid();
    open(d);
    editor->selectTab(Tab::recording);
    // Selecting everything first makes the typed text replace "V" instead of adding to it.
    editor->unitField()->selectAll();
    QTest::keyClicks(editor->unitField(), "mV");
    // A second edit on another kind of control: both have to arrive together in the single
    // definition handed out.
    ASSERT_TRUE(editor->rawConversionPicker()->choose("Table"));
    editor->okButton()->click();
    // Exactly one call is expected, and front() below needs it.
    ASSERT_EQ(received.size(), 1u);
    // The value was recorded during the callback, so true means the dialog was already hidden when
    // the caller got its result.
    EXPECT_TRUE(closedWhenReceived);
    EXPECT_EQ(received.front().uuid, d.uuid);
    EXPECT_EQ(received.front().unit, "mV");
    EXPECT_EQ(received.front().rawDataConversionMethod, RawDataConversionMethod::table);
}

TEST_F(EditorTest, CancelHandsOutNothing) {
    auto d = ionGrid();
    d.waveformModel = WaveformModel(WaveformModel::Case::noShielding);
    d.waveformModelParameterInfo = d.waveformModel.makeParameters(true);
    // Kept as a plain number. The parameters are reached through pointers, so an editor working on
    // the caller's own would change them in d as well.
    const auto valueBefore = d.waveformModelParameterInfo[1]->value();
    open(d);
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), "Other");
    auto* table = editor->parameterTable()->model();
    // Goes through the table's model without opening a cell. Both a plain field and a parameter
    // are edited, since they could leak to the caller in different ways.
    table->setData(table->index(1, ParameterTableModel::value), "7 µs", Qt::EditRole);
    editor->cancelButton()->click();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(d.name, "Ion Grid");
    EXPECT_EQ(d.waveformModelParameterInfo[1]->value(), valueBefore);
}

TEST_F(EditorTest, ReplacingTheDefinitionRefillsAndEmptiesTheUndoStack) {
    open(ionGrid());
    editor->selectTab(Tab::recording);
    ASSERT_TRUE(editor->rawDataPicker()->choose("DN"));
    auto* stack = ViewKit::undoStack(editor);
    // The undo step carries the label of the row that was edited.
    EXPECT_EQ(stack->undoText(), "Raw Data");
    auto other = ionGrid();
    other.name = "Velocity";
    editor->setDefinition(other);
    // A step left over from the first definition would, when undone, write its old value into the
    // second.
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(editor->nameField()->text(), "Velocity");
    // The choice of "DN" belonged to the replaced definition and must not show for the new one.
    EXPECT_EQ(editor->rawDataPicker()->currentText(), "V");
}

TEST_F(EditorTest, TheReferenceToggleUndoesTheFieldItEdited) {
    auto d = ionGrid();
    d.waveformType = WaveformType::secondaryTargetWaveform;
    d.electrodeType = AuxiliaryElectrodeType::electrode;
    // The plain reference is on while the type is a secondary target. The toggle shown edits the
    // alternate one, so the test can tell the two fields apart.
    d.isReference = true;
    open(d);
    editor->selectTab(Tab::electrode);
    auto* toggle = editor->referenceToggle();
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_TRUE(editor->model().isReferenceForAlternateTarget());
    // Switching the alternate reference on clears the plain one, as the model's rule demands.
    EXPECT_FALSE(editor->model().definition().isReference);
    auto* stack = ViewKit::undoStack(editor);
    // Both reference rows use this undo name; the row for the alternate target has a longer label
    // on screen.
    EXPECT_EQ(stack->undoText(), "Is Reference Signal");
    // Undo has to reach the field the click changed. Acting on the plain reference instead would
    // leave the alternate one on.
    stack->undo();
    EXPECT_FALSE(editor->model().isReferenceForAlternateTarget());
    EXPECT_FALSE(editor->model().definition().isReferenceForAlternateTarget);
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(EditorTest, ParameterCellsAreUndoneUnderTheirNames) {
    auto d = ionGrid();
    d.waveformModel = WaveformModel(WaveformModel::Case::noShielding);
    d.waveformModelParameterInfo = d.waveformModel.makeParameters(true);
    // Starting out fixed and limited on both sides gives every checkbox column in the table below
    // something to switch off.
    d.waveformModelParameterInfo[1]->setFixed(true);
    d.waveformModelParameterInfo[1]->setLimited({true, true});
    open(d);
    editor->selectTab(Tab::waveform);
    auto* table = editor->parameterTable()->model();
    // A fixed parameter: limits closed, value open.
    EXPECT_FALSE(table->flags(table->index(1, ParameterTableModel::leftLimit)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(table->flags(table->index(1, ParameterTableModel::value)) & Qt::ItemIsEditable);
    EXPECT_EQ(table->headerData(ParameterTableModel::leftLimited, Qt::Horizontal, Qt::DisplayRole).toString(), "\u2265");
    EXPECT_EQ(table->headerData(ParameterTableModel::rightLimited, Qt::Horizontal, Qt::DisplayRole).toString(), "\u2266");

    struct Cell {
        int column;
        QVariant value;
        int role;
        const char* undoName;
    };
    // The order matters, as each edit stays in force for the next. The parameter is freed before
    // its right limit is edited, because the limits of a fixed one are closed, and the right limit
    // is edited before its flag goes off, which would close it again.
    const Cell cells[] = {
        {ParameterTableModel::parameter, "Rise", Qt::EditRole, "Parameter"},
        {ParameterTableModel::value, "3 µs", Qt::EditRole, "Value"},
        {ParameterTableModel::fix, Qt::Unchecked, Qt::CheckStateRole, "Fix"},
        {ParameterTableModel::leftLimited, Qt::Unchecked, Qt::CheckStateRole, "Is left limited"},
        {ParameterTableModel::rightLimit, "20 µs", Qt::EditRole, "Right Limit"},
        {ParameterTableModel::rightLimited, Qt::Unchecked, Qt::CheckStateRole, "Is right limited"},
    };
    auto* stack = ViewKit::undoStack(editor->parameterTable());
    // Row 1 is the parameter edited in the loop; the checks afterwards read it directly, not
    // through the table.
    const auto& info = editor->model().waveformModelParameters()[1]->info();
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.undoName);
        const auto index = table->index(1, cell.column);
        // Read with the cell's own role: checkboxes keep their state under another role than text.
        const auto before = table->data(index, cell.role);
        ASSERT_TRUE(table->setData(index, cell.value, cell.role));
        EXPECT_EQ(stack->undoText(), cell.undoName);
        // Makes sure the edit showed at all, or the comparison after undo would prove nothing.
        EXPECT_NE(table->data(index, cell.role), before);
        stack->undo();
        EXPECT_EQ(table->data(index, cell.role), before);
        // Redo puts the edit back, so the later cells and the final checks find it in place.
        stack->redo();
    }
    // The sum of the redone edits: a new name, 3 µs held as 3e-6 s, and a parameter no longer
    // fixed.
    EXPECT_EQ(info->name(), "Rise");
    EXPECT_DOUBLE_EQ(info->value(), 3e-6);
    EXPECT_FALSE(info->fixed());
    // A text that is no number changes nothing.
    EXPECT_FALSE(table->setData(table->index(1, ParameterTableModel::value), "fast", Qt::EditRole));
    // The left limit opens once the parameter is free and the flag is on again.
    ASSERT_TRUE(table->setData(table->index(1, ParameterTableModel::leftLimited), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(table->setData(table->index(1, ParameterTableModel::leftLimit), "1 µs", Qt::EditRole));
    EXPECT_EQ(stack->undoText(), "Left Limit");
    EXPECT_TRUE(editor->okButton()->isEnabled());
}

TEST_F(EditorTest, AModelWithoutParametersAlertsAndStaysOpen) {
    // Fails for one model only, so the dialog still works normally for the rest.
    open(ionGrid(), [](const WaveformModel& m) -> WaveformModel::Parameters {
        if (m == WaveformModel(WaveformModel::Case::shielding)) throw std::runtime_error("no start values");
        return m.makeParameters(true);
    });
    editor->selectTab(Tab::waveform);
    ASSERT_TRUE(editor->waveformModelPicker()->choose("Shielded Impact Plasma"));
    // The box may need the event loop to appear, so the test waits for it instead of looking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->alertBox() && editor->alertBox()->isVisible(); }));
    EXPECT_EQ(editor->alertBox()->text(), "Failed to create model parameters for Shielded Impact Plasma model.");
    EXPECT_EQ(editor->alertBox()->informativeText(), "no start values");
    // The picker falls back to the model that is still in force, which for this definition is
    // none.
    EXPECT_EQ(editor->waveformModelPicker()->currentText(), "None");
    press(editor->alertBox(), "OK");
    // Waits until the box is gone; only then has the acknowledgement reached the model.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->alertBox(); }));
    EXPECT_FALSE(editor->model().alert());
    EXPECT_FALSE(editor->model().presentAlert());
    // Closing the alert must not take the editor with it, since the user still has to choose
    // another model.
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(EditorTest, TheGridListOpensTheGridEditorAndTakesItsGrid) {
    auto d = ionGrid();
    d.gridSensorDefinition =
        Instruments::GridSensorDefinition(std::nullopt, "", GridFeatureType::triangle, defaultGrids(GridFeatureType::triangle));
    open(d);
    editor->selectTab(Tab::features);
    // Nothing selected: the pencil opens nothing.
    editor->model().gridID.set(std::nullopt);
    editor->gridList()->bar()->button(0)->click();
    EXPECT_EQ(editor->gridEditor(), nullptr);
    // Selects the second grid through its identity, which the loaded rows share with the caller's
    // definition.
    editor->model().gridID.set(d.gridSensorDefinition->grids[1].uuid());
    editor->gridList()->bar()->button(0)->click();
    ASSERT_NE(editor->gridEditor(), nullptr);
    auto* grid = editor->gridEditor();
    // The grid editor is a window of its own and must be on screen before keys are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
    grid->nameField()->selectAll();
    QTest::keyClicks(grid->nameField(), "G2");
    grid->okButton()->click();
    EXPECT_EQ(editor->model().grids()[1]->definition().name, "G2");
    // Only the name changed. The identity has to stay, as it is what ties the edited grid to its
    // place in the list.
    EXPECT_EQ(editor->model().grids()[1]->id(), d.gridSensorDefinition->grids[1].uuid());
    EXPECT_TRUE(editor->okButton()->isEnabled());
}

TEST(AuxiliaryRows, ListTheirChoicesInOrder) {
    // Generic because each list of choices holds a different value type; only the label is common
    // to them.
    const auto labels = [](const auto& choices) {
        QStringList list;
        for (const auto& c : choices) list << c.label;
        return list;
    };
    using namespace AuxiliaryRows;
    EXPECT_EQ(labels(waveformTypes()), (QStringList{"Velocity Grid", "Target", "Ion Grid", "High Gain Target",
                                                    "Low Gain Target", "Acceleration Grid", "Secondary Target", "Other"}));
    EXPECT_EQ(labels(channels()),
              (QStringList{"WF 1", "WF 2", "WF 3", "WF 4", "WF 5", "WF 6", "WF 7", "WF 8", "WF 999"}));
    EXPECT_EQ(labels(rawDataSources()), (QStringList{"DN", "V"}));
    EXPECT_EQ(labels(conversionMethods()), (QStringList{"Factor", "Table", "None"}));
    EXPECT_EQ(labels(electrodeTypes()), (QStringList{"Electrode", "Grid"}));
    EXPECT_EQ(labels(signalTypes()), (QStringList{"Charge Collection", "Influence Charge"}));
    EXPECT_EQ(labels(featureTypes()), (QStringList{"No Grid Feature", "Triangular Feature", "Rectangular Feauture",
                                                   "QP Feature (Oskel)", "QP Feature (Tarvik)"}));
    EXPECT_EQ(labels(trendModels()),
              (QStringList{"None", "Sine", "Sine + Linear", "Power Law", "Linear", "TAVO CSA"}));
    const QStringList builtIn{"None",
                              "Impact Plasma",
                              "Impact Plasma + Image Charge",
                              "Shielded Impact Plasma",
                              "Shielded Impact Plasma + Image Charge",
                              "Impact Plasma + Image Charge (Flat)",
                              "Diffuse",
                              "Pulse + Diffuse",
                              "Two Pulses + Diffuse",
                              "Three Pulses + Diffuse",
                              "Triangular Grid Feature"};
    EXPECT_EQ(labels(waveformModels()), builtIn);
    // Every registered user model is labelled "User".
    const auto saved = WaveformModel::userModels();
    WaveformModel::setUserModels({WaveformModel::userModel(Support::UUID()), WaveformModel::userModel(Support::UUID())});
    // They come after the built-in models, and two of them give two equal labels, so only the
    // values behind them differ.
    EXPECT_EQ(labels(waveformModels()), (builtIn + QStringList{"User", "User"}));
    WaveformModel::setUserModels(saved);

    // The conversion tables: "None" stands for a name the project does not hold.
    struct TableCase {
        std::string current;
        std::vector<std::string> tables;
        QStringList labels;
    };
    // Three situations: no tables at all, a current table that exists, and the name "gone" that is
    // not among the tables and therefore gets a "None" in front.
    for (const auto& c : {TableCase{"", {}, {"None"}}, TableCase{"a", {"a", "b"}, {"a", "b"}},
                          TableCase{"gone", {"a"}, {"None", "a"}}}) {
        const auto choices = conversionTables(c.current, c.tables);
        EXPECT_EQ(labels(choices), c.labels);
        // A "None" entry carries the current name as its value, so "gone" is kept in the
        // definition until the user picks another table. Otherwise the first value is simply the
        // first table.
        EXPECT_EQ(choices.front().value, c.tables.empty() || c.labels.front() == "None" ? c.current : c.tables.front());
    }
}

TEST_F(EditorTest, ACellCommittedUnchangedIsNoEdit) {
    auto d = ionGrid();
    d.waveformModel = WaveformModel(WaveformModel::Case::noShielding);
    d.waveformModelParameterInfo = d.waveformModel.makeParameters(true);
    open(d);
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->selectTab(Tab::waveform);
    auto* view = editor->parameterTable();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
    // An open cell is recognised by a focused line edit that sits directly in the table's
    // viewport. Other line edits of the dialog have a different parent.
    const auto inCell = [&] {
        auto* focus = QApplication::focusWidget();
        return qobject_cast<QLineEdit*>(focus) && focus->parentWidget() == view->viewport();
    };
    auto* stack = ViewKit::undoStack(editor);
    // One text column and one number column. The number is the harder case, because the shown text
    // may be rounded and must not be read back as a new value.
    for (int column : {ParameterTableModel::parameter, ParameterTableModel::value}) {
        SCOPED_TRACE(column);
        const auto index = view->model()->index(1, column);
        view->setCurrentIndex(index);
        view->edit(index);
        ASSERT_TRUE(QTest::qWaitFor(inCell));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The commit is complete only when the cell has closed; counting undo steps earlier could
        // miss one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inCell(); }));
        EXPECT_EQ(stack->count(), 0);
        EXPECT_FALSE(editor->okButton()->isEnabled());
    }
    // A typed value is one step.
    const auto index = view->model()->index(1, ParameterTableModel::value);
    view->edit(index);
    ASSERT_TRUE(QTest::qWaitFor(inCell));
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    cell->selectAll();
    // Typed without a unit, the number is taken in the unit the cell shows, so 4 means 4 µs and is
    // stored as 4e-6.
    QTest::keyClicks(cell, "4");
    QTest::keyClick(cell, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inCell(); }));
    // One step for the whole entry, not one for each key or a second one when the cell closes.
    EXPECT_EQ(stack->count(), 1);
    EXPECT_DOUBLE_EQ(editor->model().waveformModelParameters()[1]->value(), 4e-6);
    EXPECT_TRUE(editor->okButton()->isEnabled());
}
