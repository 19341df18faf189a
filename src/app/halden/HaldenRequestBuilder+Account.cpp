/*
 * Combines an account's connection data with the shared server defaults and clock conversion into
 * a new request builder for each call.
 */
#include "app/halden/HaldenRequestBuilder+Account.hpp"

#include "app/halden/HaldenDatabase.hpp"
#include "app/halden/HaldenRequestBuilderSpice.hpp"

namespace Corvale {

HaldenQuery::HaldenRequestBuilder requestBuilder(const std::shared_ptr<HaldenQuery::AccountData>& account) {
    if (!account)
        throw HaldenQuery::HaldenQueryError(HaldenQuery::HaldenQueryError::Case::somethingWentWrong,
                                            "Undefined account data");
    // The conversion holds no state, so one instance, made on the first call with an account,
    // serves all builders.
    static const auto spice = std::make_shared<const HaldenRequestBuilderSpice>();
    return HaldenQuery::HaldenRequestBuilder(account->databaseType(), account->host(), account->port(), account->user(),
                                             HaldenDatabase::standard(), spice);
}

} // namespace Corvale
