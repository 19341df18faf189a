/*
 * Edits the ordered list of channels for the trend plot. The rows are what add, remove and move
 * work on, and each of them rebuilds the key list with keys() afterwards, so the two cannot drift
 * apart. The selected row is remembered by key rather than position, which lets it follow its row
 * through a move.
 */
#include "app/trends/HKTrendsComposerDialogModel.hpp"

#include <algorithm>

namespace Corvale {

HKTrendsComposerDialogModel::HKTrendsComposerDialogModel(std::vector<std::string> selection,
                                                         std::vector<HKChannel> channels, HKChannelConfigs configs)
    : selection_(std::move(selection)), configs_(std::move(configs)), channels_(std::move(channels)) {
    rows_.reserve(selection_.size());
    // Reads the members, as the parameters were moved from in the initialiser list.
    for (const auto& key : selection_) rows_.push_back(HKComposerRow::make(key, configs_));
    if (!rows_.empty()) selectedRowID_ = rows_.front().key;
}

std::string HKTrendsComposerDialogModel::label(const std::string& key) const {
    const auto found = configs_.find(key);
    return found == configs_.end() ? key : found->second.label;
}

// Worked out afresh from the current selection, so a removed channel is offered again at its old
// place in the channel order.
std::vector<HKChannel> HKTrendsComposerDialogModel::offeredChannels() const {
    std::vector<HKChannel> offered;
    for (const auto& channel : channels_)
        if (std::find(selection_.begin(), selection_.end(), channel.key) == selection_.end())
            offered.push_back(channel);
    return offered;
}

void HKTrendsComposerDialogModel::select(const std::optional<std::string>& key) {
    if (!key) return;
    if (std::any_of(rows_.begin(), rows_.end(), [&](const auto& row) { return row.key == *key; }))
        selectedRowID_ = *key;
}

void HKTrendsComposerDialogModel::add(const std::string& key) {
    auto row = HKComposerRow::make(key, configs_);
    const auto selected = std::find_if(rows_.begin(), rows_.end(),
                                       [&](const auto& r) { return selectedRowID_ && r.key == *selectedRowID_; });
    // With A, B, C listed and B selected, adding D gives A, B, D, C. Without a selected row the
    // list is empty, and the new row becomes the whole list.
    if (selected != rows_.end()) rows_.insert(selected + 1, std::move(row));
    else rows_ = {std::move(row)};
    selection_ = keys(rows_);
    selectedRowID_ = key;
}

void HKTrendsComposerDialogModel::remove(const std::optional<std::string>& key) {
    if (!key) return;
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.key == *key; });
    if (found == rows_.end()) return;
    // Taken before the erase, which invalidates the iterator.
    const auto position = size_t(found - rows_.begin());
    rows_.erase(found);
    selection_ = keys(rows_);
    if (rows_.empty()) selectedRowID_.reset();
    else selectedRowID_ = rows_[std::min(position, rows_.size() - 1)].key;
}

void HKTrendsComposerDialogModel::move(const std::set<size_t>& offsets, size_t target) {
    std::vector<HKComposerRow> moved, kept;
    size_t insertAt = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        // The insertion point is counted in kept rows, since moved rows ahead of the target drop
        // out. For A, B, C, D with offsets 0 and 2 and target 3, B alone is kept before D, so the
        // point is 1 and the result B, A, C, D. This also works when the target row is itself
        // moved.
        if (i == target) insertAt = kept.size();
        if (offsets.count(i)) moved.push_back(rows_[i]);
        else kept.push_back(rows_[i]);
    }
    // The loop never meets a target at or past the row count, so it is handled here as the end.
    if (target >= rows_.size()) insertAt = kept.size();
    kept.insert(kept.begin() + std::ptrdiff_t(insertAt), moved.begin(), moved.end());
    rows_ = std::move(kept);
    selection_ = keys(rows_);
}

std::vector<std::string> HKTrendsComposerDialogModel::keys(const std::vector<HKComposerRow>& rows) {
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) keys.push_back(row.key);
    return keys;
}

} // namespace Corvale
