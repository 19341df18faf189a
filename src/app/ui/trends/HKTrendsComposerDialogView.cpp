/*
 * Edits a list of channels held by the dialog's own model and hands the result to a callback on
 * OK. The buttons, the context menu and dragging change that model first and then call
 * showModel(), which reloads the list and restores the highlight from the model's selected key. In
 * the other direction, a new current row in the list is written to the model as its selection.
 */
#include "app/ui/trends/HKTrendsComposerDialogView.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/trends/HKTrendsComposerDialogModel.hpp"
#include "app/ui/trends/HKComposerListModel.hpp"
#include "viewkit/buttons/IconButtonStyle.hpp"

namespace Corvale {

// The model must not be null, as the list model is bound to *model_ in the initialisers. That also
// requires model_ to be declared before listModel_. The action may be empty.
HKTrendsComposerDialogView::HKTrendsComposerDialogView(std::unique_ptr<HKTrendsComposerDialogModel> model,
                                                       Action action, QWidget* parent)
    : QDialog(parent), model_(std::move(model)), action_(std::move(action)),
      listModel_(new HKComposerListModel(*model_, this)), list_(new QListView(this)) {
    setObjectName("composerDialog");
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QString());

    list_->setObjectName("composerList");
    list_->setModel(listModel_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAlternatingRowColors(true);
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);

    QFont font = ViewKit::IconButtonStyle::defaultFont();
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    remove_ = ViewKit::IconButtonStyle{false, font, QSize(24, 24)}.makeBody("minus", this);
    remove_->setObjectName("removeChannelButton");
    remove_->setToolTip("Removes the selected channel from the trend plot.");

    auto* bar = new QFrame(this);
    bar->setFixedHeight(24);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Window);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(remove_);
    barLayout->addStretch(1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);

    auto* container = new QFrame(this);
    container->setObjectName("composerContainer");
    container->setFrameShape(QFrame::StyledPanel);
    container->setFixedWidth(300);
    container->setMinimumHeight(200);
    container->setMaximumHeight(500);
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);
    containerLayout->addWidget(list_, 1);
    containerLayout->addWidget(divider);
    containerLayout->addWidget(bar);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("okButton");
    ok_->setMinimumWidth(56);
    // With both flags off, OK does not act as the dialog's default button, so Return pressed in
    // the list does not trigger it.
    ok_->setAutoDefault(false);
    ok_->setDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(container, 1);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);
    // The dialog takes its size from the layout and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(remove_, &QAbstractButton::clicked, this, [this] {
        model_->remove(model_->selectedRowID());
        showModel();
    });
    // The action runs while the dialog is still open, and only from here. Dismissing the dialog
    // with Escape skips it, so the edited selection is not delivered.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (action_) action_(model_->selection());
        accept();
    });
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { contextMenu(position)->popup(list_->viewport()->mapToGlobal(position)); });
    // Connected after setModel(), which gives the view a new selection model; an earlier
    // connection would be to the wrong object.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // Clearing the highlight keeps the model's selected row.
        if (current.isValid()) model_->select(current.data(Qt::UserRole).toString().toStdString());
        remove_->setEnabled(model_->selectedRowID().has_value());
    });
    connect(listModel_, &HKComposerListModel::rowsMovedByDrag, this, [this] { showModel(); });
    showModel();
}

HKTrendsComposerDialogView::~HKTrendsComposerDialogView() = default;

// Builds the menu without showing it; the caller pops it up and it deletes itself on closing. The
// position is in viewport coordinates, as indexAt() expects.
QMenu* HKTrendsComposerDialogView::contextMenu(const QPoint& position) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto offered = model_->offeredChannels();
    // With nothing left to offer, the "Add" entry is left out altogether.
    if (!offered.empty()) {
        auto* add = menu->addMenu("Add");
        for (const auto& channel : offered)
            add->addAction(QString::fromStdString(model_->label(channel.key)), this, [this, key = channel.key] {
                model_->add(key);
                showModel();
            });
    }
    const QModelIndex at = list_->indexAt(position);
    // Remove acts on the row under the pointer, which need not be the highlighted one. The key is
    // stored instead of the index, since a reload would make the index stale. Below the last row
    // the key stays empty and is passed to the model that way.
    std::optional<std::string> key;
    if (at.isValid()) key = at.data(Qt::UserRole).toString().toStdString();
    menu->addAction("Remove", this, [this, key] {
        model_->remove(key);
        showModel();
    });
    return menu;
}

void HKTrendsComposerDialogView::showModel() {
    // The reset clears the view's current row, so the reload has to come before the highlight is
    // set.
    listModel_->reload();
    const auto& selected = model_->selectedRowID();
    if (selected) {
        const auto& rows = model_->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].key == *selected) {
                // This comes back through currentChanged and selects the same key in the model
                // again, so the selection does not change.
                list_->setCurrentIndex(listModel_->index(int(i)));
                break;
            }
    }
    // Needed here as well as in the currentChanged handler, because without a selected row no
    // index is set and that handler does not run.
    remove_->setEnabled(selected.has_value());
}

} // namespace Corvale
