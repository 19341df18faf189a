/*
 * Drives a run from host check to restart: fetch() calls fetchResources(), which settles the
 * names, reads the digests and fills a fresh directory through downloadFile(); the directory then
 * passes through resources_ to install(). Lower layers turn failures into FetchResourcesError, and
 * fetch() alone makes them a status text and a failing phase. State goes out through change(),
 * which notifies the observer after releasing mutex_. Two atomics steer the run: running_ admits
 * one at a time, and cancelled_ is shared with the transports so that cancel() works from another
 * thread.
 */
#include "app/resources/FetchResourcesViewModel.hpp"

#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <unistd.h>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "Support/core/errors/Logging.hpp"
#include "Support/core/values/UUID.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/resources/FetchHTTPResponseStatus.hpp"
#include "app/resources/FetchResourcesError.hpp"
#include "app/resources/ResourceTransport.hpp"
#include "remote-client/query/HaldenQueryError.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace Corvale {
namespace {

using C = FetchResourcesError::Case;

constexpr auto log = Support::namedLogger<"FetchResourcesViewModel">;

// An exception_ptr can be examined only by rethrowing it, hence the throw and catch inside one
// function. A bad HTTP status also arrives as urlSessionError, but its underlying error is not a
// URLError, so it ends in the catch-all and counts as an ordinary failure.
bool isCancellation(const FetchResourcesError& error) {
    if (error.errorCase() != C::urlSessionError || !error.underlyingError()) return false;
    try {
        std::rethrow_exception(error.underlyingError());
    } catch (const HaldenQuery::URLError& e) {
        return e.code() == ResourceTransport::cancelledCode();
    } catch (...) {
        return false;
    }
}

// Has the same shape as the error of a transfer aborted midway, so isCancellation() recognises a
// stop between two files as well.
FetchResourcesError cancellation() {
    return FetchResourcesError::wrapping(C::urlSessionError, std::make_exception_ptr(HaldenQuery::URLError(
                                                                 ResourceTransport::cancelledCode(), "cancelled")));
}

// The host as an https URL without trailing slash; badSource for none or another scheme.
std::string checkedHost(const std::optional<std::string>& host) {
    if (!host || host->size() <= 8) throw FetchResourcesError(C::badSource);
    // Only this copy is lower-cased for the comparison; the host is returned in the letter case it
    // was given.
    std::string scheme = host->substr(0, 8);
    for (auto& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "https://") throw FetchResourcesError(C::badSource);
    std::string text = *host;
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// host + "/" + the name with each segment percent-encoded.
std::string fileURL(const std::string& host, const std::string& name) {
    std::string url = host;
    size_t start = 0;
    // The slashes are kept as separators and only the text between them is escaped: "maps/a
    // b.json" gives host + "/maps/a%20b.json". Escaping the whole name at once would turn its
    // slashes into %2F.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string segment = name.substr(start, end - start);
        char* escaped = curl_easy_escape(nullptr, segment.c_str(), int(segment.size()));
        url += "/";
        url += escaped ? escaped : "";
        curl_free(escaped);
        start = end + 1;
    }
    return url;
}

std::string listText(const std::vector<std::string>& list) { return nlohmann::json(list).dump(); }

void defaultRestart() {
    std::vector<std::string> arguments;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    // The kernel ends each argument in this file with a zero byte, so splitting there restores
    // arguments that contain spaces or newlines.
    for (std::string argument; std::getline(cmdline, argument, '\0');)
        arguments.push_back(argument);
    std::vector<char*> argv;
    // The pointers refer to the strings' own buffers, so the argument list must be complete before
    // this loop; a later push_back could move the strings and leave the pointers dangling.
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        log()->error("Failed to relaunch the application");
    std::exit(0);
}

} // namespace

FetchResourcesViewModel::FetchResourcesViewModel(AppResources appResources, std::optional<fs::path> temporaryDirectory)
    : appResources_(std::move(appResources)),
      temporaryDirectory_(temporaryDirectory ? *temporaryDirectory : fs::temp_directory_path()),
      restartHandler_(&defaultRestart) {}

// Applies one edit to the state and publishes the result. The edit runs with mutex_ held, so it
// must not call a method that locks it again, such as state(). The snapshot and the observer are
// copied under the same lock and used after it is released, which lets an observer call back into
// the model without deadlock.
template <typename Change> void FetchResourcesViewModel::change(Change&& body) {
    State copy;
    std::function<void(const State&)> observer;
    {
        std::scoped_lock lock(mutex_);
        body(state_);
        copy = state_;
        observer = observer_;
    }
    if (observer) observer(copy);
}

FetchResourcesViewModel::State FetchResourcesViewModel::state() const {
    std::scoped_lock lock(mutex_);
    return state_;
}

void FetchResourcesViewModel::setPhase(Phase phase) {
    change([&](State& s) { s.phase = phase; });
}

// The new observer is not given the current state; it first hears of the next change. As change()
// calls a copy outside the lock, a replaced observer may still be running when this returns, so
// what it captured must outlive that call.
void FetchResourcesViewModel::setObserver(std::function<void(const State&)> observer) {
    std::scoped_lock lock(mutex_);
    observer_ = std::move(observer);
}

// An empty handler is accepted and turns restart() into a no-op.
void FetchResourcesViewModel::setRestartHandler(std::function<void()> handler) {
    std::scoped_lock lock(mutex_);
    restartHandler_ = std::move(handler);
}

std::optional<fs::path> FetchResourcesViewModel::resources() const {
    std::scoped_lock lock(mutex_);
    return resources_;
}

std::vector<std::string> FetchResourcesViewModel::resourcesToFetch() const {
    std::scoped_lock lock(mutex_);
    return appResources_.resourcesToFetch;
}

// Raises a flag and returns without waiting. The flag is read before each file and by the transfer
// in progress, but not by install(), so a cancel that comes after the last download does not stop
// the installation.
void FetchResourcesViewModel::cancel() { cancelled_.store(true); }

bool FetchResourcesViewModel::isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 names, would be
    // negative and be taken for control characters.
    for (const char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is noticed: for "a/" the second round starts
    // at 2, equal to the size, and finds an empty segment. Segments are compared whole, so "a..b"
    // passes while "a/../b" does not.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view segment(name.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// The result tells whether a run took place, not whether it succeeded: a failed or cancelled run
// returns true as well, and its outcome is read from the state.
bool FetchResourcesViewModel::fetch() {
    // Testing and setting in one atomic step lets just one of two simultaneous callers through.
    if (running_.exchange(true)) return false;
    // Clears a request left from before this run; a cancel() made while nothing is running
    // therefore has no effect on the next one.
    cancelled_.store(false);
    change([](State& s) {
        s.phase = Phase::fetching;
        s.progress = 0;
    });
    std::optional<fs::path> directory;
    try {
        directory = fetchResources();
    } catch (const FetchResourcesError& error) {
        if (isCancellation(error)) {
            change([](State& s) { s.action = "Fetch cancelled"; });
            log()->info("Fetch cancelled");
        } else {
            change([&](State& s) { s.action = "Failed to fetch resources: " + error.errorDescription(); });
            log()->error("Failed to fetch resources: {}", error.errorDescription());
        }
        // Set after the text, so an observer that reacts to the failing phase already finds the
        // reason in the action.
        change([](State& s) { s.phase = Phase::failing; });
        running_.store(false);
        return true;
    }
    {
        // install() takes the directory from this field and empties it again through
        // cleanUpTemporaryResources().
        std::scoped_lock lock(mutex_);
        resources_ = directory;
    }
    if (install()) {
        {
            std::scoped_lock lock(mutex_);
            // An empty list makes a later run ask the host for its file list again.
            appResources_.resourcesToFetch.clear();
        }
        change([](State& s) {
            s.action = "Resources installed. Restarting...";
            s.fetchedRessources = true;
        });
        // Released before restart() because the default handler does not return, and a handler
        // that does may start a new run.
        running_.store(false);
        restart();
    } else {
        change([](State& s) {
            if (s.action.empty()) s.action = "Failed to install resources";
            s.phase = Phase::failing;
        });
        running_.store(false);
    }
    return true;
}

// The handler is copied out and called without the lock, so it may use the model itself.
void FetchResourcesViewModel::restart() {
    std::function<void()> handler;
    {
        std::scoped_lock lock(mutex_);
        handler = restartHandler_;
    }
    if (handler) handler();
}

// Yields a directory holding every listed file, or throws with nothing left of it. The host is
// checked before any request, and all names before the directory is made, so one unacceptable name
// stops the run before the first download.
fs::path FetchResourcesViewModel::fetchResources() {
    log()->info("Need to fetch app resources");
    const std::string host = checkedHost(appResources_.resourcesHost);
    std::vector<std::string> names = resourcesToFetch();
    // A list supplied by the application takes precedence; the host's own list is requested only
    // when there is none. The digests are fetched in both cases.
    if (names.empty()) {
        names = fetchRemoteFileList(host);
        if (names.empty())
            throw FetchResourcesError::wrapping(C::failedWrite,
                                                std::make_exception_ptr(DomainError("No remote files found", 0)));
        {
            std::scoped_lock lock(mutex_);
            appResources_.resourcesToFetch = names;
        }
        log()->info("Updated resourcesToFetch from remote manifest: {}", listText(names));
    }
    const auto manifest = fetchHashManifest(host);
    for (const auto& name : names)
        if (!isSafeName(name)) throw FetchResourcesError(C::badDestination);
    const size_t count = names.size();

    // The random part gives each run its own directory, apart from the remains of an earlier one.
    const fs::path directory = temporaryDirectory_ / ("resources-" + Support::UUID().uuidString());
    try {
        fs::create_directories(directory);
    } catch (...) {
        throw FetchResourcesError::wrapping(C::failedWrite, std::current_exception());
    }
    try {
        for (size_t i = 0; i < count; ++i) {
            if (cancelled_.load()) throw cancellation();
            const std::string& name = names[i];
            change([&](State& s) { s.action = "Fetching " + name + "..."; });
            std::optional<std::string> expected;
            // A name without an entry leaves this empty, and downloadFile() then accepts the file
            // unchecked, except for the database.
            if (const auto entry = manifest.find(name); entry != manifest.end()) expected = entry->second;
            downloadFile(fileURL(host, name), directory, name, expected);
            // Progress counts finished files, not bytes: with four files it goes 0.25, 0.5, 0.75,
            // 1, whatever their sizes.
            change([&](State& s) { s.progress = double(i + 1) / double(count); });
        }
    } catch (...) {
        std::error_code ignored;
        // The error_code overload does not report a failed removal by throwing, so the original
        // error is the one rethrown below.
        fs::remove_all(directory, ignored);
        throw;
    }
    change([](State& s) { s.progress = 1; });
    return directory;
}

// Downloads under a temporary name, then moves the file into place and checks its digest. On
// failure the partial file may stay behind, because fetchResources() removes the whole directory
// anyway.
void FetchResourcesViewModel::downloadFile(const std::string& url, const fs::path& directory, const std::string& name,
                                           const std::optional<std::string>& expectedDigest) {
    const ResourceTransport transport(appResources_.resourcesCAFile, cancelled_);
    // Lies in the download directory itself, so the later rename stays on one file system and need
    // not copy.
    const fs::path partial = directory / (".partial-" + Support::UUID().uuidString());
    ResourceTransport::FileAnswer answer;
    try {
        answer = transport.download(url, partial);
    } catch (const HaldenQuery::URLError&) {
        // Keeps network trouble apart from disk trouble: a URLError becomes urlSessionError, which
        // may prove to be a cancellation, while anything else, such as a full disk, becomes
        // failedWrite.
        throw FetchResourcesError::wrapping(C::urlSessionError, std::current_exception());
    } catch (...) {
        throw FetchResourcesError::wrapping(C::failedWrite, std::current_exception());
    }
    // The transport saves the body of an error page like any other, so the status has to be
    // checked before the file is used.
    if (answer.status != 200) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw FetchResourcesError::wrapping(C::urlSessionError,
                                            std::make_exception_ptr(FetchResourcesError(C::badResponse)));
    }
    const fs::path destination = directory / name;
    try {
        // Listed names may contain folders, which do not exist yet in the fresh directory.
        fs::create_directories(destination.parent_path());
        std::error_code ignored;
        // Makes way for a name listed twice, where the later download wins, and for a directory at
        // that path, which a rename could not replace with a file.
        fs::remove_all(destination, ignored);
        fs::rename(partial, destination);
        // The database is installed only with its digest listed and matching.
        const bool mustMatch = expectedDigest || name == "reference.sqlite";
        if (mustMatch) {
            std::string wanted = expectedDigest.value_or("");
            // The computed digest is in lower case, so an upper-case manifest entry must be
            // converted before the comparison.
            for (auto& c : wanted)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (wanted != answer.sha256) {
                fs::remove(destination, ignored);
                throw FetchResourcesError::wrapping(
                    C::failedWrite, std::make_exception_ptr(DomainError("Hash mismatch for " + name, 0)));
            }
        }
    } catch (...) {
        throw FetchResourcesError::wrapping(C::failedWrite, std::current_exception());
    }
}

// Expects a JSON array of strings; any other shape is a decodingError. Errors of the request
// itself arise outside the try block and pass through unchanged. The names are not vetted here but
// in fetchResources().
std::vector<std::string> FetchResourcesViewModel::fetchRemoteFileList(const std::string& host) {
    const std::string url = host + "/files.json";
    log()->info("Fetching remote file list from {}", url);
    const auto data = fetchData(url);
    std::vector<std::string> list;
    try {
        list = nlohmann::json::parse(data.begin(), data.end()).get<std::vector<std::string>>();
    } catch (...) {
        throw FetchResourcesError::wrapping(C::decodingError, std::current_exception());
    }
    log()->info("Remote file list: {}", listText(list));
    return list;
}

// Expects a JSON object that maps each name, spelled as in the file list, to its digest. A single
// value that is not a string fails the whole manifest.
std::map<std::string, std::string> FetchResourcesViewModel::fetchHashManifest(const std::string& host) {
    const std::string url = host + "/manifest.json";
    log()->info("Fetching hash manifest from {}", url);
    const auto data = fetchData(url);
    std::map<std::string, std::string> manifest;
    try {
        manifest = nlohmann::json::parse(data.begin(), data.end()).get<std::map<std::string, std::string>>();
    } catch (...) {
        throw FetchResourcesError::wrapping(C::decodingError, std::current_exception());
    }
    log()->info("Hash manifest: {}", nlohmann::json(manifest).dump());
    return manifest;
}

std::vector<uint8_t> FetchResourcesViewModel::fetchData(const std::string& url) {
    const ResourceTransport transport(appResources_.resourcesCAFile, cancelled_);
    ResourceTransport::DataAnswer answer;
    try {
        answer = transport.getData(url);
    } catch (...) {
        throw FetchResourcesError::wrapping(C::urlSessionError, std::current_exception());
    }
    // An empty body of a failing status counts as none.
    std::optional<std::vector<uint8_t>> body;
    // A 204 without content thus yields an empty but present body, a 500 without content yields
    // none, and a 500 with text keeps its text for the check.
    if (!answer.body.empty() || (answer.status >= 200 && answer.status <= 299)) body = std::move(answer.body);
    // The check answers with either an error or the bytes; the error is thrown here so that
    // callers deal with exceptions only.
    auto result = FetchHTTPResponseStatus::check(answer.status, body);
    if (auto* error = std::get_if<FetchResourcesError>(&result)) throw *error;
    return std::get<std::vector<uint8_t>>(std::move(result));
}

// Updates the user's database if there is one and creates it from the downloaded file otherwise. A
// failure is written to the action and reported as false rather than thrown, which lets the
// cleanup below run in both cases.
bool FetchResourcesViewModel::install() {
    const auto directory = resources();
    if (!directory) {
        log()->info("No resources to install");
        change([](State& s) { s.action = "No resources to install"; });
        return false;
    }
    log()->info("Installing app resources from {}", directory->string());
    change([](State& s) { s.phase = Phase::installing; });
    const fs::path source = *directory / "reference.sqlite";
    bool installed = false;
    const auto& database = AppDatabase::shared();
    if (database->databaseExists()) {
        try {
            database->updateUserDatabase(source);
            installed = true;
        } catch (const std::exception& error) {
            log()->info("Failed to update user's reference database: {}", error.what());
            change([&](State& s) {
                s.action = std::string("Failed to update user's reference database: ") + error.what();
            });
        }
    } else {
        try {
            AppDatabase::createDefaultDatabase(source, true);
            installed = true;
        } catch (const std::exception& error) {
            log()->info("Failed to install reference database: {}", error.what());
            change([&](State& s) { s.action = std::string("Failed to install reference database: ") + error.what(); });
        }
    }
    // Must follow the database work, since the source file lies in this directory.
    cleanUpTemporaryResources(*directory);
    return installed;
}

// A failed removal is only logged and does not change the outcome of the installation. The stored
// path is dropped regardless, so a second install() finds nothing to install.
void FetchResourcesViewModel::cleanUpTemporaryResources(const fs::path& directory) {
    std::error_code error;
    if (fs::exists(directory, error)) {
        fs::remove_all(directory, error);
        if (error)
            log()->error("Failed to clean up temporary resources at {}: {}", directory.string(), error.message());
        else
            log()->info("Cleaned up temporary resources at {}", directory.string());
    }
    std::scoped_lock lock(mutex_);
    resources_.reset();
}

} // namespace Corvale
