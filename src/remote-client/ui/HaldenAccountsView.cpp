/*
 * Builds the account list with its buttons and the form below it, and connects both to an
 * AccountViewModel that holds the actual state. User input goes to the model, and its signals come
 * back to reloadList, showFields, showStatus and showAlert, which redraw from the model. Every
 * change of selection passes through setSelectedAccountID, which aligns the list row, the buttons,
 * the form and the model. The flag reloading_ marks row changes made by the code, so that they are
 * not taken for a user's choice. Showing the view restores the provider's current account, and
 * hiding it stores the edits.
 */
#include "remote-client/ui/HaldenAccountsView.hpp"

#include <QFormLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "viewkit/buttons/IconButtonStyle.hpp"
#include "remote-client/ui/PasswordView.hpp"

namespace HaldenUI {
namespace {

// Each row carries its account's identifier as text under this role. Rows are found by it and not
// by their label, since the label is the host, which can change or occur twice.
constexpr int idRole = Qt::UserRole;

// Created without a parent; the layout it is added to gives it one and with it an owner. A plain
// frame is drawn in its foreground colour, hence the role.
QFrame* divider(QFrame::Shape shape) {
    auto* line = new QFrame;
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

// accountsProvider_ has to be initialised before model_, whose initialiser moves the parameter
// away. The model is a child of this widget and is deleted with it.
HaldenAccountsView::HaldenAccountsView(std::shared_ptr<HaldenQuery::AccountsProvider> accountsProvider,
                                       std::shared_ptr<HaldenQuery::TokenProvider> tokenProvider, QWidget* parent)
    : QWidget(parent), accountsProvider_(accountsProvider),
      model_(new AccountViewModel(std::move(accountsProvider), std::move(tokenProvider), this)) {
    auto* layout = new QVBoxLayout(this);

    // The list with its bar of "+" and "−" laid over its bottom edge.
    auto* listSection = new QWidget;
    auto* listLayout = new QVBoxLayout(listSection);
    listLayout->setContentsMargins(0, 0, 0, 24);
    listLayout->setSpacing(0);
    list_ = new QListWidget;
    list_->setObjectName("accountList");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumHeight(96);
    // Without this policy the list would not emit customContextMenuRequested, which opens the menu
    // below.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(list_);

    auto* bar = new QFrame;
    bar->setObjectName("accountListBar");
    bar->setFixedHeight(24);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Midlight);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(divider(QFrame::HLine));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    QFont buttonFont = font();
    buttonFont.setPointSizeF(11);
    buttonFont.setWeight(QFont::Medium);
    const ViewKit::IconButtonStyle style{false, buttonFont, QSize(24, 24)};
    plus_ = style.makeBody("plus");
    plus_->setObjectName("plusButton");
    minus_ = style.makeBody("minus");
    minus_->setObjectName("minusButton");
    buttons->addWidget(plus_);
    buttons->addWidget(divider(QFrame::VLine));
    buttons->addWidget(minus_);
    // Takes up the remaining width, so the buttons stay together at the leading edge.
    buttons->addStretch();
    barLayout->addLayout(buttons);
    listLayout->addWidget(bar);
    layout->addWidget(listSection);

    // The selected account's fields.
    fields_ = new QWidget;
    fields_->setObjectName("accountFields");
    auto* form = new QFormLayout(fields_);
    host_ = new QLineEdit;
    host_->setObjectName("hostField");
    port_ = new QLineEdit;
    port_->setObjectName("portField");
    user_ = new QLineEdit;
    user_->setObjectName("userField");
    signIn_ = new QPushButton(tr("Sign In"));
    signIn_->setObjectName("signInButton");
    form->addRow(tr("Host"), host_);
    form->addRow(tr("Port"), port_);
    form->addRow(tr("User"), user_);
    form->addRow(QString(), signIn_);
    layout->addWidget(fields_);
    layout->addStretch();

    // This signal also fires when the code sets the row or clears the list. Passing those on would
    // select, and so verify, accounts again in the middle of a rebuild.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!reloading_)
            setSelectedAccountID(rowID(row));
    });
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { signInToRow(rowID(list_->row(item))); });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QListWidgetItem* item = list_->itemAt(at);
        if (!item)
            return;
        // The identifier is copied for the actions because the item pointer would dangle if the
        // list were rebuilt while the menu is open.
        const auto id = rowID(list_->row(item));
        QMenu menu;
        menu.addAction(tr("Sign In"), this, [this, id] { signInToRow(id); });
        menu.addAction(tr("Verify"), this, [this] { verifyFromMenu(); });
        menu.addAction(tr("Duplicate"), this, [this, id] { duplicateRow(id); });
        // Blocks until the menu closes, so the local menu outlives its actions. For a list widget
        // the reported position is relative to the viewport, hence the mapping from there.
        menu.exec(list_->viewport()->mapToGlobal(at));
    });
    connect(plus_, &QAbstractButton::clicked, this, &HaldenAccountsView::addAccount);
    connect(minus_, &QAbstractButton::clicked, this, &HaldenAccountsView::removeSelectedAccount);
    list_->installEventFilter(this);

    // textEdited reports typing only, not setText, so the values written by showFields do not
    // return as edits.
    connect(host_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setHost(text.toStdString()); });
    connect(user_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setUser(text.toStdString()); });
    // The port is read when editing ends, not at each key, because a half-typed number is not a
    // port to sign in with. Parsing follows the locale: with English settings "8,443" gives 8443,
    // while "443x" fails and the field returns to the model's port.
    connect(port_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const qlonglong port = QLocale().toLongLong(port_->text(), &ok);
        if (ok)
            model_->setPort(port);
        else
            port_->setText(QLocale().toString(qlonglong(model_->port())));
    });
    connect(signIn_, &QPushButton::clicked, this, [this] { signInToRow(selectedAccountID_); });

    connect(model_, &AccountViewModel::accountsChanged, this, &HaldenAccountsView::reloadList);
    connect(model_, &AccountViewModel::fieldsChanged, this, &HaldenAccountsView::showFields);
    connect(model_, &AccountViewModel::signedInChanged, this, &HaldenAccountsView::showStatus);
    connect(model_, &AccountViewModel::alertChanged, this, &HaldenAccountsView::showAlert);

    // The model's initial state was set before the connections existed, so it is drawn here once
    // by hand.
    reloadList();
    showFields();
    showStatus();
}

// Row -1, which the list reports when nothing is current, has no item and gives an empty
// identifier.
std::optional<Support::UUID> HaldenAccountsView::rowID(int row) const {
    const QListWidgetItem* item = list_->item(row);
    if (!item)
        return std::nullopt;
    return Support::UUID::parse(item->data(idRole).toString().toStdString());
}

// The identifier is stored first because the model's fieldsChanged, emitted during selectAccount
// below, leads to showFields, which looks up the row by it. Selecting the same account again also
// verifies it again.
void HaldenAccountsView::setSelectedAccountID(std::optional<Support::UUID> id) {
    selectedAccountID_ = id;
    reloading_ = true;
    int row = -1;
    for (int i = 0; i < list_->count(); ++i)
        if (id && rowID(i) == id)
            row = i;
    // With no match the row is -1, which removes the current item; the highlight is then cleared
    // explicitly.
    list_->setCurrentRow(row);
    if (row < 0)
        list_->clearSelection();
    reloading_ = false;
    minus_->setEnabled(id.has_value());
    // For an empty identifier the model emits no fieldsChanged, so hiding the form is what takes
    // the previous account's values out of sight.
    fields_->setVisible(id.has_value());
    model_->selectAccount(id);
}

// Rebuilds the rows and marks the old selection again without involving the model, so no
// verification starts. During an addition the previous account is marked until the caller selects
// the new one. After a removal no row matches, and the caller selects the identifier returned by
// the model.
void HaldenAccountsView::reloadList() {
    reloading_ = true;
    list_->clear();
    for (const auto& account : model_->accounts()) {
        // Passing the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(QString::fromStdString(account->host()), list_);
        item->setData(idRole, QString::fromStdString(account->id().uuidString()));
    }
    reloading_ = false;
    for (int i = 0; i < list_->count(); ++i)
        if (selectedAccountID_ && rowID(i) == selectedAccountID_) {
            reloading_ = true;
            list_->setCurrentRow(i);
            reloading_ = false;
        }
}

void HaldenAccountsView::showFields() {
    const QString host = QString::fromStdString(model_->host());
    const QString user = QString::fromStdString(model_->user());
    // Setting a text moves the cursor to the end, which would disturb typing in the middle of a
    // host or user name; equal text is therefore left alone.
    if (host_->text() != host)
        host_->setText(host);
    if (user_->text() != user)
        user_->setText(user);
    // While the port has the focus it may hold digits that the model has not received yet, and
    // writing would discard them.
    if (!port_->hasFocus())
        port_->setText(QLocale().toString(qlonglong(model_->port())));
    // The row shows the host as it is edited.
    for (int i = 0; i < list_->count(); ++i)
        if (selectedAccountID_ && rowID(i) == selectedAccountID_ && model_->selectedAccount())
            list_->item(i)->setText(host);
}

// Runs after each status change. Each field's own palette is the starting point, so only the text
// colour differs. The sign-in button is shown only while signed out.
void HaldenAccountsView::showStatus() {
    for (QLineEdit* field : {host_, port_, user_}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, model_->statusColor());
        field->setPalette(palette);
    }
    signIn_->setVisible(!model_->isSignedIn());
    // "−" is drawn at half opacity while disabled by its own state.
    minus_->setEnabled(selectedAccountID_.has_value());
}

// Mirrors the model's alert in at most one box. If the alert was cleared, closing the box runs the
// handler below, whose clearAlert finds nothing left to do. If the user closes the box, the
// handler clears the alert, and this method runs again with neither alert nor box.
void HaldenAccountsView::showAlert() {
    const auto& alert = model_->alert();
    if (!alert) {
        if (alertBox_)
            alertBox_->close();
        return;
    }
    if (alertBox_) {
        // The old box is disconnected before it closes; otherwise its handler would clear the
        // alert that is about to be shown.
        alertBox_->disconnect(this);
        alertBox_->close();
    }
    alertBox_ = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(alert->title),
                                QString::fromStdString(alert->title), QMessageBox::Ok, this);
    alertBox_->setObjectName("accountAlert");
    // Shows the title literally, even where it contains something that looks like markup.
    alertBox_->setTextFormat(Qt::PlainText);
    alertBox_->setInformativeText(QString::fromStdString(alert->message.value_or("")));
    alertBox_->setAttribute(Qt::WA_DeleteOnClose);
    alertBox_->setWindowModality(Qt::WindowModal);
    QMessageBox* box = alertBox_;
    connect(box, &QDialog::finished, this, [this, box] {
        if (alertBox_ == box) {
            // Reset before clearAlert, which leads back into showAlert; with the pointer still
            // set, that call would close the box once more.
            alertBox_ = nullptr;
            model_->clearAlert();
        }
    });
    // Returns at once, unlike exec, so the box lives on the heap and deletes itself on closing.
    box->open();
}

// Allows one password dialog at a time; further requests are dropped while it is open. The
// callback holds the account itself, so the password goes to the account it was asked for even if
// the selection changes. An empty password starts no sign-in.
void HaldenAccountsView::presentPasswordDialog(const AccountViewModel::Account& account) {
    if (!account || sheet_)
        return;
    sheet_ = new PasswordView(
        [this, account](const QString& password) {
            if (!password.isEmpty())
                model_->signIn(account, password.toStdString());
        },
        this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    // Runs before the dialog is deleted, so the pointer does not dangle and the next request can
    // open a dialog.
    connect(sheet_, &QDialog::finished, this, [this] { sheet_ = nullptr; });
    sheet_->open();
}

// An empty or unknown identifier opens nothing. The return ends the loop at the first match.
void HaldenAccountsView::signInToRow(const std::optional<Support::UUID>& id) {
    for (const auto& account : model_->accounts())
        if (id && account->id() == *id)
            return presentPasswordDialog(account);
}

void HaldenAccountsView::verifyFromMenu() { model_->verifyAccount(); }

void HaldenAccountsView::duplicateRow(const std::optional<Support::UUID>& id) {
    // No copy means that the source account no longer exists; the selection then stays where it
    // is.
    if (const auto copy = model_->duplicateAccount(id))
        setSelectedAccountID(copy);
}

void HaldenAccountsView::addAccount() { setSelectedAccountID(model_->addAccount()); }

// With accounts A, B and C, removing B selects A, and removing A selects B. Removing the last
// account returns an empty identifier, which clears the selection and hides the form. The test is
// needed because the Delete key arrives here even while the button is disabled.
void HaldenAccountsView::removeSelectedAccount() {
    if (selectedAccountID_)
        setSelectedAccountID(model_->removeAccount(selectedAccountID_));
}

// The event type is tested before the cast, which is valid for key events only. Returning true
// keeps the list from handling the key as well; other events take their usual course.
bool HaldenAccountsView::eventFilter(QObject* watched, QEvent* event) {
    // The list answers the Delete command as "−" does.
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
        removeSelectedAccount();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HaldenAccountsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Acting on them would replace the selection and start another verification though
    // the application did not reopen the view.
    if (!event->spontaneous())
        setSelectedAccountID(accountsProvider_->currentAccount());
}

void HaldenAccountsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Edits have so far changed only the shared account objects; this hands the list to the
    // provider. Minimising the window does not count as hiding.
    if (!event->spontaneous())
        model_->storeAccounts();
}

} // namespace HaldenUI
