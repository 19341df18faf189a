#pragma once
// The model behind a packet window's content area: the shown packet, its
// bytes for the hex dump, its decoded field rows for the field table (with
// the table's search text and sort order) and the bit range of the selected
// field. A packet is decoded on a worker when it is shown; when the user
// moves on before a decode ends, only the latest packet's rows arrive. A
// decoding error becomes the alert "Failed to unpaack packet content" with
// no rows, while the bytes are still dumped. New rows keep the decoder's
// order until the sort order next changes. GUI thread only.
//
//   model.load(packet, resources);   // rowsChanged() once the decode is in
//   model.selectRow(model.rows()[2].id);   // highLightChanged(): its bits

#include <QObject>
#include <QThreadPool>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/packetdata/HexDump.hpp"
#include "app/packetdata/PacketContent.hpp"
#include "app/packets/DataPacket.hpp"

namespace Corvale {

class Resources;

class PacketContentViewModel : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* failureTitle = "Failed to unpaack packet content";

    explicit PacketContentViewModel(QObject* parent = nullptr);
    ~PacketContentViewModel() override;

    const std::optional<DataPacket>& packet() const { return packet_; }
    // The shown packet's bytes; empty without a packet.
    std::span<const uint8_t> packetData() const;
    const std::vector<PacketDataItem>& rows() const { return rows_; }
    std::vector<PacketDataItem> filteredRows() const;
    const std::string& filter() const { return filter_; }
    void setFilter(const std::string& filter);
    const std::vector<PacketContent::Comparator>& sortOrder() const { return sortOrder_; }
    // Sorts the rows in the new order.
    void setSortOrder(std::vector<PacketContent::Comparator> order);
    const std::optional<HexDump::Range>& highLightData() const { return highLightData_; }
    const std::optional<Support::UUID>& selectedRowID() const { return selectedRowID_; }
    // The row's bits (none for no row, an unknown one or one without a size).
    void selectRow(const std::optional<Support::UUID>& id);
    const std::optional<CorvaleAlert>& alert() const { return alert_; }
    void dismissAlert();
    // Whether a decode is still under way.
    bool isLoading() const { return pending_ != 0; }

    // Shows a packet (or none) and decodes it on the worker.
    void load(const std::optional<DataPacket>& packet, std::shared_ptr<const Resources> resources);

    // Waits for the decodes under way (tests, benchmarks).
    void waitForDecodes() { pool_.waitForDone(); }

  signals:
    void packetChanged();
    void rowsChanged();
    void filterChanged();
    void highLightChanged();
    void alertChanged();

  private:
    void decoded(uint64_t generation, std::vector<PacketDataItem> rows, std::exception_ptr error);

    std::optional<DataPacket> packet_;
    std::vector<PacketDataItem> rows_;
    std::string filter_;
    std::vector<PacketContent::Comparator> sortOrder_{{PacketContent::Column::bitPosition, true}};
    std::optional<HexDump::Range> highLightData_;
    std::optional<Support::UUID> selectedRowID_;
    std::optional<CorvaleAlert> alert_;
    uint64_t generation_ = 0;
    int pending_ = 0;
    QThreadPool pool_;
};

} // namespace Corvale
