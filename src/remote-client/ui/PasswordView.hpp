#pragma once
// The sheet in which the user types an account's password to sign in: one
// secure field "Password" and an "OK" button that hands the password, empty
// or not, to `onDismiss` and closes the sheet. No cancel button, no
// validation; Return in the field does nothing.

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace HaldenUI {

class PasswordView : public QDialog {
    Q_OBJECT

  public:
    using OnDismiss = std::function<void(const QString& password)>;

    explicit PasswordView(OnDismiss onDismiss = {}, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return field_; }
    QPushButton* okButton() const { return ok_; }

  private:
    void confirm();

    OnDismiss onDismiss_;
    QLineEdit* field_;
    QPushButton* ok_;
};

} // namespace HaldenUI
