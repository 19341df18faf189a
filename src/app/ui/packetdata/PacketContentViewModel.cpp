/*
 * Runs each decode on a worker and brings its outcome back to the object's own thread. load()
 * stores the packet at once, numbers the request with generation_ and starts the decode; the
 * worker uses captured values alone and queues its rows or exception to decoded(), which stores
 * them if no later load() has raised the number. The packet, rows and alert are thus touched by
 * one thread and need no lock.
 */
#include "app/ui/packetdata/PacketContentViewModel.hpp"

#include <QMetaObject>
#include <QPointer>

#include <exception>

#include "Shardmill/packet/Packet.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/Resources.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"PacketContentView">;

} // namespace

PacketContentViewModel::PacketContentViewModel(QObject* parent) : QObject(parent) {
    // One worker: decodes run in the order they were asked for.
    pool_.setMaxThreadCount(1);
}

PacketContentViewModel::~PacketContentViewModel() {
    // Dropping the waiting decodes first leaves at most the running one to wait for.
    pool_.clear();
    pool_.waitForDone();
}

// The span does not own the bytes: take it again after packetChanged() instead of keeping it.
std::span<const uint8_t> PacketContentViewModel::packetData() const {
    if (!packet_ || !packet_->packet()) return {};
    return packet_->packet()->data();
}

std::vector<PacketDataItem> PacketContentViewModel::filteredRows() const {
    std::vector<PacketDataItem> shown;
    for (const auto position : PacketContent::filtered(rows_, filter_))
        shown.push_back(rows_[position]);
    return shown;
}

void PacketContentViewModel::setFilter(const std::string& filter) {
    if (filter == filter_) return;
    filter_ = filter;
    emit filterChanged();
}

void PacketContentViewModel::setSortOrder(std::vector<PacketContent::Comparator> order) {
    sortOrder_ = std::move(order);
    PacketContent::sortRows(rows_, sortOrder_);
    emit rowsChanged();
}

void PacketContentViewModel::selectRow(const std::optional<Support::UUID>& id) {
    selectedRowID_ = id;
    highLightData_.reset();
    if (id)
        for (const auto& row : rows_)
            if (row.id == *id) {
                // Position and size are in bits: a row at bit 16 with 8 bits gives Range{16, 8}.
                if (row.hasSize()) highLightData_ = HexDump::Range{uint64_t(row.bitPosition()), uint64_t(row.size())};
                break;
            }
    emit highLightChanged();
}

void PacketContentViewModel::dismissAlert() {
    alert_.reset();
    emit alertChanged();
}

void PacketContentViewModel::load(const std::optional<DataPacket>& packet,
                                  std::shared_ptr<const Resources> resources) {
    log()->info("will load items for packet {}", packet ? packet->id.uuidString() : std::string("nil"));
    packet_ = packet;
    emit packetChanged();
    // Raised even when there is nothing to decode: with decode 4 running, showing no packet makes
    // this 5, and the rows of 4 are dropped when they arrive.
    const uint64_t generation = ++generation_;
    const auto record = packet ? packet->packet() : nullptr;
    if (!record || !resources) {
        decoded(generation, {}, {});
        return;
    }
    // A decode still waiting for the worker is of a packet no longer shown.
    pool_.clear();
    // Set, not counted: cleared decodes never report back, and outdated ones leave decoded()
    // before it is reset.
    pending_ = 1;
    QPointer<PacketContentViewModel> self(this);
    pool_.start([self, generation, record, resources] {
        std::vector<PacketDataItem> rows;
        std::exception_ptr error;
        try {
            rows = PacketContent::unpack(*record, *resources);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, rows = std::move(rows), error = std::move(error)]() mutable {
                if (self) self->decoded(generation, std::move(rows), std::move(error));
            },
            Qt::QueuedConnection);
    });
}

void PacketContentViewModel::decoded(uint64_t generation, std::vector<PacketDataItem> rows, std::exception_ptr error) {
    // A newer packet is shown: its own decode brings its rows.
    if (generation != generation_) return;
    pending_ = 0;
    if (error) {
        alert_ = CorvaleAlert::make(failureTitle, error);
        log()->error("{}: {}", failureTitle, alert_->message);
        // Listeners run before the rows change, so rows() still gives the former ones here.
        emit alertChanged();
        rows.clear();
    }
    rows_ = std::move(rows);
    emit rowsChanged();
}

} // namespace Corvale
