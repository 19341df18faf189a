/*
 * Keeps a list widget, the vector rows_ and the uuid selected_ in step, and turns clicks, keys and
 * menu choices into signals for the page. Row i of the widget is rows_[i], so idAt translates a
 * widget row into a uuid. The uuid is what survives a change of rows: setRows rebuilds the widget
 * and showSelection then looks selected_ up again. Changes made in code block the widget's
 * signals, so selectionChanged comes only from the widget's own selection changes or from
 * select().
 */
#include "InstrumentsUI/views/DefinitionListView.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "InstrumentsUI/views/ListButtonBar.hpp"

namespace InstrumentsUI {

DefinitionListView::DefinitionListView(const QString& emptyText, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName("DefinitionListView");
    list_ = new QListWidget;
    list_->setObjectName("definitionList");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMinimumHeight(options_.listHeight);
    list_->setContextMenuPolicy(options_.contextMenuEdit ? Qt::CustomContextMenu : Qt::NoContextMenu);
    list_->installEventFilter(this);
    bar_ = new ListButtonBar(list_, options_.symbols, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar_);
    // Stops at the shorter of the two lists: with two help texts and three buttons the third
    // button gets no tooltip here.
    for (size_t i = 0; i < options_.helpTexts.size() && i < bar_->buttonCount(); ++i)
        bar_->button(i)->setToolTip(options_.helpTexts[i]);

    // A child of the viewport and in no layout, so its geometry is set by hand in setRows and on
    // each viewport resize.
    empty_ = new QLabel(emptyText, list_->viewport());
    empty_->setObjectName("emptyText");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    // Lets clicks through to the viewport, so a right click on the text still counts as one on
    // empty space.
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Installed only once empty_ exists, because the filter moves that label when the viewport is
    // resized.
    list_->viewport()->installEventFilter(this);

    if (auto* add = addButton()) connect(add, &QAbstractButton::clicked, this, &DefinitionListView::addRequested);
    if (auto* remove = removeButton())
        connect(remove, &QAbstractButton::clicked, this, &DefinitionListView::removeRequested);
    if (auto* edit = editButton())
        connect(edit, &QAbstractButton::clicked, this, [this] { emit editRequested(selected_); });
    // Reads the widget's state back into selected_ before telling the page, so a slot that calls
    // selectedRowID() already sees the new row.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const auto items = list_->selectedItems();
        selected_ = items.isEmpty() ? std::nullopt : idAt(list_->row(items.front()));
        updateButtons();
        emit selectionChanged(selected_);
    });
    // Sends the uuid of the clicked row itself and does not rely on selected_.
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit editRequested(idAt(list_->row(item))); });
    connect(list_, &QWidget::customContextMenuRequested, this, &DefinitionListView::openContextMenu);
    // Comes last because it uses the list, the label and the buttons; it shows the empty text and
    // sets the buttons' first state.
    setRows({});
}

// Relies on the bar holding its buttons in the order of options_.symbols. The first symbol that
// matches decides, and callers must expect nullptr when none does.
ViewKit::IconButton* DefinitionListView::buttonOf(const std::vector<QString>& symbols) const {
    for (size_t i = 0; i < options_.symbols.size(); ++i)
        if (std::ranges::find(symbols, options_.symbols[i]) != symbols.end()) return bar_->button(i);
    return nullptr;
}

ViewKit::IconButton* DefinitionListView::addButton() const { return buttonOf({"plus"}); }
ViewKit::IconButton* DefinitionListView::removeButton() const { return buttonOf({"minus"}); }
ViewKit::IconButton* DefinitionListView::editButton() const { return buttonOf({"pencil"}); }

// With B selected in A, B, C, new rows C, B select widget row 1; new rows A, C clear the selection
// without emitting selectionChanged.
void DefinitionListView::setRows(const std::vector<Row>& rows) {
    rows_ = rows;
    {
        // A selection signal during the rebuild would overwrite selected_ before showSelection can
        // look for it in the new rows.
        const QSignalBlocker blocker(list_);
        list_->clear();
        for (const auto& row : rows_)
            list_->addItem(row.second);
    }
    empty_->setVisible(rows_.empty());
    empty_->setGeometry(list_->viewport()->rect());
    showSelection();
}

// Takes the -1 that Qt gives for "no item" as well as rows past the end; both yield no uuid.
std::optional<Support::UUID> DefinitionListView::idAt(int row) const {
    if (row < 0 || size_t(row) >= rows_.size()) return std::nullopt;
    return rows_[size_t(row)].first;
}

void DefinitionListView::setSelectedRowID(const std::optional<Support::UUID>& uuid) {
    selected_ = uuid;
    showSelection();
}

// Emits selected_ and not the argument, so a uuid that no row has is reported as no selection.
void DefinitionListView::select(const std::optional<Support::UUID>& uuid) {
    setSelectedRowID(uuid);
    emit selectionChanged(selected_);
}

void DefinitionListView::showSelection() {
    const QSignalBlocker blocker(list_);
    int found = -1;
    // Without a selected uuid the loop does not run and found stays -1. If several rows share the
    // uuid, the last one is taken.
    for (size_t i = 0; selected_ && i < rows_.size(); ++i)
        if (rows_[i].first == *selected_) found = int(i);
    if (found < 0) {
        selected_.reset();
        // Qt keeps the current item apart from the selected ones, so both are cleared.
        list_->setCurrentRow(-1);
        list_->clearSelection();
    } else {
        list_->setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
    }
    updateButtons();
}

void DefinitionListView::updateButtons() {
    // Without needsSelection the buttons are left as they are, and the page can get a remove or
    // edit request with nothing selected.
    if (!options_.needsSelection) return;
    for (auto* button : {removeButton(), editButton()})
        if (button) button->setEnabled(selected_.has_value());
}

// The uuid is captured by value, so "Edit" keeps its row even if the selection changes while the
// menu is open.
QMenu* DefinitionListView::makeRowMenu(const std::optional<Support::UUID>& uuid, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("rowMenu");
    connect(menu->addAction("Edit"), &QAction::triggered, this, [this, uuid] {
        // The menu is gone before the editor it may open.
        if (menu_) menu_->close();
        emit editRequested(uuid);
    });
    return menu;
}

void DefinitionListView::openContextMenu(const QPoint& point) {
    if (menu_) menu_->close();
    const auto concerned = idAt(list_->row(list_->itemAt(point)));
    if (!concerned && !options_.menuOverEmptySpace) return;
    menu_ = makeRowMenu(concerned, this);
    // Closing deletes the menu, and the QPointer menu_ then turns null by itself, which is how
    // contextMenu() reports a closed menu.
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    menu_->popup(list_->viewport()->mapToGlobal(point));
}

void DefinitionListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from minimised shows its widgets again spontaneously:
    // that is no new appearance of the list.
    if (!event->spontaneous()) emit appeared();
}

bool DefinitionListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) empty_->setGeometry(list_->viewport()->rect());
    if (watched == list_ && event->type() == QEvent::KeyPress && options_.deleteKey) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Backspace counts as Delete too. The request is sent even when nothing is selected, and
        // returning true keeps the key from the list.
        if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            emit removeRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace InstrumentsUI
