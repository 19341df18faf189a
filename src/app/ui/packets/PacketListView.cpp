/*
 * Builds the packet table with its bars and ties the widgets to the list model in both directions.
 * A user's click or choice goes to the list model, whose signals then bring the row count, the
 * marked row, the picker and the hidden columns into line; signal blockers on the way back keep
 * such updates from being taken for new input. Loading starts at the first showEvent and again at
 * the project's reload announcement, both through reloadPackets, which delivers its rows later.
 */
#include "app/ui/packets/PacketListView.hpp"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/QSettingsStore.hpp"
#include "app/ui/events/ViewerTableColumns.hpp"
#include "app/ui/packets/PacketListColumn.hpp"
#include "app/ui/packets/PacketListTableModel.hpp"
#include "app/ui/packets/PacketListViewModel.hpp"
#include "app/ui/viewers/TableColumnsMenu.hpp"
#include "app/ui/viewers/ViewerContext.hpp"
#include "viewkit/style/Symbols.hpp"

namespace Corvale {

namespace {

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

} // namespace

// The members are initialised in the order of their declaration in the class, so model_ exists
// before tableModel_ takes a reference to it. Both, like the widgets, have this view as parent and
// are deleted with it.
PacketListView::PacketListView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                               CorvaleAppModel& appModel, const QString& settingsFile, QWidget* parent)
    : QWidget(parent),
      project_(std::move(project)),
      timeSetup_(std::move(timeSetup)),
      appModel_(appModel),
      settingsFile_(settingsFile.isEmpty() ? QSettingsStore::defaultFileName() : settingsFile),
      model_(new PacketListViewModel(project_, this)),
      tableModel_(new PacketListTableModel(*model_, timeSetup_, this)),
      table_(new QTableView(this)),
      countLabel_(new QLabel(this)),
      dateButton_(new QToolButton(this)),
      splitButton_(new QToolButton(this)),
      picker_(new QComboBox(this)),
      columnsMenu_(nullptr) {
    setObjectName("packetListView");
    table_->setObjectName("packetTable");
    table_->setModel(tableModel_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    // Rows scroll by the pixel, so that a row asked for sits in the middle.
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* header = table_->horizontalHeader();
    header->setSectionsMovable(true);
    for (size_t i = 0; i < packetListColumns.size(); ++i) {
        header->setSectionResizeMode(int(i), QHeaderView::Fixed);
        header->resizeSection(int(i), packetListColumns[i].width);
    }
    // The indicator is set before sorting is enabled, because setSortingEnabled sorts at once by
    // the section the header shows.
    header->setSortIndicator(int(PacketListColumn::packetGenerationTime), Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    // "Extr. Event" does not sort: its click leaves the indicator where it was.
    auto sortedColumn = std::make_shared<std::pair<int, Qt::SortOrder>>(header->sortIndicatorSection(),
                                                                         header->sortIndicatorOrder());
    // The pair remembers the last section accepted. After Generation Time (1), a click on Extr.
    // Event (7) puts the indicator back on 1 with its former order; the blocker keeps that step
    // from raising this signal again. Section -1, meaning no sort column, is remembered like any
    // other.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [header, sortedColumn](int section, Qt::SortOrder order) {
        if (section >= 0 && section < int(packetListColumns.size()) && !packetListColumns[size_t(section)].sortable) {
            QSignalBlocker block(header);
            header->setSortIndicator(sortedColumn->first, sortedColumn->second);
            return;
        }
        *sortedColumn = {section, order};
    });

    columnsMenu_ = addTableColumnsMenu(table_, "packetColumnsMenu", [this] { saveTableConfig(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { saveTableConfig(); });
    restoreTableConfig();

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    countLabel_->setObjectName("numberOfPacketsLabel");
    QFont footnote = countLabel_->font();
    // A font sized in pixels reports a point size of -1 and keeps its size.
    if (footnote.pointSizeF() > 0) footnote.setPointSizeF(footnote.pointSizeF() * 0.85);
    countLabel_->setFont(footnote);
    countLabel_->setForegroundRole(QPalette::PlaceholderText);

    dateButton_->setObjectName("dateFormatButton");
    dateButton_->setAutoRaise(true);
    dateButton_->setToolTip("Toggles between Day of Year and Day/Month date format.");
    splitButton_->setObjectName("splitButton");
    splitButton_->setAutoRaise(true);
    splitButton_->setIcon(ViewKit::symbol("scissors.circle"));
    splitButton_->setToolTip("Splits the packet sequence at the marked packet.");
    auto* buttonDivider = new QFrame(this);
    buttonDivider->setFrameShape(QFrame::VLine);
    picker_->setObjectName("packetFilterPicker");
    picker_->setFixedWidth(250);
    auto* pickerLabel = new QLabel("Packets", this);
    pickerLabel->setBuddy(picker_);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(10, 0, 10, 10);
    bar->addWidget(dateButton_);
    bar->addWidget(buttonDivider);
    bar->addWidget(splitButton_);
    bar->addStretch(1);
    bar->addWidget(pickerLabel);
    bar->addWidget(picker_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tableArea = new QVBoxLayout;
    tableArea->setContentsMargins(10, 10, 10, 10);
    tableArea->addWidget(table_, 1);
    tableArea->addWidget(countLabel_);
    layout->addLayout(tableArea, 1);
    layout->addWidget(divider);
    layout->addLayout(bar);

    if (timeSetup_) {
        // Called once for the present format and then on each change, so a click on the button
        // needs to do no more than toggle the format.
        const auto showFormat = [this] { dateButton_->setIcon(ViewKit::symbol(qText(timeSetup_->dateFormatSymbol()))); };
        showFormat();
        timeChanges_ = timeSetup_->changes().sink([showFormat](const std::monostate&) { showFormat(); });
    }
    connect(dateButton_, &QToolButton::clicked, this, [this] {
        if (timeSetup_) timeSetup_->toggleDateFormat();
    });
    connect(splitButton_, &QToolButton::clicked, this, [this] { model_->splitAtSelectedPacket(appModel_); });

    updatePicker();
    connect(picker_, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { model_->setPacketFilter(name.toStdString()); });
    connect(model_, &PacketListViewModel::packetFilterChanged, this, [this] {
        QSignalBlocker block(picker_);
        picker_->setCurrentText(qText(model_->packetFilter()));
    });
    // setRows turns loading off once its rows are in place, so the first load is sorted here by
    // the header's column. The flag is cleared before sortPackets, whose own signals run within
    // this call.
    connect(model_, &PacketListViewModel::isLoadingChanged, this, [this](bool loading) {
        picker_->setEnabled(!loading);
        if (!loading && sortAfterReload_) {
            sortAfterReload_ = false;
            // A stored column state may name no column to sort by.
            const auto* h = table_->horizontalHeader();
            const int section = h->sortIndicatorSection();
            if (section >= 0 && section < int(packetListColumns.size()))
                model_->sortPackets({{packetListColumns[size_t(section)].column,
                                      h->sortIndicatorOrder() == Qt::AscendingOrder}});
        }
    });
    // Slots run in the order they were connected: the table model connected in its constructor, so
    // the table is already reset when showSelection looks for the row.
    connect(model_, &PacketListViewModel::filteredPacketsChanged, this, [this] {
        countLabel_->setText(qText(model_->numberOfPacketsText()));
        showSelection();
    });
    connect(model_, &PacketListViewModel::selectedPacketIDChanged, this, [this] { showSelection(); });
    connect(model_, &PacketListViewModel::isFilteringSciencePacketsChanged, this,
            [this](bool filtering) { applyColumnVisibility(filtering); });
    connect(model_, &PacketListViewModel::scrollToSubject, this,
            [this](const Support::UUID& id) { scrollToPacket(id); });
    // The table made this selection model in setModel; another setModel call would bring a new one
    // that this connection does not know.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const auto rows = model_->filteredPackets();
                if (current.isValid() && current.row() < int(rows.size()))
                    model_->setSelectedPacketID(rows[size_t(current.row())].id);
            });
    countLabel_->setText(qText(model_->numberOfPacketsText()));

    // The announcement may come from any thread; the rows are rebuilt on this one.
    QPointer<PacketListView> guard(this);
    reloadSubscription_ = project_->reload->sink([guard](const std::monostate&) {
        QMetaObject::invokeMethod(
            guard, [guard] {
                if (guard) guard->reload();
            },
            Qt::QueuedConnection);
    });
}

// The subscription is cancelled while the members and child widgets still exist.
PacketListView::~PacketListView() { reloadSubscription_.cancel(); }

QWidget* PacketListView::make(const ViewerContext& context) {
    return new PacketListView(context.project, context.timeSetup, context.appModel);
}

void PacketListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    window()->setWindowTitle(qText(project_->projectName.read()) + ": Packets");
    // Showing the window again later just renews the title. The sort flag is set before
    // reloadPackets, whose rows arrive in a later turn of the event loop.
    if (shown_) return;
    shown_ = true;
    applyColumnVisibility(std::nullopt);
    sortAfterReload_ = true;
    model_->reloadPackets(timeSetup_);
}

// An empty argument lets the list model use its current filter state for the columns.
void PacketListView::reload() {
    applyColumnVisibility(std::nullopt);
    model_->reloadPackets(timeSetup_);
    window()->setWindowTitle(qText(project_->projectName.read()) + ": Packets");
}

void PacketListView::applyColumnVisibility(std::optional<bool> isFilteringSciencePackets) {
    PacketListColumnVisibility visibility;
    model_->updateColumnVisibility(isFilteringSciencePackets, visibility);
    auto* header = table_->horizontalHeader();
    // Enum values serve as logical sections, so a column the user has moved is still the right
    // one. When a science type is filtered, Generation Time is hidden and Event #, AID and Extr.
    // Event are shown.
    for (const auto& [column, visible] : visibility) header->setSectionHidden(int(column), !visible);
}

void PacketListView::saveTableConfig() const { ViewerTableColumns::save(table_, tableConfigKey, settingsFile_); }

void PacketListView::restoreTableConfig() {
    ViewerTableColumns::restore(table_, tableConfigKey, settingsFile_);
    // What is kept is the columns' order and visibility: the widths are fixed
    // and a new table sorts by generation time, whatever was stored.
    auto* header = table_->horizontalHeader();
    header->setSortIndicator(int(PacketListColumn::packetGenerationTime), Qt::AscendingOrder);
    for (size_t i = 0; i < packetListColumns.size(); ++i) {
        header->setSectionResizeMode(int(i), QHeaderView::Fixed);
        header->resizeSection(int(i), packetListColumns[i].width);
    }
}

// Brings the table's selection into line with the list model's marked packet; with no marked
// packet, or one not among the shown rows, the selection is cleared.
void PacketListView::showSelection() {
    const auto& id = model_->selectedPacketID();
    const auto row = id ? tableModel_->row(*id) : std::nullopt;
    auto* selection = table_->selectionModel();
    if (!row) {
        if (selection->hasSelection()) selection->clearSelection();
        return;
    }
    if (selection->currentIndex().row() == *row && selection->isRowSelected(*row)) return;
    // The blocker keeps currentRowChanged from writing the packet back to the list model. It also
    // silences the view's own redraw on a selection change, hence the update of the viewport
    // below.
    const QSignalBlocker block(selection);
    const auto index = tableModel_->index(*row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->viewport()->update();
}

// The row is marked at once but scrolled to half a second later, and it is looked up again then
// because a sort, filter or reload may have moved or removed it.
void PacketListView::scrollToPacket(const Support::UUID& id) {
    showSelection();
    QPointer<PacketListView> guard(this);
    QTimer::singleShot(500, this, [guard, id] {
        if (!guard) return;
        if (const auto row = guard->tableModel_->row(id))
            guard->table_->scrollTo(guard->tableModel_->index(*row, 0), QAbstractItemView::PositionAtCenter);
    });
}

void PacketListView::updatePicker() {
    // clear and the first addItem both change the current text, which would otherwise reach the
    // list model as a chosen filter.
    const QSignalBlocker block(picker_);
    picker_->clear();
    for (const auto& name : model_->packetFilterNames()) picker_->addItem(qText(name));
    picker_->setCurrentText(qText(model_->packetFilter()));
}

} // namespace Corvale
