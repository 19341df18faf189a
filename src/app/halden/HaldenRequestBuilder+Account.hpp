#pragma once
// The request builder of an account: its database kind, host, port and user
// with the application's server defaults and clock conversion, no token yet
// (callers add it with `token`). Used by every remote request of the
// application.

#include <memory>

#include "remote-client/query/AccountData.hpp"
#include "remote-client/query/HaldenRequestBuilder.hpp"

namespace Corvale {

// Throws HaldenQueryError somethingWentWrong "Undefined account data" without an account.
HaldenQuery::HaldenRequestBuilder requestBuilder(const std::shared_ptr<HaldenQuery::AccountData>& account);

} // namespace Corvale
