#pragma once
// Server defaults, the URL of a request and the Julian day of a moment.
// `HaldenQueryDefaults` is what the application tells the client about its
// servers: the default host, port and route, the address that stands for the
// local development server (reached over plain http with an explicit port)
// and the labels of the service's known hosts. Every other host is reached
// over https on its standard port.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "remote-client/query/QueryRoute.hpp"

namespace HaldenQuery {

struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

class HaldenQueryDefaults {
  public:
    virtual ~HaldenQueryDefaults() = default;
    virtual QueryRoute defaultRoute() const = 0;
    virtual std::string defaultHost() const = 0;
    // The address that stands for the local server.
    virtual std::string localhost() const = 0;
    virtual int64_t defaultPort() const = 0;
    // The service's known hosts with their short labels (deployment settings).
    virtual std::vector<std::pair<std::string, std::string>> knownServers() const { return {}; }

    virtual bool isLocalhost(const std::string& host) const { return host == localhost() || host == "localhost"; }
    virtual std::optional<int64_t> port(const std::string& host, std::optional<int64_t> port) const;
    virtual std::string serverLabel(const std::string& host) const;
    virtual std::string resolvedHost(const std::string& host) const { return isLocalhost(host) ? localhost() : host; }
    virtual std::string scheme(const std::string& host) const { return isLocalhost(host) ? "http" : "https"; }
};

// Converts a moment to the spacecraft clock; none when it cannot.
class HaldenQuerySpice {
  public:
    virtual ~HaldenQuerySpice() = default;
    virtual std::optional<double> sclk(Support::Date date) const = 0;
};

class HaldenURLBuilder {
  public:
    HaldenURLBuilder(std::optional<std::string> host, std::optional<int64_t> port, const HaldenQueryDefaults& defaults);

    HaldenURLBuilder& route(QueryRoute route) {
        route_ = route;
        return *this;
    }
    HaldenURLBuilder& database(HaldenQueryDatabase database) {
        database_ = database;
        return *this;
    }
    HaldenURLBuilder& queryItems(std::optional<std::vector<URLQueryItem>> items) {
        queryItems_ = std::move(items);
        return *this;
    }
    HaldenURLBuilder& tokenRoute() {
        makeTokenRoute(route_);
        return *this;
    }

    // The URL, or none when the parts form none (a host holding "/", "@", "?",
    // "#" or blanks among them); throws the route's undefinedRoute.
    std::optional<std::string> url() const;

    QueryRoute currentRoute() const { return route_; }
    HaldenQueryDatabase currentDatabase() const { return database_; }
    const std::string& host() const { return host_; }
    int64_t port() const { return port_; }

  private:
    const HaldenQueryDefaults& defaults_;
    HaldenQueryDatabase database_ = HaldenQueryDatabase::haldenDB;
    QueryRoute route_;
    std::string host_;
    int64_t port_;
    std::optional<std::vector<URLQueryItem>> queryItems_;
};

// The Julian day of a moment (proleptic Gregorian calendar, UTC); none for a
// moment that is not finite or lies beyond the calendar's range.
std::optional<double> julianDay(Support::Date date);

} // namespace HaldenQuery
