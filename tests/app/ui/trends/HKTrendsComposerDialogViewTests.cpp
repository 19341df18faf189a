/*
 * Drives the channel composer dialog through real widgets and checks what ends up in its list and
 * what it hands back on OK. A helper builds the dialog's model from five fixed channels, and the
 * Dialog fixture shows the view and catches the keys passed to its callback. The tests then click,
 * open context menus or call the list model directly, and compare three things that must agree:
 * the labels in the list, the highlighted row and the selection held by the dialog's model. Menus
 * come from the view on request, so no pop-up blocks a test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QBrush>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

#include "app/trends/HKTrendsComposerDialogModel.hpp"
#include "app/ui/trends/HKComposerListModel.hpp"
#include "app/ui/trends/HKTrendsComposerDialogView.hpp"
#include "viewkit/buttons/IconButtonStyle.hpp"

using namespace Corvale;

namespace {

// Five channels are available, but just E has a configuration, with its own label and the colour
// red. A to D therefore show their key and the default colour, while E shows "Heater current" and
// is still reported as "E".
std::unique_ptr<HKTrendsComposerDialogModel> model(std::vector<std::string> selection) {
    std::vector<HKChannel> channels;
    for (const auto* key : {"A", "B", "C", "D", "E"}) {
        HKChannel channel;
        channel.key = key;
        channels.push_back(channel);
    }
    HKChannelConfigs configs;
    configs["E"] = HKChannelConfig{"E", "Heater current", {1, 0, 0, 1}, {}};
    return std::make_unique<HKTrendsComposerDialogModel>(std::move(selection), channels, configs);
}

// The dialog shown, as the trend window shows it.
struct Dialog {
    // Stays without a value until OK calls back, which tells "not reported" from "reported an
    // empty list". It is declared before the view, so it exists before the callback that writes to
    // it and is destroyed after the view.
    std::optional<std::vector<std::string>> reported;
    HKTrendsComposerDialogView view;
    explicit Dialog(std::vector<std::string> selection)
        : view(model(std::move(selection)), [this](const auto& keys) { reported = keys; }) {
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Reads the labels, not the keys: channel E appears here as "Heater current".
    QStringList shown() const {
        QStringList labels;
        for (int r = 0; r < view.listModel()->rowCount(); ++r)
            labels << view.listModel()->index(r).data().toString();
        return labels;
    }
    QString highlighted() const { return view.list()->currentIndex().data().toString(); }
    // Returns the texts of the top level and, if `added` is given, appends those of the submenus
    // to it. The caller owns the menu the view makes, hence the unique_ptr.
    QStringList menuItems(const QPoint& at, QStringList* added = nullptr) {
        std::unique_ptr<QMenu> menu(view.contextMenu(at));
        QStringList items;
        for (auto* action : menu->actions()) {
            items << action->text();
            if (added && action->menu())
                for (auto* item : action->menu()->actions()) *added << item->text();
        }
        return items;
    }
    // Looks through the top level and the submenus in menu order and triggers the first action
    // with this text. The action runs while the menu still exists, and the menu is deleted on
    // return. A text that is not found fails the test instead of passing silently.
    void choose(const QPoint& at, const QString& text) {
        std::unique_ptr<QMenu> menu(view.contextMenu(at));
        for (auto* action : menu->actions()) {
            if (action->text() == text) return action->trigger();
            if (action->menu())
                for (auto* item : action->menu()->actions())
                    if (item->text() == text) return item->trigger();
        }
        ADD_FAILURE() << "no item " << text.toStdString();
    }
    QPoint rowPoint(int row) const { return view.list()->visualRect(view.listModel()->index(row)).center(); }
    // Five pixels in from the lower left corner of the viewport. This is empty as long as the rows
    // do not reach down that far, which holds for the few rows used here.
    QPoint emptySpace() const { return {5, view.list()->viewport()->height() - 5}; }
};

} // namespace

TEST(HKTrendsComposerDialogView, AddsRemovesAndReportsTheChannels) {
    {
        // An empty start: nothing to remove, "Add" makes the only row.
        Dialog d({});
        EXPECT_EQ(d.view.windowModality(), Qt::WindowModal);
        EXPECT_TRUE(d.shown().isEmpty());
        EXPECT_FALSE(d.view.removeButton()->isEnabled());
        EXPECT_EQ(d.view.removeButton()->size(), QSize(24, 24));
        EXPECT_EQ(d.view.removeButton()->toolTip(), "Removes the selected channel from the trend plot.");
        // The submenu lists the channels that can still be added; with nothing selected, that is
        // all five, in the order of the channel list.
        QStringList added;
        EXPECT_EQ(d.menuItems(d.emptySpace(), &added), (QStringList{"Add", "Remove"}));
        EXPECT_EQ(added, (QStringList{"A", "B", "C", "D", "Heater current"}));
        d.choose(d.emptySpace(), "Heater current");
        EXPECT_EQ(d.shown(), QStringList{"Heater current"});
        EXPECT_EQ(d.highlighted(), "Heater current");
        EXPECT_TRUE(d.view.removeButton()->isEnabled());
        QTest::mouseClick(d.view.okButton(), Qt::LeftButton);
        EXPECT_EQ(d.reported, (std::vector<std::string>{"E"}));
        EXPECT_FALSE(d.view.isVisible());
    }
    {
        Dialog d({"A", "B", "C", "D"});
        EXPECT_EQ(d.highlighted(), "A");
        // The configured colour, else the palette's text colour.
        EXPECT_EQ(d.view.listModel()->index(0).data(Qt::ForegroundRole).value<QBrush>().color(),
                  d.view.palette().color(QPalette::Text));
        // A click on the second row, then "Add" puts the new channel third.
        QTest::mouseClick(d.view.list()->viewport(), Qt::LeftButton, {}, d.rowPoint(1));
        EXPECT_EQ(d.view.model().selectedRowID(), "B");
        // The menu is opened over row 3, yet the new channel goes below the selected row 1, to
        // index 2: the selection decides the place, not the click that opens the menu.
        d.choose(d.rowPoint(3), "Heater current");
        EXPECT_EQ(d.shown(), (QStringList{"A", "B", "Heater current", "C", "D"}));
        EXPECT_EQ(d.highlighted(), "Heater current");
        EXPECT_EQ(d.view.listModel()->index(2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        // Every channel is listed: only "Remove" is offered.
        EXPECT_EQ(d.menuItems(d.rowPoint(0)), QStringList{"Remove"});
        // "Remove" on empty space changes nothing; on a row it removes that row.
        d.choose(d.emptySpace(), "Remove");
        EXPECT_EQ(d.shown().size(), 5);
        // Row 3 is "C" by now, because the added channel pushed it down by one. After its removal
        // "D" moves up into row 3 and takes the highlight.
        d.choose(d.rowPoint(3), "Remove");
        EXPECT_EQ(d.shown(), (QStringList{"A", "B", "Heater current", "D"}));
        EXPECT_EQ(d.highlighted(), "D");
        // The button removes the selected row, and the highlight follows.
        QTest::mouseClick(d.view.removeButton(), Qt::LeftButton);
        // "D" was the last row, so no row follows it and the highlight goes to the one above.
        EXPECT_EQ(d.shown(), (QStringList{"A", "B", "Heater current"}));
        EXPECT_EQ(d.highlighted(), "Heater current");
        // A drag keeps the selected row selected.
        d.view.listModel()->move({0}, 3);
        // The target 3 is counted before the row is taken out: "A" leaves row 0 and lands behind
        // the last of the three rows.
        EXPECT_EQ(d.shown(), (QStringList{"B", "Heater current", "A"}));
        EXPECT_EQ(d.view.model().selectedRowID(), "E");
        QTest::mouseClick(d.view.okButton(), Qt::LeftButton);
        EXPECT_EQ(d.reported, (std::vector<std::string>{"B", "E", "A"}));
    }
    {
        // OK with an emptied list reports an empty list.
        Dialog d({"A"});
        QTest::mouseClick(d.view.removeButton(), Qt::LeftButton);
        EXPECT_TRUE(d.shown().isEmpty());
        EXPECT_FALSE(d.view.removeButton()->isEnabled());
        QTest::mouseClick(d.view.okButton(), Qt::LeftButton);
        // Must hold before the next line dereferences the optional.
        ASSERT_TRUE(d.reported);
        EXPECT_TRUE(d.reported->empty());
    }
}

TEST(HKTrendsComposerDialogView, DroppedRowsMoveAndStayListed) {
    Dialog d({"A", "B", "C", "D"});
    auto* list = d.view.listModel();
    std::unique_ptr<QMimeData> data(list->mimeData({list->index(0)}));
    // The view drops in front of the row at 3; the model has moved the row
    // already, so the view must not remove the dragged one.
    EXPECT_FALSE(list->dropMimeData(data.get(), Qt::MoveAction, 3, 0, {}));
    // "A" was dropped in front of "D". Taking it out of row 0 shifts the rest up, so it ends at
    // index 2, not 3.
    EXPECT_EQ(d.shown(), (QStringList{"B", "C", "A", "D"}));
    EXPECT_EQ(d.highlighted(), "A");
    EXPECT_EQ(d.view.model().selection(), (std::vector<std::string>{"B", "C", "A", "D"}));
    // The list view's own move, as its internal drag makes it.
    EXPECT_TRUE(list->moveRow({}, 3, {}, 0));
    EXPECT_EQ(d.shown(), (QStringList{"D", "B", "C", "A"}));
    EXPECT_EQ(d.highlighted(), "A");
    // The list has rows 0 to 3, so a source row of 7 is refused.
    EXPECT_FALSE(list->moveRow({}, 7, {}, 0));
}

TEST(HKTrendsComposerDialogView, AClickOnEmptySpaceKeepsTheRowTheButtonRemoves) {
    Dialog d({"A", "B", "C"});
    auto* list = d.view.list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, d.rowPoint(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, d.emptySpace());
    // The click clears the view's highlight, but the dialog's model keeps "B" as its selected row,
    // and the button works from the model.
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(d.view.model().selectedRowID(), "B");
    ASSERT_TRUE(d.view.removeButton()->isEnabled());
    QTest::mouseClick(d.view.removeButton(), Qt::LeftButton);
    EXPECT_EQ(d.shown(), (QStringList{"A", "C"}));
    // Asks the selection model rather than the current index, since a list view can have a current
    // index without any row being selected.
    const auto highlighted = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(highlighted.size(), 1);
    EXPECT_EQ(highlighted[0].data().toString(), "C");
}
