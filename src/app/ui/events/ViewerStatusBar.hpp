#pragma once
// The status bar of the Instrument Events and Executed Commands windows,
// 26 px high: the date-format button (it toggles the document's date format
// between day of year and day/month; its symbol shows the format, whichever
// window changed it), a
// divider, a flexible space, the search field (140 × 24, "Search...") and,
// after a divider, the commands-only filter button (filled while filtering).
// The window connects the three to its model. GUI thread only.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "Support/core/concurrency/Cancellable.hpp"

class QToolButton;

namespace ViewKit {
class SearchTextField;
}

namespace Corvale {

class TimeSetup;

class ViewerStatusBar : public QWidget {
    Q_OBJECT
  public:
    ViewerStatusBar(std::shared_ptr<TimeSetup> timeSetup, std::function<QString()> search,
                    std::function<void(const QString&)> setSearch, QWidget* parent = nullptr);

    QToolButton* dateFormatButton() const { return dateFormat_; }
    QToolButton* filterButton() const { return filter_; }
    ViewKit::SearchTextField* searchField() const { return search_; }

    // Shows the filter state on the filter button.
    void setFiltering(bool filtering);

  signals:
    void filterClicked();

  private:
    std::shared_ptr<TimeSetup> timeSetup_;
    QToolButton* dateFormat_;
    ViewKit::SearchTextField* search_;
    QToolButton* filter_;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
