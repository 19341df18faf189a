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

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"

class QTableView;

namespace Corvale {

class CorvaleAppModel;
class Project;
class TimeSetup;
class ViewerModel;
class ViewerStatusBar;
class ViewerTableModel;

class ViewerTableView : public QWidget {
    Q_OBJECT
  public:
    ~ViewerTableView() override;

    QTableView* table() const { return table_; }
    ViewerStatusBar* statusBar() const { return statusBar_; }
    QMessageBox* alertBox() const { return alertBox_; }

  protected:
    struct Columns {
        QString configKey;
        QString settingsFile;
        std::vector<int> widths;
        std::set<int> fixed;
        std::set<int> unsortable;
        int sortColumn = 0;
    };

    ViewerTableView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup, QWidget* parent);
    void setUp(ViewerModel& model, ViewerTableModel* tableModel, Columns columns, CorvaleAppModel& appModel);

    void showEvent(QShowEvent* event) override;

    std::shared_ptr<Project> project_;
    std::shared_ptr<TimeSetup> timeSetup_;

  private:
    void showAlert();

    ViewerModel* model_ = nullptr;
    CorvaleAppModel* appModel_ = nullptr;
    QTableView* table_ = nullptr;
    ViewerStatusBar* statusBar_ = nullptr;
    QPointer<QMessageBox> alertBox_;
    Support::Cancellable reloadSubscription_;
};

} // namespace Corvale
