#pragma once
// The row of controls under the trend plot: theme, date format, the time
// window filter, the window's start and end time (typed in the document's
// date format; Return stores a parsed time as an undoable step "Time Window
// Start" or "Time Window End", applies the window and moves the focus to the
// other field) and the reset of the window to the data's range. The
// date-format symbol and the times follow the document's time set-up,
// whichever window changes it. GUI thread only.

#include <QWidget>

#include <memory>

#include "Support/core/concurrency/Cancellable.hpp"

class QLineEdit;
class QToolButton;

namespace Corvale {

class HKTrendsViewModel;
class TimeSetup;

class HKTrendsControlBarView : public QWidget {
    Q_OBJECT
  public:
    HKTrendsControlBarView(HKTrendsViewModel& model, std::shared_ptr<TimeSetup> timeSetup, QWidget* parent = nullptr);

    QToolButton* themeButton() const { return theme_; }
    QToolButton* dateFormatButton() const { return dateFormat_; }
    QToolButton* filterButton() const { return filter_; }
    QToolButton* resetButton() const { return reset_; }
    QLineEdit* startField() const { return start_; }
    QLineEdit* endField() const { return end_; }
    // Shows the settings and times as they are now.
    void refresh();

  private:
    HKTrendsViewModel& model_;
    std::shared_ptr<TimeSetup> timeSetup_;
    QToolButton* theme_ = nullptr;
    QToolButton* dateFormat_ = nullptr;
    QToolButton* filter_ = nullptr;
    QToolButton* reset_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
