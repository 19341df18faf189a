/*
 * Keeps a list widget, its buttons and the empty text in step with rows_ and selected_. Both
 * setters end in showSelection(), which finds the list row of the selected uuid; a choice made by
 * the user goes the other way, from list row to uuid. Add, remove, edit and open leave as signals,
 * and the rows change only through setRows().
 */
#include "InstrumentsUI/electrodes/DefinitionListView.hpp"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>

#include "InstrumentsUI/views/ListButtonBar.hpp"
#include "viewkit/IconButtonStyle.hpp"

namespace InstrumentsUI {

namespace {
// The positions must match the order of the symbols given to the button bar in the constructor.
enum ButtonIndex : size_t { add = 0, remove = 1, edit = 2 };
}

DefinitionListView::DefinitionListView(const QString& emptyText, Options options, QWidget* parent)
    : QWidget(parent), options_(options) {
    setObjectName("DefinitionListView");
    list_ = new QListWidget;
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumHeight(options_.listHeight);
    list_->setContextMenuPolicy(options_.contextMenuEdit ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    // Key presses arrive at the list and context menu requests at its viewport, so both are
    // filtered.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);

    // The empty text lies centred over the list itself.
    auto* stack = new QWidget;
    auto* grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(list_, 0, 0);
    empty_ = new QLabel(emptyText);
    empty_->setObjectName("emptyText");
    empty_->setAlignment(Qt::AlignCenter);
    // Clicks pass through the label to the list beneath it.
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette secondary = empty_->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    empty_->setPalette(secondary);
    grid->addWidget(empty_, 0, 0, Qt::AlignCenter);

    bar_ = new ListButtonBar(stack, {"plus", "minus", "pencil"});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar_);

    addButton()->setToolTip(options_.addHelp);
    removeButton()->setToolTip(options_.removeHelp);
    editButton()->setToolTip(options_.editHelp);
    connect(addButton(), &QAbstractButton::clicked, this, &DefinitionListView::addRequested);
    connect(removeButton(), &QAbstractButton::clicked, this, &DefinitionListView::removeRequested);
    connect(editButton(), &QAbstractButton::clicked, this, &DefinitionListView::editRequested);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no row is current and clears the selection.
        selected_ = row >= 0 && size_t(row) < rows_.size() ? std::optional(rows_[size_t(row)].first) : std::nullopt;
        updateButtons();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        if (row >= 0 && size_t(row) < rows_.size()) emit openRequested(rows_[size_t(row)].first);
    });
    // Gives the empty list its starting state: text shown, remove and edit disabled.
    setRows({});
}

ViewKit::IconButton* DefinitionListView::addButton() const { return bar_->button(ButtonIndex::add); }
ViewKit::IconButton* DefinitionListView::removeButton() const { return bar_->button(ButtonIndex::remove); }
ViewKit::IconButton* DefinitionListView::editButton() const { return bar_->button(ButtonIndex::edit); }

void DefinitionListView::setRows(const std::vector<Row>& rows) {
    rows_ = rows;
    {
        // A currentRowChanged during the refill could overwrite selected_, which showSelection()
        // still has to look up among the new rows.
        const QSignalBlocker blocker(list_);
        list_->clear();
        for (const auto& row : rows_)
            list_->addItem(row.second);
    }
    empty_->setVisible(rows_.empty());
    showSelection();
}

void DefinitionListView::setSelectedRowID(const std::optional<Support::UUID>& uuid) {
    selected_ = uuid;
    showSelection();
}

void DefinitionListView::showSelection() {
    const QSignalBlocker blocker(list_);
    int found = -1;
    // The selection follows the uuid, not the position: with B selected in A, B, C, new rows B, C
    // select row 0. If a uuid occurs twice, the last row wins.
    for (size_t i = 0; selected_ && i < rows_.size(); ++i)
        if (rows_[i].first == *selected_) found = int(i);
    if (found < 0) {
        // An unlisted uuid is forgotten and doesn't come back when later rows contain it, so rows
        // must be set before the selection.
        selected_.reset();
        list_->setCurrentRow(-1);
        list_->clearSelection();
    } else {
        list_->setCurrentRow(found);
    }
    updateButtons();
}

void DefinitionListView::updateButtons() {
    removeButton()->setEnabled(selected_.has_value());
    editButton()->setEnabled(selected_.has_value());
}

QMenu* DefinitionListView::makeRowMenu(const Support::UUID& uuid, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("rowMenu");
    // The uuid is captured rather than the row number, so the entry opens the same definition even
    // if the rows change while the menu is up.
    connect(menu->addAction("Edit"), &QAction::triggered, this, [this, uuid] { emit openRequested(uuid); });
    return menu;
}

bool DefinitionListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress && options_.deleteCommand) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            // Sent whether or not a row is selected, and without a uuid; the receiver has to
            // consult selectedRowID(). Returning true keeps the key from the list.
            emit removeRequested();
            return true;
        }
    }
    if (watched == list_->viewport() && event->type() == QEvent::ContextMenu && options_.contextMenuEdit) {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        const int row = list_->row(list_->itemAt(request->pos()));
        // Below the last item there is no item and the row is -1; the request is consumed without
        // a menu.
        if (row < 0 || size_t(row) >= rows_.size()) return true;
        auto* menu = makeRowMenu(rows_[size_t(row)].first, this);
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(request->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace InstrumentsUI
