#pragma once
// The content of a document's Packets window: the table of the project's
// packets (one line per packet, sortable by a header click, columns hidden
// and shown through the header's context menu and kept in the settings
// under "PacketListTableViewTableConfig"), the number of rows shown, and a
// bottom bar with the date-format button, the split button and the
// "Packets" picker of the packet type. The rows load when the view is first
// shown and again whenever the project announces `reload`. GUI thread only.

#include <QWidget>

#include <memory>
#include <optional>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/values/UUID.hpp"

class QComboBox;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace Corvale {

class CorvaleAppModel;
class PacketListTableModel;
class PacketListViewModel;
class Project;
class TimeSetup;
struct ViewerContext;

class PacketListView : public QWidget {
    Q_OBJECT
  public:
    // The settings key of the table's column order and visibility.
    static constexpr const char* tableConfigKey = "PacketListTableViewTableConfig";

    // `settingsFile` is the INI file the column state is kept in (the application's by default).
    PacketListView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup, CorvaleAppModel& appModel,
                   const QString& settingsFile = QString(), QWidget* parent = nullptr);
    ~PacketListView() override;

    // The content of a Packets viewer window.
    static QWidget* make(const ViewerContext& context);

    PacketListViewModel& model() const { return *model_; }
    QTableView* table() const { return table_; }
    QComboBox* packetFilterPicker() const { return picker_; }
    QToolButton* dateFormatButton() const { return dateButton_; }
    QToolButton* splitButton() const { return splitButton_; }
    QLabel* numberOfPacketsLabel() const { return countLabel_; }
    // The header's menu of columns, one checkable action per column title.
    QMenu* columnsMenu() const { return columnsMenu_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void applyColumnVisibility(std::optional<bool> isFilteringSciencePackets);
    void saveTableConfig() const;
    void restoreTableConfig();
    void showSelection();
    void scrollToPacket(const Support::UUID& id);
    void updatePicker();
    void reload();

    std::shared_ptr<Project> project_;
    std::shared_ptr<TimeSetup> timeSetup_;
    CorvaleAppModel& appModel_;
    QString settingsFile_;
    PacketListViewModel* model_;
    PacketListTableModel* tableModel_;
    QTableView* table_;
    QLabel* countLabel_;
    QToolButton* dateButton_;
    QToolButton* splitButton_;
    QComboBox* picker_;
    QMenu* columnsMenu_;
    bool shown_ = false;
    bool sortAfterReload_ = false;
    Support::Cancellable reloadSubscription_;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
