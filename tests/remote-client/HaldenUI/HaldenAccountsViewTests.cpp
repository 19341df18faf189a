// The accounts view, offscreen, signing in through the real keychain and
// token cache against the loopback test server.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "PrivateKeyring.hpp"
#include "TestProviders.hpp"
#include "TestServer.hpp"
#include "remote-client/ui/HaldenAccountsView.hpp"
#include "viewkit/buttons/IconButtonStyle.hpp"
#include "remote-client/ui/PasswordView.hpp"

using namespace HaldenUI;
using ViewKit::IconButton;
using ViewKit::IconButtonStyle;
using namespace HaldenUITests;
using HaldenQuery::AccountData;

namespace {

// Drives the accounts view as a user would, with clicks, key presses and typed text, and compares
// the widgets with the model, the accounts provider and the server's count of token requests. A
// test that needs accounts puts them into the provider before it makes the view, then shows the
// window and acts on it. Sign-in and verification report their end by a signal, so the steps that
// depend on their result run inside waitFor. Passwords go to the real keyring and are removed
// again in TearDown.
class AccountsView : public ::testing::Test {
  protected:
    void SetUp() override {
        // The server's port is known only at run time, so the defaults are set here; an account
        // added with the plus button then points at the test server.
        ASSERT_FALSE(privateKeyringHome().empty()) << noPrivateKeyring;
        accounts->defaultHost = "127.0.0.1";
        accounts->defaultPort = server.port();
    }
    void TearDown() override {
        // Only accounts still in the provider are reached. An account without a password throws,
        // which is normal here; the try sits inside the loop so that the remaining accounts are
        // still cleaned up.
        for (const auto& account : accounts->stored)
            try {
                deletePassword(*account);
            } catch (const AccountDataError&) {
            }
    }

    std::unique_ptr<HaldenAccountsView> makeView() {
        auto view = std::make_unique<HaldenAccountsView>(accounts, tokens);
        view->resize(400, 400);
        return view;
    }
    // Finds a descendant by object name and type. ASSERT cannot be used in a function that returns
    // a value, so a missing child is reported by name and returned as null.
    template <typename T> static T* child(QWidget& view, const char* name) {
        auto* found = view.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The host field stands for all the fields here.
    static bool fieldsRed(QWidget& view) {
        return child<QLineEdit>(view, "hostField")->palette().color(QPalette::Text) == QColor(Qt::red);
    }
    static void waitFor(HaldenAccountsView& view, void (AccountViewModel::*signal)(), const std::function<void()>& start) {
        // The spy has to exist before `start` runs, because the signal may come during that call.
        // QSignalSpy::wait only notices later emissions, so it is skipped when one has already
        // been recorded; otherwise it runs the event loop for up to 5 seconds.
        QSignalSpy finished(&view.model(), signal);
        start();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(5000));
        }
    }
    // Types the password into the open sheet and confirms it.
    static void confirmSheet(HaldenAccountsView& view, const QString& password) {
        PasswordView* sheet = view.passwordSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->passwordField()->setText(password);
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    }

    // Declared first so that it is destroyed last, after the providers.
    HaldenQueryTests::TestServer server;
    std::shared_ptr<MemoryAccountsProvider> accounts = std::make_shared<MemoryAccountsProvider>();
    std::shared_ptr<KeychainTokenProvider> tokens = std::make_shared<KeychainTokenProvider>();
};

} // namespace

TEST_F(AccountsView, StartsEmptyAndPlusAddsTheDefaultAccount) {
    auto view = makeView();
    // isVisible is true only when the ancestors are shown as well, so the visibility checks need
    // the window on screen.
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* list = child<QListWidget>(*view, "accountList");
    auto* minus = child<IconButton>(*view, "minusButton");
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_FALSE(child<QWidget>(*view, "accountFields")->isVisible());

    QTest::mouseClick(child<IconButton>(*view, "plusButton"), Qt::LeftButton);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->item(0)->text(), "127.0.0.1");
    EXPECT_TRUE(minus->isEnabled());
    EXPECT_TRUE(child<QWidget>(*view, "accountFields")->isVisible());
    EXPECT_EQ(child<QLineEdit>(*view, "hostField")->text(), "127.0.0.1");
    // The new account has no stored password, so it cannot be signed in.
    EXPECT_TRUE(fieldsRed(*view));
    EXPECT_EQ(accounts->stored.size(), 1u);
    EXPECT_EQ(accounts->current, accounts->stored[0]->id());

    // "−" removes the only account: no selection, no fields.
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(view->selectedAccountID(), std::nullopt);
    EXPECT_FALSE(child<QWidget>(*view, "accountFields")->isVisible());
    EXPECT_FALSE(minus->isEnabled());
}

TEST_F(AccountsView, SigningInThroughTheSheetAndEditingAfterwards) {
    const auto account = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
    accounts->stored = {account};
    accounts->current = account->id();
    auto view = makeView();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_EQ(view->selectedAccountID(), account->id()); // the provider's current account
    auto* signIn = child<QPushButton>(*view, "signInButton");
    EXPECT_TRUE(signIn->isVisible());

    // An empty password closes the sheet and does nothing else.
    QTest::mouseClick(signIn, Qt::LeftButton);
    confirmSheet(*view, "");
    EXPECT_EQ(view->passwordSheet(), nullptr);
    EXPECT_EQ(server.tokenRequests(), 0);
    EXPECT_FALSE(hasPassword(*account));

    QTest::mouseClick(signIn, Qt::LeftButton);
    // The click on OK is what starts the sign-in, so it has to happen inside waitFor.
    waitFor(*view, &AccountViewModel::signInFinished, [&] { confirmSheet(*view, QString::fromStdString(server.password)); });
    EXPECT_EQ(password(*account), server.password);
    EXPECT_FALSE(signIn->isVisible());
    EXPECT_FALSE(fieldsRed(*view));
    EXPECT_EQ(view->alertBox(), nullptr);

    // Editing a field brings the button back and turns the fields red.
    auto* user = child<QLineEdit>(*view, "userField");
    // The cursor stands at the end of the text, so "ada" becomes "adax", and the account has the
    // new name without the field losing focus.
    QTest::keyClicks(user, "x");
    EXPECT_EQ(account->user(), server.user + "x");
    EXPECT_TRUE(signIn->isVisible());
    EXPECT_TRUE(fieldsRed(*view));
    auto* port = child<QLineEdit>(*view, "portField");
    // The number is written as the locale groups it, "8,443" in US English for example, and has to
    // be read back as 8443. setText does not emit editingFinished, so the next line does.
    port->setText(QLocale().toString(qlonglong(8443)));
    emit port->editingFinished();
    EXPECT_EQ(account->port(), 8443);

    // Edits made since the last write reach the provider when the view hides.
    accounts->stored.clear();
    view->hide();
    // The list was emptied before hiding, so this entry can only come from the write on hide. The
    // next check compares pointers: it is the same account object, not a copy.
    ASSERT_EQ(accounts->stored.size(), 1u);
    EXPECT_EQ(accounts->stored[0], account);
}

TEST_F(AccountsView, ASignInFailureShowsTheAlertAVerificationFailureNone) {
    const auto account = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
    accounts->stored = {account};
    auto view = makeView();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->signInToRow(account->id());
    waitFor(*view, &AccountViewModel::signInFinished, [&] { confirmSheet(*view, "wrong"); });
    QMessageBox* alert = view->alertBox();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "JSON decoding failed");
    EXPECT_TRUE(alert->informativeText().startsWith("Failed to decode data"));
    // Closing the box also has to clear the model's alert; otherwise the null check after the
    // verification could not tell a new alert from this one.
    QTest::mouseClick(alert->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_EQ(view->alertBox(), nullptr);
    EXPECT_FALSE(view->model().alert());

    // Waiting for the end of the verification matters, since a missing alert proves nothing while
    // the attempt is still running.
    waitFor(*view, &AccountViewModel::verificationFinished, [&] { view->verifyFromMenu(); });
    EXPECT_EQ(view->alertBox(), nullptr);
}

TEST_F(AccountsView, DuplicateAndRemoveMoveTheSelection) {
    const auto first = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
    const auto second = AccountData::make(Support::UUID(), "bob", "mirror.example.org", 9000);
    // Only `first` gets a password. Its copy has another identifier and therefore none, which is
    // why duplicating leads to no token request.
    setPassword(*first, server.password);
    accounts->stored = {first, second};
    accounts->current = second->id();
    auto view = makeView();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* list = child<QListWidget>(*view, "accountList");
    EXPECT_EQ(list->currentRow(), 1);

    // The copy is selected and, having no password, stays red.
    waitFor(*view, &AccountViewModel::verificationFinished, [&] { view->duplicateRow(first->id()); });
    ASSERT_EQ(list->count(), 3);
    // The copy goes to the end: rows 0 and 1 keep `first` and `second`, and the selection moves
    // from row 1 to row 2.
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->item(2)->text(), "127.0.0.1");
    EXPECT_TRUE(fieldsRed(*view));
    EXPECT_EQ(server.tokenRequests(), 0);

    // Removing selects the first remaining account, which is then verified.
    waitFor(*view, &AccountViewModel::verificationFinished, [&] {
        // The key acts on the current row, the copy in row 2, and leaves the two original
        // accounts.
        QTest::keyClick(list, Qt::Key_Delete);
    });
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(view->selectedAccountID(), first->id());
    // The count was 0 after duplicating, so this one request comes from verifying `first` with its
    // stored password.
    EXPECT_EQ(server.tokenRequests(), 1);
    EXPECT_TRUE(view->model().isSignedIn());
    EXPECT_FALSE(fieldsRed(*view));
}
