/*
 * Builds a one-field form and decides when its OK button may be pressed. Two things feed that
 * decision: didChange_, which starts at the caller's value and is raised by Return, and the
 * current text. The handlers for Return and for typing both end in updateOK(), and the constructor
 * calls it once more so that the button starts in the right state.
 */
#include "InstrumentsUI/selection/FamilyEditorDialog.hpp"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "InstrumentsUI/selection/PageButtons.hpp"

namespace InstrumentsUI {

FamilyEditorDialog::FamilyEditorDialog(std::function<void(const std::string&)> action, const QString& family,
                                       bool didChange, QWidget* parent)
    : QDialog(parent), action_(std::move(action)), didChange_(didChange) {
    setObjectName("FamilyEditorDialog");
    setWindowTitle("Family");
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    field_ = new QLineEdit(family);
    form->addRow("Family", field_);
    column->addLayout(form);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* row = new QHBoxLayout;
    ok_ = pageButton("OK");
    cancel_ = pageButton("Cancel");
    row->addWidget(ok_);
    row->addStretch(1);
    row->addWidget(cancel_);
    column->addLayout(row);
    // In a vertical layout a strut sets the least width, here 350 pixels.
    column->addStrut(dialogMinimumWidth);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Return marks the name as given and nothing more.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        didChange_ = true;
        updateOK();
    });
    connect(field_, &QLineEdit::textChanged, this, [this] { updateOK(); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (!ok_->isEnabled()) return;
        const std::string name = field_->text().toStdString();
        // The name is read first and the dialog closed before the action runs, so whatever the
        // action opens does not compete with this dialog.
        accept();
        if (action_) action_(name);
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    updateOK();
}

void FamilyEditorDialog::updateOK() {
    // A family without a name could not be told apart from any other.
    ok_->setEnabled(didChange_ && !field_->text().trimmed().isEmpty());
}

} // namespace InstrumentsUI
