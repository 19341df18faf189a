#pragma once
// What the Instrument Events and Executed Commands tables share: one line
// per shown row of the viewer's model (redrawn whole when the shown rows
// change), the column titles, and a redraw of the UTC column alone when the
// document's time set-up changes. Each viewer gives its cells and sort keys.
// GUI thread only.

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>

#include "Support/core/concurrency/Cancellable.hpp"

namespace Corvale {

class TimeSetup;
class ViewerModel;

class ViewerTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Draws the UTC column again (after the time set-up changed).
    void refreshDates();

  protected:
    ViewerTableModel(ViewerModel& model, std::shared_ptr<TimeSetup> timeSetup, QStringList titles, int utcColumn,
                     QObject* parent);
    // The number of rows shown.
    virtual size_t shownRows() const = 0;
    // The UTC text of an instrument time, empty when it has no date.
    QString utcText(double instrumentTime) const;

  private:
    std::shared_ptr<TimeSetup> timeSetup_;
    QStringList titles_;
    int utcColumn_;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
