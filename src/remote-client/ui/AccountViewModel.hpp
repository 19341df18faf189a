#pragma once
// The state and logic behind the accounts view: the accounts being edited,
// the host, port and user of the selected account as form fields, whether the
// selected account is signed in, and the alert to show. It stores nothing and
// fetches no token itself: accounts go to an AccountsProvider, tokens come
// from a TokenProvider, passwords go to the keychain.
//
// Lives on the GUI thread; every signal is emitted there. Token requests run
// on a worker and report back to the GUI thread; a result that arrives after
// the model is gone is dropped, and a result that arrives after the status was
// reset (another selection, a field edit, a newer sign-in) leaves the status as
// it is. verificationFinished and signInFinished tell when an attempt ended.

#include <QColor>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "remote-client/query/AccountData.hpp"
#include "remote-client/query/HaldenQueryError.hpp"
#include "remote-client/query/AccountsProvider.hpp"
#include "remote-client/query/TokenProvider.hpp"

namespace HaldenUI {

// An alert of the account views; a new identifier for every alert.
struct HaldenUIAlert {
    Support::UUID id;
    std::string title;
    std::optional<std::string> message;
};

class AccountViewModel : public QObject {
    Q_OBJECT

  public:
    using Account = std::shared_ptr<HaldenQuery::AccountData>;

    AccountViewModel(std::shared_ptr<HaldenQuery::AccountsProvider> accountsProvider,
                     std::shared_ptr<HaldenQuery::TokenProvider> tokenProvider, QObject* parent = nullptr);

    const std::optional<Support::UUID>& selectedAccountID() const { return selectedAccountID_; }
    const Account& selectedAccount() const { return selectedAccount_; }
    const std::vector<Account>& accounts() const { return accounts_; }

    // Form fields. An edit that changes a value writes it into the selected
    // account and turns the status red.
    const std::string& host() const { return host_; }
    int64_t port() const { return port_; }
    const std::string& user() const { return user_; }
    void setHost(std::string host);
    void setPort(int64_t port);
    void setUser(std::string user);

    bool isSignedIn() const { return isSignedIn_; }
    // The text colour of the form: the primary text colour when signed in, red otherwise.
    QColor statusColor() const { return statusColor_; }

    const std::optional<HaldenUIAlert>& alert() const { return alert_; }
    void clearAlert();

    // Makes the account with this identifier the selected one: copies its
    // fields into the form, verifies it and makes it the provider's current
    // account. Nil or an unknown identifier only clears the selection.
    void selectAccount(std::optional<Support::UUID> id);
    // Appends the provider's default account; returns its identifier.
    Support::UUID addAccount();
    // Appends a copy of an account (fresh identifier, no password).
    std::optional<Support::UUID> duplicateAccount(std::optional<Support::UUID> id);
    // Removes an account and its keychain password; returns the identifier of
    // the first remaining account.
    std::optional<Support::UUID> removeAccount(std::optional<Support::UUID> id);
    // Signs the selected account in with its stored password, if it has one;
    // failures are logged, not shown.
    void verifyAccount();
    // Stores the password and signs the account in; failures become alerts.
    void signIn(const Account& account, const std::string& password);
    // Writes the accounts, with their field edits, to the provider.
    void storeAccounts();

  signals:
    void accountsChanged();
    void fieldsChanged();
    void signedInChanged(bool isSignedIn);
    void statusColorChanged(QColor color);
    void alertChanged();
    void verificationFinished();
    void signInFinished();

  private:
    // The first entry of `accounts` with the identifier, or the end.
    std::vector<Account>::iterator find(const std::optional<Support::UUID>& id);
    // Appends an account and writes the list to the provider.
    Support::UUID append(Account account);
    void setSignedIn(bool signedIn);
    void setAlert(std::string title, std::optional<std::string> message);
    void showAlert(const HaldenQuery::HaldenQueryError& error);
    void fieldEdited();
    // Asks the token provider on a worker; `done` runs on the GUI thread with
    // the failure, if any, unless the model is gone.
    void requestToken(const Account& account, std::function<void(std::exception_ptr)> done);
    void log(const std::string& message, const char* function, long line) const;

    std::shared_ptr<HaldenQuery::AccountsProvider> accountsProvider_;
    std::shared_ptr<HaldenQuery::TokenProvider> tokenProvider_;
    std::optional<Support::UUID> selectedAccountID_;
    Account selectedAccount_;
    std::vector<Account> accounts_;
    std::string host_;
    int64_t port_ = HaldenQuery::defaultAccountPort;
    std::string user_;
    bool isSignedIn_ = false;
    QColor statusColor_;
    std::optional<HaldenUIAlert> alert_;
    // Counts the resets of the status; a token result applies only if none
    // happened since its request.
    uint64_t statusEpoch_ = 0;
};

} // namespace HaldenUI
