/*
 * Displays rows of uuid and text and turns clicks, keys and menu choices into signals. Each item
 * carries its uuid as a string under idRole, and rowID() leads back from a row number to that
 * uuid. The selection is remembered by uuid in selectedRowID_, so it can follow a definition to
 * another row when setRows() refills the list. The user's selection and setSelectedRowID() both
 * write that field, and both then call updateButtons().
 */
#include "InstrumentsUI/sensor/DefinitionList.hpp"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include "InstrumentsUI/views/ListButtonBar.hpp"

namespace InstrumentsUI {

namespace {
constexpr int idRole = Qt::UserRole + 1;
}

DefinitionList::DefinitionList(const QString& emptyText, const std::array<QString, 3>& helpTexts, QWidget* parent)
    : QWidget(parent) {
    setObjectName("DefinitionList");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget;
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumHeight(96);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->installEventFilter(this);
    bar_ = new ListButtonBar(list_, {"plus", "minus", "pencil"});
    column->addWidget(bar_);
    for (size_t i = 0; i < 3; ++i)
        bar_->button(i)->setToolTip(helpTexts[i]);

    // The label is a bare child of the viewport, outside any layout, so eventFilter() has to
    // resize it along with the viewport.
    empty_ = new QLabel(emptyText, list_->viewport());
    empty_->setObjectName("emptyText");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    // Clicks pass through the label to the list beneath it.
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    list_->viewport()->installEventFilter(this);

    connect(bar_->button(0), &QAbstractButton::clicked, this, &DefinitionList::addRequested);
    connect(bar_->button(1), &QAbstractButton::clicked, this, &DefinitionList::removeRequested);
    connect(bar_->button(2), &QAbstractButton::clicked, this, [this] { emit editRequested(selectedRowID_); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const auto items = list_->selectedItems();
        selectedRowID_ = items.isEmpty() ? std::nullopt : rowID(list_->row(items.front()));
        updateButtons();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit editRequested(rowID(list_->row(item))); });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Over empty space itemAt() gives null and row() then gives -1, so no menu appears there.
        const int row = list_->row(list_->itemAt(at));
        if (row < 0) return;
        QMenu* menu = contextMenu(row);
        menu->popup(list_->viewport()->mapToGlobal(at));
    });
    // Brings the empty text and the buttons into their starting state.
    setRows({});
}

QMenu* DefinitionList::contextMenu(int row) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The action keeps the uuid rather than the row number, which could point to another
    // definition if the rows were refilled while the menu is open.
    const auto id = rowID(row);
    menu->addAction("Edit", this, [this, id] { emit editRequested(id); });
    return menu;
}

std::optional<Support::UUID> DefinitionList::rowID(int row) const {
    auto* item = list_->item(row);
    if (!item) return std::nullopt;
    return Support::UUID::parse(item->data(idRole).toString().toStdString());
}

void DefinitionList::setRows(const std::vector<Row>& rows) {
    {
        // Without the blocker, clearing the list could report an empty selection, and the handler
        // would wipe selectedRowID_ before it is applied again below.
        const QSignalBlocker blocker(list_);
        list_->clear();
        for (const auto& [id, text] : rows) {
            auto* item = new QListWidgetItem(text);
            item->setData(idRole, QString::fromStdString(id.uuidString()));
            list_->addItem(item);
        }
    }
    empty_->setVisible(rows.empty());
    setSelectedRowID(selectedRowID_);
}

void DefinitionList::setSelectedRowID(const std::optional<Support::UUID>& id) {
    selectedRowID_ = id;
    // The selection handler is silenced here, since clearSelection() would make it reset the uuid
    // just stored. That is why updateButtons() is called directly at the end.
    const QSignalBlocker blocker(list_);
    list_->clearSelection();
    // With no id the loop ends at once and no row is selected.
    for (int row = 0; id && row < list_->count(); ++row)
        if (rowID(row) == id) {
            list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            break;
        }
    updateButtons();
}

void DefinitionList::updateButtons() {
    // Buttons 1 and 2 are "minus" and "pencil"; "plus" at 0 needs no selection.
    for (size_t i : {size_t(1), size_t(2)})
        bar_->button(i)->setEnabled(selectedRowID_.has_value());
}

void DefinitionList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit appeared();
}

bool DefinitionList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) empty_->resize(list_->viewport()->size());
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Backspace is accepted as well because the main delete key of a Mac keyboard sends it.
        // Returning true keeps the list from handling the key too.
        if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Backspace) {
            emit removeRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace InstrumentsUI
