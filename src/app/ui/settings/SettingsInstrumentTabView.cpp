/*
 * Shows the rows of the tab model as a list and keeps the two in step. A change of the row set
 * rebuilds the list, while a change within one row updates just its item. Selection runs both
 * ways: the list reports its current item to the model, and the model's selection is put back with
 * the list's signals blocked, so it does not echo. Menu and double click both end in edit(), whose
 * dialog returns its result through the model's update().
 */
#include "app/ui/settings/SettingsInstrumentTabView.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/ui/settings/SettingsHKConfigDialogView.hpp"

namespace Corvale {

namespace {

// An item carries the channel key here, its line colour in colorRole and the label as its display
// text. The key is what ties an item to its row in the model.
constexpr int keyRole = Qt::UserRole;
constexpr int colorRole = Qt::UserRole + 1;

// Draws a row as the label in its line colour followed by " (key)".
class HKConfigRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // With its text emptied, the style draws only the background and selection; the two text
        // parts are painted on top below.
        base.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
        const QString label = index.data(Qt::DisplayRole).toString();
        const QString key = " (" + index.data(keyRole).toString() + ")";
        QRect text = option.rect.adjusted(6, 0, -6, 0);
        // The painter is shared with the other rows, so its font and pen are put back at the end.
        painter->save();
        painter->setFont(option.font);
        painter->setPen(index.data(colorRole).value<QColor>());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label);
        // The key starts where the label ends: in a row whose left edge is 0, a label 40 pixels
        // wide starts at 6 and the key at 46.
        text.setLeft(text.left() + option.fontMetrics.horizontalAdvance(label));
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, key);
        painter->restore();
    }
};

// Sends the context menu of the list, wherever it opens, to the tab.
class RowList : public QListWidget {
  public:
    // Gets no key when the menu was opened over empty space.
    std::function<void(const std::optional<std::string>&)> onEdit;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        // The key is copied out before the menu opens, since exec() runs an event loop in which
        // reloadRows() may delete the item.
        const QListWidgetItem* under = itemAt(event->pos());
        const std::optional<std::string> key =
            under ? std::optional(under->data(keyRole).toString().toStdString()) : std::nullopt;
        QMenu menu(this);
        QAction* edit = menu.addAction(SettingsInstrumentTabView::contextMenuItems().front());
        // A dismissed menu returns null, which never equals the action.
        if (menu.exec(event->globalPos()) == edit && onEdit) onEdit(key);
    }
};

} // namespace

SettingsInstrumentTabView::SettingsInstrumentTabView(Shardmill::InstrumentType instrument,
                                                     SettingsInstrumentTabViewModel::Configs configs,
                                                     PreferenceManager* preferences, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<SettingsInstrumentTabViewModel>(instrument, std::move(configs), preferences)) {
    auto* column = new QVBoxLayout(this);
    auto* list = new RowList;
    list->onEdit = [this](const std::optional<std::string>& key) { edit(key); };
    list_ = list;
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setItemDelegate(new HKConfigRowDelegate(list_));
    list_->setStyleSheet("QListWidget { border: 1px solid palette(mid); border-radius: 8px; }");
    column->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    reset_ = new QPushButton("Reset");
    buttons->addWidget(reset_);
    column->addLayout(buttons);

    connect(reset_, &QPushButton::clicked, this, [this] { model_->reset(); });
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { edit(item->data(keyRole).toString().toStdString()); });
    // The item is null when the list has no current row, which clears the model's selection.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        model_->setSelectedRowID(item ? std::optional(item->data(keyRole).toString().toStdString()) : std::nullopt);
    });
    rowsWatch_ = model_->rowsChanged().sink([this](const std::monostate&) { reloadRows(); });
    selectionWatch_ = model_->selectionChanged().sink([this](const std::monostate&) { selectFromModel(); });
    reloadRows();
}

void SettingsInstrumentTabView::reloadRows() {
    // The watches go first: their callbacks hold raw pointers to the items that clear() deletes.
    rowWatches_.clear();
    // Unblocked, clear() would report the loss of the current item and so wipe the selection in
    // the model, which selectFromModel() needs at the end.
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const auto& row : model_->rows()) {
        auto* item = new QListWidgetItem(QString::fromStdString(row->label()), list_);
        item->setData(keyRole, QString::fromStdString(row->key()));
        item->setData(colorRole, SettingsHKConfigDialogView::qColor(row->color()));
        // The callback takes a plain pointer, so the subscription does not own the row it listens
        // to.
        rowWatches_.push_back(row->changed().sink([item, row = row.get()](const std::monostate&) {
            item->setText(QString::fromStdString(row->label()));
            item->setData(colorRole, SettingsHKConfigDialogView::qColor(row->color()));
        }));
    }
    selectFromModel();
}

void SettingsInstrumentTabView::selectFromModel() {
    const auto& selected = model_->selectedRowID();
    const QSignalBlocker blocker(list_);
    for (int i = 0; i < list_->count(); ++i)
        if (selected && list_->item(i)->data(keyRole).toString().toStdString() == *selected) {
            list_->setCurrentRow(i);
            return;
        }
    // Reached when nothing is selected or the selected key has no item.
    list_->setCurrentRow(-1);
}

SettingsHKConfigDialogView* SettingsInstrumentTabView::editDialog() const {
    return qobject_cast<SettingsHKConfigDialogView*>(dialog_);
}

void SettingsInstrumentTabView::edit(const std::optional<std::string>& key) {
    const auto row = model_->row(key);
    // dialog_ stays set until the dialog is destroyed, so a second request meanwhile does nothing.
    if (!row || dialog_) return;
    auto* dialog = new SettingsHKConfigDialogView(row->config(), [this](const HKChannelConfig& config) {
        model_->update(config);
    }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog_ = dialog;
    // Closing deletes the dialog, so this is where edit() becomes available again. open() returns
    // at once, which is why the result arrives through the callback above.
    connect(dialog, &QObject::destroyed, this, [this] { dialog_ = nullptr; });
    dialog->open();
}

} // namespace Corvale
