#pragma once
// The password of a remote-database account, kept in the desktop's Secret
// Service (GNOME Keyring, KWallet) and nowhere else: one item per account
// under the schema "com.tarvik.HaldenUI.account" with the attribute "account"
// = the account's identifier in upper-case text. The account views store the
// password typed at sign-in; the application's token provider reads it.
//
// The operations are synchronous D-Bus calls that may run on any thread.
// Reads never throw: a missing, unreadable or non-UTF-8 item, or no reachable
// Secret Service, reads as no password. Storing replaces the item in one
// step, so a refused store leaves the earlier password as it was. There is no
// fallback to a file: without a Secret Service a store fails. The password is
// never written to a log or an error text.

#include <exception>
#include <optional>
#include <string>

#include "remote-client/query/AccountData.hpp"

namespace HaldenUI {

// A failed store or delete, carrying the text to show.
class AccountDataError : public std::exception {
  public:
    enum class Case { passwordStorageFailed, passwordDeletionFailed, itemDoesNotExist };

    AccountDataError(Case c, std::string text) : case_(c), text_(std::move(text)) {}

    Case errorCase() const { return case_; }
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

  private:
    Case case_;
    std::string text_;
};

// "Password is not stored in keychain".
inline constexpr const char* passwordNotStoredText = "Password is not stored in keychain";

// The Secret Service schema of account passwords and its one attribute.
inline constexpr const char* keychainSchemaName = "com.tarvik.HaldenUI.account";
inline constexpr const char* keychainAccountAttribute = "account";

// True when the account's item yields a text.
bool hasPassword(const HaldenQuery::AccountData& account);
// The stored password; none when there is no item or it is not UTF-8 text.
std::optional<std::string> password(const HaldenQuery::AccountData& account);
// Stores the password, replacing an earlier one; throws passwordStorageFailed
// with the Secret Service's message.
void setPassword(const HaldenQuery::AccountData& account, const std::string& password);
// Removes the account's item; throws itemDoesNotExist when there is none,
// passwordDeletionFailed with the Secret Service's message otherwise.
void deletePassword(const HaldenQuery::AccountData& account);

} // namespace HaldenUI
