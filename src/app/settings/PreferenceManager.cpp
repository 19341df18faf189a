/*
 * Puts typed settings over a key-value store. Writes and removals go to the store first and then
 * through changed(), which drops decoded caches and tells the key's observers; reads fall back to
 * defaults collected once in the constructor. A mutex guards the caches and is not held while
 * observers run. The process-wide instance sits behind its own mutex, and its store has to be
 * chosen before the first use.
 */
#include "app/settings/PreferenceManager.hpp"

#include "Support/core/concurrency/MainQueue.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "app/settings/MemorySettingsStore.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

namespace {

// The store waits here until shared() builds the manager over it; from then on `manager` is set
// and the choice is closed.
struct SharedManager {
    std::mutex mutex;
    std::shared_ptr<SettingsStore> store;
    std::unique_ptr<PreferenceManager> manager;
};

SharedManager& sharedManager() {
    static SharedManager* shared = new SharedManager(); // lives until the process ends
    return *shared;
}

// The empty setting for `unknown` has no usable key, so callers must turn that instrument away
// first.
Setting<std::vector<std::string>> selectedKeysSetting(InstrumentType instrument) {
    switch (instrument) {
    case InstrumentType::tavo:
        return Preferences::trendsViewerSelectedTavoChannelKeys;
    case InstrumentType::qor:
        return Preferences::trendsViewerSelectedQorChannelKeys;
    case InstrumentType::ruma:
        return Preferences::trendsViewerSelectedRumaChannelKeys;
    case InstrumentType::hek:
        return Preferences::trendsViewerSelectedHekChannelKeys;
    case InstrumentType::unknown:
        break;
    }
    return {};
}

} // namespace

PreferenceManager::PreferenceManager(std::shared_ptr<SettingsStore> store, std::optional<Support::Date> launch)
    : store_(std::move(store)), objectWillChange_(std::make_shared<Support::Subject<std::monostate>>()) {
    // A null store is replaced by one in memory, so the other methods use store_ unchecked.
    if (!store_) store_ = std::make_shared<MemorySettingsStore>();
    const Support::Date launchStart = launch.value_or(Support::Date::now());
    const Support::Date launchEnd = launch.value_or(Support::Date::now());
    // Rows without a default get no entry; a lookup that finds none is how an optional setting
    // shows itself.
    for (auto& row : preferenceTable(launchStart, launchEnd))
        if (row.storedDefault) defaults_.emplace(row.key, std::move(*row.storedDefault));
}

PreferenceManager::~PreferenceManager() = default;

PreferenceManager& PreferenceManager::shared() {
    auto& shared = sharedManager();
    std::lock_guard lock(shared.mutex);
    // Built under the lock, so two threads arriving together still get one manager. It is not
    // replaced later, which keeps the returned reference good.
    if (!shared.manager) shared.manager = std::make_unique<PreferenceManager>(shared.store);
    return *shared.manager;
}

bool PreferenceManager::setSharedStore(std::shared_ptr<SettingsStore> store) {
    auto& shared = sharedManager();
    std::lock_guard lock(shared.mutex);
    if (shared.manager) return false;
    shared.store = std::move(store);
    return true;
}

// Reached from get() when a setting that is not optional has no readable stored value; a missing
// default there is a programming error, hence the throw.
const Support::CodingValue& PreferenceManager::defaultValue(std::string_view key) const {
    auto found = defaults_.find(key);
    if (found == defaults_.end()) throw std::logic_error("setting without a default: " + std::string(key));
    return found->second;
}

std::optional<Support::CodingValue> PreferenceManager::storedOrDefault(std::string_view key) const {
    // Returns the stored value without checking that it reads back as the setting's type, whereas
    // get() falls back to the default for such a value.
    if (auto stored = store_->value(key)) return stored;
    auto found = defaults_.find(key);
    if (found == defaults_.end()) return std::nullopt;
    return found->second;
}

void PreferenceManager::write(std::string_view key, Support::CodingValue value) {
    store_->setValue(key, std::move(value));
    changed(key);
}

void PreferenceManager::remove(std::string_view key) {
    store_->removeValue(key);
    changed(key);
}

// Must run after the store has changed: a reader that decoded the old value then either finds a
// new count and keeps nothing, or has its cached form erased here.
void PreferenceManager::changed(std::string_view key) {
    {
        std::lock_guard lock(cacheMutex_);
        ++writeCount_;
        configCache_.erase(key);
        if (key == Preferences::spiceMetaKernelRaw.key) metaKernelCache_.reset();
    }
    // Sent after the lock is released, because an observer may read a cached setting, which takes
    // the same mutex and would deadlock.
    changes_.send(key);
}

Support::Cancellable PreferenceManager::observe(std::string_view key, std::function<void()> changed) {
    // Shared by the subscription and the first call below, so both run the same function object
    // and its state.
    auto shared = std::make_shared<std::function<void()>>(std::move(changed));
    // Subscribes before the first call: a write from another thread in between causes an extra
    // call, not a missed one. The key is copied because the subscription can outlive the caller's
    // view.
    auto subscription = changes_.sink([key = std::string(key), shared](const std::string_view& written) {
        if (written == key) (*shared)();
    });
    (*shared)();
    return subscription;
}

void PreferenceManager::notifyChange() {
    // Captures the subject, not the manager, so a send still queued when the manager is destroyed
    // has a live object to use.
    Support::MainQueue::async([subject = objectWillChange_] { subject->send(std::monostate{}); });
}

std::vector<std::string> PreferenceManager::trendsViewerSelectedChannelKeys(InstrumentType instrument) const {
    if (instrument == InstrumentType::unknown) return {};
    return get(selectedKeysSetting(instrument));
}

void PreferenceManager::setTrendsViewerSelectedChannelKeys(InstrumentType instrument, std::vector<std::string> keys) {
    if (instrument == InstrumentType::unknown) return;
    set(selectedKeysSetting(instrument), keys);
}

std::optional<std::vector<uint8_t>> PreferenceManager::spiceDirectoryBookmark() const {
    auto bookmark = get(Preferences::spiceDirectoryBookmark);
    if (!bookmark) return std::nullopt;
    return std::vector<uint8_t>(bookmark->begin(), bookmark->end());
}

void PreferenceManager::setSpiceDirectoryBookmark(std::optional<std::vector<uint8_t>> bookmark) {
    // Absent stays absent, and set() then removes the key instead of storing an empty value.
    std::optional<Support::Data> data;
    if (bookmark) data.emplace(std::move(*bookmark));
    set(Preferences::spiceDirectoryBookmark, data);
}

// Keeps its decoded table by the same count check as hkChannelConfigs(): the count is noted before
// the store is read and compared before keeping.
SpiceMetaKernels PreferenceManager::spiceMetaKernels() const {
    uint64_t writeCount = 0;
    {
        std::lock_guard lock(cacheMutex_);
        if (metaKernelCache_) return *metaKernelCache_;
        writeCount = writeCount_;
    }
    auto kernels = std::make_shared<SpiceMetaKernels>();
    for (const auto& [name, text] : get(Preferences::spiceMetaKernelRaw)) {
        const auto instrument = Shardmill::instrumentType(name);
        if (!instrument) continue;
        // The text goes through the stored form of a path; one that does not read as a path drops
        // only its own entry.
        if (auto path = StoredForm<std::filesystem::path>::read(Support::CodingValue(text)))
            kernels->insert_or_assign(*instrument, std::move(*path));
    }
    std::lock_guard lock(cacheMutex_);
    if (writeCount == writeCount_) metaKernelCache_ = kernels;
    return *kernels;
}

// Files each path under the instrument's description, the name that spiceMetaKernels() turns back
// into an instrument.
void PreferenceManager::setSpiceMetaKernels(const SpiceMetaKernels& kernels) {
    PreferenceTypes::TextDictionary raw;
    for (const auto& [instrument, path] : kernels)
        raw.insert_or_assign(std::string(Shardmill::description(instrument)),
                             StoredForm<std::filesystem::path>::store(path).string());
    set(Preferences::spiceMetaKernelRaw, raw);
}

Support::Publisher<std::optional<Support::UUID>> PreferenceManager::currentAccountPublisher() {
    // Each subscriber gets a sink of its own, which sends the current account at once. The closure
    // holds `this`, so the manager must outlive the publisher and its subscriptions.
    return [this](Support::Subscriber<std::optional<Support::UUID>> subscriber) {
        return sink(Preferences::currentAccount,
                    std::function<void(const std::optional<Support::UUID>&)>(
                        [subscriber](const std::optional<Support::UUID>& account) { subscriber.send(account); }));
    };
}

// Two calls give accounts with different identifiers, and neither is saved; a caller that wants to
// keep one has to store it.
std::shared_ptr<HaldenQuery::AccountData> PreferenceManager::defaultAccount() const {
    return HaldenQuery::AccountData::make(Support::UUID(), get(Preferences::databaseUser),
                                          get(Preferences::databaseHost), HaldenQuery::defaultAccountPort);
}

} // namespace Corvale
