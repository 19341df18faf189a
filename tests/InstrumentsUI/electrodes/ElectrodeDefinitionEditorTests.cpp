// The electrode editor: its model's write-back and change flag without a
// window, and the dialog offscreen as a user meets it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <optional>

#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditor.hpp"
#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditorModel.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/windows/UndoProvider.hpp"

using namespace InstrumentsUI;
using Instruments::ElectrodeDefinition;
using Instruments::ElectrodeType;

namespace {

// The common starting electrode: id 7, index 1 and unit "V". The editor has no field for the id or
// the unit, so both must come out as they went in.
ElectrodeDefinition targetElectrode() {
    return ElectrodeDefinition(7, std::nullopt, 1, "Target", "TGT", "Ut", "V", ElectrodeType::accelerationV);
}

// One edit on a freshly loaded model. The flag is stated apart from the expected definition
// because the two can disagree: a symbol changed and restored leaves equal data but a set flag.
struct EditCase {
    const char* what;
    std::function<void(ElectrodeDefinitionEditorModel&)> edit;
    bool changed;
    std::function<void(ElectrodeDefinition&)> expected; // applied to the given definition
};

} // namespace

TEST(ElectrodeDefinitionEditorModel, WritesEditsIntoItsCopyAndMarksOnlyRealChanges) {
    // The first case makes no edit, so it shows that loading alone does not set the flag.
    const EditCase cases[] = {
        {"nothing", [](auto&) {}, false, [](auto&) {}},
        {"the same type again", [](auto& m) { m.type.set(ElectrodeType::accelerationV); }, false, [](auto&) {}},
        {"the same name again", [](auto& m) { m.name.set("Target"); }, false, [](auto&) {}},
        {"a canonically equal name",
         [](auto& m) {
             // A real change from "Target", so the flag is set here. The next line writes the same
             // text with e and a combining accent in place of the single character, and the flag
             // stays set.
             m.name.set("Caf\u00e9");
             m.name.set("Cafe\u0301");
         },
         true, [](auto& d) { d.name = "Cafe\u0301"; }},
        {"a symbol changed and back",
         [](auto& m) {
             // From "Ut" to "U" and back: the flag records that an edit happened and is not worked
             // out by comparing the end with the start.
             m.symbol.set("U");
             m.symbol.set("Ut");
         },
         true, [](auto&) {}},
        {"another type", [](auto& m) { m.type.set(ElectrodeType::reflectronV); }, true,
         [](auto& d) { d.type = ElectrodeType::reflectronV; }},
        {"index 3", [](auto& m) { m.index.set(3); }, true, [](auto& d) { d.index = 3; }},
        {"short name", [](auto& m) { m.shortName.set("T"); }, true, [](auto& d) { d.shortName = "T"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ElectrodeDefinition given = targetElectrode();
        ElectrodeDefinitionEditorModel model;
        model.update(given);
        c.edit(model);
        EXPECT_EQ(model.definitionDidChange(), c.changed);
        ElectrodeDefinition expected = given;
        c.expected(expected);
        const auto& copy = model.definition();
        EXPECT_EQ(copy, expected);
        // Checked by itself as well, so the result does not rest on which fields the comparison
        // above covers.
        EXPECT_EQ(copy.index, expected.index);
        EXPECT_EQ(copy.uuid, given.uuid);
        EXPECT_EQ(copy.id, 7);
        EXPECT_EQ(copy.unit, "V");
    }
}

// Here the composed form is the loaded value, so the combining form is the only edit, and
// canonically equal text is no change.
TEST(ElectrodeDefinitionEditorModel, AnEquivalentTextDoesNotCountAsAChange) {
    ElectrodeDefinitionEditorModel model;
    model.update(ElectrodeDefinition(1, std::nullopt, 0, "Caf\u00e9", "", "", "", ElectrodeType::other));
    model.name.set("Cafe\u0301");
    EXPECT_FALSE(model.definitionDidChange());
}

// Loads a second electrode over an edited first one. If filling the fields wrote values back, the
// copy could end up as a mix of both, for example the Detector with the symbol "X".
TEST(ElectrodeDefinitionEditorModel, ReloadingKeepsTheFlagAndWritesNothingBack) {
    ElectrodeDefinitionEditorModel model;
    model.update(targetElectrode());
    model.symbol.set("X");
    const auto other = ElectrodeDefinition(2, std::nullopt, 5, "Detector", "D", "Ud", "V", ElectrodeType::detectorV);
    model.update(other);
    // The flag comes from the edit to the first electrode; update() does not reset it.
    EXPECT_TRUE(model.definitionDidChange());
    EXPECT_EQ(model.definition(), other);
    EXPECT_EQ(model.symbol(), "Ud");
    model.symbol.set("Ud"); // the loaded value again is no write-back
    EXPECT_EQ(model.definition().symbol, "Ud");
}

namespace {

// The dialog shown offscreen, opened on the target electrode with a
// presentation flag and an action that record what they get.
struct ElectrodeEditorDialog : ::testing::Test {
    ElectrodeDefinition given = targetElectrode();
    std::shared_ptr<ViewKit::State<bool>> presented = ViewKit::State<bool>::make(true);
    std::vector<ElectrodeDefinition> returned;
    // Declared last and so destroyed first, before the flag and the vector that its binding and
    // action use.
    std::unique_ptr<ElectrodeDefinitionEditor> dialog;

    // Leaving out the flag passes no binding, and leaving out the action passes an empty function;
    // the dialog has to cope with either. A second call replaces the earlier dialog.
    void open(bool withFlag = true, bool withAction = true) {
        dialog = std::make_unique<ElectrodeDefinitionEditor>(
            given, withFlag ? std::optional(presented->binding()) : std::nullopt,
            withAction ? ElectrodeDefinitionEditor::Action([this](const auto& d) { returned.push_back(d); })
                       : ElectrodeDefinitionEditor::Action());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QUndoStack* undo() const { return ViewKit::undoStack(dialog.get()); }
    // Qt emits activated only when a user picks an entry, not when code sets the index, so the
    // signal is sent by hand to complete the choice.
    void choose(const QString& type) {
        auto* picker = dialog->typePicker();
        const int row = picker->findText(type);
        // findText() returns -1 for a text that is not in the list.
        ASSERT_GE(row, 0) << type.toStdString();
        picker->setCurrentIndex(row);
        emit picker->activated(row);
    }
};

} // namespace

TEST_F(ElectrodeEditorDialog, ShowsTheElectrodeWithOKDisabled) {
    open();
    EXPECT_EQ(dialog->typePicker()->currentText(), "Target V");
    QStringList types;
    for (int i = 0; i < dialog->typePicker()->count(); ++i)
        types << dialog->typePicker()->itemText(i);
    // The order counts too, and accelerationV appears under the text "Target V".
    EXPECT_EQ(types, QStringList({"Other", "Target V", "Reflectron V", "Detector V", "Focusing 1 V", "Focusing 2 V",
                                  "Focusing 3 V"}));
    EXPECT_EQ(dialog->indexField()->text(), "1");
    EXPECT_EQ(dialog->nameField()->text(), "Target");
    EXPECT_EQ(dialog->shortNameField()->text(), "TGT");
    EXPECT_EQ(dialog->symbolField()->text(), "Ut");
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    EXPECT_GE(dialog->width(), ElectrodeDefinitionEditor::minimumWidth);

    // The type already shown, or the name's last letter typed over itself, leave OK disabled.
    choose("Target V");
    // Selects one character from position 5, the final t of "Target", so that typing t replaces it
    // with itself.
    dialog->nameField()->setSelection(5, 1);
    QTest::keyClicks(dialog->nameField(), "t");
    EXPECT_EQ(dialog->model().name(), "Target");
    EXPECT_FALSE(dialog->okButton()->isEnabled());
}

TEST_F(ElectrodeEditorDialog, OKReturnsTheEditedCopyWithItsIdentity) {
    open();
    // Takes "Ut" to "U", and the next line brings it back.
    QTest::keyClick(dialog->symbolField(), Qt::Key_Backspace);
    QTest::keyClicks(dialog->symbolField(), "t");
    ASSERT_TRUE(dialog->okButton()->isEnabled()) << "a change and back keeps OK enabled";
    dialog->indexField()->setFocus();
    dialog->indexField()->selectAll();
    QTest::keyClicks(dialog->indexField(), "3");
    // Return submits the number, so the index is in the copy before OK is clicked.
    QTest::keyClick(dialog->indexField(), Qt::Key_Return);
    // Aims at the middle of the button's drawn face, which need not be the middle of the widget.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton, {}, dialog->okButton()->faceRect().center());

    // OK does two things: it clears the flag through the binding and calls the action once with
    // the edited copy.
    EXPECT_FALSE(presented->value());
    ASSERT_EQ(returned.size(), 1u);
    const auto& edited = returned.front();
    EXPECT_EQ(edited.index, 3);
    EXPECT_EQ(edited.id, given.id);
    EXPECT_EQ(edited.uuid, given.uuid);
    EXPECT_EQ(edited.unit, given.unit);
    EXPECT_EQ(edited.symbol, "Ut");
    EXPECT_EQ(edited.type, ElectrodeType::accelerationV);
    EXPECT_EQ(given.index, 1) << "the given definition is never touched";
}

TEST_F(ElectrodeEditorDialog, UndoesTypeAndIndexButNotTexts) {
    open();
    choose("Detector V");
    EXPECT_EQ(undo()->undoText(), "Electrode Type");
    QTest::keyClicks(dialog->nameField(), "s");
    // The one step is the type chosen before; the s typed into the name added none.
    EXPECT_EQ(undo()->count(), 1) << "typing a name is no undo step";
    undo()->undo();
    EXPECT_EQ(dialog->typePicker()->currentText(), "Target V");
    // Undo must reach the copy as well as the picker, or OK would return a type the dialog no
    // longer shows.
    EXPECT_EQ(dialog->model().definition().type, ElectrodeType::accelerationV);

    dialog->indexField()->setFocus();
    dialog->indexField()->selectAll();
    QTest::keyClicks(dialog->indexField(), "4");
    QTest::keyClick(dialog->indexField(), Qt::Key_Return);
    // The undo text differs from the field's accessor: the index is undone as "Electrode ID".
    EXPECT_EQ(undo()->undoText(), "Electrode ID");
    undo()->undo();
    EXPECT_EQ(dialog->model().definition().index, 1);
    EXPECT_EQ(dialog->indexField()->text(), "1");
}

TEST_F(ElectrodeEditorDialog, CancelAndMissingBindingsOrActions) {
    // presentedAfter is the state of the fixture's own flag, which stays true when the dialog was
    // given no binding to clear it with.
    struct Case {
        const char* what;
        bool flag, action, pressOK;
        bool presentedAfter;
        size_t calls;
    };
    // The flag and the action are independent: without a flag OK still calls the action, and
    // without an action OK still clears the flag.
    const Case cases[] = {
        {"Cancel after edits", true, true, false, false, 0},
        {"OK without flag", false, true, true, true, 1},
        {"Cancel without flag", false, true, false, true, 0},
        {"OK without action", true, false, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so what the previous one left in the flag and the vector is
        // reset first.
        presented->set(true);
        returned.clear();
        open(c.flag, c.action);
        // A real change, from "Target V" to "Other", which enables OK for the cases that press it.
        choose("Other");
        if (c.pressOK)
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton, {}, dialog->okButton()->faceRect().center());
        else
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(presented->value(), c.presentedAfter);
        EXPECT_EQ(returned.size(), c.calls);
        // The choice of "Other" stays in the dialog's copy, whether it is confirmed or cancelled.
        EXPECT_EQ(given.type, ElectrodeType::accelerationV);
    }
}
