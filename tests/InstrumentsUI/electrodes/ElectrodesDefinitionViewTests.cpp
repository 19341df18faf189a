// The Electrodes page offscreen over a view model without database: the
// list, its bar, the add and edit sheets and removal.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditor.hpp"
#include "InstrumentsUI/electrodes/ElectrodesDefinitionView.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "viewkit/buttons/IconButtonStyle.hpp"
#include "viewkit/style/Styles.hpp"

using namespace InstrumentsUI;
using Instruments::ElectrodeDefinition;
using Instruments::ElectrodeType;

namespace {

// Fixture for the page tests. Rows go into the model first, then show() builds the page over it;
// reads and clicks go through the page's list, and results are checked in both the page and the
// model. The page is declared after the model, so it is destroyed first, while the model it was
// built on still exists.
struct ElectrodesPage : ::testing::Test {
    InstrumentViewModel model{std::nullopt, false, ViewKit::Binding<bool>::constant(true)};
    std::unique_ptr<ElectrodesDefinitionView> page;

    void SetUp() override { model.electrodeDefinitions.set({}); }

    void addElectrodes(int count) {
        // The types repeat after four rows, so i = 4 gets accelerationV again. The id is i + 1 and
        // the index is i: addElectrodes(2) makes ids 1 and 2, indexes 0 and 1, and names "E0" and
        // "E1".
        static const ElectrodeType types[] = {ElectrodeType::accelerationV, ElectrodeType::reflectronV,
                                              ElectrodeType::detectorV, ElectrodeType::focusing1V};
        for (int i = 0; i < count; ++i)
            model.addElectrodeDefinition(
                ElectrodeDefinition(i + 1, std::nullopt, i, "E" + std::to_string(i), "", "", "V", types[i % 4]));
    }
    void show() {
        // A second call replaces the page. The new page is built before the old one is destroyed,
        // so for a moment both stand over the same model.
        page = std::make_unique<ElectrodesDefinitionView>(model);
        page->show();
        // A failing ASSERT leaves only show(), not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    DefinitionListView* list() const { return page->list(); }
    // Reads the model, not the page, so it also works before show(). The row must exist.
    Support::UUID rowID(size_t i) const { return model.electrodeDefinitions()[i]->id(); }
    // Takes the texts from the widget's items, so a test can compare what is displayed with what
    // the model holds.
    QStringList texts() const {
        QStringList shown;
        for (int i = 0; i < list()->list()->count(); ++i)
            shown << list()->list()->item(i)->text();
        return shown;
    }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Needs an open editor. Without a point QTest clicks the centre of the widget; the centre of
    // faceRect() keeps the click on the button's face even where the face does not fill the
    // widget.
    void pressOK() {
        auto* ok = page->editor()->okButton();
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->faceRect().center());
    }
};

} // namespace

TEST_F(ElectrodesPage, AnEmptyListOffersTheFirstTemplate) {
    show();
    EXPECT_TRUE(list()->emptyLabel()->isVisible());
    EXPECT_EQ(list()->emptyLabel()->text(), "No Electrodes defined yet");
    EXPECT_FALSE(list()->removeButton()->isEnabled());
    EXPECT_FALSE(list()->editButton()->isEnabled());
    // The disabled "minus" is drawn at half the opacity of the enabled "plus", so the two are
    // compared with each other instead of with a fixed value.
    EXPECT_DOUBLE_EQ(list()->removeButton()->opacity(), list()->addButton()->opacity() / 2);
    EXPECT_EQ(list()->removeButton()->toolTip(), "Removes the currently selected electrode.");

    click(list()->addButton());
    ASSERT_NE(page->editor(), nullptr);
    // A reference into the open editor, so it must not be read after the click on Cancel below.
    const auto& offered = page->editor()->model().definition();
    EXPECT_EQ(offered.index, 0);
    EXPECT_EQ(offered.id, 1);
    EXPECT_EQ(offered.name, "");
    EXPECT_EQ(page->editor()->typePicker()->currentText(), "Other");
    EXPECT_FALSE(page->editor()->okButton()->isEnabled()) << "an unchanged template cannot be added";

    // Cancel adds nothing.
    click(page->editor()->cancelButton());
    EXPECT_EQ(page->editor(), nullptr);
    EXPECT_TRUE(model.electrodeDefinitions().empty());
    EXPECT_FALSE(model.instrumentDidChange());
}

// With rows present the template is taken from the last one: its name is kept, while index and id
// move on by one and the UUID is new.
TEST_F(ElectrodesPage, AddsACopyOfTheLastElectrodeAndSelectsIt) {
    addElectrodes(2);
    show();
    EXPECT_EQ(texts(), QStringList({QString::fromStdString(model.electrodeDefinitions()[0]->displayText()),
                                    QString::fromStdString(model.electrodeDefinitions()[1]->displayText())}));
    click(list()->addButton());
    ASSERT_NE(page->editor(), nullptr);
    // A copy, because the UUID is still needed after OK has closed the editor.
    const auto offered = page->editor()->model().definition();
    EXPECT_EQ(offered.index, 2);
    EXPECT_EQ(offered.id, 3);
    EXPECT_EQ(offered.name, "E1");
    EXPECT_NE(offered.uuid, rowID(1));
    // The key is typed at the end of the offered "E1", which gives "E1b". It also makes the
    // template differ from what was offered, without which OK stays disabled.
    QTest::keyClicks(page->editor()->nameField(), "b");
    pressOK();

    ASSERT_EQ(model.electrodeDefinitions().size(), 3u);
    EXPECT_EQ(model.electrodeDefinitions()[2]->definition().name, "E1b");
    EXPECT_EQ(page->selectedRowID(), offered.uuid);
    EXPECT_TRUE(model.instrumentChanges().electrodeDefinitionsDidChange);
    EXPECT_EQ(page->editor(), nullptr);
}

TEST_F(ElectrodesPage, RemovingSelectsTheNextRowOrTheFirst) {
    struct Case {
        int rows;
        size_t removed;
        std::optional<size_t> selectedAfter; // index among the rows before removal
    };
    // Of three rows, removing row 1 selects the former row 2; removing row 2, which has no
    // successor, selects row 0; removing the sole row leaves no selection.
    const Case cases[] = {{3, 1, 2}, {3, 2, 0}, {1, 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, removing " << c.removed);
        model.electrodeDefinitions.set({});
        addElectrodes(c.rows);
        show();
        // The IDs are taken before the removal because positions shift afterwards: the former row
        // 2 is row 1 once row 1 is gone.
        std::vector<Support::UUID> before;
        for (int i = 0; i < c.rows; ++i)
            before.push_back(rowID(size_t(i)));
        list()->list()->setCurrentRow(int(c.removed));
        // The Delete key removes like the bar's "minus".
        if (c.removed == 1)
            click(list()->removeButton());
        else
            QTest::keyClick(list()->list(), Qt::Key_Delete);
        EXPECT_EQ(model.electrodeDefinitions().size(), size_t(c.rows - 1));
        EXPECT_EQ(page->selectedRowID(), c.selectedAfter ? std::optional(before[*c.selectedAfter]) : std::nullopt);
        EXPECT_EQ(list()->emptyLabel()->isVisible(), c.rows == 1);
    }
}

TEST_F(ElectrodesPage, DeleteWithNothingSelectedRemovesNothing) {
    addElectrodes(2);
    // Set before show(), so the page finds a remembered electrode when it is built.
    model.electrodeDefinitionID.set(rowID(1));
    show();
    // Clears the selection in the list while the model still remembers row 1. The Delete key must
    // go by the list: falling back to the remembered electrode would leave one row instead of two.
    list()->setSelectedRowID(std::nullopt);
    QTest::keyClick(list()->list(), Qt::Key_Delete);
    EXPECT_EQ(model.electrodeDefinitions().size(), 2u);
    EXPECT_EQ(page->selectedRowID(), rowID(1)) << "the view model's remembered electrode";
}

TEST_F(ElectrodesPage, EditsTheRowOfTheContextMenuOrTheDoubleClick) {
    addElectrodes(3);
    show();
    // The two passes use different rows, 2 and then 1, so the second cannot succeed on what the
    // first left behind.
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "context menu" : "double click");
        const size_t row = menu ? 1 : 2;
        if (menu) {
            // The caller owns the menu. Its action is triggered directly, without popping the menu
            // up.
            std::unique_ptr<QMenu> rowMenu(list()->makeRowMenu(rowID(row)));
            ASSERT_EQ(rowMenu->actions().size(), 1);
            EXPECT_EQ(rowMenu->actions().front()->text(), "Edit");
            rowMenu->actions().front()->trigger();
        } else {
            // visualItemRect() gives viewport coordinates, so the clicks go to the viewport and
            // not to the list widget itself.
            const QPoint at = list()->list()->visualItemRect(list()->list()->item(int(row))).center();
            // As the system delivers it: a press and release first.
            QTest::mouseClick(list()->list()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list()->list()->viewport(), Qt::LeftButton, {}, at);
        }
        ASSERT_NE(page->editor(), nullptr);
        EXPECT_EQ(page->editor()->model().definition().uuid, rowID(row));
        // setText() does not emit textEdited, whereas the typed key does, as a user's typing
        // would.
        page->editor()->symbolField()->setText("");
        QTest::keyClicks(page->editor()->symbolField(), "Z");
        pressOK();
        // The edit replaces the definition in place: same row, same UUID, same number of rows.
        EXPECT_EQ(model.electrodeDefinitions()[row]->definition().symbol, "Z");
        EXPECT_EQ(model.electrodeDefinitions()[row]->definition().uuid, rowID(row));
        EXPECT_EQ(model.electrodeDefinitions().size(), 3u);
    }
}

TEST_F(ElectrodesPage, FollowsTheRememberedElectrodeOfAnotherInstrument) {
    addElectrodes(3);
    model.electrodeDefinitionID.set(rowID(0));
    show();
    EXPECT_EQ(page->selectedRowID(), rowID(0));
    list()->list()->setCurrentRow(2);
    EXPECT_EQ(page->selectedRowID(), rowID(2));
    EXPECT_EQ(model.electrodeDefinitionID(), rowID(0)) << "a click selects on the page only";
    // A new spectrometer ID drops the page's own selection, row 2, in favour of the remembered
    // electrode, row 0, even though the remembered ID itself has not changed.
    model.spectrometerID.set(Support::UUID());
    EXPECT_EQ(page->selectedRowID(), rowID(0));
    model.electrodeDefinitionID.set(rowID(1));
    EXPECT_EQ(page->selectedRowID(), rowID(1));
}
