#pragma once
// The Packets window's table over the list model's shown rows: one line per
// row, one column per PacketListColumn, each cell's text made when the view
// asks for it (the generation date through the window's time set-up, kept by
// the row once made, drawn again when the time set-up changes). "Event #" and "AID" colour their text with the row's
// cycle colour. A header click sorts through the list model. GUI thread only.

#include <QAbstractTableModel>

#include <memory>
#include <optional>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

class PacketListViewModel;
class TimeSetup;

class PacketListTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    PacketListTableModel(PacketListViewModel& model, std::shared_ptr<TimeSetup> timeSetup, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The line of a packet among the shown rows; none when it is not shown.
    std::optional<int> row(const Support::UUID& id) const;
    // The generation dates follow a changed time set-up.
    void refreshDates();

  private:
    PacketListViewModel& model_;
    std::shared_ptr<TimeSetup> timeSetup_;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
