#pragma once
// The start-up task of the desktop application, run once per launch on a
// worker thread: it prepares the Application Support folders, fills the
// housekeeping channel settings that are still empty, checks, connects and
// migrates the reference database, asks for the application resources when
// the database is missing, was migrated, or the application was updated,
// and then readies the remote-database access (a default account when none
// is stored, the first account current) and fetches the remote data sets.
//
// A failure of the first steps (the folders, the settings, the database
// migration) is reported through `reportFailure`, which shows it and asks
// the application to quit; the task then stops, so a database whose
// migration failed never reaches the version check or the remote steps. A
// failed data-set fetch is only logged.
//
// Every hook is called on the task's thread; the application queues the
// app-model writes and the alert to the GUI thread. The remote-database hub
// comes in through `setUpAccounts` and `fetchDataSets`; left empty they do
// nothing.
//
//   Corvale::StartUp startUp(Corvale::PreferenceManager::shared());
//   startUp.needsToFetchResources = [&] { queue([&] { model.setNeedsToFetchResources(true); }); };
//   auto outcome = startUp.run();

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/database/ReferenceMigrationResult.hpp"

namespace Corvale {

class PreferenceManager;

class StartUp {
  public:
    // How a run ended.
    enum class Outcome {
        needsResources, // the resources must be fetched; nothing remote was done
        finished,       // the data sets were fetched
        fetchFailed,    // the remote access is ready, the fetch failed (logged)
        failed,         // a failure was reported; the task stopped there
    };

    explicit StartUp(PreferenceManager& preferences);

    // Raises the app model's flag (queued to the GUI thread by the caller).
    std::function<void()> needsToFetchResources;
    // Logs "<title>: <message>", shows the alert and asks the application to
    // quit; returns once the alert is closed.
    std::function<void(const std::string& title, const std::string& message)> reportFailure;
    // The remote-database hub: takes the stored accounts and the current one.
    std::function<void()> setUpAccounts;
    // The remote-database hub: fetches the data-set list; throws its failure.
    std::function<void()> fetchDataSets;

    // The steps on the local files, replaceable for tests of their failures.
    std::function<void()> setUpAppInfo;
    std::function<void()> updateHKConfigs;
    std::function<bool()> databaseExists;
    std::function<void()> setUpDatabase;
    // Connects the user's database and migrates it.
    std::function<ReferenceMigrationResult()> connectAndMigrate;
    // The running application's build number.
    int64_t buildNumber;

    Outcome run();

    // What the application records when it ends: the build number of the
    // build text (a decimal integer) into "lastVersion", unless the text is
    // no number or the stored one is higher.
    static void recordVersion(PreferenceManager& preferences, std::string_view buildText);

  private:
    void report(const std::string& title, const std::string& message);
    Outcome needResources(std::string_view reason);

    PreferenceManager& preferences_;
};

} // namespace Corvale
