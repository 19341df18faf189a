#pragma once
// The processed events of the selected catalog as a sortable table of fixed
// column widths, with the date-format button below it (its symbol follows
// the document's time set-up, whichever window changes it). Selecting a row sets
// the window model's selected row; the distance columns are shown while the
// model flags them, each time the table is shown and whenever the model says
// the columns changed (other columns keep what the user chose). The column
// order and the hidden columns are kept under "CatalogEventTableViewTableConfig".

#include <QWidget>

#include <memory>

#include "Support/core/concurrency/Cancellable.hpp"

class QMenu;
class QTableView;
class QToolButton;

namespace Corvale {

class CatalogEventTableModel;
class CatalogViewModel;
class TimeSetup;

class CatalogEventTableView : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* tableConfigKey = "CatalogEventTableViewTableConfig";

    // `settingsFile` is the INI file the column state is kept in (the application's by default).
    CatalogEventTableView(CatalogViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                          const QString& settingsFile = QString(), QWidget* parent = nullptr);

    QTableView* table() const { return table_; }
    CatalogEventTableModel* tableModel() const { return tableModel_; }
    QToolButton* dateFormatButton() const { return dateButton_; }
    QMenu* columnsMenu() const { return columnsMenu_; }
    // Shows and hides the distance columns by the model's flags.
    void updateDistanceColumns();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void saveTableConfig() const;
    void restoreTableConfig();
    void showSelection();

    CatalogViewModel& model_;
    std::shared_ptr<TimeSetup> timeSetup_;
    QString settingsFile_;
    CatalogEventTableModel* tableModel_;
    QTableView* table_;
    QToolButton* dateButton_;
    QMenu* columnsMenu_ = nullptr;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
