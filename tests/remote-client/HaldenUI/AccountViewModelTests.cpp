// The account view model signing in through the real keychain (private GNOME
// Keyring) and the real token cache against the loopback test server.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include <thread>

#include "PrivateKeyring.hpp"
#include "TestProviders.hpp"
#include "TestServer.hpp"
#include "remote-client/ui/AccountViewModel.hpp"

using namespace HaldenUI;
using namespace HaldenUITests;
using HaldenQuery::AccountData;

namespace {

class ViewModel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(privateKeyringHome().empty()) << noPrivateKeyring;
        accounts->stored = {first, second};
    }
    void TearDown() override {
        for (const auto& account : {first, second})
            try {
                deletePassword(*account);
            } catch (const AccountDataError&) {
            }
    }

    // Runs `start` and waits for the model's signal that the attempt ended.
    template <typename Signal, typename F> static void waitFor(AccountViewModel& model, Signal signal, F&& start) {
        QSignalSpy finished(&model, signal);
        start();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(5000));
        }
    }

    HaldenQueryTests::TestServer server;
    std::shared_ptr<AccountData> first = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
    std::shared_ptr<AccountData> second = AccountData::make(Support::UUID(), "bob", "mirror.example.org", 9000);
    std::shared_ptr<MemoryAccountsProvider> accounts = std::make_shared<MemoryAccountsProvider>();
    std::shared_ptr<KeychainTokenProvider> tokens = std::make_shared<KeychainTokenProvider>();
};

const QColor red(Qt::red);

} // namespace

TEST_F(ViewModel, SelectingCopiesTheFieldsAndAsksForNothingWithoutAPassword) {
    AccountViewModel model(accounts, tokens);
    EXPECT_EQ(model.accounts(), accounts->stored);
    waitFor(model, &AccountViewModel::verificationFinished, [&] { model.selectAccount(first->id()); });
    EXPECT_EQ(model.selectedAccount(), first);
    EXPECT_EQ(model.host(), "127.0.0.1");
    EXPECT_EQ(model.port(), server.port());
    EXPECT_EQ(model.user(), server.user);
    EXPECT_FALSE(model.isSignedIn());
    EXPECT_EQ(model.statusColor(), red);
    EXPECT_EQ(accounts->current, first->id());
    EXPECT_EQ(tokens->requests.load(), 0);
    EXPECT_EQ(server.tokenRequests(), 0);

    // Nil or an unknown identifier clears the selection and nothing else.
    for (const std::optional<Support::UUID> id : {std::optional<Support::UUID>(), std::optional(Support::UUID())}) {
        model.selectAccount(id);
        EXPECT_EQ(model.selectedAccountID(), id);
        EXPECT_EQ(model.selectedAccount(), nullptr);
        EXPECT_EQ(model.host(), "127.0.0.1");
        EXPECT_EQ(accounts->current, first->id());
    }
}

TEST_F(ViewModel, SignInStoresThePasswordAndEditsTurnTheStatusRed) {
    AccountViewModel model(accounts, tokens);
    model.selectAccount(first->id());
    const int writesBefore = accounts->writes;
    waitFor(model, &AccountViewModel::signInFinished, [&] { model.signIn(first, server.password); });
    EXPECT_TRUE(model.isSignedIn());
    EXPECT_EQ(model.statusColor(), QGuiApplication::palette().color(QPalette::Text));
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(password(*first), server.password);
    EXPECT_EQ(server.tokenRequests(), 1);
    EXPECT_EQ(accounts->writes, writesBefore + 1);

    // Selecting again verifies with the stored password (the cached token).
    waitFor(model, &AccountViewModel::verificationFinished, [&] { model.selectAccount(first->id()); });
    EXPECT_TRUE(model.isSignedIn());
    EXPECT_EQ(server.tokenRequests(), 1);

    // The same value again is no edit; another one reaches the account and
    // turns the status red at once.
    model.setHost("127.0.0.1");
    EXPECT_TRUE(model.isSignedIn());
    model.setPort(server.port() + 1);
    EXPECT_FALSE(model.isSignedIn());
    EXPECT_EQ(model.statusColor(), red);
    EXPECT_EQ(first->port(), server.port() + 1);
    model.setUser("carla");
    EXPECT_EQ(first->user(), "carla");
    EXPECT_EQ(accounts->stored[0]->user(), "carla"); // the provider holds the same object
}

TEST_F(ViewModel, AnEditDuringVerificationKeepsTheStatusRed) {
    setPassword(*first, server.password);
    server.holdAnswers();
    AccountViewModel model(accounts, tokens);
    waitFor(model, &AccountViewModel::verificationFinished, [&] {
        model.selectAccount(first->id());
        // The request is on its way with the old fields; its answer comes
        // through this thread's event loop, so it cannot overtake the edit.
        server.waitForTokenRequests(1);
        model.setUser("someone-else");
        server.releaseAnswers();
    });
    EXPECT_EQ(server.tokenRequests(), 1);
    EXPECT_FALSE(model.isSignedIn()); // the token came, but for fields that are no longer there
    model.setUser(server.user);
    waitFor(model, &AccountViewModel::verificationFinished, [&] { model.verifyAccount(); });
    EXPECT_TRUE(model.isSignedIn()); // the cached token
}

TEST_F(ViewModel, FailuresBecomeAlertsOnSignInAndLogLinesOnVerification) {
    AccountViewModel model(accounts, tokens);
    model.selectAccount(first->id());
    // Wrong password: the service's error body is no token.
    waitFor(model, &AccountViewModel::signInFinished, [&] { model.signIn(first, "wrong"); });
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "JSON decoding failed");
    ASSERT_TRUE(model.alert()->message);
    EXPECT_TRUE(model.alert()->message->starts_with("Failed to decode data due to missing key 'accessToken' not found"))
        << *model.alert()->message;
    EXPECT_FALSE(model.isSignedIn());
    const auto firstAlert = model.alert()->id;
    model.clearAlert();

    // Verification of the same account fails silently (the failure is cached).
    waitFor(model, &AccountViewModel::verificationFinished, [&] { model.verifyAccount(); });
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(server.tokenRequests(), 1);

    // A failure of another kind.
    AccountViewModel other(accounts, std::make_shared<FailingTokenProvider>());
    waitFor(other, &AccountViewModel::signInFinished, [&] { other.signIn(second, "pw"); });
    ASSERT_TRUE(other.alert());
    EXPECT_EQ(other.alert()->title, "Failed to sign into account");
    EXPECT_FALSE(other.alert()->message);
    EXPECT_NE(other.alert()->id, firstAlert);
}

TEST_F(ViewModel, ARefusedPasswordStillRequestsAToken) {
    AccountViewModel model(accounts, tokens);
    model.selectAccount(second->id());
    lockKeyring();
    QSignalSpy alerts(&model, &AccountViewModel::alertChanged);
    waitFor(model, &AccountViewModel::signInFinished, [&] { model.signIn(second, "typed"); });
    unlockKeyring();
    EXPECT_EQ(tokens->requests.load(), 1);
    ASSERT_GE(alerts.size(), 2); // the keychain's, then the sign-in's
    ASSERT_TRUE(model.alert());
    // Without a stored password the token request fails before it is sent.
    EXPECT_EQ(model.alert()->title, "No password provided!");
    EXPECT_FALSE(hasPassword(*second));
}

TEST_F(ViewModel, AddDuplicateAndRemove) {
    AccountViewModel model(accounts, tokens);
    setPassword(*first, "pw");

    const auto added = model.addAccount();
    ASSERT_EQ(model.accounts().size(), 3u);
    EXPECT_EQ(model.accounts().back()->id(), added);
    EXPECT_EQ(model.accounts().back()->host(), accounts->defaultHost);
    EXPECT_EQ(accounts->stored.size(), 3u);

    EXPECT_EQ(model.duplicateAccount(Support::UUID()), std::nullopt);
    EXPECT_EQ(model.duplicateAccount(std::nullopt), std::nullopt);
    EXPECT_EQ(model.accounts().size(), 3u);
    const auto copy = model.duplicateAccount(second->id());
    ASSERT_TRUE(copy);
    const auto& duplicated = *model.accounts().back();
    EXPECT_NE(*copy, second->id());
    EXPECT_EQ(duplicated.host(), "mirror.example.org");
    EXPECT_EQ(duplicated.port(), 9000);
    EXPECT_EQ(duplicated.user(), "bob");
    EXPECT_EQ(accounts->stored.size(), 4u);

    const auto duplicateOfFirst = model.duplicateAccount(first->id());
    EXPECT_FALSE(hasPassword(*model.accounts().back())); // the password stays with its identifier
    waitFor(model, &AccountViewModel::verificationFinished, [&] { model.selectAccount(duplicateOfFirst); });
    EXPECT_FALSE(model.isSignedIn());
    EXPECT_EQ(tokens->requests.load(), 0);

    EXPECT_EQ(model.removeAccount(Support::UUID()), std::nullopt);
    EXPECT_EQ(model.accounts().size(), 5u);
    // Removing an account removes its password too.
    EXPECT_EQ(model.removeAccount(first->id()), second->id());
    EXPECT_FALSE(hasPassword(*first));
    for (const auto id : {second->id(), added, *copy})
        EXPECT_NE(model.removeAccount(id), std::nullopt);
    EXPECT_EQ(model.removeAccount(duplicateOfFirst), std::nullopt); // the last one
    EXPECT_TRUE(model.accounts().empty());
    EXPECT_TRUE(accounts->stored.empty());
}
