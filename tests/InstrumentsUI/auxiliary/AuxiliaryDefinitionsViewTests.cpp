// The Auxiliary Data page offscreen: the list and its bar, adding and editing
// through the editor, removing, and the selection following the view model.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionsView.hpp"
#include "InstrumentsUI/navigation/InstrumentNavigationViewModel.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"

using namespace InstrumentsUI;
using Instruments::WaveformDefinition;

namespace {

// Drives a real page against real view models: show() fills the model and then builds the page,
// and the helpers read results back from the model, so a test sees what was stored and not only
// what is drawn. A test calls show() first, as the other page helpers dereference the page.
struct AuxPage : ::testing::Test {
    InstrumentViewModel model{std::nullopt, false, ViewKit::Binding<bool>::constant(true)};
    InstrumentNavigationViewModel navigation;
    // Declared last, so it is destroyed first, while the two view models it was built on still
    // exist.
    std::unique_ptr<AuxiliaryDefinitionsView> page;

    // The definitions go into the model before the page exists, so the page starts out with them
    // instead of seeing them arrive.
    void show(std::vector<std::string> names) {
        for (const auto& name : names) {
            WaveformDefinition d;
            d.name = name;
            model.addAuxiliaryDefinition(d);
        }
        page = std::make_unique<AuxiliaryDefinitionsView>(model, navigation);
        page->resize(500, 400);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& row : model.auxiliaryDefinitions())
            list.push_back(row->definition().name);
        return list;
    }
    Support::UUID id(size_t row) const { return model.auxiliaryDefinitions()[row]->id(); }
    // Goes from the page's selected id to the model's row; an id without a row gives nullopt, so
    // comparing with a name also fails when nothing is selected.
    std::optional<std::string> selectedName() const {
        const auto row = model.auxiliaryDefinitionRow(page->selectedRowID());
        return row ? std::optional(row->definition().name) : std::nullopt;
    }
    QListView* list() const { return page->list()->list(); }
    // In viewport coordinates, which is why the clicks are sent to list()->viewport() and not to
    // the list.
    QPoint rowCenter(int row) const { return list()->visualRect(list()->model()->index(row, 0)).center(); }

    // Needs an open editor and leaves it open, so that the caller decides between OK and Cancel.
    // Selecting everything first makes the typed name replace the old one.
    void rename(const QString& name) {
        auto* editor = page->editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor))
            << editor->isVisible() << " " << editor->isWindow() << " " << editor->windowHandle();
        editor->nameField()->selectAll();
        QTest::keyClicks(editor->nameField(), name);
    }
};

} // namespace

TEST_F(AuxPage, AnEmptyListSaysSoAndOffersOnlyAdd) {
    show({});
    EXPECT_TRUE(page->list()->emptyLabel()->isVisible());
    EXPECT_EQ(page->list()->emptyLabel()->text(), "No Auxiliary Waveforms");
    EXPECT_TRUE(page->addButton()->isEnabled());
    // Remove and Edit act on a row, and there is none.
    EXPECT_FALSE(page->removeButton()->isEnabled());
    EXPECT_FALSE(page->editButton()->isEnabled());
    EXPECT_EQ(AuxiliaryDefinitionsView::searchKeywords().size(), 23u);
    EXPECT_EQ(AuxiliaryDefinitionsView::searchKeywords()[13], "grid senor");
}

TEST_F(AuxPage, AddingConfirmedAddsOneRowAndSelectsIt) {
    show({"Ion Grid"});
    page->addButton()->click();
    rename("Target");
    page->editor()->okButton()->click();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ion Grid", "Target"}));
    EXPECT_EQ(selectedName(), "Target");
    // Only the name was typed, so the channel wf2 comes with the new definition and not from the
    // test.
    EXPECT_EQ(model.auxiliaryDefinitions()[1]->definition().channel, Instruments::AuxiliaryChannel::wf2);

    // Closed without confirming, nothing is added.
    page->addButton()->click();
    rename("Other");
    page->editor()->cancelButton()->click();
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(AuxPage, TheFirstDefinitionAddedToAnEmptyListIsListedOnce) {
    show({});
    page->addButton()->click();
    rename("First");
    page->editor()->okButton()->click();
    // Comparing the whole list catches a second row for the same definition, which a search for
    // "First" would miss.
    EXPECT_EQ(names(), (std::vector<std::string>{"First"}));
    EXPECT_EQ(selectedName(), "First");
    EXPECT_FALSE(page->list()->emptyLabel()->isVisible());
}

TEST_F(AuxPage, EditingReplacesTheRowInPlace) {
    show({"A", "B", "C"});
    // A double click edits its row, whatever was selected.
    page->list()->select(id(0));
    // Row 2 is the last, so once it has a rectangle the rows above it are laid out too. Before
    // that, rowCenter(1) could come from an empty rectangle and the click would miss.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->visualRect(list()->model()->index(2, 0)).isValid(); }));
    // A double click as the system delivers it: a press and release first.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCenter(1));
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowCenter(1));
    ASSERT_NE(page->editor(), nullptr);
    rename("B2");
    page->editor()->okButton()->click();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B2", "C"}));
    // names() reads only the model, so the text the list shows is checked separately.
    EXPECT_EQ(list()->model()->index(1, 0).data().toString(), "B2");

    // "Edit" from the context menu of a row; of empty space it opens nothing.
    page->list()->openContextMenu(QPoint(5, list()->viewport()->height() - 2));
    // The point lies two pixels above the bottom of the viewport, below the three rows; the menu
    // opens there all the same.
    ASSERT_NE(page->list()->contextMenu(), nullptr);
    page->list()->contextMenu()->actions().front()->trigger();
    // Also shows that the editor confirmed with OK above is gone by now.
    EXPECT_EQ(page->editor(), nullptr);
    page->list()->openContextMenu(rowCenter(2));
    page->list()->contextMenu()->actions().front()->trigger();
    ASSERT_NE(page->editor(), nullptr);
    // "C" is the row under the pointer, which is what the menu edits.
    EXPECT_EQ(page->editor()->nameField()->text(), "C");
    page->editor()->cancelButton()->click();
}

TEST_F(AuxPage, RemovingSelectsTheNextRowThenTheFirst) {
    show({"A", "B", "C"});
    page->list()->select(id(1));
    page->removeButton()->click();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    // Without B, C moves up into row 1 and takes over the selection.
    EXPECT_EQ(selectedName(), "C");
    // The last of several: the first is selected.
    list()->setFocus();
    // C has no row after it, so the selection goes to A. The key takes the same path as the
    // button.
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(selectedName(), "A");
    page->removeButton()->click();
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(page->list()->emptyLabel()->isVisible());
}

TEST_F(AuxPage, DeleteWithNothingSelectedRemovesNothing) {
    show({"A", "B"});
    // B is made current before the list is cleared, so the final check can tell the model's
    // definition from the first row.
    model.auxiliaryDefinitionID.set(id(1));
    list()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->hasFocus(); }));
    page->list()->select(std::nullopt);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(names().size(), 2u);
    EXPECT_EQ(selectedName(), "B") << "the view model's current definition";
}

TEST_F(AuxPage, TheSelectionFollowsTheViewModel) {
    show({"A", "B"});
    model.auxiliaryDefinitionID.set(id(1));
    EXPECT_EQ(selectedName(), "B");
    // Another instrument: the selection is its current definition.
    page->list()->select(id(0));
    // Selecting A in the list left the model's current definition at B. The new spectrometer id
    // makes the page take its selection from the model again.
    model.spectrometerID.set(Support::UUID());
    EXPECT_EQ(selectedName(), "B");
}
