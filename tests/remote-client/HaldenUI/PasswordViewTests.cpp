// The password sheet and the icon buttons, offscreen.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "remote-client/ui/IconButtonStyle.hpp"
#include "remote-client/ui/PasswordView.hpp"

using namespace HaldenUI;

TEST(PasswordView, OKHandsOverThePasswordAsTypedAndCloses) {
    std::vector<QString> dismissed;
    PasswordView sheet([&](const QString& password) { dismissed.push_back(password); });
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.width(), 250);
    EXPECT_EQ(sheet.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_GE(sheet.okButton()->minimumWidth(), 56);

    // Return in the field does nothing.
    QTest::keyClicks(sheet.passwordField(), "pass word");
    QTest::keyClick(sheet.passwordField(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(dismissed.empty());

    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(dismissed, std::vector<QString>{QString("pass word")});

    // An empty password is handed over too.
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }));
    ASSERT_EQ(dismissed.size(), 2u);
    EXPECT_TRUE(dismissed[1].isEmpty());

    PasswordView silent;
    silent.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&silent));
    QTest::mouseClick(silent.okButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !silent.isVisible(); }));
}

TEST(IconButtonStyle, PressedBrightness) {
    struct Case { bool pressed, active, dark; double change; };
    const Case cases[] = {
        {false, false, false, 0.0}, {false, true, true, 0.0},  {true, false, false, -0.75},
        {true, true, false, -0.25}, {true, false, true, 0.5}, {true, true, true, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IconButton::brightness(c.pressed, c.active, c.dark), c.change) << c.pressed << c.active << c.dark;
}

TEST(IconButtonStyle, DefaultsActiveLookAndInactiveWindows) {
    QWidget window;
    std::unique_ptr<IconButton> plain(IconButtonStyle{}.makeBody("plus", &window));
    EXPECT_FALSE(plain->isActive());
    EXPECT_EQ(plain->symbolName(), "plus");
    EXPECT_DOUBLE_EQ(plain->font().pointSizeF(), 14.5);
    EXPECT_EQ(plain->font().weight(), QFont::Normal);
    EXPECT_EQ(plain->sizeHint(), QSize(QFontMetrics(plain->font()).height(), QFontMetrics(plain->font()).height()));
    EXPECT_EQ(plain->foreground().rgb(), plain->palette().color(QPalette::WindowText).rgb());
    EXPECT_LT(plain->foreground().alphaF(), 1.0f);

    QFont small;
    small.setPointSizeF(11);
    std::unique_ptr<IconButton> active(IconButtonStyle{true, small, QSize(24, 24)}.makeBody("minus", &window));
    EXPECT_EQ(active->symbolName(), "minus.fill");
    EXPECT_EQ(active->size(), QSize(24, 24));
    EXPECT_EQ(active->foreground(), active->palette().color(QPalette::Active, QPalette::Highlight));

    // Pressed in a light scheme: darker; in a dark one: brighter.
    QPalette light = plain->palette();
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    light.setColor(QPalette::WindowText, QColor(128, 128, 128));
    plain->setPalette(light);
    plain->setDown(true);
    EXPECT_EQ(plain->drawnColor().red(), 0); // 128/255 - 0.75
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    plain->setPalette(dark);
    EXPECT_EQ(plain->drawnColor().red(), 255); // 128/255 + 0.5
    plain->setDown(false);
    EXPECT_EQ(plain->drawnColor().red(), 128);

    // Half opacity while the window is not active, and while disabled.
    window.show();
    EXPECT_EQ(plain->opacity(), window.isActiveWindow() ? 1.0 : 0.5);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(plain->opacity(), 1.0);
    plain->setEnabled(false);
    EXPECT_EQ(plain->opacity(), 0.5);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_LE(active->opacity(), 0.5);
}
