#pragma once
// The field table's rows: the content model's filtered rows in seven
// columns (name, value, raw value, byte and bit number, size, type), names
// and values in the row's value colour, descriptions as the name's tooltip.
// A header click re-sorts the content model's rows.

#include <QAbstractTableModel>

#include <vector>

#include "app/models/PacketDataItem.hpp"

namespace Corvale {

class PacketContentViewModel;

class PacketFieldTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { name, value, rawValue, byteNumber, bitNumber, size, type, columnCount_ };

    explicit PacketFieldTableModel(PacketContentViewModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    const PacketDataItem& item(int row) const { return rows_[size_t(row)]; }
    // The row of an id among the shown ones; -1 when it is not shown.
    int row(const Support::UUID& id) const;

  private:
    void reload();

    PacketContentViewModel& model_;
    std::vector<PacketDataItem> rows_;
};

} // namespace Corvale
