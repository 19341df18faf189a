/*
 * Clicks through the Instrument page and its dialogs over a model of the test database. Unsaved
 * edits lock the controls that would switch to another instrument, and saving or discarding them
 * unlocks these again. Reset asks for confirmation when edits would be lost, and Remove asks even
 * without edits. The tests compare the widgets with the model and with the stored rows, so they
 * cover the whole path from click to database.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "InstrumentDatabase.hpp"
#include "InstrumentsUI/navigation/InstrumentNavigationViewModel.hpp"
#include "InstrumentsUI/selection/FamilyEditorDialog.hpp"
#include "InstrumentsUI/selection/InstrumentSelectionView.hpp"
#include "MessageBoxButtons.hpp"

using namespace InstrumentsUI;

namespace {

// The Instrument page over a model of the test database, shown.
struct SelectionPage : InstrumentDatabase {
    // Members are destroyed in reverse order, so the page goes before the navigation and the model
    // it was built on.
    std::unique_ptr<InstrumentViewModel> m;
    InstrumentNavigationViewModel navigation;
    std::unique_ptr<InstrumentSelectionView> page;

    // Loads the named instrument and waits until its page is on screen. The assertion needs a void
    // function and, on failure, leaves this function only.
    void show(const std::string& which) {
        m = loaded(which);
        page = std::make_unique<InstrumentSelectionView>(*m, navigation);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Lists the texts in the order shown, so comparisons check the sorting too.
    static QStringList entries(QComboBox* picker) {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
        return texts;
    }

    // Not the opposite of pickersDisabled(): if only some of the four controls are enabled, both
    // return false, so a half-locked page fails either check.
    bool pickersEnabled() const {
        return page->familyPicker()->isEnabled() && page->versionPicker()->isEnabled() &&
               page->addFamilyButton()->isEnabled() && page->addVersionButton()->isEnabled();
    }
    bool pickersDisabled() const {
        return !page->familyPicker()->isEnabled() && !page->versionPicker()->isEnabled() &&
               !page->addFamilyButton()->isEnabled() && !page->addVersionButton()->isEnabled();
    }
};

} // namespace

TEST_F(SelectionPage, UnsavedEditsLockTheChoiceOfInstrument) {
    show("TAVO 4");
    EXPECT_EQ(page->familyPicker()->currentText(), "TAVO");
    EXPECT_EQ(page->versionPicker()->currentText(), "4");
    EXPECT_TRUE(pickersEnabled());

    m->name.set("TAVO edited");
    EXPECT_TRUE(pickersDisabled());
    // These act on the shown instrument and stay usable while the choice of another one is locked.
    for (auto* button : {page->saveButton(), page->removeButton(), page->resetButton()})
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();

    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(m->instrumentDidChange());
    EXPECT_TRUE(pickersEnabled());
    // Read back from the database, since the model would show the new name even if nothing had
    // been stored.
    EXPECT_EQ(reread(stored.at("TAVO 4"))->name.read(), "TAVO edited");
}

TEST_F(SelectionPage, ResetAsksOnlyWhileEditsAreUnsaved) {
    show("TAVO 4");
    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    EXPECT_EQ(page->saveReminder(), nullptr) << "nothing to lose, reloaded at once";

    m->name.set("TAVO edited");
    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    // A QPointer turns null when its object is destroyed, which is how the test notices that the
    // message box is gone.
    QPointer<QMessageBox> reminder = page->saveReminder();
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->text(), "There are unsaved changes!");
    EXPECT_EQ(reminder->informativeText(), "If you don't save, all your edits will be lost.");
    press(reminder, "Cancel");
    // The box may be deleted only once the event loop runs, so the test waits instead of checking
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reminder; }));
    EXPECT_EQ(m->name(), "TAVO edited");
    EXPECT_TRUE(m->instrumentDidChange());

    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    // Ignoring the reminder reloads the stored instrument: the name goes back to "TAVO 4" and the
    // pickers unlock.
    press(page->saveReminder(), "Ignore");
    EXPECT_EQ(m->name(), "TAVO 4");
    EXPECT_FALSE(m->instrumentDidChange());
    EXPECT_TRUE(pickersEnabled());
}

TEST_F(SelectionPage, RemoveAsksFirst) {
    show("TAVO 4");
    // The row count tells a cancelled removal (unchanged) from a confirmed one (one less).
    const auto before = rows();
    QTest::mouseClick(page->removeButton(), Qt::LeftButton);
    QPointer<QMessageBox> warning = page->removeWarning();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), "Permanently remove this instrument?");
    EXPECT_EQ(warning->informativeText(), "ou cannot undo this action.");
    press(warning, "Cancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warning; }));
    EXPECT_EQ(rows(), before);
    EXPECT_NE(reread(stored.at("TAVO 4")), nullptr);

    QTest::mouseClick(page->removeButton(), Qt::LeftButton);
    press(page->removeWarning(), "Remove");
    EXPECT_EQ(rows(), before - 1);
    EXPECT_EQ(reread(stored.at("TAVO 4")), nullptr);
    // The editor goes on with the first stored family's highest version.
    EXPECT_EQ(page->familyPicker()->currentText(), "QOR");
    EXPECT_EQ(entries(page->versionPicker()), (QStringList{"1", "2"}));
}

TEST_F(SelectionPage, PickersListTheStoredFamiliesAndVersions) {
    // Added before the page loads, so its first list includes them. Version 10 tells numeric order
    // from text order, which would give 1, 10, 2.
    addVersion(3, 2);
    addVersion(3, 10);
    show("RUMA 1");
    EXPECT_EQ(entries(page->familyPicker()), (QStringList{"QOR", "RUMA", "TAVO"}));
    EXPECT_EQ(entries(page->versionPicker()), (QStringList{"1", "2", "10"}));

    // Choosing a family shows its highest version.
    page->familyPicker()->setFocus();
    const int qor = page->familyPicker()->findText("QOR");
    page->familyPicker()->setCurrentIndex(qor);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself.
    emit page->familyPicker()->activated(qor);
    EXPECT_EQ(m->selectedFamily(), "QOR");
    EXPECT_EQ(entries(page->versionPicker()), (QStringList{"1", "2"}));
    EXPECT_EQ(page->versionPicker()->currentText(), "2");
    EXPECT_EQ(m->spectrometerID(), stored.at("QOR 2"));

    // Choosing a version shows it.
    const int first = page->versionPicker()->findText("1");
    page->versionPicker()->setCurrentIndex(first);
    emit page->versionPicker()->activated(first);
    EXPECT_EQ(m->selectedVersion(), 1);
    EXPECT_EQ(m->spectrometerID(), stored.at("QOR 1"));
}

TEST_F(SelectionPage, TheFamilyDialogConfirmsANamedFamilyOnly) {
    show("TAVO 4");
    const auto before = rows();

    // Cancel calls nothing.
    QTest::mouseClick(page->addFamilyButton(), Qt::LeftButton);
    QPointer<FamilyEditorDialog> dialog = page->familyDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->familyField()->text(), "New Family");
    // Return must not create the family; the unchanged row count below covers this key press as
    // well as Cancel.
    QTest::keyClick(dialog->familyField(), Qt::Key_Return);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }));
    EXPECT_EQ(rows(), before);

    QTest::mouseClick(page->addFamilyButton(), Qt::LeftButton);
    // The first dialog is gone, so the same QPointer now follows the new one.
    dialog = page->familyDialog();
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->familyField();
    auto* ok = dialog->okButton();
    // One action on the open dialog and the state of OK expected after it. Each step starts from
    // the text the previous one left.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool okEnabled;
    };
    // Typing alone does not enable OK until Return has been pressed. From then on the button
    // follows the text: it goes off for an empty field or blanks, and on again for "Zeta".
    const Step steps[] = {
        {"opened", [] {}, false},
        {"typed", [&] { QTest::keyClicks(field, "x"); }, false},
        {"Return", [&] { QTest::keyClick(field, Qt::Key_Return); }, true},
        {"emptied", [&] { field->clear(); }, false},
        {"blanks", [&] { QTest::keyClicks(field, "   "); }, false},
        {"named", [&] { field->setText("Zeta"); }, true},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(ok->isEnabled(), step.okEnabled) << step.what;
        EXPECT_TRUE(dialog->isVisible()) << step.what << ": Return never confirms";
    }
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }));
    // One row more than at the start: only the dialog closed with OK has stored a family.
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(m->selectedFamily(), "Zeta");
    EXPECT_EQ(page->familyPicker()->currentText(), "Zeta");
    EXPECT_EQ(entries(page->versionPicker()), (QStringList{"1"}));
}

TEST(FamilyEditorDialog, OKClosesBeforeTheActionRuns) {
    // Starts as true, so the check at the end also fails if the action never runs.
    bool visibleInAction = true;
    std::vector<std::string> names;
    // The action needs the dialog, which does not exist yet while its constructor arguments are
    // written. It captures this pointer by reference, and the pointer is set before the click.
    FamilyEditorDialog* dialog = nullptr;
    FamilyEditorDialog made(
        [&](const std::string& name) {
            visibleInAction = dialog->isVisible();
            names.push_back(name);
        },
        "New Family", true);
    dialog = &made;
    made.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&made));
    // The final constructor argument marks the name as already changed, so OK works without
    // Return. The page's own dialog opens with the same text but with OK disabled.
    EXPECT_TRUE(made.okButton()->isEnabled()) << "given as changed";
    made.familyField()->setText(" Kappa ");
    QTest::mouseClick(made.okButton(), Qt::LeftButton);
    // A single entry also shows that the action ran once. The blanks around the name are passed
    // on; they are not trimmed.
    EXPECT_EQ(names, (std::vector<std::string>{" Kappa "})) << "as typed";
    EXPECT_FALSE(visibleInAction);
    EXPECT_GE(made.width(), FamilyEditorDialog::dialogMinimumWidth);
}
