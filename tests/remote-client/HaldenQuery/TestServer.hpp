#pragma once
// The remote service as the client's tests need it: a cpp-httplib server on
// 127.0.0.1 at an ephemeral port (http, or https with a certificate made for
// "halden.test" at test time), answering the token route (Basic credentials
// checked, optional delay), echoing every data request as JSON, answering
// /status/<code> with a chosen body, and counting requests.

#include <atomic>
#include <chrono>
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
    std::string lastAuthorization() const;

    std::string user = "ada";
    std::string password = "p\u00e4ss:w+rd";
    std::atomic<int> tokenDelayMs{0};
    std::atomic<int64_t> expiresAtMs{4102444800000}; // 2100-01-01
    std::string tokenText = "tok-123";

  private:
    void handleToken(const httplib::Request& request, httplib::Response& response);
    void echo(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> tokenRequests_{0};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::string lastAuthorization_;
};

} // namespace HaldenQueryTests
