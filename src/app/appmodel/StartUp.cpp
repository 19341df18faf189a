/*
 * Runs the launch sequence as a chain of early exits: local set-up, database checks and migration,
 * the version check, then accounts and the remote fetch. Each step goes through a replaceable
 * hook, and the outcome tells where the chain ended. Stored preferences carry state between
 * launches: the last recorded build, the pending resource update and the accounts. recordVersion
 * writes the build number that a later run compares with its own.
 */
#include "app/appmodel/StartUp.hpp"

#include "Support/core/errors/Logging.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/database/AppInfo.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "remote-client/query/AccountData.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"CorvaleApp+Extensions">;

} // namespace

// Fills the local hooks with the real operations, while the remote and reporting hooks start
// empty. The preferences are held by reference, here and in the updateHKConfigs hook, so they must
// outlive this object.
StartUp::StartUp(PreferenceManager& preferences)
    : setUpAppInfo([] { AppInfo::setUp(); }),
      updateHKConfigs([&preferences] { preferences.updateHKConfigsIfNeeded(); }),
      databaseExists([] { return AppDatabase::exists(); }), setUpDatabase([] { AppDatabase::setUp(); }),
      connectAndMigrate([] {
          AppDatabase::shared()->connect();
          return AppDatabase::shared()->migrate();
      }),
      buildNumber(AppInfo::buildNumber()), preferences_(preferences) {}

void StartUp::report(const std::string& title, const std::string& message) {
    // Without a reporting hook the failure still reaches the log as critical.
    if (reportFailure)
        reportFailure(title, message);
    else
        log()->critical("{}: {}", title, message);
}

// Shared exit for each case that needs resources: logs the reason, raises the flag if a hook is
// set, and gives the outcome that run returns at once.
StartUp::Outcome StartUp::needResources(std::string_view reason) {
    log()->info("{}", reason);
    if (needsToFetchResources) needsToFetchResources();
    return Outcome::needsResources;
}

StartUp::Outcome StartUp::run() {
    log()->debug("start loading app resources....");
    try {
        setUpAppInfo();
    } catch (const std::exception& error) {
        report("Encountered unrecoverable issue during initialization", error.what());
        return Outcome::failed;
    }
    try {
        updateHKConfigs();
        log()->info("Updated PreferenceManager's HKConfigs.");
    } catch (const std::exception& error) {
        report("Failed to initialize the Preference Manager", error.what());
        return Outcome::failed;
    }
    // A missing database ends the run before set-up is tried. The check is repeated after
    // setUpDatabase because that step can leave no database in place, and connecting needs one.
    if (!databaseExists()) return needResources("Database does not exist and needs to be installed.");
    setUpDatabase();
    if (!databaseExists()) return needResources("Database has been migrated and needs to be updated.");
    try {
        // A migration that changed the database also calls for fresh resources, so the run stops
        // here although nothing failed.
        if (connectAndMigrate() == ReferenceMigrationResult::migrated)
            return needResources("Database has been migrated and needs to be updated.");
    } catch (const std::exception& error) {
        report("Failed to migrate the database to the latest version", error.what());
        return Outcome::failed;
    }

    // With a stored version of 41 and build 42 the update is due, and the pending flag is stored
    // before leaving. If recordVersion then writes 42 at exit, the next launch finds 42 < 42
    // false, but the flag still asks for the resources until it is cleared.
    if (preferences_.get(Preferences::lastVersion) < buildNumber ||
        preferences_.get(Preferences::pendingRessourceUpdate)) {
        preferences_.set(Preferences::pendingRessourceUpdate, true);
        return needResources("The database needs to be updated after an app update.");
    }

    log()->debug("Initialize halden data base access...");
    auto accounts = preferences_.get(Preferences::accounts);
    // Only an empty list gets the default account, built with the configured database host; stored
    // accounts are left as they are.
    if (accounts.empty()) {
        accounts.push_back(HaldenQuery::AccountData::make(
            Support::UUID(), "User", preferences_.get(Preferences::databaseHost), HaldenQuery::defaultAccountPort));
        preferences_.set(Preferences::accounts, accounts);
    }
    // Has to follow the step above, which guarantees at least one account for front(). A current
    // account that is already set is kept.
    if (!preferences_.get(Preferences::currentAccount))
        preferences_.set(Preferences::currentAccount, std::optional<Support::UUID>(accounts.front()->id()));
    // Comes before the fetch so that the hub has the stored accounts and the current one by then.
    if (setUpAccounts) setUpAccounts();
    log()->debug("Finished halden data base access initialization");
    log()->debug("Fetch datasets from Halden...");
    try {
        if (fetchDataSets) fetchDataSets();
        log()->debug("Finished dataset fetching.");
        return Outcome::finished;
    } catch (const std::exception& error) {
        log()->error("Failed to fetch datasets from the halden server: {}", error.what());
        return Outcome::fetchFailed;
    }
}

void StartUp::recordVersion(PreferenceManager& preferences, std::string_view buildText) {
    std::string_view digits = buildText;
    // One leading sign is allowed, so "+42" is checked as "42", while "", "+" and "4.2" are
    // rejected and leave the stored version unchanged.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return;
    const int64_t build = AppInfo::buildNumber(buildText);
    // 0 also stands for a number beyond 64 bits.
    if (build == 0 && digits.find_first_not_of('0') != std::string_view::npos) return;
    // Keeps the stored version from going down when an older build is run: with 42 stored, 41 is
    // ignored.
    if (build < preferences.get(Preferences::lastVersion)) return;
    preferences.set(Preferences::lastVersion, build);
}

} // namespace Corvale
