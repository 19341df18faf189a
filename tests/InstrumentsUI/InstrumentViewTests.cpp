/*
 * Drives the instrument editor through real widgets over a test database, once embedded in a plain
 * window and once inside its dialog. The tests edit the model, try to close, answer the message
 * box that appears and then check visibility, the callbacks and what the database holds. Closing
 * with unsaved edits is refused at first, and the answer decides whether the window goes. The view
 * and the dialog each have a save reminder of their own, and which one appears depends on how
 * closing was started.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "InstrumentDatabase.hpp"
#include "InstrumentsUI/views/InstrumentDialog.hpp"
#include "InstrumentsUI/views/InstrumentView.hpp"
#include "MessageBoxButtons.hpp"

using namespace InstrumentsUI;

namespace {

// A window holding the editor, as the application's Instruments window does.
struct EditorWindow : InstrumentDatabase {
    // Shared with the view through a binding; the view model lowers it while there are unsaved
    // edits and raises it again after a save.
    std::shared_ptr<ViewKit::State<bool>> canClose = ViewKit::State<bool>::make(true);
    // Identifiers passed to the completion callback, which the tests expect once the editor has
    // closed and not after a cancelled close or a failed save.
    std::vector<Support::UUID> completed;
    // Declared after canClose and completed so that it is destroyed before them; the view inside
    // it holds a binding and a callback that refer to them.
    std::unique_ptr<QWidget> window;
    // Not owned here: adding it to the layout makes it a child of the window, which deletes it.
    InstrumentView* view = nullptr;

    void open(const std::string& which) {
        window = std::make_unique<QWidget>();
        view = new InstrumentView(stored.at(which), false, canClose->binding(),
                                  [this](const Support::UUID& id) { completed.push_back(id); });
        (new QVBoxLayout(window.get()))->addWidget(view);
        window->show();
        window->activateWindow();
        // ASSERT returns from this helper only, not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

} // namespace

TEST_F(EditorWindow, ShowingPreparesTheModel) {
    open("TAVO 4");
    auto& model = view->model();
    EXPECT_EQ(model.spectrometerID(), stored.at("TAVO 4"));
    EXPECT_EQ(model.families(), (std::vector<std::string>{"QOR", "RUMA", "TAVO"}));
    EXPECT_FALSE(model.spacecrafts.empty());
    EXPECT_FALSE(model.origins.empty());
    EXPECT_EQ(window->windowTitle(), "Instrument");
}

TEST_F(EditorWindow, ClosingWithoutEditsClosesAtOnce) {
    open("TAVO 4");
    // close() returns whether the close event was accepted, so true here and false in the tests
    // with edits tell directly if the editor held the window back.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(view->saveReminder(), nullptr);
    EXPECT_EQ(completed, (std::vector<Support::UUID>{stored.at("TAVO 4")}));
}

TEST_F(EditorWindow, ClosingWithEditsWaitsForTheAnswer) {
    open("TAVO 4");
    view->model().name.set("TAVO edited");
    EXPECT_FALSE(canClose->value()) << "follows the unsaved edits";

    // Another window's close is none of the editor's business.
    QWidget other;
    other.show();
    other.close();
    EXPECT_EQ(view->saveReminder(), nullptr);

    // Cancel keeps the window and the edits.
    EXPECT_FALSE(window->close());
    // A QPointer turns null when the box is deleted, which lets the test wait for its
    // disappearance below.
    QPointer<QMessageBox> reminder = view->saveReminder();
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->text(), "There are unsaved changes!");
    EXPECT_EQ(reminder->informativeText(), "If you don't save, all your edits will be lost.");
    EXPECT_TRUE(window->isVisible());
    press(reminder, "Cancel");
    // The box may outlive the click for a moment. Waiting ensures that the next close meets no
    // leftover reminder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reminder; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->model().name(), "TAVO edited");
    EXPECT_TRUE(completed.empty());

    // No closes and drops them.
    EXPECT_FALSE(window->close());
    press(view->saveReminder(), "No");
    EXPECT_FALSE(window->isVisible());
    // Read from the database again, so it shows what was stored and not what the model still
    // holds.
    EXPECT_EQ(reread(stored.at("TAVO 4"))->name.read(), "TAVO 4");
    EXPECT_EQ(completed.size(), 1u);
}

TEST_F(EditorWindow, YesSavesAndCloses) {
    open("TAVO 4");
    view->model().name.set("TAVO edited");
    EXPECT_FALSE(window->close());
    press(view->saveReminder(), "Yes");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(reread(stored.at("TAVO 4"))->name.read(), "TAVO edited");
    EXPECT_TRUE(canClose->value());
    EXPECT_EQ(completed, (std::vector<Support::UUID>{stored.at("TAVO 4")}));
}

TEST_F(EditorWindow, AFailedSaveKeepsTheWindowAndSaysSo) {
    open("TAVO 4");
    view->model().name.set("TAVO edited");
    // Comes after opening and editing, so that saving is the step that fails.
    refuseWrites();
    EXPECT_FALSE(window->close());
    press(view->saveReminder(), "Yes");
    EXPECT_TRUE(window->isVisible());
    // The mark must survive the failed save, otherwise the next close would drop the edits without
    // asking.
    EXPECT_TRUE(view->model().instrumentDidChange());
    QPointer<QMessageBox> alert = view->alertBox();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Failed to save Spectrometer TAVO edited");
    EXPECT_FALSE(alert->informativeText().isEmpty()) << "the error";
    press(alert, "OK");
    // Confirming the box has to reset both the flag and the alert in the model, not just hide the
    // widget.
    EXPECT_FALSE(view->model().presentAlert());
    EXPECT_FALSE(view->model().alert());
    EXPECT_TRUE(completed.empty());
}

TEST_F(EditorWindow, ShowsTheModelsNewestAlert) {
    open("TAVO 4");
    auto& model = view->model();
    model.showAlert("First", std::optional<std::string>("why"));
    ASSERT_NE(view->alertBox(), nullptr);
    EXPECT_EQ(view->alertBox()->text(), "First");
    // A newer alert takes the place of the one shown; without a message it shows its title only.
    model.showAlert("Second", std::optional<std::string>());
    // Fetched anew, because the box showing "First" has been replaced.
    QPointer<QMessageBox> alert = view->alertBox();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Second");
    EXPECT_TRUE(alert->informativeText().isEmpty());
    press(alert, "OK");
    EXPECT_FALSE(model.presentAlert());
    EXPECT_FALSE(model.alert());
    // The flag raised without an alert shows an empty title.
    model.presentAlert.set(true);
    ASSERT_NE(view->alertBox(), nullptr);
    EXPECT_NE(view->alertBox(), alert.data());
    EXPECT_TRUE(view->alertBox()->text().isEmpty());
}

namespace {

// Instrument dialogs over the test database with their places in a temporary file.
struct Dialogs : InstrumentDatabase {
    // Lives as long as the fixture, so dialogs made within one test share the saved geometry while
    // another test starts without any.
    QTemporaryDir directory;
    QString geometryFile() const { return directory.filePath("Geometry.ini"); }
    std::vector<Support::UUID> selected;

    // With picker set the dialog gets a selection callback and offers Cancel and Select; with an
    // empty callback it is a plain editor with Close.
    std::unique_ptr<InstrumentDialog> make(const std::string& which, bool picker) {
        auto dialog = std::make_unique<InstrumentDialog>(
            stored.at(which), false, geometryFile(),
            picker ? InstrumentDialog::Selection([this](const Support::UUID& id) { selected.push_back(id); })
                   : InstrumentDialog::Selection());
        dialog->show();
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
};

} // namespace

TEST_F(Dialogs, TheBarFitsTheUse) {
    auto editor = make("TAVO 4", false);
    EXPECT_NE(editor->button("Close"), nullptr);
    EXPECT_EQ(editor->button("Cancel"), nullptr);
    EXPECT_EQ(editor->button("Select"), nullptr);
    // The default size applies because this test's geometry file has no entry yet.
    EXPECT_EQ(editor->size(), QSize(InstrumentDialog::dialogWidth, InstrumentDialog::dialogHeight));
    auto picker = make("TAVO 4", true);
    EXPECT_EQ(picker->button("Close"), nullptr);
    EXPECT_NE(picker->button("Cancel"), nullptr);
    EXPECT_NE(picker->button("Select"), nullptr);

    QTest::mouseClick(editor->button("Close"), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
}

TEST_F(Dialogs, SelectSendsTheShownInstrumentOnceAndCancelNothing) {
    auto dialog = make("TAVO 4", true);
    // The user goes on to another version before choosing.
    dialog->view()->model().loadVersions("QOR");
    // Loading the other family also changes the shown instrument, so Select must send this one and
    // not the "TAVO 4" the dialog was opened with.
    ASSERT_EQ(dialog->view()->model().spectrometerID(), stored.at("QOR 2"));
    QTest::mouseClick(dialog->button("Select"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(selected, (std::vector<Support::UUID>{stored.at("QOR 2")}));
    dialog.reset();
    // Destroying the dialog must not send the choice a second time.
    EXPECT_EQ(selected.size(), 1u);

    auto cancelled = make("TAVO 4", true);
    QTest::mouseClick(cancelled->button("Cancel"), Qt::LeftButton);
    EXPECT_FALSE(cancelled->isVisible());
    auto escaped = make("TAVO 4", true);
    QTest::keyClick(escaped.get(), Qt::Key_Escape);
    EXPECT_FALSE(escaped->isVisible());
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(Dialogs, UnsavedEditsAskBeforeTheBarCloses) {
    auto first = make("TAVO 4", true);
    QTest::mouseClick(first->button("Select"), Qt::LeftButton);
    ASSERT_EQ(selected.size(), 1u);

    // A later dialog has a choice of its own: the earlier "Select" sends nothing here.
    auto dialog = make("TAVO 4", true);
    dialog->view()->model().name.set("TAVO edited");
    EXPECT_FALSE(dialog->canClose());
    // With unsaved edits the click brings up the dialog's own reminder and sends no selection yet.
    QTest::mouseClick(dialog->button("Select"), Qt::LeftButton);
    QPointer<QMessageBox> reminder = dialog->saveReminder();
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->text(), "The are unsaved changes!");
    EXPECT_EQ(reminder->informativeText(), "If you don't save, all edits will be lost.");
    press(reminder, "Review");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reminder; }));
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(dialog->button("Cancel"), Qt::LeftButton);
    press(dialog->saveReminder(), "Close");
    EXPECT_FALSE(dialog->isVisible());
    // Still the one choice made in the first dialog: closing through Cancel adds none.
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_FALSE(dialog->selectionConfirmed());
    EXPECT_EQ(reread(stored.at("TAVO 4"))->name.read(), "TAVO 4") << "closed without saving";

    // Saved edits let it close again.
    auto saved = make("TAVO 4", false);
    saved->view()->model().name.set("TAVO saved");
    saved->view()->model().save();
    EXPECT_TRUE(saved->canClose());
    QTest::mouseClick(saved->button("Close"), Qt::LeftButton);
    EXPECT_FALSE(saved->isVisible());
}

TEST_F(Dialogs, TheWindowsCloseButtonAsksOnce) {
    auto dialog = make("TAVO 4", true);
    dialog->view()->model().name.set("TAVO edited");
    EXPECT_FALSE(dialog->close());
    // Closing the window itself is answered by the editor's reminder, with Cancel, No and Yes,
    // while the bar's buttons use the dialog's, with Review and Close.
    QPointer<QMessageBox> reminder = dialog->view()->saveReminder();
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(dialog->saveReminder(), nullptr);
    press(reminder, "Cancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reminder; }));
    EXPECT_TRUE(dialog->isVisible());

    EXPECT_FALSE(dialog->close());
    press(dialog->view()->saveReminder(), "No");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->saveReminder(), nullptr) << "the editor's answer stands";
    EXPECT_EQ(reread(stored.at("TAVO 4"))->name.read(), "TAVO 4");

    // Without edits it closes at once; closing is no choice of an instrument.
    auto unedited = make("TAVO 4", true);
    EXPECT_TRUE(unedited->close());
    EXPECT_FALSE(unedited->isVisible());
    EXPECT_TRUE(selected.empty());
}

TEST_F(Dialogs, TheDialogReopensWhereItWasLeft) {
    auto dialog = make("TAVO 4", false);
    dialog->move(dialog->pos() + QPoint(37, 23));
    // Read back after the move and not computed, since the window system may place the window
    // slightly differently.
    const QPoint left = dialog->pos();
    QTest::mouseClick(dialog->button("Close"), Qt::LeftButton);
    // Destroyed before the next one is made, so the position can reach the new dialog only through
    // the geometry file.
    dialog.reset();
    auto again = make("TAVO 4", false);
    EXPECT_EQ(again->pos(), left);
}
