/*
 * Joins the event table to the window model and stores the table's column layout. Selection runs
 * both ways: a row the user picks is written to the model by its id, and the model's signal moves
 * the table's current row with the selection model's signals blocked, so that the change does not
 * come back. When the rows change, the table model is reset first and the selection is set again
 * after it, since the reset clears it.
 */
#include "app/ui/catalog/CatalogEventTableView.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/time/TimeSetup.hpp"
#include "app/ui/application/QSettingsStore.hpp"
#include "app/ui/catalog/CatalogEventTableModel.hpp"
#include "app/ui/catalog/CatalogViewModel.hpp"
#include "app/ui/events/ViewerTableColumns.hpp"
#include "app/ui/viewers/TableColumnsMenu.hpp"
#include "viewkit/style/Symbols.hpp"

namespace Corvale {

CatalogEventTableView::CatalogEventTableView(CatalogViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                                             const QString& settingsFile, QWidget* parent)
    : QWidget(parent), model_(model), timeSetup_(std::move(timeSetup)),
      settingsFile_(settingsFile.isEmpty() ? QSettingsStore::defaultFileName() : settingsFile),
      tableModel_(new CatalogEventTableModel(model, timeSetup_, this)), table_(new QTableView(this)),
      dateButton_(new QToolButton(this)) {
    setObjectName("CatalogEventTableView");
    table_->setObjectName("CatalogEventTable");
    table_->setModel(tableModel_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setMinimumHeight(200);
    table_->verticalHeader()->hide();
    auto* header = table_->horizontalHeader();
    header->setSectionsMovable(true);
    // Runs before sectionMoved is connected, so that putting the columns back in their stored
    // order does not trigger a save for each move.
    restoreTableConfig();
    // The table opens sorted by ascending event numbers, as the model's rows are.
    {
        const QSignalBlocker block(header);
        header->setSortIndicator(CatalogEventTableModel::eventNumber, Qt::AscendingOrder);
    }
    // Enabling sorting sorts at once by the indicator's column and order, so the indicator has to
    // be set before this.
    table_->setSortingEnabled(true);
    connect(header, &QHeaderView::sectionMoved, this, [this] { saveTableConfig(); });
    columnsMenu_ = addTableColumnsMenu(table_, "catalogColumnsMenu", [this] { saveTableConfig(); });

    // Connected after setModel(), which gives the table a new selection model; a connection made
    // to an earlier one would miss the user's choices.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Losing the current row leaves the model's selected id as it was instead of
                // clearing it.
                if (!current.isValid() || size_t(current.row()) >= model_.rows().size()) return;
                model_.setSelectedRowID(model_.rows()[size_t(current.row())]->id());
            });
    connect(&model_, &CatalogViewModel::rowsChanged, this, [this] {
        tableModel_->reset();
        showSelection();
    });
    connect(&model_, &CatalogViewModel::selectedRowChanged, this, [this] { showSelection(); });
    connect(&model_, &CatalogViewModel::updateTableColumns, this, [this] {
        // Makes the header fetch the three distance titles again, as the names may have changed
        // along with the flags.
        tableModel_->headerDataChanged(Qt::Horizontal, CatalogEventTableModel::distance1,
                                       CatalogEventTableModel::distance3);
        updateDistanceColumns();
    });

    dateButton_->setObjectName("dateFormatButton");
    dateButton_->setAutoRaise(true);
    dateButton_->setFixedSize(24, 24);
    dateButton_->setToolTip("Toggles between Day of Year and Day/Month date format.");
    if (timeSetup_) {
        const auto showFormat = [this] {
            dateButton_->setIcon(ViewKit::symbol(QString::fromStdString(timeSetup_->dateFormatSymbol())));
        };
        // Sets the icon for the present format; the subscription below replaces it at later
        // changes.
        showFormat();
        timeChanges_ = timeSetup_->changes().sink([showFormat](const std::monostate&) { showFormat(); });
    }
    connect(dateButton_, &QToolButton::clicked, this, [this] {
        // Only the shared time set-up is changed here; the icon follows through the subscription.
        if (timeSetup_) timeSetup_->toggleDateFormat();
    });

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(10, 0, 0, 10);
    bar->addWidget(dateButton_);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tableRow = new QHBoxLayout;
    tableRow->setContentsMargins(10, 0, 10, 0);
    tableRow->addWidget(table_);
    layout->addLayout(tableRow, 1);
    layout->addLayout(bar);
}

// The constructor does not apply the model's distance flags, so they are applied at each show.
// They override the visibility restored from the settings for these three columns.
void CatalogEventTableView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateDistanceColumns();
}

void CatalogEventTableView::updateDistanceColumns() {
    const auto& columns = model_.distanceColumns();
    for (int i = 0; i < 3; ++i)
        table_->setColumnHidden(CatalogEventTableModel::distance1 + i, !columns.shown[size_t(i)]);
    // Saved even when no column changed, so the stored layout has the flags' latest effect.
    saveTableConfig();
}

void CatalogEventTableView::showSelection() {
    const auto& id = model_.selectedRowID();
    const auto& rows = model_.rows();
    // Without a selected id the loop does not run, and an id that no row has ends it without a
    // match. In both cases the table's selection stays as it is.
    for (size_t i = 0; id && i < rows.size(); ++i)
        if (rows[i]->id() == *id) {
            const QSignalBlocker block(table_->selectionModel());
            // The index names only the cell in column 0; the Rows flag extends the selection
            // across the whole row.
            table_->selectionModel()->setCurrentIndex(tableModel_->index(int(i), 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
}

void CatalogEventTableView::saveTableConfig() const { ViewerTableColumns::save(table_, tableConfigKey, settingsFile_); }

void CatalogEventTableView::restoreTableConfig() {
    ViewerTableColumns::restore(table_, tableConfigKey, settingsFile_);
    auto* header = table_->horizontalHeader();
    // What is kept is the columns' order and visibility: the widths are fixed.
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Set after the restore, so that these widths win over those the table had before.
    for (int c = 0; c < CatalogEventTableModel::columns; ++c)
        header->resizeSection(c, CatalogEventTableModel::widths[size_t(c)]);
}

} // namespace Corvale
