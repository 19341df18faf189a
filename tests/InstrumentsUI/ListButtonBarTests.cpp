/*
 * Shows a list with a bar of three symbol buttons below it and checks the layout pixel by pixel,
 * then that a click reaches its button.
 */
#include <gtest/gtest.h>

#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include "InstrumentsUI/views/ListButtonBar.hpp"

using InstrumentsUI::ListButtonBar;

TEST(ListButtonBar, CarriesItsSymbolButtonsUnderTheList) {
    auto* list = new QListView;
    ListButtonBar bar(list, {"plus", "minus", "pencil"});
    bar.resize(300, 200);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_EQ(bar.buttonCount(), 3u);
    EXPECT_EQ(bar.bar()->height(), ListButtonBar::barHeight);
    // QRect::bottom() is the last row inside the rectangle, so the next widget starts one further
    // down.
    EXPECT_EQ(bar.bar()->geometry().top(), list->geometry().bottom() + 1) << "directly under the list";
    EXPECT_EQ(bar.bar()->geometry().bottom(), bar.height() - 1);
    // The x position expected for the next button, moved on by one button width per round; any gap
    // or overlap fails.
    int right = 0;
    for (size_t i = 0; i < bar.buttonCount(); ++i) {
        auto* button = bar.button(i);
        EXPECT_EQ(button->size(), QSize(ListButtonBar::buttonSide, ListButtonBar::buttonSide));
        EXPECT_FALSE(button->isActive());
        EXPECT_EQ(button->font().pointSizeF(), 11);
        EXPECT_EQ(button->font().weight(), QFont::Medium);
        EXPECT_EQ(button->x(), right) << "side by side from the leading edge";
        right = button->geometry().right() + 1;
    }
    EXPECT_EQ(bar.button(2)->symbolName(), "pencil");
    EXPECT_EQ(bar.button(3), nullptr);
    QSignalSpy clicked(bar.button(1), &QAbstractButton::clicked);
    QTest::mouseClick(bar.button(1), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}
