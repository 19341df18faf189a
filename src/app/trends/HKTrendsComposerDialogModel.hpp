#pragma once
// The state of the channel composer, in which the user chooses the trend
// plot's channels and their order: the ordered channel keys (`selection`,
// what OK hands back), one row per key, and the selected row that removal
// and "Add" act on. The Housekeeping Trends window makes one per opening
// from the stored selection of its instrument, its channel list and the
// instrument's channel configurations.
//
// Kept by every operation: `selection` lists the keys of `rows` in order;
// `selectedRowID` is none exactly when there are no rows, else the key of a
// row. A key is never added twice (only the initial selection may hold one
// twice). Adding puts the new row after the selected one and selects it;
// removing selects the row that followed (the new last row when the last
// went). GUI thread only.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/housekeeping/HKChannel.hpp"
#include "app/settings/HKChannelConfig.hpp"
#include "app/trends/HKComposerRow.hpp"

namespace Corvale {

class HKTrendsComposerDialogModel {
  public:
    HKTrendsComposerDialogModel(std::vector<std::string> selection, std::vector<HKChannel> channels,
                                HKChannelConfigs configs);

    const std::vector<std::string>& selection() const { return selection_; }
    const std::vector<HKComposerRow>& rows() const { return rows_; }
    const std::optional<std::string>& selectedRowID() const { return selectedRowID_; }
    const std::vector<HKChannel>& channels() const { return channels_; }
    const HKChannelConfigs& configs() const { return configs_; }

    // The configured label of the key, or the key itself.
    std::string label(const std::string& key) const;
    // The channels not yet listed, in channel order.
    std::vector<HKChannel> offeredChannels() const;

    // Selects the row of a known key; anything else changes nothing.
    void select(const std::optional<std::string>& key);
    void add(const std::string& key);
    // Removes the first row of the key; none or an unknown key changes nothing.
    void remove(const std::optional<std::string>& key);
    // Puts the rows at `offsets` (kept in their order) as one block in front
    // of the row at `target` before the move (at the end for the row count).
    void move(const std::set<size_t>& offsets, size_t target);

    // The keys of rows, in order.
    static std::vector<std::string> keys(const std::vector<HKComposerRow>& rows);

  private:
    std::vector<std::string> selection_;
    HKChannelConfigs configs_;
    std::vector<HKChannel> channels_;
    std::vector<HKComposerRow> rows_;
    std::optional<std::string> selectedRowID_;
};

} // namespace Corvale
