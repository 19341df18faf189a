// The Observations page offscreen over a view model without database: the
// switches and pickers with undo, and the list of observation parameters.

#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QUndoStack>

#include "InstrumentsUI/observations/ObservationDefinitionEditorView.hpp"
#include "InstrumentsUI/observations/ObservationDefinitionsView.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "viewkit/buttons/IconButtonStyle.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/windows/UndoProvider.hpp"

using namespace InstrumentsUI;
using Spice::SpiceObject;

namespace {

struct ObservationsPage : ::testing::Test {
    InstrumentViewModel model{std::nullopt, false, ViewKit::Binding<bool>::constant(true)};
    std::unique_ptr<ObservationDefinitionsView> page;

    void SetUp() override {
        model.orbitObservables.set({});
        model.needsSpiceData.set(false);
        model.spacecrafts = SpiceObject::spacecrafts();
        model.origins = SpiceObject::origins();
        model.spiceSC.set(SpiceObject::galileo);
        model.spiceOrigin.set(SpiceObject::saturn);
    }
    // Each call builds a new page over the same model and then drops the previous one, so what a
    // test has set in the model carries over to the next page. A failed ASSERT returns from this
    // helper only, and the calling test goes on.
    void show() {
        page = std::make_unique<ObservationDefinitionsView>(model);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    DefinitionListView* list() const { return page->list(); }
    QUndoStack* undo() const { return ViewKit::undoStack(page.get()); }
    // Reads the id from the model's list by position, without a bounds check, so i must be below
    // the current number of rows. A stored id stays with its row, while an index shifts after a
    // removal.
    Support::UUID rowID(size_t i) const { return model.orbitObservables()[i]->id(); }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // On its box: a check box takes clicks on its box and label only.
    void toggle(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    // Clicks only while the switch is off. The model outlives the page, so in a loop that calls
    // show() again the switch is already on, and a plain click would hide the list.
    void spiceOn() {
        if (!model.needsSpiceData()) toggle(page->needsSpiceDataSwitch());
    }
};

} // namespace

TEST_F(ObservationsPage, NeedsSpiceDataShowsTheSpacecraftAndTheListAndUndoes) {
    show();
    EXPECT_FALSE(page->showsSpiceSections());
    toggle(page->needsSpiceDataSwitch());
    EXPECT_TRUE(model.needsSpiceData());
    EXPECT_TRUE(page->showsSpiceSections());
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(undo()->undoText(), "Needs Spice Data");
    undo()->undo();
    EXPECT_FALSE(model.needsSpiceData());
    EXPECT_FALSE(page->showsSpiceSections());

    // The undo above left one step that could be redone. A new edit replaces it, so the undo text
    // now names the lab switch.
    toggle(page->needsLabDataSwitch());
    EXPECT_TRUE(model.needsLabData());
    EXPECT_EQ(undo()->undoText(), "Needs Accelerator Data");
    EXPECT_TRUE(model.instrumentChanges().labDefinitionsDidChange);
}

TEST_F(ObservationsPage, PickersChooseSpacecraftAndFrameOriginWithUndo) {
    show();
    spiceOn();
    // The field is a reference to the model's own published value, so each check reads what the
    // picker and the undo really wrote there.
    struct Case {
        QComboBox* picker;
        Published<SpiceObject>& field;
        SpiceObject choice;
        QString name;
    };
    const Case cases[] = {{page->spacecraftPicker(), model.spiceSC, SpiceObject::rosetta, "Spacecraft"},
                          {page->frameOriginPicker(), model.spiceOrigin, SpiceObject::jupiter, "Frame Origin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const SpiceObject before = c.field();
        // Entries are found by the raw value stored with them, not by their text. findData gives
        // -1 for an object that is not offered, hence the check before the row is used.
        const int row = c.picker->findData(c.choice.rawValue());
        ASSERT_GE(row, 0);
        EXPECT_EQ(c.picker->itemText(row), QString::fromStdString(c.choice.name()));
        // Qt emits activated() only for a choice made by the user, and setCurrentIndex does not
        // count as one. The test therefore sets the index and emits the signal itself, in the
        // order a real choice would have.
        c.picker->setCurrentIndex(row);
        emit c.picker->activated(row);
        EXPECT_EQ(c.field(), c.choice);
        EXPECT_EQ(undo()->undoText(), c.name);
        undo()->undo();
        EXPECT_EQ(c.field(), before);
        // Undo has to reach the picker as well as the model, otherwise the page would show a
        // choice the model no longer holds.
        EXPECT_EQ(c.picker->currentData().toLongLong(), before.rawValue());
    }
}

TEST_F(ObservationsPage, AddsDefaultsThenCopiesWithoutADialog) {
    show();
    spiceOn();
    EXPECT_TRUE(list()->emptyLabel()->isVisible());
    EXPECT_EQ(list()->emptyLabel()->text(), "No Observation Parameters defined yet");
    EXPECT_FALSE(list()->removeButton()->isEnabled());
    EXPECT_FALSE(list()->editButton()->isEnabled());

    // Add creates the row at once from default values. The null editor shows that no dialog stands
    // between the click and the new row.
    click(list()->addButton());
    EXPECT_EQ(page->editor(), nullptr);
    ASSERT_EQ(model.orbitObservables().size(), 1u);
    const auto& first = model.orbitObservables()[0]->item();
    // A row reads as the name, a colon and a further part. The default name is empty, so the text
    // starts with the colon; once the name is "Rs" the same row reads "Rs: None".
    EXPECT_EQ(list()->list()->item(0)->text(), ": None");
    EXPECT_DOUBLE_EQ(first.unit, 60330.0);
    EXPECT_EQ(first.unitName, "RS");
    EXPECT_EQ(first.valueFormat, "%.1f");
    EXPECT_EQ(page->selectedRowID(), first.uuid);

    click(list()->addButton());
    ASSERT_EQ(model.orbitObservables().size(), 2u);
    EXPECT_EQ(list()->list()->item(1)->text(), ": None");
    // Both rows show the same text, so only the ids tell them apart. The copy needs an id of its
    // own, or selecting, editing and removing by id would be ambiguous.
    EXPECT_NE(rowID(1), rowID(0));
    EXPECT_EQ(page->selectedRowID(), rowID(1));
    EXPECT_TRUE(model.instrumentChanges().spiceDefinitionsDidChange);
}

TEST_F(ObservationsPage, RemovingSelectsTheNextRowOrTheFirst) {
    // Both removed and selectedAfter count positions in the list as it was before the removal. An
    // empty selectedAfter means that nothing is selected.
    struct Case {
        int rows;
        size_t removed;
        std::optional<size_t> selectedAfter;
    };
    // With rows 0, 1 and 2, removing row 1 selects old row 2, which then stands at position 1.
    // Removing row 2 leaves no next row, so the selection goes to row 0. Removing the only row
    // leaves none.
    const Case cases[] = {{3, 1, 2}, {3, 2, 0}, {1, 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, removing " << c.removed);
        // The model keeps the rows of the previous case, so the list is emptied to make the row
        // count of this case exact.
        model.orbitObservables.set({});
        show();
        spiceOn();
        for (int i = 0; i < c.rows; ++i)
            click(list()->addButton());
        // The ids are taken before the removal, because afterwards the positions no longer match
        // those in the case table.
        std::vector<Support::UUID> before;
        for (int i = 0; i < c.rows; ++i)
            before.push_back(rowID(size_t(i)));
        list()->list()->setCurrentRow(int(c.removed));
        click(list()->removeButton());
        EXPECT_EQ(model.orbitObservables().size(), size_t(c.rows - 1));
        EXPECT_EQ(page->selectedRowID(), c.selectedAfter ? std::optional(before[*c.selectedAfter]) : std::nullopt);
        EXPECT_EQ(list()->emptyLabel()->isVisible(), c.rows == 1);
    }
}

TEST_F(ObservationsPage, HasNoDeleteCommandAndNoContextMenu) {
    show();
    spiceOn();
    click(list()->addButton());
    // The key goes to the list while its new row is selected, so an unchanged count means the key
    // is ignored and not that there was nothing to remove.
    QTest::keyClick(list()->list(), Qt::Key_Delete);
    EXPECT_EQ(model.orbitObservables().size(), 1u);
    EXPECT_EQ(list()->list()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(ObservationsPage, DoubleClickEditsTheRowAndCancelChangesNothing) {
    show();
    spiceOn();
    click(list()->addButton());
    click(list()->addButton());
    // Cleared after the rows are added, so that the check in the loop reflects the editor alone.
    model.instrumentDidChange.set(false);
    // Cancel has to come first. The change flag and the name are not reset between the rounds, so
    // after OK a Cancel round would find the flag set and the name filled.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        const QPoint at = list()->list()->visualItemRect(list()->list()->item(0)).center();
        // An item view takes its mouse events on the viewport, and visualItemRect is in viewport
        // coordinates, so both clicks go there and not to the list widget itself.
        QTest::mouseClick(list()->list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->list()->viewport(), Qt::LeftButton, {}, at);
        auto* editor = page->editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->model().definition().uuid, rowID(0));
        // Typing adds to the text in the field. The name is still empty in the second round
        // because Cancel dropped the first "Rs", so the result is "Rs" and not "RsRs".
        QTest::keyClicks(editor->textField(ObservationDefinitionEditorView::Field::name), "Rs");
        if (confirm)
            QTest::mouseClick(editor->okButton(), Qt::LeftButton, {}, editor->okButton()->faceRect().center());
        else
            QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(page->editor(), nullptr);
        EXPECT_EQ(page->editDefinition(), std::nullopt);
        EXPECT_EQ(model.orbitObservables()[0]->item().name, confirm ? "Rs" : "");
        EXPECT_EQ(model.instrumentDidChange(), confirm);
        EXPECT_EQ(page->selectedRowID(), rowID(0));
    }
    EXPECT_EQ(list()->list()->item(0)->text(), "Rs: None");
}

TEST_F(ObservationsPage, TakesOverTheRememberedParameter) {
    // The action receives the fixture, so the captureless lambdas in the table can reach its
    // model, page and helpers.
    struct Case {
        const char* when;
        std::function<void(ObservationsPage&)> happen;
    };
    const Case cases[] = {
        {"another instrument is opened", [](ObservationsPage& t) { t.model.spectrometerID.set(Support::UUID()); }},
        {"the list comes into view again",
         [](ObservationsPage& t) {
             // Off and on again: the list is hidden and comes back, and the switch ends on, as the
             // check after the action requires.
             t.toggle(t.page->needsSpiceDataSwitch());
             t.toggle(t.page->needsSpiceDataSwitch());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        model.orbitObservables.set({});
        show();
        spiceOn();
        for (int i = 0; i < 3; ++i)
            click(list()->addButton());
        // The remembered id is row 0 while the page has row 2 selected. Because the two differ,
        // ending on row 0 shows that the page took the model's id and did not merely keep its own
        // selection.
        model.orbitObservableID.set(rowID(0));
        list()->list()->setCurrentRow(2);
        EXPECT_EQ(page->selectedRowID(), rowID(2));
        c.happen(*this);
        ASSERT_TRUE(model.needsSpiceData());
        EXPECT_EQ(model.orbitObservables().size(), 3u);
        EXPECT_EQ(page->selectedRowID(), rowID(0));
    }
}

TEST_F(ObservationsPage, TheEditorGetsThePagesSpacecraftAndFrameOrigin) {
    show();
    spiceOn();
    click(list()->addButton());
    const int row = page->spacecraftPicker()->findData(SpiceObject(SpiceObject::rosetta).rawValue());
    page->spacecraftPicker()->setCurrentIndex(row);
    emit page->spacecraftPicker()->activated(row);
    click(list()->editButton());
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->model().definition().uuid, rowID(0));
    // The spacecraft was changed on the page after SetUp and the origin was not. The editor must
    // show the new Rosetta beside the Saturn set at the start, so it takes the values current when
    // it opens.
    EXPECT_EQ(page->editor()->model().spacecraft, SpiceObject::rosetta);
    EXPECT_EQ(page->editor()->model().frameOrigin, SpiceObject::saturn);
    QTest::mouseClick(page->editor()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(page->editor(), nullptr);
}
