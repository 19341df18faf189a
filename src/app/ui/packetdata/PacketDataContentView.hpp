#pragma once
// The field table pane of a packet window: the shown packet's decoded
// fields in a table sorted by a header click (single selection; the
// selected field's bits go to the hex dump), and below it the search field
// (its text narrows the rows) and the "Order:" and "Packets:" pickers of
// the whole window: the packet order and the packet-kind filter, written to
// the window's model. The table's header state (its columns' order,
// visibility and widths) is kept in the settings under
// "PacketDataContentViewTableConfig"; the rows start in bit order.

#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

#include "viewkit/bindings/Binding.hpp"

class QComboBox;
class QTableView;

namespace ViewKit {
class SearchTextField;
}

namespace Corvale {

class AnalyzerViewModel;
class PacketContentViewModel;
class PacketFieldTableModel;

class PacketDataContentView : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* tableConfigKey = "PacketDataContentViewTableConfig";

    // `settingsFile` is the INI file the header state is kept in (the application's by default).
    PacketDataContentView(PacketContentViewModel& contentModel, AnalyzerViewModel& viewModel, QWidget* parent = nullptr,
                          const QString& settingsFile = QString());
    ~PacketDataContentView() override;

    QTableView* table() const { return table_; }
    PacketFieldTableModel* tableModel() const { return tableModel_; }
    ViewKit::SearchTextField* searchField() const { return search_; }
    QComboBox* orderPicker() const { return order_; }
    QComboBox* packetsPicker() const { return packets_; }

  private:
    void refreshPickers();

    PacketContentViewModel& contentModel_;
    AnalyzerViewModel& viewModel_;
    QString settingsFile_;
    QTableView* table_;
    PacketFieldTableModel* tableModel_;
    std::shared_ptr<ViewKit::State<QString>> filter_;
    ViewKit::Observation filterWatch_;
    ViewKit::SearchTextField* search_;
    QComboBox* order_;
    QComboBox* packets_;
    bool refreshing_ = false;
    // The header's sort indicator as the rows are ordered.
    std::pair<int, Qt::SortOrder> sortIndicator_{0, Qt::AscendingOrder};
};

} // namespace Corvale
