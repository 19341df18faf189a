#pragma once
// The settings form of a remote-database account: the compact JSON text of
// its keyed form, exactly the keys "id" (upper-case UUID text), "user",
// "host" and "port". The database kind is no part of it: an account read
// back is of the first kind, haldenDB. The setting "accounts" holds the list
// in this form; a text that is no account is skipped there.

#include <memory>
#include <string>
#include <string_view>

#include "remote-client/query/AccountData.hpp"

namespace Corvale {

std::string storedValue(const HaldenQuery::AccountData& account);
// A new account from its stored text; none when the text is no account.
std::shared_ptr<HaldenQuery::AccountData> accountData(std::string_view storedValue);

} // namespace Corvale
