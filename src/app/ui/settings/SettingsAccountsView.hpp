#pragma once
// The Accounts page of the settings window: the remote-database accounts
// editor over the application's remote-database object, which serves both
// the accounts and their access tokens.

#include <memory>

#include "viewkit/forms/SettingsForm.hpp"

namespace HaldenQuery {
class AccountsProvider;
class TokenProvider;
} // namespace HaldenQuery

namespace HaldenUI {
class HaldenAccountsView;
}

namespace Corvale {

class SettingsAccountsView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    // The application's remote-database object when none is given.
    explicit SettingsAccountsView(std::shared_ptr<HaldenQuery::AccountsProvider> accounts = nullptr,
                                  std::shared_ptr<HaldenQuery::TokenProvider> tokens = nullptr,
                                  QWidget* parent = nullptr);

    HaldenUI::HaldenAccountsView* accountsView() const { return accountsView_; }

  private:
    HaldenUI::HaldenAccountsView* accountsView_;
};

} // namespace Corvale
