#pragma once
// A bearer token of the remote service with its expiry and issuer, and the
// per-account token cache: concurrent callers for one account share one
// token request; a token is kept until its expiry has passed (a token that
// expires at this very moment is still good); a failed request stays in its
// entry, so later callers get the same error without a new request, until
// the entry is removed or the cache reset. A request that ended cancelled is
// dropped instead, so the next caller asks afresh. A request whose entry was
// removed, reset or replaced while it ran gives its caller the token but
// leaves the cache as it now is. Tokens never reach a log.

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <variant>

#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/values/Date.hpp"
#include "remote-client/query/AccountData.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"
#include "remote-client/query/HaldenURLBuilder.hpp"
#include "remote-model/AccessTokenDTO.hpp"

namespace HaldenQuery {

struct AccessToken {
    std::optional<std::string> token;
    std::optional<Support::Date> expiresAt;
    std::optional<std::string> issuer;

    AccessToken() = default;
    AccessToken(std::string token, Support::Date expiresAt, std::string issuer)
        : token(std::move(token)), expiresAt(expiresAt), issuer(std::move(issuer)) {}
    explicit AccessToken(const HaldenModels::AccessTokenDTO& dto) : AccessToken(dto.accessToken, dto.expiresAt, dto.issuer) {}
    // The token route's answer {"accessToken", "expiresAt" (ms since 1970), "issuer"}; throws DecodingError.
    static AccessToken fromJSON(std::span<const uint8_t> body);
    static const AccessToken& empty();

    bool isExpired(Support::Date now = Support::Date::now()) const;
    bool isValid(const std::optional<std::string>& issuer, Support::Date now = Support::Date::now()) const;
    std::optional<std::string> validToken(const std::optional<std::string>& issuer,
                                          Support::Date now = Support::Date::now()) const;
    void invalidate() {
        token.reset();
        expiresAt.reset();
    }
};

class AccessTokenCache {
  public:
    using Clock = std::function<Support::Date()>;

    explicit AccessTokenCache(std::shared_ptr<const HaldenQueryDefaults> defaults,
                              const HaldenHTTPClient& client = HaldenHTTPClient::shared(),
                              Clock clock = [] { return Support::Date::now(); });

    // The account's token: cached, joined to a running request, or fetched
    // with the password. A caller whose stop token is already triggered
    // cancels every running request and gets URLError cancelled.
    AccessToken token(const AccountData& account, const std::optional<std::string>& password,
                      std::stop_token stop = {});
    // The same on a worker thread.
    std::future<AccessToken> tokenFuture(std::shared_ptr<AccountData> account, std::optional<std::string> password);

    void setToken(const AccessToken& token, const Support::UUID& account);
    void removeToken(const Support::UUID& account);
    void reset();

  private:
    struct Fetch {
        std::stop_source stop;
        std::shared_future<AccessToken> result;
    };
    struct Completed {
        AccessToken token;
    };
    struct Failed {
        std::exception_ptr error;
    };
    using State = std::variant<std::shared_ptr<Fetch>, Completed, Failed>;

    HTTPRequest makeTokenRequest(const AccountData& account, const std::optional<std::string>& password) const;
    AccessToken fetchToken(const AccountData& account, const std::optional<std::string>& password,
                           std::stop_token stop) const;

    std::shared_ptr<const HaldenQueryDefaults> defaults_;
    const HaldenHTTPClient& client_;
    Clock clock_;
    std::mutex mutex_;
    std::map<Support::UUID, State> cache_;
};

} // namespace HaldenQuery
