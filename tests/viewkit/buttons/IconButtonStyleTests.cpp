/*
 * Tests the icon button made by makeBody(), from the brightness rule on its own to the colours,
 * sizes and opacity of a live widget. The style's settings are optional, and the tests compare
 * unset ones with explicit ones. State that the button reads from its surroundings, such as
 * palette, window activation and enabled flag, is changed from outside and read back through its
 * accessors.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

#include "viewkit/buttons/IconButtonStyle.hpp"

using ViewKit::IconButton;
using ViewKit::IconButtonStyle;

namespace {

// Here the resting glyph takes its colour from WindowText, so that role is pinned to grey along
// with the highlight. The window colour carries the scheme.
QPalette schemed(bool dark) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(236, 236, 236));
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Highlight, QColor(0, 100, 220));
    return palette;
}

} // namespace

TEST(IconButtonStyle, PressedBrightness) {
    struct Case {
        bool pressed, active, dark;
        double change;
    };
    const Case cases[] = {
        {false, false, false, 0.0}, {false, true, true, 0.0}, {true, false, false, -0.75},
        {true, true, false, -0.25}, {true, false, true, 0.5}, {true, true, true, 0.5},
    };
    for (const auto& c : cases) {
        // The rule is checked twice, first as a plain function of the three flags and then through
        // a real button, which must derive the same flags from setDown(), the style and the
        // palette.
        EXPECT_EQ(IconButton::brightness(c.pressed, c.active, c.dark), c.change) << c.pressed << c.active << c.dark;
        QWidget window;
        window.setPalette(schemed(c.dark));
        IconButtonStyle style;
        style.isActive = c.active;
        auto* button = style.makeBody("minus.square", &window);
        button->setDown(c.pressed);
        EXPECT_DOUBLE_EQ(button->brightness(), c.change);
        const QColor base = c.active ? QColor(0, 100, 220) : QColor(128, 128, 128);
        // Unpressed grey stays at 128/255, about 0.502. Pressed in the light scheme it falls to
        // -0.248 and is clamped to 0; in the dark one it reaches 1.002 and is clamped to 1.
        EXPECT_NEAR(button->drawnColor().redF(), std::clamp(base.redF() + c.change, 0.0, 1.0), 1e-3);
    }
}

TEST(IconButtonStyle, DefaultsAndActiveLook) {
    QWidget window;
    // An absent isActive draws exactly as false.
    std::unique_ptr<IconButton> plain(IconButtonStyle{}.makeBody("plus", &window));
    std::unique_ptr<IconButton> inactive(IconButtonStyle{false, {}, {}}.makeBody("plus", &window));
    EXPECT_FALSE(plain->isActive());
    EXPECT_EQ(plain->symbolName(), "plus");
    EXPECT_EQ(plain->symbolName(), inactive->symbolName());
    EXPECT_EQ(plain->foreground(), inactive->foreground());
    EXPECT_DOUBLE_EQ(plain->font().pointSizeF(), 14.5);
    EXPECT_EQ(plain->font().weight(), QFont::Normal);
    EXPECT_EQ(plain->sizeHint(), QSize(QFontMetrics(plain->font()).height(), QFontMetrics(plain->font()).height()));
    // rgb() leaves out the alpha, so this compares the hue alone; the next line checks that the
    // glyph is drawn partly transparent.
    EXPECT_EQ(plain->foreground().rgb(), plain->palette().color(QPalette::WindowText).rgb());
    EXPECT_LT(plain->foreground().alphaF(), 1.0f);
    EXPECT_FALSE(plain->grab().isNull());

    QFont small;
    small.setPointSizeF(11);
    std::unique_ptr<IconButton> active(IconButtonStyle{true, small, QSize(24, 24)}.makeBody("minus", &window));
    EXPECT_EQ(active->symbolName(), "minus.fill");
    EXPECT_EQ(active->size(), QSize(24, 24));
    EXPECT_EQ(active->foreground(), active->palette().color(QPalette::Active, QPalette::Highlight));
    const IconButtonStyle filled{true, {}, {}};
    // This button is not held by a pointer and is deleted by the window.
    EXPECT_EQ(filled.makeBody("folder", &window)->symbolName(), "folder.fill");
}

TEST(IconButtonStyle, HalfOpaqueInABackgroundWindowOrDisabledAndTheWholeFrameClicks) {
    QWidget window;
    IconButtonStyle style;
    style.size = QSize(40, 30);
    auto* button = style.makeBody("plus.square", &window);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(button->opacity(), 1.0);
    EXPECT_EQ(button->size(), QSize(40, 30));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1)); // a corner, far from the glyph
    EXPECT_EQ(clicks, 1);
    // The window is still active here, so the dimming comes from the disabled state alone.
    // Enabling it again makes sure that the later 0.5 comes from the window losing activation.
    button->setEnabled(false);
    EXPECT_EQ(button->opacity(), 0.5);
    button->setEnabled(true);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(button->opacity(), 0.5);
    // The pressed brightness still applies on top of the background dimming.
    button->setDown(true);
    // Both effects hold at once: the opacity stays at 0.5 and is not halved again, while the
    // brightness differs from 0.
    EXPECT_EQ(button->opacity(), 0.5);
    EXPECT_NE(button->brightness(), 0.0);
}
