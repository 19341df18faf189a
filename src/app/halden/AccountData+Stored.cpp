/*
 * Converts an account to its JSON settings text and back; a decoding error ends as a null pointer,
 * so the caller must test the result before using it.
 */
#include "app/halden/AccountData+Stored.hpp"

#include <exception>

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Corvale {

std::string storedValue(const HaldenQuery::AccountData& account) {
    return Support::JSONEncoder().encode(account.copy());
}

std::shared_ptr<HaldenQuery::AccountData> accountData(std::string_view storedValue) {
    try {
        return Support::JSONDecoder().decode<std::shared_ptr<HaldenQuery::AccountData>>(storedValue);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace Corvale
