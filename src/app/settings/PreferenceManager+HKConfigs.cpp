/*
 * Reads, writes and fills in the housekeeping channel settings, stored as one dictionary of JSON
 * records per instrument. Reading decodes the dictionary once and keeps the result in a cache that
 * changed() clears whenever the key is written. Filling in works on the stored dictionary instead
 * of the decoded records, adding defaults only for channels without an entry.
 */
#include "PacketDecoder/definitions/PacketStore.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/settings/PreferenceManager.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

namespace {

constexpr auto log = Support::namedLogger<"PreferenceManager+HKConfigs">;

// None for `unknown`, which is how the public accessors come to return nothing or write nothing
// for it.
std::optional<Setting<PreferenceTypes::DataDictionary>> rawConfigsSetting(InstrumentType instrument) {
    switch (instrument) {
    case InstrumentType::tavo:
        return Preferences::tavoHkChannelRawConfigs;
    case InstrumentType::qor:
        return Preferences::qorHkChannelRawConfigs;
    case InstrumentType::ruma:
        return Preferences::rumaHkChannelRawConfigs;
    case InstrumentType::hek:
        return Preferences::hekHkChannelRawConfigs;
    case InstrumentType::unknown:
        break;
    }
    return std::nullopt;
}

// Records are filed under the dictionary's key, not the key inside the JSON; one that does not
// decode is passed over.
std::shared_ptr<const HKChannelConfigs> decode(const PreferenceTypes::DataDictionary& raw) {
    auto configs = std::make_shared<HKChannelConfigs>();
    for (const auto& [key, data] : raw)
        if (auto config = HKChannelConfig::fromJSON(data)) configs->insert_or_assign(key, std::move(*config));
    return configs;
}

Support::Data jsonData(const HKChannelConfig& config) { return Support::Data(std::string_view(config.json())); }

} // namespace

HKChannelConfigs PreferenceManager::hkChannelConfigs(InstrumentType instrument) const {
    const auto setting = rawConfigsSetting(instrument);
    if (!setting) return {};
    uint64_t writeCount = 0;
    {
        std::lock_guard lock(cacheMutex_);
        if (auto found = configCache_.find(setting->key); found != configCache_.end()) return *found->second;
        // Noted before the store is read. A write that lands during the decoding raises the count,
        // and the comparison below then refuses to keep the outdated result.
        writeCount = writeCount_;
    }
    // Runs without the lock, so other threads can use the caches meanwhile; two threads may both
    // decode, which costs time only.
    auto configs = decode(get(*setting));
    std::lock_guard lock(cacheMutex_);
    // The count covers writes of every key, so an unrelated write also prevents keeping; the next
    // call simply decodes again.
    if (writeCount == writeCount_) configCache_.insert_or_assign(setting->key, configs);
    return *configs;
}

void PreferenceManager::setHKChannelConfigs(InstrumentType instrument, const HKChannelConfigs& configs) {
    const auto setting = rawConfigsSetting(instrument);
    if (!setting) return;
    PreferenceTypes::DataDictionary raw;
    for (const auto& [key, config] : configs) {
        try {
            raw.insert_or_assign(key, jsonData(config));
        } catch (const std::exception&) {
            // A record that cannot be written (a number JSON cannot hold) is left out.
        }
    }
    set(*setting, raw);
}

void PreferenceManager::updateHKConfigs(InstrumentType instrument) {
    // Lets through only instruments that have a raw setting, which the dereference of
    // rawConfigsSetting() further down relies on.
    if (instrument != InstrumentType::tavo && instrument != InstrumentType::ruma) return;
    const auto items = instrument == InstrumentType::tavo
                           ? PacketDecoder::PacketStore::configDictionary(instrument, Shardmill::TavoFSW::version9)
                           : PacketDecoder::PacketStore::configDictionary(instrument, Shardmill::RumaFSW::version9);
    // All defaults are built before the store is touched, so an exception up to here leaves the
    // settings as they were.
    PreferenceTypes::DataDictionary defaults;
    for (const auto& [key, item] : items) {
        (void)key;
        defaults.insert_or_assign(item.key, jsonData(HKChannelConfig::makeDefault(item.key, item.shortName)));
    }
    const auto name = Shardmill::description(instrument);
    log()->debug("extracted configs for {} {} HK channels", defaults.size(), name);

    // Merged in stored form, so that no stored entry is lost, readable or not.
    const auto setting = *rawConfigsSetting(instrument);
    Support::CodingValue::Dictionary stored;
    // A missing value, or one that is no dictionary, leaves `stored` empty, and the write then
    // holds just the defaults.
    if (auto value = store_->value(setting.key); value && value->kind() == Support::CodingValue::Kind::dictionary)
        stored = std::move(value->dictionary());
    for (auto& [key, data] : defaults)
        if (!stored.contains(key)) stored.append(key, std::move(data));
    write(setting.key, std::move(stored));
    // The write has dropped the cached form, so this call decodes the merged dictionary; its count
    // leaves out unreadable entries.
    log()->info("{} configs for {} HK channels", hkChannelConfigs(instrument).size(), name);
}

// Counts stored entries, decodable or not.
bool PreferenceManager::hasStoredEntries(std::string_view key) const {
    const auto value = store_->value(key);
    return value && value->kind() == Support::CodingValue::Kind::dictionary && !value->dictionary().empty();
}

// An instrument with even one stored entry is left alone, so channels missing from it are not
// added here.
void PreferenceManager::updateHKConfigsIfNeeded() {
    if (!hasStoredEntries(Preferences::rumaHkChannelRawConfigs.key)) updateHKConfigs(InstrumentType::ruma);
    if (!hasStoredEntries(Preferences::tavoHkChannelRawConfigs.key)) updateHKConfigs(InstrumentType::tavo);
}

} // namespace Corvale
