// The password sheet, offscreen.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "remote-client/ui/PasswordView.hpp"

using namespace HaldenUI;

// The same sheet is opened twice with one list behind its callback. The test never clears the
// field between the two rounds, so the empty second entry shows that the sheet drops the typed
// password itself and doesn't offer it again.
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

    // Hiding may take some turns of the event loop, so the test polls for it instead of checking
    // once.
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(dismissed, std::vector<QString>{QString("pass word")});

    // An empty password is handed over too.
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }));
    // An ASSERT, because the next line reads index 1.
    ASSERT_EQ(dismissed.size(), 2u);
    EXPECT_TRUE(dismissed[1].isEmpty());

    // A sheet made without a callback must still close on OK.
    PasswordView silent;
    silent.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&silent));
    QTest::mouseClick(silent.okButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !silent.isVisible(); }));
}
