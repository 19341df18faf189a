#pragma once
// The rows the document window's packet window lists: the filtered rows of
// its model, one line each (count, generation time, the time as a date of
// the document's time set-up, type, sequence count, AID). It is reset
// whenever the model's rows, order or filter change.

#include <QAbstractTableModel>

#include <memory>

namespace Corvale {

class AnalyzerViewModel;
class TimeSetup;

class AnalyzerPacketTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    AnalyzerPacketTableModel(AnalyzerViewModel& model, std::shared_ptr<TimeSetup> timeSetup, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the time set-up's date format changed.
    void refreshDates();

  private:
    AnalyzerViewModel& model_;
    std::shared_ptr<TimeSetup> timeSetup_;
};

} // namespace Corvale
