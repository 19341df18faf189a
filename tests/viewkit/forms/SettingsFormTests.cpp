// The settings pages' container, offscreen.

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "viewkit/forms/SettingsForm.hpp"

using ViewKit::SettingsForm;

// The limit is inclusive: 20 still counts as the top and 21 does not. A negative distance such as
// -5 counts as the top too.
TEST(SettingsForm, TopStateIsOneFunctionOfTheScrolledDistance) {
    const struct {
        int scrolled;
        bool top;
    } cases[] = {{0, true}, {20, true}, {21, false}, {400, false}, {-5, true}};
    for (const auto& c : cases)
        EXPECT_EQ(SettingsForm::isScrolledToTop(c.scrolled), c.top) << c.scrolled;
}

TEST(SettingsForm, HeaderBandFollowsScrollingAndSignalsOnlyChanges) {
    SettingsForm form;
    auto* section = form.addSection("A footer line");
    // Sixty rows in a window 200 high give the bar a range beyond 40, the largest value set below.
    // With a shorter range setValue would clamp and the signal counts would prove nothing.
    for (int i = 0; i < 60; ++i)
        section->addRow(QString("Row %1").arg(i), new QLabel("value"));
    form.resize(400, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.footer(0)->text(), "A footer line");
    EXPECT_EQ(form.footer(1), nullptr);
    QSignalSpy changes(&form, &SettingsForm::scrolledToTopChanged);
    auto* bar = form.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);

    // These values stay at or under 20, so the bar moves but the state doesn't, and no signal is
    // due.
    for (int value : {5, 20, 0, 20})
        bar->setValue(value);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(form.scrolledToTop());
    EXPECT_FALSE(form.headerBand()->isVisible());

    // Only the step from 20 to 21 crosses the limit; 30, 40 and the return to 21 stay beyond it,
    // hence one signal carrying false.
    for (int value : {21, 30, 40, 21})
        bar->setValue(value);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes[0][0].toBool());
    EXPECT_TRUE(form.headerBand()->isVisible());
    EXPECT_EQ(form.headerBand()->width(), form.width());

    bar->setValue(20);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes[1][0].toBool());
    EXPECT_FALSE(form.headerBand()->isVisible());
}

TEST(SettingsForm, ShadowFollowsPaletteAndActivity) {
    const struct {
        bool dark, active;
        SettingsForm::Shadow shadow;
    } cases[] = {{false, true, {2, 0.17}}, {false, false, {1, 0.17}}, {true, true, {1, 1.0}}, {true, false, {1, 1.0}}};
    for (const auto& c : cases)
        EXPECT_EQ(SettingsForm::shadow(c.dark, c.active), c.shadow) << c.dark << c.active;

    SettingsForm form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The palette comes from the platform, so the expected height is worked out from the window
    // colour instead of being fixed to light or dark.
    const bool dark = form.palette().color(QPalette::Window).lightness() < 128;
    EXPECT_EQ(form.headerBand()->height(), SettingsForm::shadow(dark, true).height);
}
