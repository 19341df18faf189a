/*
 * Fills the form with a single accounts editor that works on the given account and token
 * providers.
 */
#include "app/ui/settings/SettingsAccountsView.hpp"

#include <QFormLayout>

#include "app/halden/AppHalden.hpp"
#include "remote-client/ui/HaldenAccountsView.hpp"

namespace Corvale {

SettingsAccountsView::SettingsAccountsView(std::shared_ptr<HaldenQuery::AccountsProvider> accounts,
                                           std::shared_ptr<HaldenQuery::TokenProvider> tokens, QWidget* parent)
    : ViewKit::SettingsForm(parent) {
    // The shared remote-database object is looked up only when a provider is missing, and each is
    // replaced on its own, so a given one stays in use.
    if (!accounts || !tokens) {
        const auto halden = AppHalden::sharedPointer();
        if (!accounts) accounts = halden;
        if (!tokens) tokens = halden;
    }
    accountsView_ = new HaldenUI::HaldenAccountsView(std::move(accounts), std::move(tokens));
    addSection()->addRow(accountsView_);
}

} // namespace Corvale
