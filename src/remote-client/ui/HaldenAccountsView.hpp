#pragma once
// The editor of the remote-database accounts (the accounts tab of the
// settings window): a list of accounts by host with "+" and "−" below it and
// a context menu "Sign In", "Verify", "Duplicate"; the host, port and user of
// the selected account, in red until it is signed in, with a "Sign In" button;
// the password sheet and the alert. All logic is the AccountViewModel's.

#include <QWidget>

#include <memory>
#include <optional>

#include "Support/core/values/UUID.hpp"
#include "remote-client/ui/AccountViewModel.hpp"

class QLineEdit;
class QListWidget;
class QMessageBox;
class QPushButton;

namespace ViewKit {
class IconButton;
}

namespace HaldenUI {

class PasswordView;

class HaldenAccountsView : public QWidget {
    Q_OBJECT

  public:
    HaldenAccountsView(std::shared_ptr<HaldenQuery::AccountsProvider> accountsProvider,
                       std::shared_ptr<HaldenQuery::TokenProvider> tokenProvider, QWidget* parent = nullptr);

    AccountViewModel& model() { return *model_; }
    const std::optional<Support::UUID>& selectedAccountID() const { return selectedAccountID_; }
    void setSelectedAccountID(std::optional<Support::UUID> id);

    // What the controls do.
    void signInToRow(const std::optional<Support::UUID>& id); // menu "Sign In", double-click
    void verifyFromMenu();                                    // menu "Verify"
    void duplicateRow(const std::optional<Support::UUID>& id); // menu "Duplicate"
    void addAccount();                                        // "+"
    void removeSelectedAccount();                             // "−", Delete

    // The open password sheet and alert, if any.
    PasswordView* passwordSheet() const { return sheet_; }
    QMessageBox* alertBox() const { return alertBox_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void reloadList();
    void showFields();
    void showStatus();
    void showAlert();
    void presentPasswordDialog(const AccountViewModel::Account& account);
    std::optional<Support::UUID> rowID(int row) const;

    std::shared_ptr<HaldenQuery::AccountsProvider> accountsProvider_;
    AccountViewModel* model_;
    std::optional<Support::UUID> selectedAccountID_;
    bool reloading_ = false;

    QListWidget* list_;
    ViewKit::IconButton* plus_;
    ViewKit::IconButton* minus_;
    QWidget* fields_;
    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* user_;
    QPushButton* signIn_;
    PasswordView* sheet_ = nullptr;
    QMessageBox* alertBox_ = nullptr;
};

} // namespace HaldenUI
