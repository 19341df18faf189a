#pragma once
// The accountability-data-product tab of the project set-up dialog: the
// product's AID and status, and a "Start" and an "End" time block. Read
// again from the model's project, in the document's date format and zone, by
// refresh() and each time the tab is shown; a project without a product
// shows empty rows.

#include <QWidget>

#include <memory>

class QLabel;

namespace Corvale {

class AdpTimeView;
class ProjectViewModel;
class TimeSetup;

class ProjectAdpView : public QWidget {
    Q_OBJECT
  public:
    ProjectAdpView(ProjectViewModel& model, std::shared_ptr<TimeSetup> timeSetup, QWidget* parent = nullptr);

    QString aidText() const;
    QString statusText() const;
    AdpTimeView* startBlock() const { return start_; }
    AdpTimeView* endBlock() const { return end_; }
    void refresh();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    ProjectViewModel& model_;
    std::shared_ptr<TimeSetup> timeSetup_;
    QLabel* aid_;
    QLabel* status_;
    AdpTimeView* start_ = nullptr;
    AdpTimeView* end_ = nullptr;
};

} // namespace Corvale
