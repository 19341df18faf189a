/*
 * Runs an HTTP or HTTPS server on a free loopback port in its own thread and plays scripted
 * answers to a real client. The constructor registers the routes, binds, and returns once the loop
 * runs. Handlers then work on pool threads, sharing scripts, records and the hold state under
 * mutex_, with changed_ to wake waiters. Tests set a script before sending; the data set, packet
 * and insert routes fall back to echo, which returns the request as JSON, until theirs is set. The
 * destructor frees held handlers before it stops the loop.
 */
#include "TestServer.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Support/core/coding/CodingBase64.hpp"
#include "remote-model/HaldenRoute.hpp"

namespace HaldenQueryTests {

// Makes a self-signed certificate, valid for two days, with an unencrypted key, both in a new
// directory. The caller owns that directory and has to remove it.
ServerCertificate makeCertificate(const std::string& name) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array. The
    // pointer it returns points into the array, and the name is copied into strings before the
    // function returns.
    char pattern[] = "/tmp/halden-tls-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        throw std::runtime_error("mkdtemp failed");
    ServerCertificate certificate{dir, std::string(dir) + "/cert.pem", std::string(dir) + "/key.pem"};
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name +
                                " -addext subjectAltName=DNS:" + name + " -keyout " + certificate.keyFile +
                                " -out " + certificate.certFile + " >/dev/null 2>&1";
    // The command's output is discarded, so the exit status is the only sign of failure.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("openssl could not make the test certificate");
    return certificate;
}

TestServer::TestServer(const ServerCertificate* certificate) {
    if (certificate)
        server_ = std::make_unique<httplib::SSLServer>(certificate->certFile.c_str(), certificate->keyFile.c_str());
    else
        server_ = std::make_unique<httplib::Server>();
    // Routes are tried in the order they are registered. The specific ones come first and the two
    // "/api/.*" patterns last; moved up, those would swallow the token and data routes.
    server_->Get("/api/user/token", [this](const auto& q, auto& r) { handleToken(q, r); });
    server_->Get(R"(/status/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
        ++requests_;
        const int code = std::stoi(q.matches[1]);
        r.status = code;
        const std::string body = q.has_param("body") ? q.get_param_value("body") : std::string();
        if (!body.empty())
            r.set_content(body, "application/json");
        if (code == 302)
            r.set_header("Location", "http://127.0.0.1:1/elsewhere");
    });
    server_->Get("/hold", [this](const httplib::Request&, httplib::Response& r) {
        ++requests_;
        waitWhileHeld();
        r.set_content("released", "text/plain");
    });
    server_->Get(R"(/bytes/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
        ++requests_;
        // The provider below runs after this handler has returned, so the text is held by a shared
        // pointer that the lambda copies.
        const auto body = std::make_shared<std::string>(std::stoul(q.matches[1]), 'x');
        if (!q.has_param("chunked")) {
            r.set_content(*body, "application/octet-stream");
            return;
        }
        // offset is the number of bytes already sent. For 4000 bytes the provider writes four
        // blocks of 1000, and the fifth call finds offset 4000 and finishes.
        r.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            return sink.write(body->data() + offset, std::min<size_t>(1000, body->size() - offset));
        });
    });
    server_->Get(R"(/trickle/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
        ++requests_;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(q.matches[1]));
        r.set_chunked_content_provider("text/plain", [this, end](size_t, httplib::DataSink& sink) {
            if (std::chrono::steady_clock::now() >= end) {
                sink.done();
                return true;
            }
            // The pace of the bytes, far below the client's idle limit; the
            // server's end cuts it short.
            std::unique_lock lock(mutex_);
            // The predicate makes wake-ups meant for other waiters harmless: the wait goes on
            // until five milliseconds have passed or the server is stopping.
            changed_.wait_for(lock, std::chrono::milliseconds(5), [this] { return stopping_; });
            return !stopping_ && sink.write("x", 1);
        });
    });
    server_->Get(HaldenModels::path(HaldenModels::HaldenRoute::getNumberOfPacketMatches),
                 [this](const httplib::Request& q, httplib::Response& r) {
                     if (!notePacketRequest("count", q, r)) return;
                     // The request is counted before the hold, so a test can wait for its arrival
                     // while the answer is still held back.
                     ++packetCountRequests_;
                     changed_.notify_all();
                     waitWhileHeld();
                     // Locked only now because waitWhileHeld takes mutex_ itself. Status and body
                     // are read after the hold, so a script set in the meantime is the one that is
                     // sent.
                     std::lock_guard lock(mutex_);
                     r.status = packetCountStatus_;
                     r.set_content(packetCountBody_, "application/json");
                 });
    server_->Get(HaldenModels::path(HaldenModels::HaldenRoute::queryPackets),
                 [this](const httplib::Request& q, httplib::Response& r) {
                     if (!notePacketRequest("query", q, r)) return;
                     std::lock_guard lock(mutex_);
                     // Pages go out one per request, in order. With three pages the fourth request
                     // gets a default Page.
                     const Page page = nextPage_ < pages_.size() ? pages_[nextPage_++] : Page{};
                     r.status = page.status;
                     r.set_content(page.body, "application/json");
                 });
    server_->Post(HaldenModels::path(HaldenModels::HaldenRoute::insertPacket),
                  [this](const auto& q, auto& r) { handleInsert(q, r); });
    server_->Get(HaldenModels::path(HaldenModels::HaldenRoute::getDataSets),
                 [this](const auto& q, auto& r) { handleDataSets(q, r); });
    server_->Get(R"(/api/.*)", [this](const auto& q, auto& r) { echo(q, r); });
    server_->Post(R"(/api/.*)", [this](const auto& q, auto& r) { echo(q, r); });
    // Enough workers that the server never limits how many requests run at
    // once (the insert route measures the client's limit), and connections
    // kept open for any number of requests; an idle one closes after a
    // second, which is also how long stopping the server waits for it.
    server_->new_task_queue = [] { return new httplib::ThreadPool(48); };
    server_->set_keep_alive_max_count(1000000);
    server_->set_keep_alive_timeout(1);
    // Answers leave at once, not after the client's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    port_ = server_->bind_to_any_port("127.0.0.1");
    // Thrown before the thread is started, so there is nothing to join at this point.
    if (port_ <= 0)
        throw std::runtime_error("test server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket listens already; stop() needs the loop to have started.
    while (!server_->is_running())
        std::this_thread::yield();
}

// The order matters: handlers held in waitWhileHeld must see stopping_ and wake first, because the
// server's loop ends only after its workers have finished, and join would otherwise wait for them
// without end.
TestServer::~TestServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string TestServer::lastAuthorization() const {
    std::lock_guard lock(mutex_);
    return lastAuthorization_;
}

void TestServer::holdAnswers() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void TestServer::releaseAnswers() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        // Counting releases lets a waiting handler go even if holdAnswers is called again before
        // that handler wakes up.
        ++releases_;
    }
    changed_.notify_all();
}

// Blocks without a time limit until the total since the server started reaches count. It reports
// arrival only; the answer may still be held.
void TestServer::waitForTokenRequests(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return tokenRequests_.load() >= count; });
}

void TestServer::waitForDataSetRequests(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return dataSetRequests_.load() >= count; });
}

void TestServer::setDataSets(int status, std::string body) {
    std::lock_guard lock(mutex_);
    answersDataSets_ = true;
    dataSetsStatus_ = status;
    dataSetsBody_ = std::move(body);
}

void TestServer::handleDataSets(const httplib::Request& request, httplib::Response& response) {
    {
        std::unique_lock lock(mutex_);
        if (!answersDataSets_) {
            // echo counts the request in requests_ itself, which is why the increment further down
            // sits after this branch.
            lock.unlock();
            echo(request, response);
            return;
        }
        ++dataSetRequests_;
    }
    ++requests_;
    changed_.notify_all();
    waitWhileHeld();
    if (request.get_header_value("authorization") != "Bearer " + tokenText) {
        response.status = 401;
        response.set_content(R"({"reason":"Unauthorized"})", "application/json");
        return;
    }
    std::lock_guard lock(mutex_);
    response.status = dataSetsStatus_;
    response.set_content(dataSetsBody_, "application/json");
}

// True means the request was recorded and the caller must write the answer. False means echo has
// already written it, and the caller has to return at once. In both cases requests_ grows by one.
bool TestServer::notePacketRequest(const char* route, const httplib::Request& request,
                                   httplib::Response& response) {
    {
        std::lock_guard lock(mutex_);
        if (answersPackets_) {
            std::vector<std::pair<std::string, std::string>> items{{"route", route}};
            for (const auto& [name, value] : request.params)
                items.emplace_back(name, value);
            packetQueries_.push_back(std::move(items));
            ++requests_;
            return true;
        }
    }
    echo(request, response);
    return false;
}

void TestServer::waitForPacketCountRequests(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return packetCountRequests_.load() >= count; });
}

// Setting either the count or the pages takes both packet routes off the echo, because they share
// one flag.
void TestServer::setPacketCount(int status, std::string body) {
    std::lock_guard lock(mutex_);
    answersPackets_ = true;
    packetCountStatus_ = status;
    packetCountBody_ = std::move(body);
}

void TestServer::setPacketPages(std::vector<Page> pages) {
    std::lock_guard lock(mutex_);
    answersPackets_ = true;
    pages_ = std::move(pages);
    // A new list starts from its first page, whatever was left of the old one.
    nextPage_ = 0;
}

std::vector<std::vector<std::pair<std::string, std::string>>> TestServer::packetQueries() const {
    std::lock_guard lock(mutex_);
    return packetQueries_;
}

// Keys are insert numbers starting at 1, and numbers not listed get 201. With {3: 500} and drop 5,
// the third insert gets 500 and the fifth is cut off. The count isn't reset here, so a later call
// has to reckon with inserts already made.
void TestServer::setInsertAnswers(std::map<int, int> statuses, int drop) {
    std::lock_guard lock(mutex_);
    answersInserts_ = true;
    insertStatuses_ = std::move(statuses);
    insertDrop_ = drop;
}

std::vector<std::string> TestServer::insertBodies() const {
    std::lock_guard lock(mutex_);
    return insertBodies_;
}

void TestServer::handleInsert(const httplib::Request& request, httplib::Response& response) {
    {
        std::unique_lock lock(mutex_);
        if (!answersInserts_) {
            lock.unlock();
            echo(request, response);
            return;
        }
    }
    ++requests_;
    const int now = ++insertsNow_;
    // Raises the recorded maximum without a lock. A failed exchange reloads most: if now is 5 and
    // another thread has just stored 6, the loop ends and 6 stays.
    for (int most = insertsAtMost_.load(); now > most && !insertsAtMost_.compare_exchange_weak(most, now);) {
    }
    // The number is fixed here but the body is stored later under the lock, so with parallel
    // inserts the order of insertBodies_ can differ from the numbers.
    const int number = ++insertRequests_;
    int status = 201;
    bool drop = false;
    {
        std::lock_guard lock(mutex_);
        insertBodies_.push_back(request.body);
        if (const auto found = insertStatuses_.find(number); found != insertStatuses_.end()) status = found->second;
        drop = number == insertDrop_;
    }
    changed_.notify_all();
    waitWhileHeld();
    // A moment in the handler, so that requests sent together overlap here.
    if (const int delay = insertDelayMicroseconds.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
    // Lowered before the answer goes out, so a request the client sends after receiving it is not
    // counted as overlapping this one.
    --insertsNow_;
    response.status = status;
    if (drop) {
        // A length is announced and the connection closes before it is sent.
        response.set_content_provider(100, "application/json",
                                      [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    response.set_content("{}", "application/json");
}

// The caller must not hold mutex_. A handler remembers the release count it found and waits for a
// different one: if it began at 2, the next release makes it 3 and frees it, while requests
// arriving during a new hold wait for 4.
void TestServer::waitWhileHeld() {
    std::unique_lock lock(mutex_);
    if (!held_)
        return;
    const int releases = releases_;
    changed_.wait(lock, [&] { return releases_ != releases || stopping_; });
}

void TestServer::handleToken(const httplib::Request& request, httplib::Response& response) {
    ++requests_;
    const std::string authorization = request.get_header_value("authorization");
    {
        // The header is stored and counted in one locked step, so a test woken by
        // waitForTokenRequests reads the authorization of a request that has arrived.
        std::lock_guard lock(mutex_);
        lastAuthorization_ = authorization;
        ++tokenRequests_;
    }
    changed_.notify_all();
    waitWhileHeld();
    const std::string credentials = user + ":" + password;
    const std::string expected =
        "Basic " + Support::base64Encode(std::span<const uint8_t>(
                       reinterpret_cast<const uint8_t*>(credentials.data()), credentials.size()));
    if (authorization != expected) {
        response.status = 401;
        response.set_content(R"({"reason":"Unauthorized"})", "application/json");
        return;
    }
    nlohmann::json body{{"accessToken", tokenText}, {"expiresAt", expiresAtMs.load()}, {"issuer", "halden"}};
    response.set_content(body.dump(), "application/json");
}

// Works on the raw target because the library's parameter map does not keep the order of arrival,
// which the tests compare.
void TestServer::echo(const httplib::Request& request, httplib::Response& response) {
    ++requests_;
    nlohmann::json items = nlohmann::json::array();
    // The raw query in arrival order, split by "&" only, each part decoded.
    const auto question = request.target.find('?');
    if (question != std::string::npos) {
        const std::string query = request.target.substr(question + 1);
        size_t start = 0;
        // The comparison includes the end, so an empty last part is reported too: "a=1&" gives a=1
        // and then an item with empty name and value.
        while (start <= query.size()) {
            size_t end = query.find('&', start);
            if (end == std::string::npos)
                end = query.size();
            const std::string part = query.substr(start, end - start);
            // Only the first "=" separates name from value, so "k=a=b" gives k and "a=b". Decoding
            // comes after the split, which keeps an escaped "&" or "=" inside its value, and the
            // flag true turns "+" into a space.
            const auto eq = part.find('=');
            items.push_back({httplib::detail::decode_url(part.substr(0, eq), true),
                             eq == std::string::npos ? "" : httplib::detail::decode_url(part.substr(eq + 1), true)});
            start = end + 1;
        }
    }
    nlohmann::json headers = nlohmann::json::object();
    // A header name that occurs twice with the same spelling keeps only its last value.
    for (const auto& [name, value] : request.headers)
        headers[name] = value;
    nlohmann::json body{{"method", request.method}, {"path", request.path}, {"items", items},
                        {"headers", headers}, {"body", request.body}};
    response.set_content(body.dump(), "application/json");
}

} // namespace HaldenQueryTests
