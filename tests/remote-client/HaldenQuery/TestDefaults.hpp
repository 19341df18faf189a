/*
 * Gives fixed answers for the default route, hosts and port that the URL builder asks for; it
 * keeps no state, so one object can serve many builders, and its localhost is the address the test
 * server binds.
 */
#pragma once
// Server defaults of the tests: 127.0.0.1 stands for the local server.

#include "remote-client/query/HaldenURLBuilder.hpp"

namespace HaldenQueryTests {

class TestDefaults : public HaldenQuery::HaldenQueryDefaults {
  public:
    HaldenQuery::QueryRoute defaultRoute() const override { return HaldenQuery::QueryRoute::getDataSets; }
    std::string defaultHost() const override { return "halden.example.org"; }
    std::string localhost() const override { return "127.0.0.1"; }
    int64_t defaultPort() const override { return 8080; }
    std::vector<std::pair<std::string, std::string>> knownServers() const override {
        return {{"halden.example.org", "main"}, {"mirror.example.org", "mirror"}, {"10.0.0.7", "lab"}};
    }
};

} // namespace HaldenQueryTests
