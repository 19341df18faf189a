#pragma once
// The parameter panel of a packet window: the selected packet's CCSDS
// primary header, its content (instrument, type, generation times) and, for
// packets with science metadata, two metadata columns, as label and value
// pairs with their help texts as tooltips. Labels are 91 wide, values 105.

#include <QWidget>

#include <memory>
#include <optional>

#include "app/packets/DataPacket.hpp"

class QGridLayout;
class QLabel;

namespace Corvale {

class TimeSetup;

class AnalyzerParametersView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int labelWidth = 91;
    static constexpr int valueWidth = 105;

    explicit AnalyzerParametersView(std::shared_ptr<TimeSetup> timeSetup, QWidget* parent = nullptr);

    void setItem(const std::optional<DataPacket>& item);
    // The value shown beside a label in a column (0 to 3), for tests; none when no such row shows.
    std::optional<QString> value(int column, const QString& label) const;
    QLabel* valueLabel(int column, const QString& label) const;
    int columnCount() const { return columns_; }

  private:
    struct Row {
        QString label;
        bool header = false;
        std::optional<QString> value;
        QString help;
    };
    void show(const std::vector<std::vector<Row>>& columns);

    std::shared_ptr<TimeSetup> timeSetup_;
    QGridLayout* grid_ = nullptr;
    int columns_ = 0;
};

} // namespace Corvale
