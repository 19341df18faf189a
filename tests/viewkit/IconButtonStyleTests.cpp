/*
 * Checks the button that an icon style builds: its glyph, font, colour, pressed brightness,
 * opacity and click area. The tests set the style's fields first and then build the button under a
 * window on the stack, whose destructor deletes the button too. Palettes with fixed colours give
 * the expected values, and the last test relies on real window activation instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "viewkit/IconButtonStyle.hpp"

using ViewKit::IconButtonStyle;

namespace {

// Starts from the application's palette and pins the three colours the tests compare with. Only
// the window colour differs between the schemes, 30 against 236 per channel, so it alone tells the
// button which scheme it is in.
QPalette schemed(bool dark) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(236, 236, 236));
    palette.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    palette.setColor(QPalette::Highlight, QColor(0, 100, 220));
    return palette;
}

} // namespace

TEST(IconButtonStyle, PlainStyleDrawsAnUnfilledSecondaryGlyphAtFourteenAndAHalfPoints) {
    QWidget window;
    window.setPalette(schemed(false));
    auto* button = IconButtonStyle().makeButton("plus.square", &window);
    EXPECT_FALSE(button->isActiveStyle());
    EXPECT_DOUBLE_EQ(button->labelFont().pointSizeF(), 14.5);
    EXPECT_EQ(button->shownSymbol(), "plus.square");
    EXPECT_EQ(button->labelColor(), QColor(128, 128, 128));
    EXPECT_EQ(button->sizeHint().height(), QFontMetrics(button->labelFont()).height());
    EXPECT_FALSE(button->grab().isNull());
    IconButtonStyle active;
    active.isActive = true;
    EXPECT_EQ(active.makeButton("folder", &window)->shownSymbol(), "folder.fill");
}

TEST(IconButtonStyle, PressedButtonsChangeBrightnessByScheme) {
    struct PressCase {
        bool dark, active;
        double brightness;
    };
    const PressCase cases[] = {{false, false, -0.75}, {false, true, -0.25}, {true, false, 0.5}, {true, true, 0.5}};
    for (const auto& c : cases) {
        QWidget window;
        window.setPalette(schemed(c.dark));
        IconButtonStyle style;
        style.isActive = c.active;
        auto* button = style.makeButton("minus.square", &window);
        EXPECT_EQ(button->brightness(), 0);
        button->setDown(true);
        EXPECT_DOUBLE_EQ(button->brightness(), c.brightness) << c.dark << c.active;
        const QColor base = c.active ? QColor(0, 100, 220) : QColor(128, 128, 128);
        // The sum is clamped to a valid channel. Grey is 128/255, about 0.502: pressed in the
        // light scheme it gives 0.502 - 0.75, so 0, and in the dark one 1.002, so 1. The highlight
        // has no red, so 0 + 0.5 gives 0.5 when dark.
        EXPECT_NEAR(button->labelColor().redF(), std::clamp(base.redF() + c.brightness, 0.0, 1.0), 1e-3);
    }
}

TEST(IconButtonStyle, HalfOpaqueInABackgroundWindowAndTheWholeFrameClicks) {
    QWidget window;
    IconButtonStyle style;
    style.size = QSize(40, 30);
    auto* button = style.makeButton("plus.square", &window);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(button->opacity(), 1.0);
    EXPECT_EQ(button->size(), QSize(40, 30));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1)); // a corner, far from the glyph
    EXPECT_EQ(clicks, 1);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(button->opacity(), 0.5);
    // Pressing in the background window leaves the opacity at 0.5.
    button->setDown(true);
    EXPECT_EQ(button->opacity(), 0.5);
}
