#pragma once
// The channel composer's list over its dialog model: one line per row, the
// row's label in its colour (the palette's text colour for a row without
// one), dragged within the list to reorder the rows. GUI thread only.

#include <QAbstractListModel>

#include <set>

namespace Corvale {

class HKTrendsComposerDialogModel;

class HKComposerListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit HKComposerListModel(HKTrendsComposerDialogModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Moves the dragged rows in the dialog model; the dragged rows are never
    // removed afterwards, as the move has placed them already.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The list view's own move of dragged rows: in front of `destinationChild`.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;
    // Moves the rows at `offsets` in front of the row at `target`.
    void move(const std::set<size_t>& offsets, size_t target);
    // The rows changed in the dialog model.
    void reload();

  signals:
    void rowsMovedByDrag();

  private:
    HKTrendsComposerDialogModel& model_;
};

} // namespace Corvale
