/*
 * Implements the account's setters, its copy and comparison, and its keyed form for storage. Each
 * setter announces the change before it replaces the locked value, so a subscriber that reads the
 * account during the notice still sees the old value. Encoding and decoding both go through a
 * plain record, which keeps locks and subscribers out of the stored form.
 */
#include "remote-client/query/AccountData.hpp"

#include "remote-model/KeyedRecord.hpp"

namespace HaldenQuery {

std::string_view description(HaldenQueryDatabase database) {
    return database == HaldenQueryDatabase::haldenDB ? "Halden DB" : "QOR DB";
}

std::string_view pathPrefix(HaldenQueryDatabase database) {
    return database == HaldenQueryDatabase::haldenDB ? "/halden" : "/qor";
}

AccountData::AccountData(Support::UUID id, std::string user, std::string host, int64_t port)
    : id_(id), host_(std::move(host)), port_(port), user_(std::move(user)) {}

void AccountData::setHost(std::string host) {
    willChange_.send(std::monostate{});
    host_.set(std::move(host));
}

void AccountData::setPort(int64_t port) {
    willChange_.send(std::monostate{});
    port_.set(port);
}

void AccountData::setUser(std::string user) {
    willChange_.send(std::monostate{});
    user_.set(std::move(user));
}

std::string AccountData::description() const { return user() + "@" + host(); }

// The copy gets its own locks and its own willChange_, so later edits and existing subscriptions
// do not carry over.
std::shared_ptr<AccountData> AccountData::copy() const { return make(id_, user(), host(), port()); }

bool operator==(const AccountData& a, const AccountData& b) {
    return a.id() == b.id() && a.user() == b.user() && a.host() == b.host();
}

namespace {

struct AccountRecord {
    Support::UUID id;
    std::string user;
    std::string host;
    // Optional for the sake of reading: encodeAccount always fills it in, and decodeAccount
    // supplies the default when it is absent.
    std::optional<int64_t> port;

    static constexpr auto fields() {
        using HaldenModels::field;
        return std::tuple(field("id", &AccountRecord::id), field("user", &AccountRecord::user),
                          field("host", &AccountRecord::host), field("port", &AccountRecord::port));
    }
};

} // namespace

void encodeAccount(Support::Encoder& encoder, const AccountData& account) {
    const AccountRecord record{account.id(), account.user(), account.host(), account.port()};
    Support::Coding<AccountRecord>::encode(encoder, record);
}

std::shared_ptr<AccountData> decodeAccount(const Support::Decoder& decoder) {
    const auto record = Support::Coding<AccountRecord>::decode(decoder);
    return AccountData::make(record.id, record.user, record.host, record.port.value_or(defaultAccountPort));
}

} // namespace HaldenQuery
