/*
 * Builds the field table, the search field and the two pickers, and wires them to two models.
 * Search text and the selected row go to the content model; the pickers write to the window's view
 * model, whose signals rebuild them through refreshPickers(). Changes the code makes itself must
 * not come back as user input: refreshing_ guards the pickers and a signal blocker the header. In
 * the constructor the kept header state is restored before the sort indicator and the fixed widths
 * are imposed on it.
 */
#include "app/ui/packetdata/PacketDataContentView.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include "app/ui/application/QSettingsStore.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/packetdata/PacketContentViewModel.hpp"
#include "app/ui/packetdata/PacketFieldTableModel.hpp"
#include "viewkit/text/SearchTextField.hpp"

namespace Corvale {

PacketDataContentView::PacketDataContentView(PacketContentViewModel& contentModel, AnalyzerViewModel& viewModel,
                                             QWidget* parent, const QString& settingsFile)
    : QWidget(parent), contentModel_(contentModel), viewModel_(viewModel),
      settingsFile_(settingsFile.isEmpty() ? QSettingsStore::defaultFileName() : settingsFile) {
    setObjectName("PacketDataContentView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 5, 10, 5);
    table_ = new QTableView(this);
    table_->setObjectName("fieldTable");
    tableModel_ = new PacketFieldTableModel(contentModel_, table_);
    // Must come before the column widths and the selection connection: without a model the header
    // has no sections to resize, and setting one gives the view a new selection model.
    table_->setModel(tableModel_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    auto* header = table_->horizontalHeader();
    header->setSectionsMovable(true);
    for (const auto& [section, width] : {std::pair{0, 150}, {1, 120}, {2, 80}, {3, 60}, {4, 33}, {5, 33}, {6, 100}})
        table_->setColumnWidth(section, width);
    header->setStretchLastSection(true);
    // Without a kept state the widths set above stay; a kept one replaces them.
    if (const auto state = QSettings(settingsFile_, QSettings::IniFormat).value(tableConfigKey).toByteArray();
        !state.isEmpty())
        header->restoreState(state);
    // The kept state brings the columns' arrangement; the rows start in
    // bit order, whatever order the header was left in.
    header->setSortIndicator(PacketFieldTableModel::byteNumber, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's current indicator, so the indicator has to
    // be set first.
    table_->setSortingEnabled(true);
    // The byte, bit and size columns keep their widths, whatever was kept.
    for (const auto& [section, width] : {std::pair{int(PacketFieldTableModel::byteNumber), 60},
                                         {int(PacketFieldTableModel::bitNumber), 33},
                                         {int(PacketFieldTableModel::size), 33}}) {
        // Section numbers are logical, so these columns are found even where the kept state has
        // moved them.
        header->setSectionResizeMode(section, QHeaderView::Fixed);
        header->resizeSection(section, width);
    }
    column->addWidget(table_, 1);

    auto* bar = new QHBoxLayout;
    filter_ = ViewKit::State<QString>::make("");
    search_ = new ViewKit::SearchTextField(filter_->binding(), std::nullopt, this);
    search_->setFixedSize(200, 24);
    bar->addWidget(search_);
    bar->addStretch(1);
    bar->addWidget(new QLabel("Order:", this));
    order_ = new QComboBox(this);
    order_->setObjectName("orderPicker");
    // Each item carries its enum value, so neither the handler nor findData() depends on the
    // items' order.
    order_->addItem("Receiving", int(PacketSortOrder::receiving));
    order_->addItem("Generation Time", int(PacketSortOrder::generationTime));
    order_->addItem("Sequence Count", int(PacketSortOrder::sequenceCount));
    bar->addWidget(order_);
    bar->addWidget(new QLabel("Packets:", this));
    packets_ = new QComboBox(this);
    packets_->setObjectName("packetsPicker");
    bar->addWidget(packets_);
    column->addLayout(bar);

    filterWatch_ = filter_->binding().observe([this] { contentModel_.setFilter(filter_->value().toStdString()); });
    // A Ctrl-click on the selected row clears the selection but keeps the
    // current row, so the selection itself is followed.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const auto selected = table_->selectionModel()->selectedRows();
        if (selected.isEmpty()) contentModel_.selectRow(std::nullopt);
        else contentModel_.selectRow(tableModel_->item(selected.front().row()).id);
    });
    // New rows have new ids: the old selection is gone with them.
    connect(tableModel_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset empties the view's selection without a selectionChanged() signal, so the content
        // model would keep a stale row. Its id is looked up again: a row still in the table is
        // reselected, otherwise the model's selection and highlighted bits are cleared.
        const auto selected = contentModel_.selectedRowID();
        const int row = selected ? tableModel_->row(*selected) : -1;
        if (row >= 0) table_->selectRow(row);
        else if (selected) contentModel_.selectRow(std::nullopt);
    });
    // The type column does not sort: its header keeps the indicator where the rows' order is.
    sortIndicator_ = {header->sortIndicatorSection(), header->sortIndicatorOrder()};
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this, header](int section, Qt::SortOrder order) {
        if (section != PacketFieldTableModel::type) {
            sortIndicator_ = {section, order};
            return;
        }
        // Putting the indicator back would emit sortIndicatorChanged() again; blocked, it only
        // moves the arrow. After a click on the type header with the rows in ascending byte order,
        // the arrow returns to the byte column.
        const QSignalBlocker blocker(header);
        header->setSortIndicator(sortIndicator_.first, sortIndicator_.second);
    });
    connect(order_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (refreshing_ || index < 0) return;
        viewModel_.sortPackets(PacketSortOrder(order_->itemData(index).toInt()));
    });
    connect(packets_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (refreshing_ || index < 0) return;
        const auto& standard = PacketFilter::standardFilters();
        const auto& instrument = viewModel_.instrumentPacketFilters();
        // The data counts the filters through both lists and skips the separator. With 3 standard
        // filters the separator has index 3, and the first instrument filter has index 4 but
        // position 3, which gives instrument[3 - 3], its first entry.
        const int position = packets_->itemData(index).toInt();
        if (position < int(standard.size())) viewModel_.setPacketFilter(standard[size_t(position)]);
        else if (size_t(position) - standard.size() < instrument.size())
            viewModel_.setPacketFilter(instrument[size_t(position) - standard.size()]);
    });
    connect(&viewModel_, &AnalyzerViewModel::packetsChanged, this, [this] { refreshPickers(); });
    connect(&viewModel_, &AnalyzerViewModel::filterChanged, this, [this] { refreshPickers(); });
    refreshPickers();
}

// The table is a child widget, deleted only in the base class's destructor, so its header can
// still be read here.
PacketDataContentView::~PacketDataContentView() {
    QSettings(settingsFile_, QSettings::IniFormat).setValue(tableConfigKey, table_->horizontalHeader()->saveState());
}

void PacketDataContentView::refreshPickers() {
    // Clearing and refilling a combo box changes its current index, as the first item added
    // becomes current. Without the flag, the handlers would write that passing choice to the view
    // model as if the user had made it.
    refreshing_ = true;
    order_->setCurrentIndex(order_->findData(int(viewModel_.packetSortOrder())));
    packets_->clear();
    const auto& standard = PacketFilter::standardFilters();
    int position = 0;
    // Stays 0 when no filter equals the view model's, so the picker then shows the first entry.
    int current = 0;
    for (const auto& filter : standard) {
        // The count before adding is the index the new item will get; unlike position, it includes
        // the separator.
        if (filter == viewModel_.packetFilter()) current = packets_->count();
        packets_->addItem(QString::fromStdString(filter.label()), position++);
    }
    packets_->insertSeparator(packets_->count());
    for (const auto& filter : viewModel_.instrumentPacketFilters()) {
        if (filter == viewModel_.packetFilter()) current = packets_->count();
        packets_->addItem(QString::fromStdString(filter.label()), position++);
    }
    packets_->setCurrentIndex(current);
    refreshing_ = false;
}

} // namespace Corvale
