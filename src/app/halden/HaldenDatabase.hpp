#pragma once
// The application's server defaults for the remote research database: no
// default route, the default database host, "127.0.0.1" for the local
// development server and port 8080. Only "localhost" and "127.0.0.1" are
// reached over http with a port (8080 unless the account gives one); every
// other host over https on its standard port, whatever port the account names.

#include <cstdint>
#include <memory>
#include <string>

#include "remote-client/query/HaldenURLBuilder.hpp"

namespace Corvale {

class HaldenDatabase final : public HaldenQuery::HaldenQueryDefaults {
  public:
    // The one value every part of the application uses.
    static std::shared_ptr<const HaldenDatabase> standard();

    HaldenQuery::QueryRoute defaultRoute() const override { return HaldenQuery::QueryRoute::none; }
    std::string defaultHost() const override;
    std::string localhost() const override { return "127.0.0.1"; }
    int64_t defaultPort() const override { return 8080; }
};

} // namespace Corvale
