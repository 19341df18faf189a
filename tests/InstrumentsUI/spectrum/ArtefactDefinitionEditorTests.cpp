/*
 * Opens the artefact region dialog on a given definition, edits its fields and checks what OK and
 * Cancel leave behind. Edits go into a working copy held by the dialog's model. OK hands that copy
 * to the action and clears the presentation flag, Cancel only clears the flag, and the given
 * definition keeps its values either way. The shared fixture keeps the given and the returned
 * definition side by side so that the two can be compared.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>
#include <optional>

#include "../PageControlsTesting.hpp"
#include "InstrumentsUI/spectrum/ArtefactDefinitionEditor.hpp"

using namespace InstrumentsUI;
using namespace PageControlsTesting;
using Waveforms::ArtefactDefinition;

namespace {

// Times are in seconds, so this region shows as 10.000 µs to 25.000 µs. Each call makes a new
// object, which keeps the cases independent.
std::shared_ptr<ArtefactDefinition> region() {
    return std::make_shared<ArtefactDefinition>(Support::UUID(), "Ringing", 1e-5, 2.5e-5, 0.25f);
}

// Shows the dialog for one definition and records the outcome; returned stays null until the
// action runs. The action captures this, so the object must stay where it was built while the
// dialog lives. The dialog is declared after the flag and is therefore destroyed before it.
struct Presented {
    explicit Presented(std::shared_ptr<ArtefactDefinition> given, bool withFlag = true, bool withAction = true)
        : given(given) {
        // Made even when no binding is passed on, so that a test can see it stay true.
        flag = ViewKit::State<bool>::make(true);
        ArtefactDefinitionEditor::Action action;
        if (withAction) action = [this](const std::shared_ptr<ArtefactDefinition>& d) { returned = d; };
        dialog = std::make_unique<ArtefactDefinitionEditor>(withFlag ? std::optional(flag->binding()) : std::nullopt,
                                                            action, InstrumentFormatter(), given);
        dialog->show();
        // Waits until the window is on screen, because the tests send keys and clicks to it right
        // away.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void ok() { QTest::mouseClick(dialog->okButton(), Qt::LeftButton); }
    std::shared_ptr<ArtefactDefinition> given;
    std::shared_ptr<ViewKit::State<bool>> flag;
    std::unique_ptr<ArtefactDefinitionEditor> dialog;
    std::shared_ptr<ArtefactDefinition> returned;
};

} // namespace

TEST(ArtefactDefinitionEditor, EditsAWorkingCopy) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> edit;
        // When this is false the case ends at the disabled button, and the expected values after
        // it are not compared.
        bool okAfter;
        const char* name;
        double start, end;
    };
    // OK depends on whether an edit changed something, not on a comparison with the original.
    // Typing 10 over 10.000 µs keeps it disabled, while 11 and then 10 enables it although the
    // values end up equal. A start after the end is accepted: 40 µs to 25 µs comes back as
    // entered.
    const Case cases[] = {
        {"re-entered start", [](QWidget* d) { type(lineEdit(d, "From"), "10"); }, false, "Ringing", 1e-5, 2.5e-5},
        {"250 µs until", [](QWidget* d) { type(lineEdit(d, "Until"), "250"); }, true, "Ringing", 1e-5, 0.00025},
        {"start after end", [](QWidget* d) { type(lineEdit(d, "From"), "40"); }, true, "Ringing", 4e-5, 2.5e-5},
        {"renamed", [](QWidget* d) { QTest::keyClicks(lineEdit(d, "Name"), "2"); }, true, "Ringing2", 1e-5, 2.5e-5},
        {"changed and back",
         [](QWidget* d) {
             type(lineEdit(d, "From"), "11");
             type(lineEdit(d, "From"), "10");
         },
         true, "Ringing", 1e-5, 2.5e-5},
        {"unreadable", [](QWidget* d) { type(lineEdit(d, "Until"), "later"); }, false, "Ringing", 1e-5, 2.5e-5},
    };
    for (const auto& c : cases) {
        Presented p(region());
        EXPECT_EQ(lineEdit(p.dialog.get(), "From")->text(), "10.000 µs") << c.what;
        EXPECT_EQ(lineEdit(p.dialog.get(), "Until")->text(), "25.000 µs") << c.what;
        EXPECT_FALSE(p.dialog->okButton()->isEnabled()) << c.what;
        c.edit(p.dialog.get());
        EXPECT_EQ(p.dialog->okButton()->isEnabled(), c.okAfter) << c.what;
        if (!c.okAfter) continue;
        p.ok();
        ASSERT_TRUE(p.returned) << c.what;
        EXPECT_FALSE(p.flag->value());
        // A separate object with the same uuid, so the result can still be matched to the region
        // it came from.
        EXPECT_NE(p.returned.get(), p.given.get()) << c.what;
        EXPECT_EQ(p.returned->uuid(), p.given->uuid());
        EXPECT_EQ(p.returned->flatAmplitude(), 0.25f);
        EXPECT_EQ(p.returned->name(), c.name) << c.what;
        EXPECT_DOUBLE_EQ(p.returned->start(), c.start) << c.what;
        EXPECT_DOUBLE_EQ(p.returned->end(), c.end) << c.what;
        EXPECT_EQ(p.given->name(), "Ringing");
        EXPECT_DOUBLE_EQ(p.given->start(), 1e-5);
        EXPECT_DOUBLE_EQ(p.given->end(), 2.5e-5);
    }
}

TEST(ArtefactDefinitionEditor, CancelMissingBindingOrActionAndUndo) {
    {
        Presented p(region());
        type(lineEdit(p.dialog.get(), "From"), "12.5");
        // The edit has already reached the working copy, 12.5 µs being 1.25e-5 s, so Cancel has a
        // real change to drop.
        EXPECT_DOUBLE_EQ(p.dialog->model().definition()->start(), 1.25e-5);
        QTest::mouseClick(p.dialog->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(p.returned);
        EXPECT_FALSE(p.flag->value());
        EXPECT_DOUBLE_EQ(p.given->start(), 1e-5);
    }
    {
        // Without a binding the action still runs, but the dialog has no hold on the flag, which
        // stays true.
        Presented p(region(), false, true);
        type(lineEdit(p.dialog.get(), "From"), "1");
        p.ok();
        EXPECT_TRUE(p.returned);
        EXPECT_TRUE(p.flag->value());
    }
    {
        // With an empty action OK must not try to call it, yet still has to clear the flag.
        Presented p(region(), true, false);
        type(lineEdit(p.dialog.get(), "From"), "1");
        p.ok();
        EXPECT_FALSE(p.flag->value());
    }
    Presented p(region());
    auto* stack = undoStack(p.dialog.get());
    QTest::keyClicks(lineEdit(p.dialog.get(), "Name"), "x");
    EXPECT_EQ(stack->count(), 0) << "a name edit is no undo step";
    // The two time edits register one step each and come off newest first: End Time, then Start
    // Time.
    type(lineEdit(p.dialog.get(), "From"), "3");
    type(lineEdit(p.dialog.get(), "Until"), "30");
    EXPECT_EQ(stack->undoText(), "End Time");
    stack->undo();
    EXPECT_EQ(stack->undoText(), "Start Time");
    stack->undo();
    EXPECT_DOUBLE_EQ(p.dialog->model().start(), 1e-5);
    EXPECT_DOUBLE_EQ(p.dialog->model().definition()->start(), 1e-5) << "undo reaches the working copy";
    EXPECT_EQ(lineEdit(p.dialog.get(), "From")->text(), "10.000 µs");
}

TEST(ArtefactDefinitionEditor, KeepsItsEditsWhenRestoredFromMinimised) {
    Presented p(region());
    type(lineEdit(p.dialog.get(), "Until"), "250");
    // The edited end differs from the given one, so a dialog that reloaded the given definition on
    // being shown again would read 25.000 µs here.
    minimizeAndRestore(p.dialog.get());
    EXPECT_EQ(lineEdit(p.dialog.get(), "Until")->text(), "250.000 µs");
    p.ok();
    ASSERT_TRUE(p.returned);
    EXPECT_DOUBLE_EQ(p.returned->end(), 0.00025);
    EXPECT_DOUBLE_EQ(p.given->end(), 2.5e-5);
}
