#pragma once
// The remote service as the client's tests need it: a cpp-httplib server on
// 127.0.0.1 at an ephemeral port (http, or https with a certificate made for
// "halden.test" at test time), answering the token route (Basic credentials
// checked), echoing every data request as JSON, answering /status/<code> with
// a chosen body, /bytes/<count> with that many bytes (?chunked=1: without a
// length), /trickle/<ms> with one byte after another until that many
// milliseconds have passed, answering the data-set list route (once the test
// set its answer; Bearer token checked) with the test's status and body, and
// counting requests. While the
// test holds the answers, the token route, the data-set route and /hold wait
// until it releases them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace HaldenQueryTests {

struct ServerCertificate {
    std::string directory;
    std::string certFile; // also the CA to trust
    std::string keyFile;
};

// A self-signed certificate for `name`, made with the openssl tool in a fresh temp folder.
ServerCertificate makeCertificate(const std::string& name);

class TestServer {
  public:
    explicit TestServer(const ServerCertificate* certificate = nullptr);
    ~TestServer();

    int port() const { return port_; }
    int tokenRequests() const { return tokenRequests_.load(); }
    int requests() const { return requests_.load(); }
    int dataSetRequests() const { return dataSetRequests_.load(); }
    std::string lastAuthorization() const;

    // Answers of the token route and /hold that arrive from now on wait
    // until releaseAnswers (or the server's end).
    void holdAnswers();
    void releaseAnswers();
    // Returns once the token route has been asked `count` times in all.
    void waitForTokenRequests(int count);
    // Returns once the data-set route has been asked `count` times in all.
    void waitForDataSetRequests(int count);
    // The data-set route's answer from now on: a status and a JSON body
    // (until then the route is echoed like every other data request).
    void setDataSets(int status, std::string body);

    std::string user = "ada";
    std::string password = "p\u00e4ss:w+rd";
    std::atomic<int64_t> expiresAtMs{4102444800000}; // 2100-01-01
    std::string tokenText = "tok-123";

  private:
    void handleToken(const httplib::Request& request, httplib::Response& response);
    void echo(const httplib::Request& request, httplib::Response& response);
    void handleDataSets(const httplib::Request& request, httplib::Response& response);
    void waitWhileHeld();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> tokenRequests_{0};
    std::atomic<int> requests_{0};
    std::atomic<int> dataSetRequests_{0};
    bool answersDataSets_ = false;
    int dataSetsStatus_ = 200;
    std::string dataSetsBody_ = "[]";
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string lastAuthorization_;
    bool held_ = false;
    bool stopping_ = false;
    int releases_ = 0;
};

} // namespace HaldenQueryTests
