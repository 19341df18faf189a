// The remote-database hub: accounts and the current account against the
// settings, the server defaults, tokens from the keychain and the token cache.

#include <atomic>
#include <functional>
#include <thread>

#include "HubTestSupport.hpp"
#include "app/halden/HaldenDatabase.hpp"
#include "app/halden/HaldenRequestBuilder+Account.hpp"
#include "remote-client/query/HaldenQueryError.hpp"

using namespace HubTests;
using Corvale::AppHalden;
namespace Preferences = Corvale::Preferences;

namespace {

// Checks how the hub joins stored accounts, the selection, server defaults and tokens, on the
// settings, store and test server of HubTest. The fixture's tests build a hub with
// hubWith(accounts, current), change the selection or the settings, then read account() and
// description() or the server's request counters. The other two suites need no fixture and compare
// plain values of the database defaults and of a built request. The last test replaces the
// accounts on one thread while four others read them.
class Hub : public HubTest {};

} // namespace

TEST_F(Hub, KeepsAccountsAndTheCurrentOneWithTheSettings) {
    // The settings are reset before each hub is built, so a value that one case stores, such as
    // databaseHost, does not reach the next.
    auto makeHub = [this](const std::vector<std::shared_ptr<AccountData>>& accounts,
                          std::optional<Support::UUID> current) {
        resetSettings();
        return hubWith(accounts, current);
    };
    const auto first = AccountData::make(Support::UUID(), "ada", "first.example.org", 8080);
    const auto second = AccountData::make(Support::UUID(), "bob", "second.example.org", 8080);

    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"the stored current identifier selects the second of two accounts",
         [&] {
             const auto hub = makeHub({first, second}, second->id());
             // ASSERT_TRUE returns from this lambda alone: it guards the dereference below, and
             // after a failure the loop still runs the remaining cases.
             ASSERT_TRUE(hub->account());
             EXPECT_EQ(hub->account()->id(), second->id());
             EXPECT_EQ(hub->description(), "bob@second.example.org");
         }},
        {"accounts without a current identifier select none",
         [&] {
             const auto hub = makeHub({first, second}, std::nullopt);
             EXPECT_EQ(hub->account(), nullptr);
             EXPECT_EQ(hub->description(), "");
             EXPECT_EQ(hub->accounts().size(), 2u);
         }},
        {"a current identifier that no account has selects none",
         [&] { EXPECT_EQ(makeHub({first}, second->id())->account(), nullptr); }},
        {"a new list without the selected account keeps it until the current account is set again",
         [&] {
             const auto hub = makeHub({first, second}, second->id());
             const auto selected = hub->account();
             hub->setAccounts({first});
             // Compares pointers, not identifiers: the kept selection is the very object chosen
             // before, though the stored list has already shrunk to one account.
             EXPECT_EQ(hub->account(), selected);
             EXPECT_EQ(settings->get(Preferences::accounts).size(), 1u);
             hub->setCurrentAccount(second->id());
             EXPECT_EQ(hub->account(), nullptr);
         }},
        {"reloading takes both settings and resolves against the new list",
         [&] {
             const auto hub = makeHub({first}, first->id());
             // Both values go straight into the settings, past the hub's setters, so the hub has
             // to fetch them in reloadAccounts().
             settings->set(Preferences::accounts, std::vector{first, second});
             settings->set(Preferences::currentAccount, std::optional(second->id()));
             // What the synchronisation flag's check finds when the setting is written.
             std::vector<std::string> seen;
             const auto watch = settings->observe("currentAccount", [&] { seen.push_back(hub->description()); });
             seen.clear(); // the observation's first call
             hub->reloadAccounts();
             ASSERT_TRUE(hub->account());
             EXPECT_EQ(hub->account()->id(), second->id());
             EXPECT_EQ(hub->accounts().size(), 2u);
             EXPECT_EQ(seen, std::vector<std::string>{"bob@second.example.org"});
         }},
        {"assigning the same current account writes the setting again",
         [&] {
             const auto hub = makeHub({first, second}, first->id());
             int writes = 0;
             const auto watch = settings->observe("currentAccount", [&] { ++writes; });
             writes = 0; // the observation's first call
             hub->setCurrentAccount(first->id());
             hub->setCurrentAccount(first->id());
             // Equal values are not skipped: two assignments of the identifier already held notify
             // the observer twice.
             EXPECT_EQ(writes, 2);
             hub->setCurrentAccount(std::nullopt);
             EXPECT_EQ(settings->get(Preferences::currentAccount), std::nullopt);
             // Selecting none removes the entry from the store; it does not leave an entry that
             // stands for "none".
             EXPECT_FALSE(store->value("currentAccount"));
             EXPECT_EQ(hub->account(), nullptr);
         }},
        {"the default account is new every time and joins no list, from either provider",
         [&] {
             const auto hub = makeHub({first}, first->id());
             settings->set(Preferences::databaseHost, std::string("db.example.org"));
             // Counted after databaseHost is stored, so the one extra entry expected at the end is
             // databaseUser. Default accounts that were stored would raise the count further.
             const size_t stored = store->count();
             const HaldenQuery::AccountsProvider* providers[] = {hub.get(), settings.get()};
             for (const auto* provider : providers) {
                 const auto a = provider->defaultAccount();
                 const auto b = provider->defaultAccount();
                 EXPECT_NE(a->id(), b->id());
                 EXPECT_EQ(a->user(), "haldenuser");
                 EXPECT_EQ(a->host(), "db.example.org");
                 EXPECT_EQ(a->port(), 8080);
             }
             // A user set now shows up in the next default account, which changes from haldenuser
             // to zoe: the values are read from the settings at each call and not fixed when the
             // hub is built.
             settings->set(Preferences::databaseUser, std::string("zoe"));
             for (const auto* provider : providers)
                 EXPECT_EQ(provider->defaultAccount()->description(), "zoe@db.example.org");
             EXPECT_EQ(hub->accounts().size(), 1u);
             EXPECT_EQ(store->count(), stored + 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST(HaldenDatabase, ReachesOnlyTheLoopbackNamesOverHttpWithAPort) {
    struct Case {
        std::string host;
        std::optional<int64_t> port;
        std::string scheme;
        std::optional<int64_t> urlPort;
    };
    // The host decides alone. For the loopback names the scheme is http, a missing port becomes
    // 8080 and a given one, such as 9000, is kept. For another host the scheme is https and the
    // port is dropped, so even 443 yields no port.
    const Case cases[] = {
        {"localhost", std::nullopt, "http", 8080},
        {"localhost", 9000, "http", 9000},
        {"127.0.0.1", 8081, "http", 8081},
        {"halden.example.org", 443, "https", std::nullopt},
        {"halden.example.org", std::nullopt, "https", std::nullopt},
    };
    const auto& database = *Corvale::HaldenDatabase::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(database.scheme(c.host), c.scheme);
        EXPECT_EQ(database.port(c.host, c.port), c.urlPort);
    }
    EXPECT_EQ(database.localhost(), "127.0.0.1");
    EXPECT_EQ(database.defaultPort(), 8080);
    EXPECT_EQ(database.defaultRoute(), HaldenQuery::QueryRoute::none);
}

TEST(HaldenRequestBuilderAccount, NeedsAnAccountAndConvertsNoClockTime) {
    try {
        Corvale::requestBuilder(nullptr);
        // FAIL() records the failure and returns from the test; it throws nothing, so the handler
        // below sees only what requestBuilder() throws.
        FAIL() << "a builder without account";
    } catch (const HaldenQuery::HaldenQueryError& error) {
        EXPECT_EQ(error.errorCase(), HaldenQuery::HaldenQueryError::Case::somethingWentWrong);
        // Searches for the phrase within the message, so text around it may change without
        // breaking the test.
        EXPECT_NE(std::string(error.what()).find("Undefined account data"), std::string::npos);
    }
    // Port 8443 is given but must not appear in the URL: the host is no loopback name, so the
    // address is https without a port. The empty list of query items adds no "?" either.
    const auto account = AccountData::make(Support::UUID(), "ada", "halden.example.org", 8443);
    const auto request = Corvale::requestBuilder(account)
                             .token("t")
                             .queryItems(std::vector<HaldenQuery::URLQueryItem>{})
                             .request(HaldenQuery::QueryRoute::getDataSets);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, "https://halden.example.org/api/halden/datasets/getDataSets");
    EXPECT_EQ(request.header("Authorization"), "Bearer t");
}

TEST_F(Hub, ConnectsOnlyWithAStoredPasswordTheServerAccepts) {
    // The three accounts differ in their stored password: none, the right one and a wrong one.
    const auto withoutPassword = serverAccount();
    const auto accepted = serverAccount(server.password);
    const auto refused = serverAccount(std::string("wrong"));
    const auto hub = hubWith({withoutPassword, accepted, refused}, withoutPassword->id());

    EXPECT_FALSE(hub->canConnect());
    EXPECT_EQ(server.requests(), 0); // no password: nothing is sent
    hub->setCurrentAccount(refused->id());
    EXPECT_FALSE(hub->canConnect());
    // Follows a refusal on the same hub, so the failed attempt of one account must not count
    // against the next.
    hub->setCurrentAccount(accepted->id());
    EXPECT_TRUE(hub->canConnect());
    hub->setCurrentAccount(std::nullopt);
    EXPECT_FALSE(hub->canConnect());

    try {
        // The same lack of a password that canConnect() reports as false is an exception here, so
        // callers of accessToken() have to handle it.
        hub->accessToken(withoutPassword);
        FAIL() << "a token without password";
    } catch (const HaldenQuery::HaldenQueryError&) {
    }
}

TEST_F(Hub, ResettingTheCachesKeepsTheToken) {
    const auto account = serverAccount(server.password);
    const auto hub = hubWith({account}, account->id());
    EXPECT_EQ(hub->accessToken(account).token, server.tokenText);
    hub->resetCaches();
    EXPECT_EQ(hub->accessToken(account).token, server.tokenText);
    // The token text is the same whether it is cached or fetched again, so only the request
    // counter shows that the second call was answered from the cache.
    EXPECT_EQ(server.tokenRequests(), 1);
    // Forgetting the token asks the service again.
    hub->resetAccessToken(*account);
    EXPECT_EQ(hub->accessToken(account).token, server.tokenText);
    EXPECT_EQ(server.tokenRequests(), 2);
}

TEST_F(Hub, ReadersOffTheGuiThreadSeeWholeAccounts) {
    const auto first = AccountData::make(Support::UUID(), "ada", "first.example.org", 8080);
    const auto second = AccountData::make(Support::UUID(), "bob", "second.example.org", 8080);
    const auto hub = hubWith({first, second}, first->id());
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            while (!done.load()) {
                // The hub is read once per round and the local is used from then on. A second call
                // to account() could already return null or the other account, between the check
                // and the use.
                const auto account = hub->account();
                const auto text = account ? account->description() : std::string("none");
                if (text != "ada@first.example.org" && text != "bob@second.example.org" && text != "none") ++torn;
            }
        });
    // As the account views do it: a new list of new account objects, then the
    // selection; the replaced objects go away while the readers work.
    for (int i = 0; i < 3000; ++i) {
        hub->setAccounts({first->copy(), second->copy()});
        // Cycles through three states: i = 0 selects first, i = 1 second and i = 2 none, which are
        // the three texts the readers accept.
        hub->setCurrentAccount(i % 3 == 2 ? std::nullopt : std::optional((i % 3 ? second : first)->id()));
    }
    // The readers loop until this is set. They must be joined before torn is judged and before the
    // locals they capture by reference go away.
    done = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
}
