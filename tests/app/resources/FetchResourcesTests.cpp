/*
 * Runs the whole resource download against a real HTTPS server on the loopback interface, from the
 * file list to the installed database. The fixture makes a certificate, starts the server and
 * prepares a database with its digest; a test then fills the server's answer table, builds the
 * view model and calls `fetch`, which returns after the run has ended. Results are read from the
 * model's state, the server's request log and the bytes of the user's database. Answers and
 * changes to the resources must be in place before the model is built and run. A table of failing
 * runs checks that the old database survives each of them.
 */
#include <httplib.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "../database/ReferenceFiles.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/resources/FetchResourcesViewModel.hpp"

using namespace Corvale;
namespace fs = std::filesystem;

namespace {

using Phase = FetchResourcesViewModel::Phase;

// A self-signed certificate for 127.0.0.1 (or another name), made by openssl.
void makeCertificate(const fs::path& directory, const std::string& name, const std::string& subjectAltName) {
    // The certificate signs itself, so its .pem file serves both as the server's certificate and
    // as the client's CA file. `-nodes` leaves the key without a passphrase, which the server
    // could not supply. The host is matched against `subjectAltName`, not against the name in the
    // subject.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + name +
                                " -addext subjectAltName=" + subjectAltName + " -keyout '" +
                                (directory / (name + ".key")).string() + "' -out '" +
                                (directory / (name + ".pem")).string() + "' >/dev/null 2>&1";
    // A failed assertion leaves this helper only; the calling test goes on to its next statement.
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Computed by the Python helper, so the expected digest does not depend on the hashing under test.
std::string sha256(const fs::path& file) { return ReferenceFiles::python("sha256 '" + file.string() + "'"); }

// One answer of the test server.
struct Answer {
    // Not explicit and with defaults, so that tests can write an answer as a braced list such as
    // `{200, "x"}`.
    Answer(int status = 200, std::string body = {}, std::string location = {}, std::function<void()> during = {})
        : status(status), body(std::move(body)), location(std::move(location)), during(std::move(during)) {}
    int status;
    std::string body;
    std::string location;         // a redirect
    std::function<void()> during; // run while answering
};

// An HTTPS server on 127.0.0.1 serving "/SpectrumResources/<name>" from a table.
class ResourceServer {
  public:
    ResourceServer(const fs::path& certificate, const fs::path& key) : server_(certificate.c_str(), key.c_str()) {
        // The capture takes everything after the directory, slashes included, so "a/b/c.bin" is
        // one name in the table.
        server_.Get(R"(/SpectrumResources/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            Answer answer;
            {
                // Requests are handled on the server's threads while the test may fill the table
                // or read the log. The lock covers both, and the answer is copied out so that it
                // can be used after the lock is released.
                std::scoped_lock lock(mutex_);
                const std::string name = request.matches[1];
                // Recorded before the lookup, so requests for names without an answer appear in
                // the log too.
                requests_.push_back(name);
                const auto found = answers_.find(name);
                if (found == answers_.end()) {
                    response.status = 404;
                    return;
                }
                answer = found->second;
            }
            // Runs without the lock, so the callback may itself call `serve` or `requests`, which
            // would otherwise wait for this handler forever. The client is still waiting for its
            // answer at this point.
            if (answer.during) answer.during();
            response.status = answer.status;
            if (!answer.location.empty()) response.set_header("Location", answer.location);
            response.set_content(answer.body, "application/octet-stream");
        });
        // Binding happens before the thread starts, so `port` and `host` are valid as soon as the
        // constructor returns. The system picks a free port, which lets several servers run side
        // by side.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ResourceServer() {
        // `stop` ends the listening loop and `join` waits for it. Without the join, destroying the
        // running thread would terminate the program, and the loop could still use members that
        // are being destroyed.
        server_.stop();
        thread_.join();
    }
    void serve(const std::string& name, Answer answer) {
        std::scoped_lock lock(mutex_);
        answers_[name] = std::move(answer);
    }
    std::vector<std::string> requests() const {
        std::scoped_lock lock(mutex_);
        return requests_;
    }
    int port() const { return port_; }
    std::string host() const { return "https://127.0.0.1:" + std::to_string(port_) + "/SpectrumResources"; }

  private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
    // Mutable because the const `requests` has to lock it as well.
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
};

// Owns the server, the download directory and the database to be served. Tests that need an
// existing user database call `installOldDatabase` themselves; otherwise the run starts without
// one being put there.
class ResourceFetch : public ReferenceFiles::SupportDirectory {
  public:
    void SetUp() override {
        // Comes first, since every path below is built from the `root` of the base class.
        SupportDirectory::SetUp();
        AppInfo::setUp();
        makeCertificate(root, "localhost", "IP:127.0.0.1");
        server = std::make_unique<ResourceServer>(root / "localhost.pem", root / "localhost.key");
        // A directory used for nothing but downloads: once a run has ended, any entry in it is
        // something the run failed to remove.
        downloads = root / "tmp";
        fs::create_directories(downloads);
        // The database the run would install.
        shipped = root / "served.sqlite";
        ReferenceFiles::makeCurrentDatabase(shipped);
        // Bytes and digest are taken from the same finished file, so the manifest matches what the
        // server sends.
        shippedBytes = ReferenceFiles::fileBytes(shipped);
        shippedDigest = sha256(shipped);
    }
    void TearDown() override {
        // Ends the server thread before the base class tears down the directory its files lie in.
        server.reset();
        SupportDirectory::TearDown();
    }

    AppResources resources() const {
        AppResources r;
        r.resourcesHost = server->host();
        // The server's own certificate acts as the CA; a test provokes a TLS failure by replacing
        // this path.
        r.resourcesCAFile = root / "localhost.pem";
        return r;
    }
    // An older database as the user's.
    void installOldDatabase() {
        ReferenceFiles::makeCurrentDatabase(userFile());
        // Remembered so that a failed run can be shown to have left the file byte for byte as it
        // was.
        oldBytes = ReferenceFiles::fileBytes(userFile());
    }
    bool downloadDirectoriesLeft() const { return !fs::is_empty(downloads); }
    // Publishes the list and the digests but not the files. Each listed file needs its own `serve`
    // call, or the server answers 404 for it.
    void serveFiles(const std::vector<std::string>& names, const std::map<std::string, std::string>& digests) {
        server->serve("files.json", {200, nlohmann::json(names).dump()});
        server->serve("manifest.json", {200, nlohmann::json(digests).dump()});
    }

    fs::path directory() const { return root; }

    std::unique_ptr<ResourceServer> server;
    fs::path downloads;
    fs::path shipped;
    std::string shippedBytes;
    std::string shippedDigest;
    std::string oldBytes;
};

TEST_F(ResourceFetch, InstallsTheDatabaseAndRestarts) {
    // "a/b/c.bin" has no digest in the manifest and is accepted all the same, and its name shows
    // that subdirectories are allowed.
    serveFiles({"reference.sqlite", "a/b/c.bin"}, {{"reference.sqlite", shippedDigest}});
    server->serve("reference.sqlite", {200, shippedBytes});
    server->serve("a/b/c.bin", {200, "other"});
    FetchResourcesViewModel model(resources(), downloads);
    std::atomic<int> restarts = 0;
    model.setRestartHandler([&] { ++restarts; });
    // The return value says that the run was started, not that it succeeded; the failing runs
    // below get true as well. Success has to be read from the state.
    ASSERT_TRUE(model.fetch());
    const auto state = model.state();
    EXPECT_EQ(state.action, "Resources installed. Restarting...");
    EXPECT_TRUE(state.fetchedRessources);
    // A finished run stays in the installing phase, with the restart as its last step.
    EXPECT_EQ(state.phase, Phase::installing);
    EXPECT_EQ(state.progress, 1.0);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(model.resources());
    EXPECT_TRUE(model.resourcesToFetch().empty());
    // With no earlier user database the download arrives unchanged, so the bytes can be compared
    // directly.
    EXPECT_EQ(ReferenceFiles::fileBytes(userFile()), shippedBytes);
    EXPECT_FALSE(downloadDirectoriesLeft());
    // The list comes first, then the manifest, then the files one by one in the order of the list.
    EXPECT_EQ(server->requests(),
              (std::vector<std::string>{"files.json", "manifest.json", "reference.sqlite", "a/b/c.bin"}));
}

// A run that must fail: what the server answers, the status line it must end
// with (or begin with, for texts that carry libcurl's wording) and the
// progress it must stop at; the user's database stays byte for byte.
struct FailingRun {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Called before the model exists. It can change the server through the fixture and the
    // resources through the second argument.
    std::function<void(ResourceFetch&, AppResources&)> prepare;
    std::string action;
    bool prefixOnly = false;
    // The share of files completed before the failure, for example 1/3 when the second of three is
    // refused.
    double progress = 0;
};

const std::string fetchFailed = "Failed to fetch resources: ";
// Appears twice in a row for digest mismatches, because that error is wrapped once more on its way
// up.
const std::string writeFailed = "Failed to write temporary files: ";

class FailingFetch : public ResourceFetch, public ::testing::WithParamInterface<FailingRun> {};

// Every name gets a good answer, so a refusal comes from the name itself and not from a missing
// file.
void plainList(ResourceFetch& f, const std::vector<std::string>& names) {
    f.serveFiles(names, {});
    for (const auto& name : names)
        f.server->serve(name, {200, "x"});
}

TEST_P(FailingFetch, LeavesTheOldDatabase) {
    const auto& run = GetParam();
    installOldDatabase();
    auto r = resources();
    // Has to run before the model is constructed, as the model is built from `r`.
    run.prepare(*this, r);
    FetchResourcesViewModel model(r, downloads);
    bool restarted = false;
    model.setRestartHandler([&] { restarted = true; });
    ASSERT_TRUE(model.fetch());
    const auto state = model.state();
    if (run.prefixOnly)
        EXPECT_EQ(state.action.substr(0, run.action.size()), run.action) << state.action;
    else
        EXPECT_EQ(state.action, run.action);
    EXPECT_EQ(state.phase, Phase::failing);
    EXPECT_DOUBLE_EQ(state.progress, run.progress);
    EXPECT_FALSE(state.fetchedRessources);
    // A failed run must not restart the application.
    EXPECT_FALSE(restarted);
    EXPECT_EQ(ReferenceFiles::fileBytes(userFile()), oldBytes);
    EXPECT_FALSE(downloadDirectoriesLeft());
}

std::function<void(ResourceFetch&, AppResources&)> listAnswered(Answer answer) {
    // Copies the answer into the closure, which is called long after this function has returned.
    return [answer](ResourceFetch& f, AppResources&) { f.server->serve("files.json", answer); };
}
// A file download is stricter than the general status check: 204 and 206 lie in the success range,
// but neither brings a complete file, so both have to fail.
std::function<void(ResourceFetch&, AppResources&)> downloadAnswered(int status) {
    return [status](ResourceFetch& f, AppResources&) {
        auto& t = f;
        t.serveFiles({"one.bin"}, {});
        t.server->serve("one.bin", {status, "partial"});
    };
}
std::function<void(ResourceFetch&, AppResources&)> names(std::vector<std::string> list) {
    return [list](ResourceFetch& f, AppResources&) { plainList(f, list); };
}

// The cases follow the course of a run: address and TLS, names that would leave the download
// directory or are malformed, answers to the list request, then digests and the database itself.
// The names are refused with a destination error, although the server would deliver each of them.
INSTANTIATE_TEST_SUITE_P(
    Runs, FailingFetch,
    ::testing::Values(
        FailingRun{"plainHTTP",
                   [](ResourceFetch& f, AppResources& r) {
                       auto& t = f;
                       // Reaches the same port without TLS. The address is refused for its scheme,
                       // with the same text as a missing host.
                       r.resourcesHost = "http://127.0.0.1:" + std::to_string(t.server->port()) + "/SpectrumResources";
                   },
                   fetchFailed + "The source is invalid or not readable."},
        FailingRun{"noHost", [](ResourceFetch&, AppResources& r) { r.resourcesHost.reset(); },
                   fetchFailed + "The source is invalid or not readable."},
        FailingRun{
            "redirectToHTTP",
            [](ResourceFetch& f, AppResources&) {
                auto& t = f;
                // The first request is made over HTTPS and the redirect leads to plain HTTP, so
                // the scheme has to be checked again when a redirect is followed.
                t.server->serve("files.json", {302, "", "http://127.0.0.1:" + std::to_string(t.server->port()) + "/x"});
            },
            fetchFailed + "The resource could not be loaded because it requires a secure connection", true},
        FailingRun{"untrustedCertificate",
                   [](ResourceFetch& f, AppResources& r) {
                       auto& t = f;
                       // Names the same host as the server's certificate but has another key, so
                       // the host would match and the missing link to the CA is what fails.
                       makeCertificate(t.directory(), "stranger", "IP:127.0.0.1");
                       r.resourcesCAFile = t.directory() / "stranger.pem";
                   },
                   fetchFailed + "The certificate for this server is invalid", true},
        FailingRun{"parentName", names({"../x"}), fetchFailed + "The destination is invalid or not writable."},
        FailingRun{"escapingName", names({"a/../../x"}), fetchFailed + "The destination is invalid or not writable."},
        FailingRun{"absoluteName",
                   [](ResourceFetch& f, AppResources&) { plainList(f, {(f.directory() / "absolute").string()}); },
                   fetchFailed + "The destination is invalid or not writable."},
        FailingRun{"dotName", names({"a/./b"}), fetchFailed + "The destination is invalid or not writable."},
        FailingRun{"emptySegment", names({"a//b"}), fetchFailed + "The destination is invalid or not writable."},
        FailingRun{"backslash", names({"a\\b"}), fetchFailed + "The destination is invalid or not writable."},
        FailingRun{"controlCharacter", names({"a\nb"}), fetchFailed + "The destination is invalid or not writable."},
        FailingRun{"emptyList", listAnswered({200, "[]"}),
                   fetchFailed + writeFailed + "The operation couldn’t be completed. (No remote files found error 0.)"},
        FailingRun{"noContentDownload", downloadAnswered(204),
                   fetchFailed + "Server returned an unsuccessful response."},
        FailingRun{"partialDownload", downloadAnswered(206), fetchFailed + "Server returned an unsuccessful response."},
        FailingRun{"unauthorized", listAnswered({401, R"({"reason":"Unauthorized"})"}),
                   fetchFailed + "Anauthorized Server Access"},
        FailingRun{"otherReason", listAnswered({401, R"({"reason":"unauthorized"})"}),
                   fetchFailed + "Server error: unauthorized"},
        FailingRun{"notFound", listAnswered({404, "gone"}), fetchFailed + "Not found"},
        FailingRun{"teapot", listAnswered({418, "not json"}), fetchFailed + "Data decoding error: ", true},
        FailingRun{"serverError", listAnswered({500, "{}"}), fetchFailed + "Internal server error: Don't know yet"},
        FailingRun{"unlistedCode", listAnswered({599, ""}), fetchFailed + "Received HTTP error: "},
        FailingRun{"notAList", listAnswered({200, R"({"a":1})"}), fetchFailed + "Failed to decode the data: ", true},
        FailingRun{"mismatchOnSecondOfThree",
                   [](ResourceFetch& f, AppResources&) {
                       auto& t = f;
                       // "a.bin" has no digest and passes, "b.bin" has one that cannot match. One
                       // of three files is complete by then, hence the progress of 1/3.
                       t.serveFiles({"a.bin", "b.bin", "reference.sqlite"},
                                    {{"b.bin", "00"}, {"reference.sqlite", t.shippedDigest}});
                       t.server->serve("a.bin", {200, "a"});
                       t.server->serve("b.bin", {200, "b"});
                       t.server->serve("reference.sqlite", {200, t.shippedBytes});
                   },
                   fetchFailed + writeFailed + writeFailed +
                       "The operation couldn’t be completed. (Hash mismatch for b.bin error 0.)",
                   false, 1.0 / 3.0},
        FailingRun{"damagedDatabase",
                   [](ResourceFetch& f, AppResources&) {
                       auto& t = f;
                       const std::string junk(8192, 'j');
                       const auto junkFile = t.directory() / "junk.bin";
                       std::ofstream(junkFile, std::ios::binary) << junk;
                       // The digest is that of the junk, so the file passes the hash check and the
                       // failure comes from SQLite when the file is used as a database. The
                       // download is complete by then: progress is 1.0 and the text lacks the
                       // fetch prefix.
                       t.serveFiles({"reference.sqlite"}, {{"reference.sqlite", sha256(junkFile)}});
                       t.server->serve("reference.sqlite", {200, junk});
                   },
                   "Failed to update user's reference database: SQLite error 26: file is not a database", true, 1.0},
        FailingRun{"databaseWithoutDigest",
                   [](ResourceFetch& f, AppResources&) {
                       auto& t = f;
                       // The bytes are correct, but no digest is listed. Other files may lack one,
                       // the reference database may not.
                       t.serveFiles({"reference.sqlite"}, {});
                       t.server->serve("reference.sqlite", {200, t.shippedBytes});
                   },
                   fetchFailed + writeFailed + writeFailed +
                       "The operation couldn’t be completed. (Hash mismatch for reference.sqlite error 0.)"}),
    [](const ::testing::TestParamInfo<FailingRun>& info) { return std::string(info.param.name); });

TEST_F(ResourceFetch, AnExistingDatabaseReceivesTheDownloadedDefaults) {
    installOldDatabase();
    // A download whose default line catalog the user's file lacks.
    const auto served = directory() / "with-catalog.sqlite";
    // The callback adds a default catalog while the database is being made, so it is part of the
    // file before its digest is taken below.
    ReferenceFiles::makeCurrentDatabase(served, [](const Support::MockAppDataBase& database) {
        auto catalog = std::make_shared<Chemistry::LineTypeLibrary>();
        catalog->setName("Shipped");
        catalog->setIsDefault(true);
        Chemistry::LineTypeLibraryTable::insert(*catalog, *database.connection());
    });
    serveFiles({"reference.sqlite"}, {{"reference.sqlite", sha256(served)}});
    server->serve("reference.sqlite", {200, ReferenceFiles::fileBytes(served)});
    FetchResourcesViewModel model(resources(), downloads);
    model.setRestartHandler([] {});
    model.fetch();
    EXPECT_TRUE(model.state().fetchedRessources) << model.state().action;
    SQLite::Database user(userFile().string());
    const auto catalogs = Chemistry::LineTypeLibraryTable::queryAll(user);
    // An assertion, because the next line reads the first element. The catalog has to arrive
    // exactly once.
    ASSERT_EQ(catalogs.size(), 1u);
    EXPECT_EQ(catalogs[0].library->name(), "Shipped");
    EXPECT_FALSE(downloadDirectoriesLeft());
}

TEST_F(ResourceFetch, ALargeFileIsHashedWhole) {
    // 9 MiB and 123 bytes make 9437307 bytes, which is no multiple of a usual block size, so
    // hashing in blocks has to include a short last one.
    std::string big(9 * 1024 * 1024 + 123, '\0');
    // Varied content makes a skipped, repeated or swapped block change the digest; a file of equal
    // bytes could hide a swap.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 2654435761u) >> 13);
    const auto bigFile = directory() / "big.bin";
    std::ofstream(bigFile, std::ios::binary) << big;
    serveFiles({"big.bin", "reference.sqlite"}, {{"big.bin", sha256(bigFile)}, {"reference.sqlite", shippedDigest}});
    server->serve("big.bin", {200, big});
    server->serve("reference.sqlite", {200, shippedBytes});
    FetchResourcesViewModel model(resources(), downloads);
    model.setRestartHandler([] {});
    model.fetch();
    EXPECT_TRUE(model.state().fetchedRessources) << model.state().action;
}

TEST_F(ResourceFetch, MismatchStopsBeforeTheThirdFile) {
    installOldDatabase();
    serveFiles({"a.bin", "b.bin", "c.bin"}, {{"b.bin", "00"}});
    server->serve("a.bin", {200, "a"});
    server->serve("b.bin", {200, "b"});
    server->serve("c.bin", {200, "c"});
    FetchResourcesViewModel model(resources(), downloads);
    model.fetch();
    // "c.bin" is missing from the log although the server offers it: each file is checked right
    // after its download, not all of them at the end.
    EXPECT_EQ(server->requests(), (std::vector<std::string>{"files.json", "manifest.json", "a.bin", "b.bin"}));
}

TEST_F(ResourceFetch, ACancelledRunReadsFetchCancelledAndRefusesASecondRun) {
    installOldDatabase();
    FetchResourcesViewModel model(resources(), downloads);
    // Starts as true so that the expectation below holds only if the callback has run and was
    // refused.
    bool secondRun = true;
    serveFiles({"a.bin", "reference.sqlite"}, {{"reference.sqlite", shippedDigest}});
    // The callback runs on a server thread while the first `fetch` waits for "a.bin". The second
    // `fetch` comes before `cancel`, so it meets a run that is still active and returns false at
    // once. The locals captured by reference stay alive because the outer `fetch` has not returned
    // yet.
    server->serve("a.bin", {200, "a", "", [&] {
                                secondRun = model.fetch();
                                model.cancel();
                            }});
    server->serve("reference.sqlite", {200, shippedBytes});
    ASSERT_TRUE(model.fetch());
    EXPECT_FALSE(secondRun);
    EXPECT_EQ(model.state().action, "Fetch cancelled");
    EXPECT_EQ(model.state().phase, Phase::failing);
    EXPECT_EQ(ReferenceFiles::fileBytes(userFile()), oldBytes);
    EXPECT_FALSE(downloadDirectoriesLeft());
}

TEST_F(ResourceFetch, AGivenListIsUsedAndTheManifestStillRequested) {
    serveFiles({"ignored"}, {{"reference.sqlite", shippedDigest}});
    server->serve("reference.sqlite", {200, shippedBytes});
    auto r = resources();
    // A list set in the resources replaces the one on the server: "files.json" is available here
    // but is not requested. The manifest still is, as the database needs its digest.
    r.resourcesToFetch = {"reference.sqlite"};
    FetchResourcesViewModel model(r, downloads);
    model.setRestartHandler([] {});
    model.fetch();
    EXPECT_EQ(server->requests(), (std::vector<std::string>{"manifest.json", "reference.sqlite"}));
    EXPECT_TRUE(model.state().fetchedRessources);
}

TEST_F(ResourceFetch, AnUpperCaseDigestIsAccepted) {
    // The manifest may write its hex digits in either case; a plain comparison with a lower-case
    // digest would reject this one.
    std::string upper = shippedDigest;
    for (auto& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    serveFiles({"reference.sqlite"}, {{"reference.sqlite", upper}});
    server->serve("reference.sqlite", {200, shippedBytes});
    FetchResourcesViewModel model(resources(), downloads);
    model.setRestartHandler([] {});
    model.fetch();
    EXPECT_TRUE(model.state().fetchedRessources) << model.state().action;
}

} // namespace

namespace {

TEST_F(ResourceFetch, ACertificateForAnotherHostIsRefused) {
    installOldDatabase();
    // The certificate is also used as the CA file below, so the chain is accepted and the wrong
    // host name is the one reason left to refuse it.
    makeCertificate(directory(), "elsewhere", "DNS:wrong.invalid");
    // A second server next to the fixture's, on a port of its own; its destructor stops it at the
    // end of the test.
    ResourceServer other(directory() / "elsewhere.pem", directory() / "elsewhere.key");
    other.serve("files.json", {200, "[\"reference.sqlite\"]"});
    auto r = resources();
    r.resourcesHost = other.host();
    r.resourcesCAFile = directory() / "elsewhere.pem";
    FetchResourcesViewModel model(r, downloads);
    model.fetch();
    const std::string expected = "Failed to fetch resources: The certificate for this server is invalid";
    EXPECT_EQ(model.state().action.substr(0, expected.size()), expected) << model.state().action;
    // The connection ends during the TLS handshake, so no HTTP request gets through to the
    // handler.
    EXPECT_TRUE(other.requests().empty());
    EXPECT_EQ(ReferenceFiles::fileBytes(userFile()), oldBytes);
}

} // namespace
