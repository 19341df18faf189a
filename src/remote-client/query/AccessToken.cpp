/*
 * Decodes bearer tokens, judges their expiry, and lets concurrent callers for one account share a
 * single token request. A caller of token() looks up the account's entry under the mutex, then
 * returns the cached token, waits on a running fetch, or registers a fetch of its own and sends
 * the request with the mutex released. The result reaches waiting callers through a shared future
 * and later callers through the map. After the request, the entry is changed only if it still
 * belongs to that fetch.
 */
#include "remote-client/query/AccessToken.hpp"

#include "Support/core/coding/JSONDecoder.hpp"
#include "remote-client/query/HaldenRequestBuilder.hpp"

namespace HaldenQuery {

AccessToken AccessToken::fromJSON(std::span<const uint8_t> body) {
    Support::JSONDecoder decoder;
    // The service sends expiresAt in milliseconds, so 1500 decodes to one and a half seconds after
    // the start of 1970.
    decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return AccessToken(decoder.decode<HaldenModels::AccessTokenDTO>(body));
}

const AccessToken& AccessToken::empty() {
    static const AccessToken token;
    return token;
}

// A token without an expiry counts as expired. With the expiry at 1000 and now at 1000 this is
// still false, while isValid, which needs a strictly later expiry, is false as well.
bool AccessToken::isExpired(Support::Date now) const { return !token || !expiresAt || *expiresAt < now; }

bool AccessToken::isValid(const std::optional<std::string>& wanted, Support::Date now) const {
    return token && issuer && wanted && expiresAt && *issuer == *wanted && *expiresAt > now;
}

std::optional<std::string> AccessToken::validToken(const std::optional<std::string>& wanted, Support::Date now) const {
    if (token && wanted && expiresAt && *expiresAt > now)
        return token;
    return std::nullopt;
}

namespace {

// Token requests need no time conversion.
class NoSpice : public HaldenQuerySpice {
  public:
    std::optional<double> sclk(Support::Date) const override { return std::nullopt; }
};

bool isCancellation(std::exception_ptr error) {
    // An exception_ptr can only be inspected by rethrowing it, so the type is sorted out by the
    // catch clauses.
    try {
        std::rethrow_exception(error);
    } catch (const URLError& e) {
        return e.code() == URLError::cancelled;
    } catch (...) {
        return false;
    }
}

} // namespace

AccessTokenCache::AccessTokenCache(std::shared_ptr<const HaldenQueryDefaults> defaults, const HaldenHTTPClient& client,
                                   Clock clock)
    : defaults_(std::move(defaults)), client_(client), clock_(std::move(clock)) {}

HTTPRequest AccessTokenCache::makeTokenRequest(const AccountData& account,
                                               const std::optional<std::string>& password) const {
    // Only an absent password is refused here, before any request is built; an empty string goes
    // through to the builder.
    if (!password)
        throw HaldenQueryError(HaldenQueryError::Case::undefinedPassword);
    static const auto noSpice = std::make_shared<NoSpice>();
    HaldenRequestBuilder builder(account.databaseType(), account.host(), account.port(), account.user(), defaults_,
                                 noSpice);
    builder.user(account.user()).password(password);
    return builder.tokenRequest();
}

AccessToken AccessTokenCache::fetchToken(const AccountData& account, const std::optional<std::string>& password,
                                         std::stop_token stop) const {
    const HTTPRequest request = makeTokenRequest(account, password);
    const HTTPResponse response = client_.send(request, stop);
    return AccessToken::fromJSON(response.body);
}

AccessToken AccessTokenCache::token(const AccountData& account, const std::optional<std::string>& password,
                                    std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (stop.stop_requested()) {
        for (auto& [id, state] : cache_)
            if (auto* fetch = std::get_if<std::shared_ptr<Fetch>>(&state))
                (*fetch)->stop.request_stop();
        throw URLError(URLError::cancelled, "cancelled");
    }
    const Support::UUID id = account.id();
    if (auto it = cache_.find(id); it != cache_.end()) {
        if (auto* fetch = std::get_if<std::shared_ptr<Fetch>>(&it->second)) {
            // The future is copied while the lock is held, because the entry may be erased during
            // the wait. Waiting with the mutex held would stall callers for all other accounts. A
            // fetch that failed leaves its entry in place, so get() also rethrows that earlier
            // error to later callers.
            auto result = (*fetch)->result;
            lock.unlock();
            return result.get();
        }
        if (auto* completed = std::get_if<Completed>(&it->second)) {
            const AccessToken& token = completed->token;
            if (token.token && token.expiresAt && !(*token.expiresAt < clock_()))
                return token;
            cache_.erase(it);
        } else {
            std::rethrow_exception(std::get<Failed>(it->second).error);
        }
    }
    auto fetch = std::make_shared<Fetch>();
    std::promise<AccessToken> promise;
    fetch->result = promise.get_future().share();
    // The entry is published before the mutex is released, so a second caller for this account
    // finds the fetch and joins it.
    cache_[id] = fetch;
    const std::stop_token fetchStop = fetch->stop.get_token();
    lock.unlock();

    // The entry is this fetch's own only while it still holds it: a removal,
    // reset or stored token while the request ran has the last word.
    auto ownEntry = [&]() -> std::map<Support::UUID, State>::iterator {
        // Call only with the mutex held. Comparing the pointer and not just the id matters: after
        // reset() and a new token() call, the same id may hold a different fetch.
        auto it = cache_.find(id);
        if (it == cache_.end())
            return it;
        auto* current = std::get_if<std::shared_ptr<Fetch>>(&it->second);
        return current && *current == fetch ? it : cache_.end();
    };
    try {
        AccessToken token = fetchToken(account, password, fetchStop);
        // Waiters are released before the mutex is taken again, as they need only the future.
        promise.set_value(token);
        lock.lock();
        if (auto it = ownEntry(); it != cache_.end())
            it->second = Completed{token};
        return token;
    } catch (...) {
        const auto error = std::current_exception();
        promise.set_exception(error);
        if (isCancellation(error)) {
            // A cancelled request says nothing about the account: the next caller asks again.
            lock.lock();
            if (auto it = ownEntry(); it != cache_.end())
                cache_.erase(it);
        }
        throw;
    }
}

std::future<AccessToken> AccessTokenCache::tokenFuture(std::shared_ptr<AccountData> account,
                                                       std::optional<std::string> password) {
    // The account is kept alive by the captured pointer, but the cache is captured as a plain this
    // and must outlive the task.
    return std::async(std::launch::async, [this, account = std::move(account), password = std::move(password)] {
        return token(*account, password);
    });
}

void AccessTokenCache::setToken(const AccessToken& token, const Support::UUID& account) {
    std::lock_guard lock(mutex_);
    cache_[account] = Completed{token};
}

void AccessTokenCache::removeToken(const Support::UUID& account) {
    std::lock_guard lock(mutex_);
    cache_.erase(account);
}

// Running requests are not stopped: each keeps its own Fetch alive, and callers already joined
// still get its result.
void AccessTokenCache::reset() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

} // namespace HaldenQuery
