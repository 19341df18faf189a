#pragma once
// What the Instrument Events and Executed Commands windows share: a
// sortable single-selection table above the viewer status bar, the columns'
// arrangement kept under the viewer's own key, the window title, a load when
// the view is shown and on every reload of the project, and the alert of a
// failed load (cleared when dismissed). Each viewer makes its model and
// table model, then hands them over through `setUp`. GUI thread only.

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"
#include "app/models/CorvaleAlert.hpp"

class QAbstractItemModel;
class QTableView;

namespace Corvale {

class CorvaleAppModel;
class Project;
class TimeSetup;
class ViewerStatusBar;

class ViewerTableView : public QWidget {
    Q_OBJECT
  public:
    ~ViewerTableView() override;

    QTableView* table() const { return table_; }
    ViewerStatusBar* statusBar() const { return statusBar_; }
    QMessageBox* alertBox() const { return alertBox_; }

  protected:
    // What the viewer's model does for the shared parts.
    struct Hooks {
        std::function<QString()> search;
        std::function<void(const QString&)> setSearch;
        std::function<bool()> isFiltering;
        std::function<void()> toggleFiltering;
        std::function<void()> load;
        std::function<std::string()> title;
        std::function<std::optional<CorvaleAlert>()> alert;
        std::function<void()> clearAlert;
        std::function<void()> refreshDates;
    };
    struct Columns {
        QString configKey;
        QString settingsFile;
        std::vector<int> widths;
        std::set<int> fixed;
        std::set<int> unsortable;
        int sortColumn = 0;
    };

    ViewerTableView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup, QWidget* parent);
    void setUp(QAbstractItemModel* tableModel, Columns columns, Hooks hooks);
    // The model's filter flag or alert changed.
    void filteringChanged();
    void showAlert();

    void showEvent(QShowEvent* event) override;

    std::shared_ptr<Project> project_;
    std::shared_ptr<TimeSetup> timeSetup_;

  private:
    Hooks hooks_;
    QTableView* table_ = nullptr;
    ViewerStatusBar* statusBar_ = nullptr;
    QPointer<QMessageBox> alertBox_;
    Support::Cancellable reloadSubscription_;
};

} // namespace Corvale
