// Account passwords in a real Secret Service: the private GNOME Keyring that
// with-keyring starts for this program.

#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <cstdlib>

#include "PrivateKeyring.hpp"
#include "remote-client/keychain/AccountData+Keychain.hpp"

using namespace HaldenUI;
using HaldenQuery::AccountData;
using ErrorCase = AccountDataError::Case;

namespace {

// Checks storing, reading and deleting account passwords against a running Secret Service, and
// what comes back when the service refuses or cannot be reached. The fixture hands out accounts
// with fresh identifiers, so tests do not meet each other's items, turns a thrown AccountDataError
// into a value to inspect, and counts stored items by a search of its own. Items outlive a test in
// the keyring, so a test that stores one also deletes it. The lock is shared by the whole keyring
// and has to be undone before a test goes on.
class Keychain : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes googletest skip the test body, so without the private keyring
    // no password operation runs at all.
    void SetUp() override { ASSERT_FALSE(HaldenUITests::privateKeyringHome().empty()) << HaldenUITests::noPrivateKeyring; }

    static std::shared_ptr<AccountData> newAccount() { return AccountData::make(Support::UUID(), "ada", "halden.test", 443); }

    // Nullopt means that `f` returned normally. Only AccountDataError is turned into a value;
    // another exception escapes and fails the test.
    template <typename F> static std::optional<AccountDataError> failure(F&& f) {
        try {
            f();
        } catch (const AccountDataError& e) {
            return e;
        }
        return std::nullopt;
    }

    // Items of the schema under the attribute "account" = `key`, found
    // without libsecret's schema matching so that the stored form shows.
    static int itemsUnder(const std::string& key) {
        // The table is made without destroy functions, so it only borrows its strings; `key` has
        // to stay alive until the search is done.
        GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(attributes, (gpointer) "account", (gpointer) key.c_str());
        g_hash_table_insert(attributes, (gpointer) "xdg:schema", (gpointer) "com.tarvik.HaldenUI.account");
        GError* error = nullptr;
        // With a null schema the schema name counts as an ordinary attribute. SECRET_SEARCH_ALL is
        // needed because the search otherwise stops at one match and a duplicate would go unseen.
        GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
        g_hash_table_unref(attributes);
        // A failed search gives a null list and so a count of 0. Recording the failure keeps that
        // from passing as "no items".
        if (error) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
        const int count = int(g_list_length(items));
        g_list_free_full(items, g_object_unref);
        return count;
    }
};

} // namespace

TEST_F(Keychain, StoreReplacesAndDeleteRemovesTheOneItem) {
    const auto account = newAccount();
    EXPECT_FALSE(hasPassword(*account));
    EXPECT_EQ(password(*account), std::nullopt);

    setPassword(*account, "first p\u00e4ss");
    setPassword(*account, "second:pass+word");
    EXPECT_TRUE(hasPassword(*account));
    EXPECT_EQ(password(*account), "second:pass+word");
    // One item, named by the upper-case identifier.
    const std::string key = account->id().uuidString();
    // 32 hex digits and 4 hyphens make 36 characters.
    ASSERT_EQ(key.size(), 36u);
    EXPECT_EQ(key.find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(itemsUnder(key), 1);

    deletePassword(*account);
    EXPECT_FALSE(hasPassword(*account));
    EXPECT_EQ(password(*account), std::nullopt);
    EXPECT_EQ(itemsUnder(key), 0);

    // Deleting what is already gone has to throw, not pass as a success.
    const auto missing = failure([&] { deletePassword(*account); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->errorCase(), ErrorCase::itemDoesNotExist);
    EXPECT_EQ(missing->text(), "Password is not stored in keychain");

    // An empty password is a password.
    setPassword(*account, "");
    EXPECT_TRUE(hasPassword(*account));
    EXPECT_EQ(password(*account), "");
    deletePassword(*account);
}

TEST_F(Keychain, AccountsWithEqualFieldsHaveTheirOwnPasswords) {
    const auto first = newAccount();
    const auto second = newAccount(); // same user, host and port, another identifier
    setPassword(*first, "one");
    EXPECT_FALSE(hasPassword(*second));
    setPassword(*second, "two");
    EXPECT_EQ(password(*first), "one");
    EXPECT_EQ(password(*second), "two");
    deletePassword(*first);
    EXPECT_EQ(password(*second), "two");
    EXPECT_FALSE(hasPassword(*first->copy()));
    EXPECT_TRUE(hasPassword(*second->copy())); // the item belongs to the identifier
    deletePassword(*second);
}

TEST_F(Keychain, AnItemThatIsNotTextReadsAsNone) {
    const auto account = newAccount();
    const std::string key = account->id().uuidString();
    const SecretSchema schema = {"com.tarvik.HaldenUI.account", SECRET_SCHEMA_NONE, {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}}, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // The bytes 0xff and 0xfe never occur in UTF-8, and the last one starts a sequence that is cut
    // off.
    const char bytes[] = {'\xff', '\xfe', 'a', '\xc3'};
    SecretValue* value = secret_value_new(bytes, sizeof bytes, "application/octet-stream");
    GError* error = nullptr;
    ASSERT_TRUE(secret_password_store_binary_sync(&schema, SECRET_COLLECTION_DEFAULT, "planted", value, nullptr, &error,
                                                  "account", key.c_str(), nullptr));
    secret_value_unref(value);
    EXPECT_EQ(password(*account), std::nullopt);
    EXPECT_FALSE(hasPassword(*account));
    deletePassword(*account); // the item is there all the same
}

TEST_F(Keychain, ARefusedStoreKeepsTheEarlierPassword) {
    const auto account = newAccount();
    setPassword(*account, "earlier");
    HaldenUITests::lockKeyring();
    EXPECT_EQ(password(*account), std::nullopt); // a locked item is not read
    // The error is caught and kept so that the unlock below runs before any assertion; a failed
    // ASSERT returns at once and would leave the keyring locked for later tests.
    const auto refused = failure([&] { setPassword(*account, "later"); });
    HaldenUITests::unlockKeyring();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->errorCase(), ErrorCase::passwordStorageFailed);
    EXPECT_FALSE(refused->text().empty());
    EXPECT_EQ(refused->text().find("later"), std::string::npos);
    EXPECT_EQ(password(*account), "earlier");
    deletePassword(*account);
}

// Runs in a child program whose bus address leads nowhere.
TEST_F(Keychain, WithoutASecretServiceEveryOperationFailsCleanly) {
    // The child finds the variable set, takes this branch and returns before runSelf, which keeps
    // it from starting a child of its own.
    if (std::getenv("CORVALE_TEST_NO_BUS")) {
        const auto account = newAccount();
        EXPECT_FALSE(hasPassword(*account));
        EXPECT_EQ(password(*account), std::nullopt);
        const auto stored = failure([&] { setPassword(*account, "secret-in-the-clear"); });
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->errorCase(), ErrorCase::passwordStorageFailed);
        EXPECT_FALSE(stored->text().empty());
        EXPECT_EQ(stored->text().find("secret-in-the-clear"), std::string::npos);
        const auto deleted = failure([&] { deletePassword(*account); });
        ASSERT_TRUE(deleted);
        EXPECT_EQ(deleted->errorCase(), ErrorCase::passwordDeletionFailed);
        return;
    }
    // A new process is used because this one may already hold an open bus connection, which a
    // changed address would not affect.
    const std::string nowhere = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + HaldenUITests::privateKeyringHome() + "/no-bus";
    EXPECT_EQ(HaldenUITests::runSelf("Keychain.WithoutASecretServiceEveryOperationFailsCleanly",
                                     {nowhere, "CORVALE_TEST_NO_BUS=1"}),
              0);
}
