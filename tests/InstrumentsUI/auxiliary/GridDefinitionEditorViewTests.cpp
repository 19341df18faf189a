// The grid editor offscreen: loading marks nothing, edits in display units
// reach the grid in stored units, five rows undo under their names, Return
// cycles, and OK hands out the grid with its uuid.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <optional>
#include <vector>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "InstrumentsUI/auxiliary/GridDefinitionEditorView.hpp"
#include "InstrumentsUI/views/FormattedNumberField.hpp"
#include "viewkit/windows/UndoProvider.hpp"

using namespace InstrumentsUI;
using Instruments::GridDefinition;

namespace {

// Builds a grid in stored units: metres, degrees, a transmission from 0 to 1 and seconds. Without
// an argument the grid has no time constant at all, which is not the same as one of 0.
GridDefinition grid(std::optional<double> timeConstant = std::nullopt) {
    return GridDefinition(std::nullopt, "G1", CustomUnits::meters(0.012), CustomUnits::degrees(45), true, 0.9,
                          timeConstant ? std::optional(CustomUnits::seconds(*timeConstant)) : std::nullopt);
}

// Opens the editor over a shown parent window and collects in received each grid the editor hands
// out, so an empty vector means that OK never delivered anything.
struct GridEditorTest : ::testing::Test {
    QWidget window;
    std::vector<GridDefinition> received;
    // Becomes null by itself if the editor is destroyed elsewhere, so TearDown() can delete it
    // without asking.
    QPointer<GridDefinitionEditorView> editor;

    // The editor's open() returns at once, which lets the test go on working the fields.
    void open(const GridDefinition& g) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        editor = new GridDefinitionEditorView(g, [this](const GridDefinition& d) { received.push_back(d); }, &window);
        editor->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        editor->activateWindow();
        // A field only gets the keyboard focus in an active window, and type() waits for that
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    }
    // Deletes the editor while received, which its callback writes to, still exists; the members
    // go only after TearDown().
    void TearDown() override { delete editor.data(); }

    // Enters text as a user would: focus, replace everything, then Return to submit it.
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

} // namespace

TEST_F(GridEditorTest, ShowsTheGridInDisplayUnitsAndMarksNothingOnLoad) {
    open(grid(2e-6));
    // 0.012 m is shown as 12 mm, and further down 2e-6 s as 2.000 µs.
    EXPECT_EQ(editor->positionField()->text(), "12 mm");
    EXPECT_EQ(editor->orientationField()->text(), QString::fromUtf8("45º"));
    EXPECT_EQ(editor->timeConstantField()->text().toStdString(), "2.000 µs");
    EXPECT_FALSE(editor->okButton()->isEnabled());
    EXPECT_EQ(editor->maximumWidth(), 550);
    EXPECT_EQ(editor->groundedToggle()->toolTip(), "Idicates whether the grid is connected to ground.");
    // The unchanged text submitted again is no edit.
    type(editor->positionField(), "12 mm");
    EXPECT_FALSE(editor->okButton()->isEnabled());
    editor->cancelButton()->click();
    EXPECT_TRUE(received.empty());
}

TEST_F(GridEditorTest, EditsReachTheGridInStoredUnitsAndUndoUnderTheirNames) {
    const auto g = grid(2e-6);
    open(g);
    auto* stack = ViewKit::undoStack(editor);
    struct Edit {
        std::function<void()> act;
        const char* undoName;
    };
    // The texts are in display units: 20 mm becomes 0.020 m, 80 percent becomes 0.8 and 5 µs
    // becomes 5e-6 s. Each name is the undo text expected on top of the stack right after its
    // edit.
    const Edit edits[] = {
        {[&] { type(editor->positionField(), "20"); }, "Position"},
        {[&] { type(editor->orientationField(), "30"); }, "Orientation"},
        {[&] { type(editor->transmissionField(), "80"); }, "Transmission"},
        {[&] { editor->groundedToggle()->click(); }, "Grounded"},
        {[&] { type(editor->timeConstantField(), "5"); }, "Time Constant"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.undoName);
        e.act();
        EXPECT_EQ(stack->undoText(), e.undoName);
    }
    const auto& edited = editor->model().definition();
    EXPECT_DOUBLE_EQ(edited.position.value, 0.020);
    EXPECT_DOUBLE_EQ(edited.orientation.value, 30);
    EXPECT_DOUBLE_EQ(edited.transmission, 0.8);
    EXPECT_FALSE(edited.isOnGround);
    EXPECT_DOUBLE_EQ(edited.timeConstant->value, 5e-6);

    // Undo of the position brings the old number back; OK stays enabled.
    while (stack->undoText() != "Position") stack->undo();
    // The loop has undone Time Constant, Grounded, Transmission and Orientation, newest first, and
    // stopped with Position on top; this call undoes it.
    stack->undo();
    EXPECT_DOUBLE_EQ(editor->model().definition().position.value, 0.012);
    EXPECT_DOUBLE_EQ(editor->model().position(), 0.012);
    EXPECT_TRUE(editor->okButton()->isEnabled());

    // A name edit registers nothing.
    const int steps = stack->count();
    // Puts the cursor at the end without selecting, so the x is appended and the name becomes
    // "G1x".
    editor->nameField()->end(false);
    QTest::keyClicks(editor->nameField(), "x");
    EXPECT_EQ(stack->count(), steps);

    editor->okButton()->click();
    ASSERT_EQ(received.size(), 1u);
    // The same uuid lets the receiver recognise the grid despite its edits.
    EXPECT_EQ(received.front().uuid(), g.uuid());
    EXPECT_EQ(received.front().name, "G1x");
    // Typing in millimetres must not change the unit the grid is stored in.
    EXPECT_TRUE(received.front().position.unit == CustomUnits::UnitLength::meters());
}

TEST_F(GridEditorTest, AGridWithoutTimeConstantGetsOneInSeconds) {
    open(grid());
    // A missing time constant reads as 0, which gives the field a number to show.
    EXPECT_EQ(editor->model().timeConstant(), 0.0);
    type(editor->timeConstantField(), "0");
    EXPECT_FALSE(editor->okButton()->isEnabled()) << "the 0 it shows is no edit";
    // Submitting the shown 0 must not turn a missing time constant into one of 0 s.
    EXPECT_FALSE(editor->model().definition().timeConstant);
    type(editor->timeConstantField(), "3");
    EXPECT_TRUE(editor->okButton()->isEnabled());
    ASSERT_TRUE(editor->model().definition().timeConstant);
    EXPECT_DOUBLE_EQ(editor->model().definition().timeConstant->value, 3e-6);
    EXPECT_TRUE(editor->model().definition().timeConstant->unit == CustomUnits::UnitDuration::seconds());
    // Undone, the grid has none again, as it came.
    ViewKit::undoStack(editor)->undo();
    // Undo restores the absence itself and not the 0 that stood for it in the field.
    EXPECT_FALSE(editor->model().definition().timeConstant);
    EXPECT_EQ(editor->timeConstantField()->text().toStdString(), "0.000 µs");
    EXPECT_TRUE(editor->okButton()->isEnabled());
}

TEST_F(GridEditorTest, ReturnCyclesThroughTheSixRows) {
    open(grid());
    // The expected focus order; the toggle takes part like the text fields.
    std::vector<QWidget*> order{editor->nameField(),        editor->positionField(),  editor->orientationField(),
                                editor->transmissionField(), editor->groundedToggle(), editor->timeConstantField()};
    order.front()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.front()->hasFocus(); }));
    // The index wraps: with six rows, the sixth Return gives 6 % 6 = 0 and expects the name field
    // again.
    for (size_t i = 1; i <= order.size(); ++i) {
        // The key goes to whatever has the focus now, so the walk follows the editor's real order
        // and not the expected one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(order[i % order.size()]->hasFocus()) << i;
    }
    EXPECT_FALSE(editor->okButton()->isEnabled()) << "walking the rows edits nothing";
}

TEST_F(GridEditorTest, ReloadingAGridClearsTheUndoSteps) {
    open(grid());
    type(editor->positionField(), "30");
    editor->setDefinition(grid(1e-6));
    // A step left over from the first grid would otherwise write its position into the second.
    EXPECT_EQ(ViewKit::undoStack(editor)->count(), 0);
    EXPECT_EQ(editor->positionField()->text(), "12 mm");
    EXPECT_TRUE(editor->okButton()->isEnabled()) << "the flag is kept";
}
