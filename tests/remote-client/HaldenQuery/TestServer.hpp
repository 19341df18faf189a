#pragma once
// The remote service as the client's tests need it: a cpp-httplib server on
// 127.0.0.1 at an ephemeral port (http, or https with a certificate made for
// "halden.test" at test time), answering the token route (Basic credentials
// checked), echoing every data request as JSON, answering /status/<code> with
// a chosen body, /bytes/<count> with that many bytes (?chunked=1: without a
// length), /trickle/<ms> with one byte after another until that many
// milliseconds have passed, answering the data-set list route (once the test
// set its answer; Bearer token checked) with the test's status and body,
// answering the packet routes (once the test set their answers): the count
// route with a chosen status and body, the query route with the test's pages
// one after another (an empty list once they are used up), the insert route
// (also once the test set its answers) with 201, or a chosen status for
// chosen request numbers, or a dropped
// connection, counting the requests in flight at once, and counting
// requests. While the test holds the answers, the token route, the data-set
// route, the count and insert routes and /hold wait until it releases them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

    // The packet count route's answer from now on.
    void setPacketCount(int status, std::string body);
    // The query route's answers from now on, one per request, in order.
    struct Page {
        int status = 200;
        std::string body = "[]";
    };
    void setPacketPages(std::vector<Page> pages);
    // The query items of each count- and query-route request (name, value),
    // in arrival order, each led by ("route", "count" or "query").
    std::vector<std::vector<std::pair<std::string, std::string>>> packetQueries() const;
    // Counts of the count route's requests.
    int packetCountRequests() const { return packetCountRequests_.load(); }
    // Returns once the count route has been asked `count` times in all.
    void waitForPacketCountRequests(int count);
    // The insert route from now on (until then it is echoed): the status of
    // request number n (from 1) when it is listed, else 201; `drop` (from 1): that request's connection is
    // closed before the answer is complete.
    void setInsertAnswers(std::map<int, int> statuses, int drop = 0);
    int insertRequests() const { return insertRequests_.load(); }
    // The largest number of insert requests being answered at once.
    int insertsInFlightAtMost() const { return insertsAtMost_.load(); }
    // The bodies of the insert requests, in arrival order.
    std::vector<std::string> insertBodies() const;

    // How long the insert route holds each request before it answers.
    std::atomic<int> insertDelayMicroseconds{500};

    std::string user = "ada";
    std::string password = "p\u00e4ss:w+rd";
    std::atomic<int64_t> expiresAtMs{4102444800000}; // 2100-01-01
    std::string tokenText = "tok-123";

  private:
    void handleToken(const httplib::Request& request, httplib::Response& response);
    void echo(const httplib::Request& request, httplib::Response& response);
    void handleDataSets(const httplib::Request& request, httplib::Response& response);
    void waitWhileHeld();
    // Notes a packet route's request once the test set their answers; else
    // echoes it and answers false.
    bool notePacketRequest(const char* route, const httplib::Request& request, httplib::Response& response);
    void handleInsert(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> tokenRequests_{0};
    std::atomic<int> requests_{0};
    std::atomic<int> dataSetRequests_{0};
    bool answersDataSets_ = false;
    int dataSetsStatus_ = 200;
    std::string dataSetsBody_ = "[]";
    bool answersPackets_ = false;
    int packetCountStatus_ = 200;
    std::string packetCountBody_ = "0";
    std::vector<Page> pages_;
    size_t nextPage_ = 0;
    std::vector<std::vector<std::pair<std::string, std::string>>> packetQueries_;
    std::atomic<int> packetCountRequests_{0};
    bool answersInserts_ = false;
    std::map<int, int> insertStatuses_;
    int insertDrop_ = 0;
    std::atomic<int> insertRequests_{0};
    std::atomic<int> insertsNow_{0};
    std::atomic<int> insertsAtMost_{0};
    std::vector<std::string> insertBodies_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string lastAuthorization_;
    bool held_ = false;
    bool stopping_ = false;
    int releases_ = 0;
};

} // namespace HaldenQueryTests
