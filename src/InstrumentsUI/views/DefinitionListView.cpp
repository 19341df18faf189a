#include "InstrumentsUI/views/DefinitionListView.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace InstrumentsUI {

DefinitionListView::DefinitionListView(const QString& placeholder, const std::vector<QString>& symbols, QWidget* parent)
    : QWidget(parent) {
    setObjectName("DefinitionListView");
    model_ = new QStandardItemModel(this);
    list_ = new QListView;
    list_->setObjectName("definitionList");
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMinimumHeight(minimumListHeight);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    bar_ = new ListButtonBar(list_, symbols, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);

    placeholder_ = new QLabel(placeholder, list_->viewport());
    placeholder_->setObjectName("placeholder");
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setForegroundRole(QPalette::PlaceholderText);
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);

    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (selecting_) return;
        selected_ = index.isValid() ? idAt(index.row()) : std::nullopt;
        if (onSelect) onSelect(selected_);
    });
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (onEdit) onEdit(idAt(index.row()));
    });
    connect(list_, &QListView::customContextMenuRequested, this, &DefinitionListView::openContextMenu);
    setRows({});
}

void DefinitionListView::setRows(const std::vector<Row>& rows) {
    selecting_ = true;
    model_->clear();
    ids_.clear();
    for (const auto& [id, text] : rows) {
        auto* item = new QStandardItem(text);
        item->setEditable(false);
        model_->appendRow(item);
        ids_.push_back(id);
    }
    selecting_ = false;
    placeholder_->setVisible(rows.empty());
    layoutPlaceholder();
    const auto keep = selected_;
    selected_.reset();
    if (keep && rowOf(*keep) >= 0) {
        selecting_ = true;
        list_->selectionModel()->setCurrentIndex(model_->index(rowOf(*keep), 0), QItemSelectionModel::ClearAndSelect);
        selecting_ = false;
        selected_ = keep;
    }
}

void DefinitionListView::select(const std::optional<Support::UUID>& id) {
    const int row = id ? rowOf(*id) : -1;
    selecting_ = true;
    if (row >= 0)
        list_->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::ClearAndSelect);
    else
        list_->selectionModel()->clear();
    selecting_ = false;
    selected_ = row >= 0 ? id : std::nullopt;
    if (onSelect) onSelect(selected_);
}

std::optional<Support::UUID> DefinitionListView::idAt(int row) const {
    if (row < 0 || size_t(row) >= ids_.size()) return std::nullopt;
    return ids_[size_t(row)];
}

int DefinitionListView::rowOf(const Support::UUID& id) const {
    for (size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == id) return int(i);
    return -1;
}

void DefinitionListView::openContextMenu(const QPoint& point) {
    if (menu_) menu_->close();
    const auto concerned = idAt(list_->indexAt(point).row());
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    auto* edit = menu_->addAction("Edit");
    connect(edit, &QAction::triggered, this, [this, concerned] {
        // The menu is gone before the editor it may open.
        if (menu_) menu_->close();
        if (onEdit) onEdit(concerned);
    });
    menu_->popup(list_->viewport()->mapToGlobal(point));
}

bool DefinitionListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) layoutPlaceholder();
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            if (onDelete) onDelete();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DefinitionListView::layoutPlaceholder() { placeholder_->setGeometry(list_->viewport()->rect()); }

} // namespace InstrumentsUI
