#pragma once
// The application's spacecraft-clock conversion for remote requests: it
// converts no moment, so a request whose time range must be given in clock
// counts fails in the request builder with its time-conversion error.

#include <optional>

#include "remote-client/query/HaldenURLBuilder.hpp"

namespace Corvale {

class HaldenRequestBuilderSpice final : public HaldenQuery::HaldenQuerySpice {
  public:
    std::optional<double> sclk(Support::Date) const override { return std::nullopt; }
};

} // namespace Corvale
