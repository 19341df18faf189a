/*
 * Keeps the form fields, the selected account and the sign-in status in step while token requests
 * run elsewhere. Edits go through the setters into the shared account object and reset the status;
 * selecting an account copies its values the other way and starts a verification. Both
 * verification and sign-in pass through requestToken, whose callback returns to the GUI thread.
 * Each resets the status first and then remembers statusEpoch_, so that a late answer can be
 * recognised. List changes are announced by signal before they are handed to the provider.
 */
#include "remote-client/ui/AccountViewModel.hpp"

#include <QCoreApplication>
#include <QPalette>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

#include "Support/core/errors/Logging.hpp"
#include "remote-client/keychain/AccountData+Keychain.hpp"

namespace HaldenUI {

using HaldenQuery::HaldenQueryError;

namespace {

QColor primaryColor() { return QGuiApplication::palette().color(QPalette::Text); }
QColor failureColor() { return QColor(Qt::red); }

} // namespace

// The list is read through the member because the parameter has already been moved from. The red
// colour matches the initial signed-out state.
AccountViewModel::AccountViewModel(std::shared_ptr<HaldenQuery::AccountsProvider> accountsProvider,
                                   std::shared_ptr<HaldenQuery::TokenProvider> tokenProvider, QObject* parent)
    : QObject(parent), accountsProvider_(std::move(accountsProvider)), tokenProvider_(std::move(tokenProvider)),
      accounts_(accountsProvider_->accounts()), statusColor_(failureColor()) {}

// An unchanged value returns early and so keeps the sign-in. Otherwise the shared account changes
// at once, but the provider is given the list only by a later storeAccounts or list change.
void AccountViewModel::setHost(std::string host) {
    if (host == host_)
        return;
    host_ = std::move(host);
    if (selectedAccount_)
        selectedAccount_->setHost(host_);
    fieldEdited();
}

void AccountViewModel::setPort(int64_t port) {
    if (port == port_)
        return;
    port_ = port;
    if (selectedAccount_)
        selectedAccount_->setPort(port_);
    fieldEdited();
}

void AccountViewModel::setUser(std::string user) {
    if (user == user_)
        return;
    user_ = std::move(user);
    if (selectedAccount_)
        selectedAccount_->setUser(user_);
    fieldEdited();
}

void AccountViewModel::fieldEdited() {
    emit fieldsChanged();
    setSignedIn(false);
}

// The epoch advances even if the status is already false, since a request may be under way.
// Example: a verification remembers epoch 5, the user edits the host, the epoch becomes 6, and the
// answer for the old host no longer turns the status on.
void AccountViewModel::setSignedIn(bool signedIn) {
    if (!signedIn)
        ++statusEpoch_;
    if (signedIn == isSignedIn_)
        return;
    isSignedIn_ = signedIn;
    // Colour and flag are both set before the signals, so a slot on either signal reads a
    // consistent pair.
    statusColor_ = isSignedIn_ ? primaryColor() : failureColor();
    emit signedInChanged(isSignedIn_);
    emit statusColorChanged(statusColor_);
}

void AccountViewModel::setAlert(std::string title, std::optional<std::string> message) {
    alert_ = HaldenUIAlert{Support::UUID(), std::move(title), std::move(message)};
    emit alertChanged();
}

// Returning without a signal when there is no alert ends the loop between a view that closes its
// box and the model that clears the alert.
void AccountViewModel::clearAlert() {
    if (!alert_)
        return;
    alert_.reset();
    emit alertChanged();
}

void AccountViewModel::showAlert(const HaldenQueryError& error) {
    setAlert(error.alertTitle().value_or("Unknown error"), error.alertMessage());
}

// An empty identifier matches nothing and gives the end, so callers need no check of their own.
std::vector<AccountViewModel::Account>::iterator AccountViewModel::find(const std::optional<Support::UUID>& id) {
    return std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return id && a->id() == *id; });
}

void AccountViewModel::selectAccount(std::optional<Support::UUID> id) {
    selectedAccountID_ = id;
    const auto found = find(id);
    selectedAccount_ = found == accounts_.end() ? nullptr : *found;
    // Leaves before any signal and before the provider is told: form values and the provider's
    // current account stay as they were.
    if (!selectedAccount_)
        return;
    // Copied values are no edits: they reach neither the account nor the status.
    host_ = selectedAccount_->host();
    port_ = selectedAccount_->port();
    user_ = selectedAccount_->user();
    emit fieldsChanged();
    verifyAccount();
    accountsProvider_->setCurrentAccount(id);
}

Support::UUID AccountViewModel::append(Account account) {
    // Read before the move, which leaves the pointer empty.
    const auto id = account->id();
    accounts_.push_back(std::move(account));
    emit accountsChanged();
    accountsProvider_->setAccounts(accounts_);
    return id;
}

Support::UUID AccountViewModel::addAccount() { return append(accountsProvider_->defaultAccount()); }

// Starts from a default account so that the copy has its own identifier, then takes over host,
// port and user. The iterator is last used before append, whose push_back may invalidate it.
std::optional<Support::UUID> AccountViewModel::duplicateAccount(std::optional<Support::UUID> id) {
    const auto found = find(id);
    if (found == accounts_.end())
        return std::nullopt;
    auto copy = accountsProvider_->defaultAccount();
    copy->setHost((*found)->host());
    copy->setPort((*found)->port());
    copy->setUser((*found)->user());
    return append(std::move(copy));
}

std::optional<Support::UUID> AccountViewModel::removeAccount(std::optional<Support::UUID> id) {
    const auto found = find(id);
    if (found == accounts_.end())
        return std::nullopt;
    // Holds the account beyond the erase, which invalidates the iterator; the keychain call below
    // still needs the object.
    const Account removed = *found;
    accounts_.erase(found);
    emit accountsChanged();
    accountsProvider_->setAccounts(accounts_);
    // A removed account's password would stay in the keychain with nothing
    // left to reach it.
    try {
        deletePassword(*removed);
    } catch (const AccountDataError& e) {
        // An account that never had a password stored is an ordinary case and is not logged.
        if (e.errorCase() != AccountDataError::Case::itemDoesNotExist)
            log("Failed to delete the password of a removed account: " + e.text(), __func__, __LINE__);
    }
    // An empty result thus means either an unknown identifier or that the last account is gone.
    if (accounts_.empty())
        return std::nullopt;
    return accounts_.front()->id();
}

// The worker gets its own references to provider and account and does not touch the model. The
// answer is posted to the application object, which outlives the model, and self is tested on the
// GUI thread; this is why the callbacks may capture this directly. Exceptions travel as a pointer,
// because one leaving the pool thread would end the program.
void AccountViewModel::requestToken(const Account& account, std::function<void(std::exception_ptr)> done) {
    QPointer<AccountViewModel> self(this);
    QThreadPool::globalInstance()->start([self, provider = tokenProvider_, account, done = std::move(done)] {
        std::exception_ptr failure;
        try {
            provider->accessToken(account); // the token stays with the provider
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, failure, done] {
                if (self)
                    done(failure);
            },
            Qt::QueuedConnection);
    });
}

void AccountViewModel::verifyAccount() {
    setSignedIn(false);
    const Account account = selectedAccount_;
    // Without an account or password the attempt ends here, and verificationFinished is emitted
    // before the method returns.
    if (!account || !hasPassword(*account)) {
        emit verificationFinished();
        return;
    }
    // Read after the reset above, which has just advanced it; an earlier value would make this
    // request's own answer look outdated.
    const uint64_t epoch = statusEpoch_;
    requestToken(account, [this, account, epoch](std::exception_ptr failure) {
        // The function name is written out because __func__ inside the lambda would name its call
        // operator. The account comparison below is needed beside the epoch: clearing the
        // selection does not advance the epoch.
        if (failure)
            log("Failed to sign in", "verifyAccount()", __LINE__);
        else if (epoch == statusEpoch_ && account == selectedAccount_)
            setSignedIn(true);
        emit verificationFinished();
    });
}

// The held token is dropped first, so that the provider cannot answer with one obtained under the
// previous password. A failed save raises an alert, and the request still follows.
void AccountViewModel::signIn(const Account& account, const std::string& password) {
    tokenProvider_->resetAccessToken(*account);
    try {
        setPassword(*account, password);
    } catch (const AccountDataError& e) {
        setAlert("Failed to save password in Keychain", e.text());
    } catch (...) {
        setAlert("Failed to save password in Keychain", std::nullopt);
    }
    setSignedIn(false);
    const uint64_t epoch = statusEpoch_;
    requestToken(account, [this, account, epoch](std::exception_ptr failure) {
        if (!failure) {
            // The account need not be the selected one. Its success then leaves the displayed
            // status alone, while failures raise an alert in either case.
            if (epoch == statusEpoch_ && account == selectedAccount_)
                setSignedIn(true);
        } else {
            // Rethrowing is the way to recover the error's type from the pointer and choose the
            // matching alert.
            try {
                std::rethrow_exception(failure);
            } catch (const HaldenQueryError& error) {
                showAlert(error);
            } catch (...) {
                setAlert("Failed to sign into account", std::nullopt);
            }
        }
        storeAccounts();
        emit signInFinished();
    });
}

void AccountViewModel::storeAccounts() { accountsProvider_->setAccounts(accounts_); }

void AccountViewModel::log(const std::string& message, const char* function, long line) const {
    // Created on the first call and shared by all models.
    static const auto logger = Support::namedLogger<"HaldenUI">();
    logger->info("{}:{} {}", function, line, message);
}

} // namespace HaldenUI
