/*
 * Runs the app's start-up against many prepared states and checks how far it gets. Each case
 * builds its own home directory, reference database and preferences, then hooks counters into
 * StartUp and calls run(). The run makes folders, migrates the database, decides whether resources
 * are needed, and only then readies accounts and fetches data sets. CORVALE_HOME and the shared
 * AppDatabase belong to the whole process, so both are put back after each case. A second test
 * covers the version recorded at the end of a run.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestLog/LogCapture.hpp"
#include "app/appmodel/StartUp.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"

using namespace Corvale;
namespace fs = std::filesystem;
using Outcome = StartUp::Outcome;

namespace {

// A loopback port nobody listens on: bound, then closed again.
int closedLoopbackPort() {
    // The address is zeroed, so bind asks for port 0 and the system picks a free one. getsockname
    // then reads back which port that was.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    // The port is stored in network byte order and must be converted before it is used as a
    // number.
    return ntohs(address.sin_port);
}

// A fresh Application Support directory as CORVALE_HOME, removed afterwards.
class Home {
  public:
    Home() {
        std::string pattern = (fs::temp_directory_path() / "corvale-startup-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a writable string, not
        // a literal.
        path_ = ::mkdtemp(pattern.data());
        ::setenv("CORVALE_HOME", path_.c_str(), 1);
    }
    ~Home() {
        std::error_code error;
        // The overload with an error code does not throw, which matters inside a destructor.
        fs::remove_all(path_, error);
        ::unsetenv("CORVALE_HOME");
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The state of the reference database before the run: absent, a copy of the shipped one, or a file
// SQLite cannot open as a database.
enum class Database { none, shipped, notADatabase };
// Accounts stored before the run. In none of these states is a current account set.
enum class Accounts { none, storedWithoutCurrent, atClosedPort };

struct StartCase {
    const char* name;
    Database database;
    int64_t lastVersion;
    bool pending;
    Accounts accounts;
    bool homeIsAFile;
    Outcome outcome;
    bool needsResources;
    const char* reported; // title of the failure shown, or empty
    bool remoteSteps;     // accounts readied and the fetch tried
};

// The cases set lastVersion relative to this: 4 is lower and asks for resources, while 5 and 6 let
// the run go on.
constexpr int64_t build = 5;

// The rows follow the points where a run can stop. Failing folders or a failing migration end it
// with a reported failure, and a missing database, a lower lastVersion or a pending update end it
// by asking for resources. Just the rows that pass all of these reach the remote steps.
const StartCase cases[] = {
    {"no database", Database::none, build, false, Accounts::none, false, Outcome::needsResources, true, "", false},
    {"lastVersion equal", Database::shipped, build, false, Accounts::none, false, Outcome::finished, false, "", true},
    {"lastVersion lower", Database::shipped, build - 1, false, Accounts::none, false, Outcome::needsResources, true, "",
     false},
    {"lastVersion higher", Database::shipped, build + 1, false, Accounts::none, false, Outcome::finished, false, "",
     true},
    {"pending update", Database::shipped, build, true, Accounts::none, false, Outcome::needsResources, true, "", false},
    {"accounts without current", Database::shipped, build, false, Accounts::storedWithoutCurrent, false,
     Outcome::finished, false, "", true},
    {"migration throws", Database::notADatabase, build, false, Accounts::none, false, Outcome::failed, false,
     "Failed to migrate the database to the latest version", false},
    {"folders cannot be made", Database::none, build, false, Accounts::none, true, Outcome::failed, false,
     "Encountered unrecoverable issue during initialization", false},
    {"fetch to a closed port", Database::shipped, build, false, Accounts::atClosedPort, false, Outcome::fetchFailed,
     false, "", true},
};

TEST(StartUp, RunsItsStepsInOrderAndStopsWhereTheStateSays) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        fs::path homePath = home.path();
        if (c.homeIsAFile) {
            // The home is placed beneath a regular file, so no directory can be created there,
            // whatever rights the test runs with.
            homePath = home.path() / "file";
            std::ofstream(homePath) << "not a directory";
            ::setenv("CORVALE_HOME", (homePath / "Corvale").c_str(), 1);
        }
        const fs::path reference = home.path() / "Reference" / "reference.sqlite";
        if (c.database != Database::none) fs::create_directories(reference.parent_path());
        if (c.database == Database::shipped) fs::copy_file(AppDatabase::shippedDatabaseURL(), reference);
        // 4096 bytes of x lack the header of an SQLite file, so the file exists but the migration
        // fails on it.
        if (c.database == Database::notADatabase) std::ofstream(reference) << std::string(4096, 'x');

        PreferenceManager preferences(std::make_shared<MemorySettingsStore>());
        preferences.set(Preferences::lastVersion, c.lastVersion);
        preferences.set(Preferences::pendingRessourceUpdate, c.pending);
        // With no account stored, the run makes one from this host, which is checked further down.
        preferences.set(Preferences::databaseHost, std::string("halden.example"));
        const int port = closedLoopbackPort();
        std::vector<std::shared_ptr<HaldenQuery::AccountData>> stored;
        // Two accounts and no current one: the run has to choose, and the first is expected.
        if (c.accounts == Accounts::storedWithoutCurrent)
            stored = {HaldenQuery::AccountData::make(Support::UUID(), "ana", "db.example", 443),
                      HaldenQuery::AccountData::make(Support::UUID(), "ben", "db.example", 443)};
        if (c.accounts == Accounts::atClosedPort)
            stored = {HaldenQuery::AccountData::make(Support::UUID(), "ana", "127.0.0.1", port)};
        if (!stored.empty()) preferences.set(Preferences::accounts, stored);

        StartUp startUp(preferences);
        startUp.buildNumber = build;
        bool flag = false;
        std::vector<std::string> reports;
        int accountsSetUp = 0, fetches = 0;
        // The hooks must be in place before run(). They refer to locals of this loop pass, which
        // outlive startUp because they are read after it has run.
        startUp.needsToFetchResources = [&] { flag = true; };
        startUp.reportFailure = [&](const std::string& title, const std::string&) { reports.push_back(title); };
        startUp.setUpAccounts = [&] { ++accountsSetUp; };
        startUp.fetchDataSets = [&] {
            ++fetches;
            // In the other cases the fetch is counted but touches no network.
            if (c.accounts != Accounts::atClosedPort) return;
            const auto account = preferences.get(Preferences::accounts).front();
            HaldenQuery::HTTPRequest request;
            request.url = "http://" + account->host() + ":" + std::to_string(account->port()) + "/halden/datasets";
            // Nobody listens on the port, so the connection is refused and the error leaves this
            // hook. The run must turn it into fetchFailed instead of letting it escape.
            HaldenQuery::HaldenHTTPClient::shared().send(request);
        };

        // Captures errors only, so ordinary progress messages do not count in the checks below.
        TestLog::LogCapture log("CorvaleApp+Extensions", spdlog::level::err);
        EXPECT_EQ(startUp.run(), c.outcome);
        EXPECT_EQ(flag, c.needsResources);
        EXPECT_EQ(reports,
                  std::string(c.reported).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reported});
        EXPECT_EQ(accountsSetUp, c.remoteSteps ? 1 : 0);
        EXPECT_EQ(fetches, c.remoteSteps ? 1 : 0);
        // A pending update once asked for stays until the resources are installed.
        EXPECT_EQ(preferences.get(Preferences::pendingRessourceUpdate),
                  c.pending || (c.database == Database::shipped && c.lastVersion < build));

        // Read after the run, to see what it wrote back to the preferences.
        const auto accounts = preferences.get(Preferences::accounts);
        const auto current = preferences.get(Preferences::currentAccount);
        if (!c.remoteSteps) {
            EXPECT_EQ(accounts.size(), stored.size()) << "nothing remote before the resources are in";
            EXPECT_FALSE(current);
        } else if (stored.empty()) {
            // An empty list gains exactly one default account, which also becomes the current one.
            ASSERT_EQ(accounts.size(), 1u);
            EXPECT_EQ(accounts[0]->user(), "User");
            EXPECT_EQ(accounts[0]->host(), "halden.example");
            EXPECT_EQ(accounts[0]->port(), 8080);
            EXPECT_EQ(current, accounts[0]->id());
        } else {
            ASSERT_EQ(accounts.size(), stored.size());
            EXPECT_EQ(current, stored[0]->id());
        }

        // A failed fetch is logged once and not reported to the user, so reports stays empty for
        // it. What is logged for Outcome::failed is left unchecked.
        const auto errors = log.lines();
        if (c.outcome == Outcome::fetchFailed) {
            ASSERT_EQ(errors.size(), 1u) << log.text();
            EXPECT_TRUE(errors[0].starts_with("Failed to fetch datasets from the halden server: ")) << errors[0];
        } else if (c.outcome != Outcome::failed) {
            EXPECT_TRUE(errors.empty()) << log.text();
        }
        // Moves the shared connection to a database in memory, so it lets go of the file before
        // Home deletes the directory at the end of this pass.
        AppDatabase::shared()->connect(":memory:");
    }
}

TEST(StartUp, TheEndOfARunRecordsTheBuildUnlessItIsLowerOrNoNumber) {
    struct Case {
        const char* build;
        int64_t stored;
        int64_t expected;
    };
    // The stored number only rises: "12" replaces 7, but "3" leaves it. The whole text must be a
    // number, so "1.2" and "12a" change nothing, and the twenty nines exceed 64 bits and are
    // ignored as well. A leading plus sign is accepted.
    const Case cases[] = {
        {"12", 7, 12}, {"7", 7, 7},   {"3", 7, 7},
        {"+9", 0, 9},  {"0", 0, 0},   {"", 7, 7},
        {"1.2", 7, 7}, {"12a", 7, 7}, {"99999999999999999999", 7, 7},
    };
    for (const auto& c : cases) {
        PreferenceManager preferences(std::make_shared<MemorySettingsStore>());
        preferences.set(Preferences::lastVersion, c.stored);
        StartUp::recordVersion(preferences, c.build);
        EXPECT_EQ(preferences.get(Preferences::lastVersion), c.expected) << '"' << c.build << '"';
    }
}

} // namespace
