// Account passwords through libsecret. This file includes no Qt header: GLib's
// headers and Qt's keyword macros do not mix.
#include "remote-client/keychain/AccountData+Keychain.hpp"

#include <libsecret/secret.h>

#include <memory>

#include "Support/core/coding/CodingUnicode.hpp"

namespace HaldenUI {
namespace {

// All calls share this one schema, so an item stored by setPassword() is found again by password()
// and deletePassword(). Being static, it outlives each call that receives the pointer. The entry
// with a null name ends the attribute list.
const SecretSchema* accountSchema() {
    static const SecretSchema schema = {keychainSchemaName,
                                        SECRET_SCHEMA_NONE,
                                        {{keychainAccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Accepts null, which setPassword() passes when storing fails without an error being set.
std::string messageOf(const GError* error) {
    return error && error->message ? std::string(error->message) : std::string("The Secret Service gave no reason");
}

} // namespace

// A failed lookup, a missing item and bytes that are not UTF-8 all come back as none, so the
// caller can't tell them apart. A stored empty password is a value, not none.
std::optional<std::string> password(const HaldenQuery::AccountData& account) {
    const std::string key = account.id().uuidString();
    GError* rawError = nullptr;
    // The attributes are a variadic list of name and value pairs that must end with nullptr. The
    // key is a named string so that its c_str() stays valid during the call.
    std::unique_ptr<SecretValue, ValueUnref> value(secret_password_lookup_binary_sync(
        accountSchema(), nullptr, &rawError, keychainAccountAttribute, key.c_str(), nullptr));
    ErrorPtr error(rawError);
    if (error || !value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Copies by length, so zero bytes inside the password survive, and the copy no longer depends
    // on the SecretValue.
    std::string text(bytes ? bytes : "", bytes ? length : 0);
    if (!Support::isValidUTF8(text))
        return std::nullopt;
    return text;
}

// Performs a full blocking lookup, so false can also mean that the service failed.
bool hasPassword(const HaldenQuery::AccountData& account) { return password(account).has_value(); }

void setPassword(const HaldenQuery::AccountData& account, const std::string& password) {
    const std::string key = account.id().uuidString();
    const std::string label = "Halden account " + key;
    // The Secret Service replaces an item with the same attributes when the
    // new one is stored, so the earlier password stays until then.
    std::unique_ptr<SecretValue, ValueUnref> value(secret_value_new(password.data(), gssize(password.size()), "text/plain"));
    GError* rawError = nullptr;
    const gboolean stored = secret_password_store_binary_sync(accountSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                              value.get(), nullptr, &rawError,
                                                              keychainAccountAttribute, key.c_str(), nullptr);
    // Takes ownership before the check, so the GError is freed even when the throw leaves the
    // function, after messageOf() has copied its text.
    ErrorPtr error(rawError);
    if (!stored || error)
        throw AccountDataError(AccountDataError::Case::passwordStorageFailed, messageOf(error.get()));
}

void deletePassword(const HaldenQuery::AccountData& account) {
    const std::string key = account.id().uuidString();
    GError* rawError = nullptr;
    const gboolean removed = secret_password_clear_sync(accountSchema(), nullptr, &rawError,
                                                        keychainAccountAttribute, key.c_str(), nullptr);
    ErrorPtr error(rawError);
    // The clear call returns false both on failure and when nothing matched. Testing the error
    // first keeps the two apart: what reaches the next test without an error and with false is an
    // item that did not exist.
    if (error)
        throw AccountDataError(AccountDataError::Case::passwordDeletionFailed, messageOf(error.get()));
    if (!removed)
        throw AccountDataError(AccountDataError::Case::itemDoesNotExist, passwordNotStoredText);
}

} // namespace HaldenUI
