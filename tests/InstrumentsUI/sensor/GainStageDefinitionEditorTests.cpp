/*
 * Drives the gain stage dialog the way a user would and checks what it hands back. A helper shows
 * the dialog with an optional presentation flag and an optional action that records the returned
 * stage. Edits go into the dialog's model, which turns OK on; OK passes a new stage to the action
 * and clears the flag, while Cancel and Escape only clear the flag. The stage given at the start
 * stays untouched and supplies the identity and the hidden values of the result. The last test
 * uses the model without a dialog.
 */
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QPushButton>

#include <functional>
#include <optional>

#include "../PageControlsTesting.hpp"
#include "InstrumentsUI/sensor/GainStageDefinitionEditorDialog.hpp"

using namespace InstrumentsUI;
using namespace PageControlsTesting;
using Instruments::GainStageDefinition;
using Waveforms::WaveformType;

namespace {

// The arguments are positional, so their order matters. Offset and clipping are held in seconds
// and volts and shown as ns and mV. The dynode and converter flags are on, so a hidden field reset
// to false would be noticed. The id is made inside the call, so a test that compares ids keeps one
// returned stage instead of calling again.
GainStageDefinition sampleStage() {
    return GainStageDefinition(Support::UUID(), "stage-7", 2, 12.5f, WaveformType::midGainWaveform, 3.0f, 1.5f, 2.5e-8,
                               0.8f, true, false, true, false);
}

// Compares the editable values and the number but not the uuid or identifier, which callers check
// themselves. The offset is compared with a small rounding tolerance, since text in ns has to be
// scaled back to seconds; the other numbers must match exactly.
void expectSameValues(const GainStageDefinition& a, const GainStageDefinition& b) {
    EXPECT_EQ(a.nr, b.nr);
    EXPECT_EQ(a.gain, b.gain);
    EXPECT_EQ(a.waveformType, b.waveformType);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.voltage, b.voltage);
    EXPECT_DOUBLE_EQ(a.offset, b.offset);
    EXPECT_EQ(a.clippingAmplitude, b.clippingAmplitude);
    EXPECT_EQ(a.isDynode, b.isDynode);
    EXPECT_EQ(a.isAnode, b.isAnode);
    EXPECT_EQ(a.isConverter, b.isConverter);
    EXPECT_EQ(a.useForMerging, b.useForMerging);
}

// The dialog shown offscreen with a presentation flag and a recording action.
struct Presented {
    // The action captures this, so the object must stay where it was built; a moved one would
    // record into the old place. EXPECT is used for the window because gtest's ASSERT macros
    // return from the function and cannot be used in a constructor.
    explicit Presented(GainStageDefinition stage, bool merging = false, bool dynode = false, bool withFlag = true,
                       bool withAction = true) {
        flag = ViewKit::State<bool>::make(true);
        // Left empty when withAction is false, so the dialog receives an Action that holds no
        // function.
        GainStageDefinitionEditorDialog::Action action;
        if (withAction) action = [this](const GainStageDefinition& d) { returned = d; };
        dialog = std::make_unique<GainStageDefinitionEditorDialog>(
            stage, withFlag ? std::optional(flag->binding()) : std::nullopt, merging, dynode, action);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    bool okEnabled() const { return dialog->okButton()->isEnabled(); }
    // Declared before the dialog, so the dialog is destroyed first and the state behind its
    // binding outlives it.
    std::shared_ptr<ViewKit::State<bool>> flag;
    std::unique_ptr<GainStageDefinitionEditorDialog> dialog;
    std::optional<GainStageDefinition> returned;
};

// Gives the object names of the field widgets in row order. A null form gives an empty list, which
// lets callers pass dynodeForm() even when the dialog has no such form.
QStringList labels(QFormLayout* form) {
    QStringList texts;
    for (int row = 0; form && row < form->rowCount(); ++row)
        if (auto* field = form->itemAt(row, QFormLayout::FieldRole)) texts << field->widget()->objectName();
    return texts;
}

} // namespace

TEST(GainStageDefinitionEditor, ShowsTheStageInItsUnitsWithOkOff) {
    Presented p(sampleStage());
    // The stage holds 2.5e-8 s, which is 25.0 ns, and 0.8 V, which is 800 mV.
    EXPECT_EQ(lineEdit(p.dialog.get(), "Time Offset")->text(), "25.0 ns");
    EXPECT_EQ(lineEdit(p.dialog.get(), "Clipping Voltage")->text(), "800 mV");
    EXPECT_EQ(control<QComboBox>(p.dialog.get(), "Waveform")->currentText(), "Mid Gain TOF");
    EXPECT_FALSE(p.okEnabled());
    EXPECT_FALSE(p.dialog->model()->definitionDidChange);

    // The order counts as well as the texts, because the whole list of entries is compared.
    const QStringList shortNames{
        "?",        "High Gain TOF",    "Mid Gain TOF",    "Low Gain TOF",      "Velocity Grid",    "Target",
        "Ion Grid", "High Gain Target", "Low Gain Target", "Acceleration Grid", "Secondary Target", "Other"};
    EXPECT_EQ(items(control<QComboBox>(p.dialog.get(), "Waveform")), shortNames);
    // The first and last entries stand for real enum values. Each must select its own entry when a
    // stage with that type is loaded.
    for (const auto& [type, text] :
         {std::pair{WaveformType::undefined, "?"}, std::pair{WaveformType::other, "Other"}}) {
        auto stage = sampleStage();
        stage.waveformType = type;
        Presented q(stage);
        EXPECT_EQ(control<QComboBox>(q.dialog.get(), "Waveform")->currentText(), text);
    }
}

TEST(GainStageDefinitionEditor, EditsAsTheUserTypes) {
    // The expected function changes a copy of the given stage into the result OK should return.
    // Left empty beside okAfter true, it means the result equals the given stage; with okAfter
    // false it is not reached.
    struct Case {
        const char* what;
        std::function<void(QWidget*)> edit;
        bool okAfter;
        std::function<void(GainStageDefinition&)> expected; // on the given stage's values
    };
    // Entering 25 ns again gives the held 2.5e-8 s, so nothing changes and OK stays off, and text
    // that is no number leaves the value alone. A typed 12 becomes 1.2e-8 s, and 1500 mV becomes
    // 1.5 V.
    const Case cases[] = {
        {"re-entered offset", [](QWidget* d) { type(lineEdit(d, "Time Offset"), "25"); }, false, {}},
        {"re-entered clipping", [](QWidget* d) { type(lineEdit(d, "Clipping Voltage"), "800"); }, false, {}},
        {"re-chosen waveform",
         [](QWidget* d) { choose(control<QComboBox>(d, "Waveform"), "Mid Gain TOF"); },
         false,
         {}},
        {"12 ns typed", [](QWidget* d) { type(lineEdit(d, "Time Offset"), "12"); }, true,
         [](GainStageDefinition& s) { s.offset = 1.2e-8; }},
        {"1500 mV typed", [](QWidget* d) { type(lineEdit(d, "Clipping Voltage"), "1500"); }, true,
         [](GainStageDefinition& s) { s.clippingAmplitude = 1.5f; }},
        {"gain typed", [](QWidget* d) { type(lineEdit(d, "Gain"), "-3"); }, true,
         [](GainStageDefinition& s) { s.gain = -3; }},
        {"waveform chosen", [](QWidget* d) { choose(control<QComboBox>(d, "Waveform"), "Other"); }, true,
         [](GainStageDefinition& s) { s.waveformType = WaveformType::other; }},
        {"unreadable text", [](QWidget* d) { type(lineEdit(d, "Time Offset"), "soon"); }, false, {}},
        {"a change and back",
         [](QWidget* d) {
             // OK stays on although the gain ends at its first value of 12.5. The first edit marks
             // the definition as changed, and going back does not clear the mark.
             type(lineEdit(d, "Gain"), "4");
             type(lineEdit(d, "Gain"), "12.5");
         },
         true,
         {}},
    };
    for (const auto& c : cases) {
        const auto given = sampleStage();
        Presented p(given);
        c.edit(p.dialog.get());
        EXPECT_EQ(p.okEnabled(), c.okAfter) << c.what;
        // The click is sent in every case. On a disabled button it must have no effect, so nothing
        // is returned and the flag stays true.
        QTest::mouseClick(p.dialog->okButton(), Qt::LeftButton);
        if (!c.okAfter) {
            EXPECT_FALSE(p.returned) << c.what << ": a disabled OK does nothing";
            EXPECT_TRUE(p.flag->value()) << c.what;
            continue;
        }
        ASSERT_TRUE(p.returned) << c.what;
        EXPECT_FALSE(p.flag->value()) << c.what;
        auto expected = given;
        // An empty std::function tests false and would throw if called, so it has to be checked
        // first.
        if (c.expected) c.expected(expected);
        expectSameValues(*p.returned, expected);
        EXPECT_EQ(p.returned->uuid(), given.uuid()) << c.what;
        EXPECT_EQ(p.returned->identifier(), "stage-7") << c.what;
        // The given stage is a value the dialog never writes.
        expectSameValues(p.dialog->definition(), given);
    }
}

TEST(GainStageDefinitionEditor, RowsFollowTheSwitchesAndHiddenFieldsComeBackUnchanged) {
    // Merging adds one row to the main form, while dynode brings a second form with five rows.
    // Without it the second list is empty.
    struct Case {
        bool merging, dynode;
        QStringList first, second;
    };
    const Case cases[] = {
        {false, false, {"Waveform", "Gain", "Clipping Voltage", "Time Offset"}, {}},
        {true, false, {"Waveform", "Gain", "Clipping Voltage", "Time Offset", "Merge"}, {}},
        {false,
         true,
         {"Waveform", "Gain", "Clipping Voltage", "Time Offset"},
         {"Dynode", "Anode", "Converter", "Scale", "Voltage"}},
    };
    for (const auto& c : cases) {
        Presented p(sampleStage(), c.merging, c.dynode);
        EXPECT_EQ(labels(p.dialog->form()), c.first);
        EXPECT_EQ(labels(p.dialog->dynodeForm()), c.second);
    }
    // Both off: what the form does not show comes back as given.
    const auto given = sampleStage();
    Presented p(given);
    type(lineEdit(p.dialog.get(), "Gain"), "20");
    QTest::mouseClick(p.dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(p.returned);
    EXPECT_EQ(p.returned->useForMerging, false);
    EXPECT_EQ(p.returned->isDynode, true);
    EXPECT_EQ(p.returned->isConverter, true);
    EXPECT_EQ(p.returned->scale, 3.0f);
    EXPECT_EQ(p.returned->voltage, 1.5f);
    EXPECT_EQ(p.returned->nr, 2);
    EXPECT_EQ(p.returned->gain, 20.0f);
}

TEST(GainStageDefinitionEditor, CancelAndMissingBindingOrAction) {
    {
        Presented p(sampleStage());
        // An edit is made first so that Cancel has something to discard, and OK is known to be on
        // in the cases that click it.
        type(lineEdit(p.dialog.get(), "Gain"), "1");
        QTest::mouseClick(p.dialog->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(p.returned);
        EXPECT_FALSE(p.flag->value());
    }
    {
        // The last two arguments mean no flag and a recording action. The helper still owns a
        // flag, but the dialog never receives its binding, so the flag stays true even after OK.
        Presented p(sampleStage(), false, false, false, true);
        type(lineEdit(p.dialog.get(), "Gain"), "1");
        QTest::mouseClick(p.dialog->okButton(), Qt::LeftButton);
        EXPECT_TRUE(p.returned) << "without a flag OK only calls the action";
        EXPECT_TRUE(p.flag->value());
        QTest::mouseClick(p.dialog->cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(p.dialog->isVisible()) << "and Cancel does nothing";
    }
    {
        Presented p(sampleStage(), false, false, true, false);
        type(lineEdit(p.dialog.get(), "Gain"), "1");
        QTest::mouseClick(p.dialog->okButton(), Qt::LeftButton);
        EXPECT_FALSE(p.flag->value()) << "without an action OK only clears the flag";
    }
}

TEST(GainStageDefinitionEditor, UndoingTheOffsetRestoresItUnderItsName) {
    Presented p(sampleStage());
    type(lineEdit(p.dialog.get(), "Time Offset"), "12");
    EXPECT_DOUBLE_EQ(p.dialog->model()->offset(), 1.2e-8);
    auto* stack = undoStack(p.dialog.get());
    // Text typed into the field makes one undo step for the finished entry, not one for each key.
    // The step is named "Offset", although the row is labelled "Time Offset".
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), "Offset");
    stack->undo();
    EXPECT_DOUBLE_EQ(p.dialog->model()->offset(), 2.5e-8);
    EXPECT_EQ(lineEdit(p.dialog.get(), "Time Offset")->text(), "25.0 ns");
}

TEST(GainStageDefinitionEditor, ShowingAgainStartsFromTheStageWithOkOff) {
    Presented p(sampleStage());
    type(lineEdit(p.dialog.get(), "Gain"), "99");
    EXPECT_TRUE(p.okEnabled());
    // Hiding and showing is a new presentation, for which the dialog takes a new model. The typed
    // 99 is dropped, and model() is asked again afterwards because an earlier pointer would belong
    // to the previous presentation.
    p.dialog->hide();
    p.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.dialog.get()));
    EXPECT_FALSE(p.okEnabled()) << "a new presentation is no edit";
    EXPECT_EQ(lineEdit(p.dialog.get(), "Gain")->text(), "12.5");
    EXPECT_EQ(p.dialog->model()->gain(), 12.5f);
}

TEST(GainStageDefinitionEditor, KeepsItsEditsWhenRestoredFromMinimised) {
    Presented p(sampleStage());
    type(lineEdit(p.dialog.get(), "Gain"), "99");
    // Restoring a minimised window also shows it again, but it is the same presentation. The edits
    // and the enabled OK have to survive, unlike after hide and show.
    minimizeAndRestore(p.dialog.get());
    EXPECT_TRUE(p.okEnabled());
    EXPECT_EQ(lineEdit(p.dialog.get(), "Gain")->text(), "99");
    QTest::mouseClick(p.dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(p.returned);
    EXPECT_EQ(p.returned->gain, 99.0f);
}

TEST(GainStageDefinitionEditor, EveryRowIsAnUndoStepOfItsOwnName) {
    Presented p(GainStageDefinition(), true, true);
    auto* d = p.dialog.get();
    // The name is the undo text, which can differ from the row's label: "Clipping" for "Clipping
    // Voltage", "Is Dynode" for "Dynode". Each edit must really change the value of the default
    // stage, since setting the held value makes no step.
    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"Waveform", [&] { choose(control<QComboBox>(d, "Waveform"), "Other"); }},
        {"Gain", [&] { type(lineEdit(d, "Gain"), "3"); }},
        {"Clipping", [&] { type(lineEdit(d, "Clipping Voltage"), "3"); }},
        {"Offset", [&] { type(lineEdit(d, "Time Offset"), "3"); }},
        {"Merge", [&] { control<QCheckBox>(d, "Merge")->click(); }},
        {"Is Dynode", [&] { control<QCheckBox>(d, "Dynode")->click(); }},
        {"Is Anode", [&] { control<QCheckBox>(d, "Anode")->click(); }},
        {"Is Converter", [&] { control<QCheckBox>(d, "Converter")->click(); }},
        {"Scale", [&] { type(lineEdit(d, "Scale"), "2.5"); }},
        {"Voltage", [&] { type(lineEdit(d, "Voltage"), "7"); }},
    };
    auto* stack = undoStack(d);
    for (const auto& c : cases) {
        // The edits pile up on one dialog, so each case is measured from the index just before it.
        const int before = stack->index();
        c.edit();
        EXPECT_EQ(stack->index(), before + 1) << c.name;
        EXPECT_EQ(stack->undoText(), c.name);
    }
    EXPECT_EQ(lineEdit(d, "Voltage")->text(), "7 V");
    // The typed 3 is in mV, so the model holds 0.003 V.
    EXPECT_FLOAT_EQ(d->model()->clippingAmplitude(), 0.003f);
    // Escape is Cancel: it only clears the flag.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(p.flag->value());
    EXPECT_FALSE(p.returned);
}

TEST(GainStageDefinitionEditorModel, LoadingIsNoChangeButAReloadThroughOldWiringIs) {
    GainStageDefinitionEditorModel model;
    const auto stage = sampleStage();
    model.update(stage);
    EXPECT_FALSE(model.definitionDidChange);
    model.gain.set(12.5f);
    EXPECT_FALSE(model.definitionDidChange) << "the held value";
    auto other = stage;
    other.gain = 1;
    // The first update filled a fresh model and counted as no change. This one moves the gain from
    // 12.5 to 1 in a model already loaded, and that is taken for an edit.
    model.update(other); // why the dialog takes a new model per presentation
    EXPECT_TRUE(model.definitionDidChange);
    // The stage passed in supplies the identity and the model supplies the values, so the gain is
    // 1 although the passed stage has 12.5.
    const auto made = model.makeDefinition(stage);
    EXPECT_EQ(made.uuid(), stage.uuid());
    EXPECT_EQ(made.gain, 1.0f);
}
