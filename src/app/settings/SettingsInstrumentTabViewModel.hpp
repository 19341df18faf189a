#pragma once
// The model of one instrument tab of the settings window: the instrument's
// housekeeping channel configurations as rows ordered by the part of their
// key after the first "_" (XYZ_TEMP sorts under TEMP; the user's locale
// collates, case and accents counting), the selected row, edits written back
// as the whole dictionary, and the reset that adds the default records of
// channels that have none. Rows are rebuilt only when made and after a
// reset; an edit changes its row in place. GUI thread.
//
//   SettingsInstrumentTabViewModel model(InstrumentType::ruma, {get, set});
//   model.update(editedConfig);   // the row, the store and didChange

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "app/settings/HKConfigRow.hpp"

namespace Corvale {

class PreferenceManager;

class SettingsInstrumentTabViewModel {
  public:
    // Reads and stores the instrument's whole configuration dictionary.
    struct Configs {
        std::function<HKChannelConfigs()> get;
        std::function<void(const HKChannelConfigs&)> set;
    };

    // `preferences` runs the reset; the shared manager when none is given.
    SettingsInstrumentTabViewModel(Shardmill::InstrumentType instrument, Configs configs,
                                   PreferenceManager* preferences = nullptr);

    Shardmill::InstrumentType instrument() const { return instrument_; }
    const std::vector<std::shared_ptr<HKConfigRow>>& rows() const { return rows_; }
    const std::optional<std::string>& selectedRowID() const { return selectedRowID_; }
    void setSelectedRowID(std::optional<std::string> key);
    bool didChange() const { return didChange_; }

    // The first row with the key; none for no key or no such row.
    std::shared_ptr<HKConfigRow> row(const std::optional<std::string>& key) const;
    // An edit for a key without a row is ignored.
    void update(const HKChannelConfig& config);
    // Adds the instrument's missing default records and rebuilds the rows; a
    // failure is logged and leaves the rows as they were.
    void reset();

    static std::vector<std::shared_ptr<HKConfigRow>> makeRows(const HKChannelConfigs& configs);
    // The key's sort name: the part after its first "_", else the whole key.
    static std::string_view sortName(std::string_view key);

    // Sent after the rows were rebuilt and after the selection changed.
    Support::Subject<std::monostate>& rowsChanged() { return rowsChanged_; }
    Support::Subject<std::monostate>& selectionChanged() { return selectionChanged_; }

  private:
    Shardmill::InstrumentType instrument_;
    Configs configs_;
    PreferenceManager* preferences_;
    std::vector<std::shared_ptr<HKConfigRow>> rows_;
    std::optional<std::string> selectedRowID_;
    bool didChange_ = false;
    Support::Subject<std::monostate> rowsChanged_;
    Support::Subject<std::monostate> selectionChanged_;
};

} // namespace Corvale
