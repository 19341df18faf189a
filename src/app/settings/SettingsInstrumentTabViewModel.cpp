/*
 * Presents one instrument's housekeeping channels as sorted rows with a selected key, reading and
 * writing their settings through the get and set callbacks in Configs. An update goes into the
 * matching row, then into a freshly read map that is written back. A reset goes through the
 * preference manager and builds new rows from what get returns. Either callback may be empty:
 * without get there are no channels, and without set nothing is written.
 */
#include "app/settings/SettingsInstrumentTabViewModel.hpp"

#include <algorithm>

#include "Support/core/errors/Logging.hpp"
#include "Support/formatting/Collation.hpp"
#include "app/settings/PreferenceManager.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"SettingsInstrumentTabViewModel">;

std::string_view upperName(Shardmill::InstrumentType instrument) {
    return instrument == Shardmill::InstrumentType::unknown ? "Unknown" : Shardmill::description(instrument);
}

} // namespace

SettingsInstrumentTabViewModel::SettingsInstrumentTabViewModel(Shardmill::InstrumentType instrument, Configs configs,
                                                               PreferenceManager* preferences)
    : instrument_(instrument), configs_(std::move(configs)),
      preferences_(preferences ? preferences : &PreferenceManager::shared()) {
    rows_ = makeRows(configs_.get ? configs_.get() : HKChannelConfigs{});
    if (!rows_.empty()) selectedRowID_ = rows_.front()->key();
}

void SettingsInstrumentTabViewModel::setSelectedRowID(std::optional<std::string> key) {
    if (selectedRowID_ == key) return;
    selectedRowID_ = std::move(key);
    selectionChanged_.send(std::monostate{});
}

// Drops the text up to the first underscore, so "A_TEMP_1" sorts as "TEMP_1"; a key without one is
// kept whole. The result is a view into key's text and must not outlive it.
std::string_view SettingsInstrumentTabViewModel::sortName(std::string_view key) {
    const auto underscore = key.find('_');
    return underscore == std::string_view::npos ? key : key.substr(underscore + 1);
}

std::vector<std::shared_ptr<HKConfigRow>> SettingsInstrumentTabViewModel::makeRows(const HKChannelConfigs& configs) {
    std::vector<std::shared_ptr<HKConfigRow>> rows;
    rows.reserve(configs.size());
    for (const auto& [key, config] : configs) {
        (void)key; // the record's own key names the row
        rows.push_back(std::make_shared<HKConfigRow>(config));
    }
    // Being stable, the sort leaves channels whose short names compare equal in the order configs
    // yielded them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return Support::localizedLess(sortName(a->key()), sortName(b->key()));
    });
    return rows;
}

std::shared_ptr<HKConfigRow> SettingsInstrumentTabViewModel::row(const std::optional<std::string>& key) const {
    if (!key) return nullptr;
    for (const auto& r : rows_)
        if (r->key() == *key) return r;
    return nullptr;
}

void SettingsInstrumentTabViewModel::update(const HKChannelConfig& config) {
    const auto found = row(config.key);
    if (!found) return;
    found->update(config);
    // Starting from the current map keeps the other channels' entries when the whole map is
    // written back.
    auto configs = configs_.get ? configs_.get() : HKChannelConfigs{};
    configs.insert_or_assign(config.key, config);
    if (configs_.set) configs_.set(configs);
    didChange_ = true;
}

void SettingsInstrumentTabViewModel::reset() {
    try {
        preferences_->updateHKConfigs(instrument_);
    } catch (const std::exception& error) {
        log()->error("Failed to reset HK configs for {}: {}", upperName(instrument_), error.what());
        // After a failure the existing rows stay and no rowsChanged_ is sent.
        return;
    }
    rows_ = makeRows(configs_.get ? configs_.get() : HKChannelConfigs{});
    rowsChanged_.send(std::monostate{});
}

} // namespace Corvale
