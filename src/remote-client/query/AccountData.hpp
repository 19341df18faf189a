#pragma once
// Who connects to the remote research database and where: an account's host,
// port and user under a fixed identifier. Accounts are shared objects
// (std::shared_ptr); each field sits in its own guarded box, so the token
// cache may read an account on a worker while the user edits it. Every write
// first tells `willChange`'s subscribers. The password is no part of an
// account: it lives in the keychain under the identifier.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/WireEnumeration.hpp"

namespace HaldenQuery {

enum class HaldenQueryDatabase { haldenDB, qorDB };

// "Halden DB", "QOR DB".
std::string_view description(HaldenQueryDatabase database);
// "/halden", "/qor".
std::string_view pathPrefix(HaldenQueryDatabase database);

// One value behind its own lock: every read returns a copy, every write
// replaces the value. `update` is a read and a write, not one atomic step.
template <typename Value> class HaldenLocked {
  public:
    explicit HaldenLocked(Value value) : value_(std::move(value)) {}
    HaldenLocked(const HaldenLocked&) = delete;
    HaldenLocked& operator=(const HaldenLocked&) = delete;

    Value get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(Value value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    template <typename F> void update(F&& change) {
        Value copy = get();
        change(copy);
        set(std::move(copy));
    }

  private:
    mutable std::mutex mutex_;
    Value value_;
};

class AccountData {
  public:
    AccountData(Support::UUID id, std::string user, std::string host, int64_t port);
    AccountData(const AccountData&) = delete;
    AccountData& operator=(const AccountData&) = delete;

    static std::shared_ptr<AccountData> make(Support::UUID id, std::string user, std::string host, int64_t port) {
        return std::make_shared<AccountData>(id, std::move(user), std::move(host), port);
    }

    const Support::UUID& id() const { return id_; }
    HaldenQueryDatabase databaseType() const { return HaldenQueryDatabase::haldenDB; }

    std::string host() const { return host_.get(); }
    int64_t port() const { return port_.get(); }
    std::string user() const { return user_.get(); }
    void setHost(std::string host);
    void setPort(int64_t port);
    void setUser(std::string user);

    // "user@host" (the port is not part of it).
    std::string description() const;
    // A fresh account with the same id, user, host and port.
    std::shared_ptr<AccountData> copy() const;

    // Told before every change of host, port or user, on the writing thread.
    Support::Subject<std::monostate>& willChange() const { return willChange_; }

  private:
    Support::UUID id_;
    HaldenLocked<std::string> host_;
    HaldenLocked<int64_t> port_;
    HaldenLocked<std::string> user_;
    mutable Support::Subject<std::monostate> willChange_;
};

// Same id, user and host (the port is not compared).
bool operator==(const AccountData& a, const AccountData& b);

// The keyed form {"id", "user", "host", "port"}; reading takes 8080 for a
// missing "port".
void encodeAccount(Support::Encoder& encoder, const AccountData& account);
std::shared_ptr<AccountData> decodeAccount(const Support::Decoder& decoder);

inline constexpr int64_t defaultAccountPort = 8080;

} // namespace HaldenQuery

template <> struct Support::EnumTable<HaldenQuery::HaldenQueryDatabase> {
    static constexpr std::string_view name = "HaldenQueryDatabase";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr std::array<Support::EnumEntry<HaldenQuery::HaldenQueryDatabase, int64_t>, 2> entries{
        {{HaldenQuery::HaldenQueryDatabase::haldenDB, 0, "haldenDB"},
         {HaldenQuery::HaldenQueryDatabase::qorDB, 1, "qorDB"}}};
};

template <> struct Support::Coding<std::shared_ptr<HaldenQuery::AccountData>> {
    static void encode(Encoder& encoder, const std::shared_ptr<HaldenQuery::AccountData>& account) {
        HaldenQuery::encodeAccount(encoder, *account);
    }
    static std::shared_ptr<HaldenQuery::AccountData> decode(const Decoder& decoder) {
        return HaldenQuery::decodeAccount(decoder);
    }
};
