/*
 * Builds a fixed-width, window-modal sheet with a masked field, a divider and one button, whose
 * click passes the text to the callback and then accepts the dialog.
 */
#include "remote-client/ui/PasswordView.hpp"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace HaldenUI {

PasswordView::PasswordView(OnDismiss onDismiss, QWidget* parent) : QDialog(parent), onDismiss_(std::move(onDismiss)) {
    setFixedWidth(250);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    // The outer layout has no margins so that the divider spans the full width; the form and the
    // button row bring their own.
    layout->setContentsMargins(0, 0, 0, 0);

    auto* form = new QFormLayout;
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    form->setContentsMargins(margin, margin, margin, 0);
    field_ = new QLineEdit;
    field_->setObjectName("passwordField");
    field_->setEchoMode(QLineEdit::Password);
    field_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    form->addRow(tr("Password"), field_);
    layout->addLayout(form);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(margin, 0, margin, margin);
    ok_ = new QPushButton(tr("OK"));
    ok_->setObjectName("okButton");
    ok_->setMinimumWidth(56);
    // Return in the field must not press it.
    ok_->setAutoDefault(false);
    ok_->setDefault(false);
    row->addStretch();
    row->addWidget(ok_);
    layout->addLayout(row);

    connect(ok_, &QPushButton::clicked, this, &PasswordView::confirm);
}

// The text is copied before the field is cleared, and the field is already empty when the callback
// runs. The callback comes before accept(), so the sheet is still open during it; an empty
// callback is skipped.
void PasswordView::confirm() {
    const QString password = field_->text();
    field_->clear();
    if (onDismiss_)
        onDismiss_(password);
    accept();
}

} // namespace HaldenUI
