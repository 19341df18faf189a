#pragma once
// The model of the resource-fetch window: fetches the file list and the
// digest manifest from the resources host, downloads every listed file into a
// fresh temporary directory (streamed to disk and hashed), checks the digests,
// installs "reference.sqlite" as or into the user's reference database,
// removes the directory and restarts the application. It publishes a phase,
// a status line and a progress fraction; observers are told of each change on
// the thread that made it (the fetch runs off the GUI thread). One run at a
// time: a fetch() during another is refused. Every failure of the fetch is a
// FetchResourcesError whose text becomes the status line.
//
// Listed names are relative paths; one that is absolute or holds "..", ".",
// an empty segment, a backslash or a control character fails the run with
// badDestination before anything is written. "reference.sqlite" is installed
// only when the manifest lists its digest and it matches.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/resources/AppResources.hpp"

namespace Corvale {

class FetchResourcesViewModel {
  public:
    enum class Phase { preparing, fetching, installing, finishing, failing };

    struct State {
        bool fetchedRessources = false;
        Phase phase = Phase::preparing;
        std::string action;
        double progress = 0;
    };

    // `temporaryDirectory`: where the download directories are made (the
    // system's temporary directory by default).
    explicit FetchResourcesViewModel(AppResources appResources,
                                     std::optional<std::filesystem::path> temporaryDirectory = std::nullopt);

    State state() const;
    void setPhase(Phase phase);
    // Called after every change of the state, on the changing thread.
    void setObserver(std::function<void(const State&)> observer);
    // What restart() does; by default the executable is started again with
    // its arguments and this process exits.
    void setRestartHandler(std::function<void()> handler);

    // The whole run; false (and nothing done) when a run is going already.
    bool fetch();
    // Stops a running fetch: the transfer in flight ends, no further file is requested.
    void cancel();
    void restart();

    std::filesystem::path fetchResources();
    std::vector<std::string> fetchRemoteFileList(const std::string& host);
    std::map<std::string, std::string> fetchHashManifest(const std::string& host);
    std::vector<uint8_t> fetchData(const std::string& url);
    bool install();
    void cleanUpTemporaryResources(const std::filesystem::path& directory);

    std::optional<std::filesystem::path> resources() const;
    std::vector<std::string> resourcesToFetch() const;

    // Whether a listed name may become a path below the download directory.
    static bool isSafeName(const std::string& name);

  private:
    template <typename Change> void change(Change&& body);
    void downloadFile(const std::string& url, const std::filesystem::path& directory, const std::string& name,
                      const std::optional<std::string>& expectedDigest);

    mutable std::mutex mutex_;
    State state_;
    AppResources appResources_;
    std::optional<std::filesystem::path> resources_;
    std::filesystem::path temporaryDirectory_;
    std::function<void(const State&)> observer_;
    std::function<void()> restartHandler_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancelled_{false};
};

} // namespace Corvale
