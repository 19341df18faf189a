#pragma once
// The one process-wide store of the application's user settings, over a
// settings store (the QSettings file of the desktop application, memory for
// the command line and the tests). Every setting of Preferences.hpp is read
// with get() and written with set(): reading gives the stored value read
// back, else the row's default (absent for an optional row); writing stores
// the value's stored form at once, and writing absent removes the key.
// Defaults are never written, so reading writes nothing.
//
// Every key has a change stream (sink): it gives the current value at once
// and then the value after each write through this manager. Writing one of
// the four announcing settings (the two update flags, the SPICE directory,
// the plot theme) also schedules one `objectWillChange` send on the main
// queue after the write, so that the subscriber reads the new value.
//
// The housekeeping channel settings and the meta kernels are offered decoded
// too; their decoded form is kept until their key is written through this
// manager (the one writer of the application's settings), so that reading
// them decodes nothing again.
//
//   auto& preferences = Corvale::PreferenceManager::shared();
//   preferences.set(Corvale::Preferences::packetImportProjectName, std::string("Run 4"));
//   std::string name = preferences.get(Corvale::Preferences::packetImportProjectName);
//
// Any thread may use the manager; every read and write is one store access.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "Support/core/concurrency/Subject.hpp"
#include "app/settings/AnalyzerViewPreferences.hpp"
#include "app/settings/HKTrendsPreferences.hpp"
#include "app/settings/HaldenQueryPreferences.hpp"
#include "app/settings/Preferences.hpp"
#include "app/settings/PreferencesViewPreferences.hpp"
#include "app/settings/SettingsStore.hpp"
#include "app/settings/StoredForm.hpp"
#include "app/spice/SpiceDirectorySettings.hpp"
#include "remote-client/query/AccountsProvider.hpp"

namespace Corvale {

class PreferenceManager final : public HKTrendsPreferences,
                                public PreferencesViewPreferences,
                                public HaldenQueryPreferences,
                                public AnalyzerViewPreferences,
                                public HaldenQuery::AccountsProvider,
                                public SpiceDirectorySettings {
  public:
    // The two dates of the time-interval default are read from the clock now,
    // one after the other, or are both `launch` when it is given.
    explicit PreferenceManager(std::shared_ptr<SettingsStore> store,
                               std::optional<Support::Date> launch = std::nullopt);
    ~PreferenceManager() override;
    PreferenceManager(const PreferenceManager&) = delete;
    PreferenceManager& operator=(const PreferenceManager&) = delete;

    // The process-wide manager, made on first use over the store given to
    // setSharedStore() (memory when none was given).
    static PreferenceManager& shared();
    // Chooses the store of the shared manager; only before its first use
    // (false afterwards, and nothing changes).
    static bool setSharedStore(std::shared_ptr<SettingsStore> store);

    const std::shared_ptr<SettingsStore>& store() const { return store_; }

    template <typename T> T get(Setting<T> setting) const {
        const auto stored = store_->value(setting.key);
        if constexpr (IsOptionalSetting<T>::value) {
            if (!stored) return std::nullopt;
            return StoredForm<typename T::value_type>::read(*stored);
        } else {
            if (stored)
                if (auto value = StoredForm<T>::read(*stored)) return std::move(*value);
            return *StoredForm<T>::read(defaultValue(setting.key));
        }
    }

    template <typename T> void set(Setting<T> setting, const T& value) {
        if constexpr (IsOptionalSetting<T>::value) {
            if (value)
                write(setting.key, StoredForm<typename T::value_type>::store(*value));
            else
                remove(setting.key);
        } else {
            write(setting.key, StoredForm<T>::store(value));
        }
        if (setting.announces) notifyChange();
    }

    // Reads the current value at once and after each write of the key through
    // this manager, on the writing thread.
    template <typename T> Support::Cancellable sink(Setting<T> setting, std::function<void(const T&)> receive) {
        auto deliver = [this, setting, receive = std::move(receive)] { receive(get(setting)); };
        return observe(setting.key, std::move(deliver));
    }
    // Calls `changed` at once and after each write of the key.
    Support::Cancellable observe(std::string_view key, std::function<void()> changed);

    // The stored value of a key, else its default in stored form; none for an
    // optional key with nothing stored.
    std::optional<Support::CodingValue> storedOrDefault(std::string_view key) const;

    // Sent on the main queue after an announcing write.
    Support::Subject<std::monostate>& objectWillChange() { return *objectWillChange_; }
    // Schedules one `objectWillChange` send on the main queue and returns.
    void notifyChange();

    // The decoded housekeeping channel settings of an instrument: entries that
    // do not decode are left out. Writing encodes each record and replaces the
    // whole stored dictionary. Nothing for `unknown`.
    HKChannelConfigs hkChannelConfigs(Shardmill::InstrumentType instrument) const override;
    void setHKChannelConfigs(Shardmill::InstrumentType instrument, const HKChannelConfigs& configs) override;
    // Adds a default record for every Tavo or Ruma channel of the flight
    // software 9 definitions that has no stored entry; Qor, Hek and `unknown`
    // change nothing. Throws the definitions' PacketDecoderError, storing nothing.
    void updateHKConfigs(Shardmill::InstrumentType instrument);
    // At start-up: fills the Ruma, then the Tavo settings when they hold no entry.
    void updateHKConfigsIfNeeded();

    // The meta kernels by instrument, from "spiceMetaKernel" (instrument name
    // to file URL text): names other than "TAVO", "QOR", "RUMA" and "HEK" and
    // texts that are no file URL are left out. Writing replaces the table.
    SpiceMetaKernels spiceMetaKernels() const override;
    void setSpiceMetaKernels(const SpiceMetaKernels& kernels) override;

    // HKTrendsPreferences
    bool trendsViewerIsAutomaticYRange() const override { return get(Preferences::trendsViewerIsAutomaticYRange); }
    void setTrendsViewerIsAutomaticYRange(bool v) override { set(Preferences::trendsViewerIsAutomaticYRange, v); }
    bool trendsViewerIsShowingCommands() const override { return get(Preferences::trendsViewerIsShowingCommands); }
    void setTrendsViewerIsShowingCommands(bool v) override { set(Preferences::trendsViewerIsShowingCommands, v); }
    bool trendsViewerIsShowingEvents() const override { return get(Preferences::trendsViewerIsShowingEvents); }
    void setTrendsViewerIsShowingEvents(bool v) override { set(Preferences::trendsViewerIsShowingEvents, v); }
    bool trendsViewerIsFiltering() const override { return get(Preferences::trendsViewerIsFiltering); }
    void setTrendsViewerIsFiltering(bool v) override { set(Preferences::trendsViewerIsFiltering, v); }
    std::vector<std::string> trendsViewerSelectedChannelKeys(Shardmill::InstrumentType instrument) const override;
    void setTrendsViewerSelectedChannelKeys(Shardmill::InstrumentType instrument,
                                            std::vector<std::string> keys) override;
    DataPlot::PlotTheme projectPlotTheme() const override { return get(Preferences::projectPlotTheme); }
    void setProjectPlotTheme(DataPlot::PlotTheme theme) override { set(Preferences::projectPlotTheme, theme); }

    // PreferencesViewPreferences and SpiceDirectorySettings
    bool enablesAutomaticUpdates() const override { return get(Preferences::enablesAutomaticUpdates); }
    void setEnablesAutomaticUpdates(bool v) override { set(Preferences::enablesAutomaticUpdates, v); }
    bool enablesBetaUpdates() const override { return get(Preferences::enablesBetaUpdates); }
    void setEnablesBetaUpdates(bool v) override { set(Preferences::enablesBetaUpdates, v); }
    std::optional<std::filesystem::path> spiceDirectory() const override { return get(Preferences::spiceDirectory); }
    void setSpiceDirectory(std::optional<std::filesystem::path> directory) override {
        set(Preferences::spiceDirectory, directory);
    }
    std::optional<std::vector<uint8_t>> spiceDirectoryBookmark() const override;
    void setSpiceDirectoryBookmark(std::optional<std::vector<uint8_t>> bookmark) override;

    // HaldenQueryPreferences
    Support::Publisher<std::optional<Support::UUID>> currentAccountPublisher() override;
    Shardmill::InstrumentType haldenQueryinstrument() const override { return get(Preferences::haldenQueryinstrument); }
    void setHaldenQueryinstrument(Shardmill::InstrumentType v) override { set(Preferences::haldenQueryinstrument, v); }
    int64_t haldenQueryFSW() const override { return get(Preferences::haldenQueryFSW); }
    void setHaldenQueryFSW(int64_t v) override { set(Preferences::haldenQueryFSW, v); }
    bool haldenQuerySelectAid() const override { return get(Preferences::haldenQuerySelectAid); }
    void setHaldenQuerySelectAid(bool v) override { set(Preferences::haldenQuerySelectAid, v); }
    int64_t haldenQueryAid() const override { return get(Preferences::haldenQueryAid); }
    void setHaldenQueryAid(int64_t v) override { set(Preferences::haldenQueryAid, v); }
    bool haldenQuerySelectDataSet() const override { return get(Preferences::haldenQuerySelectDataSet); }
    void setHaldenQuerySelectDataSet(bool v) override { set(Preferences::haldenQuerySelectDataSet, v); }
    std::string haldenQueryDataSet() const override { return get(Preferences::haldenQueryDataSet); }
    void setHaldenQueryDataSet(std::string v) override { set(Preferences::haldenQueryDataSet, v); }
    bool haldenQuerySelectTimeInterval() const override { return get(Preferences::haldenQuerySelectTimeInterval); }
    void setHaldenQuerySelectTimeInterval(bool v) override { set(Preferences::haldenQuerySelectTimeInterval, v); }
    std::vector<Support::Date> haldenQueryTimeInterval() const override {
        return get(Preferences::haldenQueryTimeInterval);
    }
    void setHaldenQueryTimeInterval(std::vector<Support::Date> v) override {
        set(Preferences::haldenQueryTimeInterval, v);
    }

    // AnalyzerViewPreferences
    bool corvaleRawContentPanelIsShown() const override { return get(Preferences::corvaleRawContentPanelIsShown); }
    void setCorvaleRawContentPanelIsShown(bool v) override { set(Preferences::corvaleRawContentPanelIsShown, v); }

    // AccountsProvider: the default account has a fresh identifier, the
    // "databaseUser" and "databaseHost" settings and port 8080.
    std::vector<std::shared_ptr<HaldenQuery::AccountData>> accounts() const override {
        return get(Preferences::accounts);
    }
    void setAccounts(std::vector<std::shared_ptr<HaldenQuery::AccountData>> accounts) override {
        set(Preferences::accounts, accounts);
    }
    std::optional<Support::UUID> currentAccount() const override { return get(Preferences::currentAccount); }
    void setCurrentAccount(std::optional<Support::UUID> account) override { set(Preferences::currentAccount, account); }
    std::shared_ptr<HaldenQuery::AccountData> defaultAccount() const override;

  private:
    const Support::CodingValue& defaultValue(std::string_view key) const;
    void write(std::string_view key, Support::CodingValue value);
    void remove(std::string_view key);
    void changed(std::string_view key);
    bool hasStoredEntries(std::string_view key) const;

    std::shared_ptr<SettingsStore> store_;
    std::unordered_map<std::string_view, Support::CodingValue> defaults_;
    std::shared_ptr<Support::Subject<std::monostate>> objectWillChange_;
    Support::Subject<std::string_view> changes_;

    // Decoded forms of the housekeeping keys and the meta kernels, dropped
    // when their key is written. A decoded form is kept only when no write
    // came between the read it was decoded from and its keeping (the count of
    // writes is the same).
    mutable std::mutex cacheMutex_;
    uint64_t writeCount_ = 0;
    mutable std::unordered_map<std::string_view, std::shared_ptr<const HKChannelConfigs>> configCache_;
    mutable std::shared_ptr<const SpiceMetaKernels> metaKernelCache_;
};

} // namespace Corvale
