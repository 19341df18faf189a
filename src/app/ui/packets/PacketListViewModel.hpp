#pragma once
// The model of a Packets window: one row per packet of its project
// (PacketListTableRow), the rows shown under the chosen packet type, the
// marked row, the columns the shown rows need, and the split of the project
// at the marked packet into a new document. GUI thread only.
//
// A reload builds the rows once, in packet-count order, each science
// packet's event found through a table from packet identifier to the first
// spectrum that lists it (made once per reload). The rows are built on the
// next turn of the event loop, so that the window can show `isLoading`
// meanwhile; a later reload supersedes an earlier one that has not run yet.
// A packet type chosen by name filters at once: the latest choice is what
// shows. After a split the model stays loading until the reload the split
// asks for (through the project's `reload` subject) has run.

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "app/packets/PacketListTableRow.hpp"
#include "app/ui/packets/PacketListColumn.hpp"
#include "app/ui/packets/PacketListRows.hpp"

namespace Corvale {

class CorvaleAppModel;
class Project;
class TimeSetup;

class PacketListViewModel : public QObject {
    Q_OBJECT
  public:
    explicit PacketListViewModel(std::shared_ptr<Project> project, QObject* parent = nullptr);
    ~PacketListViewModel() override;

    const std::shared_ptr<Project>& project() const { return project_; }
    // Every row of the last reload, ascending by packet count.
    const std::vector<PacketListTableRow>& packets() const { return packets_; }
    // The rows the table shows, in display order.
    PacketListRows filteredPackets() const { return {packets_, filteredPackets_}; }

    const std::optional<Support::UUID>& selectedPacketID() const { return selectedPacketID_; }
    void setSelectedPacketID(std::optional<Support::UUID> id);
    // "All" or the name of one packet type of the project's instrument.
    const std::string& packetFilter() const { return packetFilter_; }
    // Filters at once when the name differs from the current one.
    void setPacketFilter(const std::string& name);
    bool isFilteringSciencePackets() const { return isFilteringSciencePackets_; }
    bool isLoading() const { return isLoading_; }
    // The width of a "#" column: 0 for a project of the remote database, else 50.
    int sequenceCountColumnWidth() const { return sequenceCountColumnWidth_; }

    // "<n> Packets", also for one.
    std::string numberOfPacketsText() const;
    // "All", then for Tavo, Qor and Ruma every type name of the instrument, "Undefined" first.
    std::vector<std::string> packetFilterNames() const;
    // The columns the model decides: "#" hidden for a project of the remote
    // database; with science rows "Generation Time" hidden and the event
    // columns shown, else the reverse. Without a flag the current one counts.
    void updateColumnVisibility(std::optional<bool> isFilteringSciencePackets,
                                PacketListColumnVisibility& customization) const;

    // Rebuilds the rows from the project's packets and spectra, shows them
    // all, marks the first and resets the filter to "All".
    void reloadPackets(std::shared_ptr<TimeSetup> timeSetup);
    // Sorts the shown rows by the first comparator alone, stably; an empty
    // list or a column that does not sort changes nothing.
    void sortPackets(const std::vector<PacketListSortComparator>& comparators);
    // Moves the marked packet and every packet shown after it, with the
    // spectra made only of moved packets, into a new project that opens as a
    // new document; this project is renamed and reloads.
    void splitAtSelectedPacket(CorvaleAppModel& appModel);

    // The integer after the first "_part" of the project's name; 0 without one.
    int64_t partNumber() const;
    static int64_t partNumber(std::string_view projectName);

  signals:
    void filteredPacketsChanged();
    void selectedPacketIDChanged();
    void packetFilterChanged();
    void isFilteringSciencePacketsChanged(bool filtering);
    void isLoadingChanged(bool loading);
    // Asks the table to show the row of this packet.
    void scrollToSubject(const Support::UUID& id);

  private:
    void setLoading(bool loading);
    std::vector<PacketListTableRow> buildRows() const;
    void setRows(std::vector<PacketListTableRow> rows);
    void filterPackets(const std::string& name);
    // All rows, in packet-count order.
    std::vector<uint32_t> allRows() const;
    void showRows(std::vector<uint32_t> rows, bool isFilteringSciencePackets);
    template <typename E>
    void showRowsOfType(const std::string& name, E PacketRowFields::*field, bool (*isScience)(E));

    std::shared_ptr<Project> project_;
    std::vector<PacketListTableRow> packets_;
    // Positions in `packets_`.
    std::vector<uint32_t> filteredPackets_;
    std::optional<Support::UUID> selectedPacketID_;
    std::string packetFilter_ = "All";
    bool isFilteringSciencePackets_ = false;
    bool isLoading_ = false;
    int sequenceCountColumnWidth_ = 50;
    // The filter follows `packetFilter` from the end of a reload to the start of the next.
    bool observesPacketFilter_ = false;
    uint64_t reloadGeneration_ = 0;
};

} // namespace Corvale
