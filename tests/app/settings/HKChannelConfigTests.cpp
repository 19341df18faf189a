/*
 * Pins down the JSON form of one HKChannelConfig and how PreferenceManager turns a dictionary of
 * such records into decoded configs. Raw records go in under rumaHkChannelRawConfigs and come back
 * through hkChannelConfigs, which leaves out what does not decode, while the raw value keeps it
 * until the next whole write. The later tests cover filling in default records from the packet
 * definitions. Each test that needs a manager builds its own Fixture, so no stored value carries
 * over.
 */
#include <gtest/gtest.h>

#include "PacketDecoder/definitions/PacketStore.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"

using namespace Corvale;
using namespace Corvale::PreferenceTypes;
using Support::CodingValue;

namespace {

struct Fixture {
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    PreferenceManager manager{store, Date(0)};
};

Data json(std::string_view text) { return Data(text); }

// The pointer refers to a static string that the next call overwrites, so a caller has to turn it
// into Data before asking for another record.
const char* record(const std::string& key) {
    static std::string text;
    text = R"({"key":")" + key + R"(","label":"L)" + key +
           R"(","range":{"x0":1,"x1":2},"color":{"r":0.1,"g":0.2,"b":0.3,"a":1}})";
    return text.c_str();
}

} // namespace

TEST(HKChannelConfig, StoredFormIsCompactJSONInMemberOrder) {
    const auto config = HKChannelConfig::makeDefault("HK_T1", "T1");
    // The colour parts are 154/255, 206/255 and 235/255 at full double precision, while whole
    // numbers such as the alpha of 1 carry no decimal point.
    EXPECT_EQ(config.json(), R"({"key":"HK_T1","label":"T1","range":{"x0":0,"x1":0},)"
                             R"("color":{"r":0.6039215686274509,"g":0.807843137254902,"b":0.9215686274509803,"a":1}})");
    EXPECT_EQ(HKChannelConfig::fromJSON(json(config.json())), config);
}

TEST(HKChannelConfig, IncompleteRecordsDoNotRead) {
    const std::string_view broken[] = {
        R"({"key":"k","label":"l","color":{"r":0,"g":0,"b":0,"a":1}})",
        R"({"key":"k","label":"l","range":{"x0":0},"color":{"r":0,"g":0,"b":0,"a":1}})",
        R"({"key":"k","label":"l","range":{"x0":0,"x1":1},"color":{"r":0,"g":0,"b":0}})",
        R"({"key":"k","label":7,"range":{"x0":0,"x1":1},"color":{"r":0,"g":0,"b":0,"a":1}})",
        R"({"key":"k")",
        "",
    };
    for (auto text : broken)
        EXPECT_FALSE(HKChannelConfig::fromJSON(json(text))) << text;
    // Reading goes by member name: a different order and an additional member are both accepted.
    EXPECT_TRUE(HKChannelConfig::fromJSON(
        json(R"({"extra":1,"color":{"r":0,"g":0,"b":0,"a":1},"range":{"x0":0,"x1":1},"label":"l","key":"k"})")));
}

TEST(HKChannelConfig, OneCorruptEntryAmongTenReadsAsNine) {
    Fixture f;
    DataDictionary raw;
    for (int i = 0; i < 10; ++i)
        raw.emplace("ch" + std::to_string(i), json(record("ch" + std::to_string(i))));
    // Index assignment replaces entries the loop made, so the dictionary still holds ten: eight
    // untouched, one unreadable and one whose inner key differs.
    raw["ch4"] = json("{broken");
    raw["ch7"] = json(record("other")); // kept under its dictionary key
    f.manager.set(Preferences::rumaHkChannelRawConfigs, raw);
    const auto configs = f.manager.hkChannelConfigs(InstrumentType::ruma);
    EXPECT_EQ(configs.size(), 9u);
    EXPECT_FALSE(configs.contains("ch4"));
    EXPECT_EQ(configs.at("ch7").key, "other");
    EXPECT_EQ(configs.at("ch1").range, DataPlot::PlotRange(1, 2));

    // The decoded form follows every write of its key.
    raw.erase("ch1");
    // Nine raw entries remain and ch4 still fails to decode, which leaves eight.
    f.manager.set(Preferences::rumaHkChannelRawConfigs, raw);
    EXPECT_EQ(f.manager.hkChannelConfigs(InstrumentType::ruma).size(), 8u);
    f.manager.setHKChannelConfigs(InstrumentType::ruma, {{"x", HKChannelConfig::makeDefault("x", "X")}});
    EXPECT_EQ(f.manager.hkChannelConfigs(InstrumentType::ruma).size(), 1u);
    EXPECT_EQ(f.manager.get(Preferences::rumaHkChannelRawConfigs).size(), 1u); // the corrupt entry is gone
}

TEST(HKChannelConfig, RumaDefaultsFromTheDefinitions) {
    Fixture f;
    f.manager.updateHKConfigsIfNeeded();
    const auto items = PacketDecoder::PacketStore::configDictionary(InstrumentType::ruma, Shardmill::RumaFSW::version9);
    ASSERT_FALSE(items.empty());
    const auto configs = f.manager.hkChannelConfigs(InstrumentType::ruma);
    ASSERT_EQ(configs.size(), items.size());
    for (const auto& [key, item] : items) {
        const auto& config = configs.at(item.key);
        EXPECT_EQ(config.key, item.key);
        EXPECT_EQ(config.label, item.shortName);
        EXPECT_EQ(config.color, (CodableRGBAColor{154 / 255.0, 206 / 255.0, 235 / 255.0, 1}));
        EXPECT_EQ(config.range, DataPlot::PlotRange(0, 0));
    }
    EXPECT_FALSE(f.manager.hkChannelConfigs(InstrumentType::tavo).empty());
    EXPECT_TRUE(f.manager.get(Preferences::qorHkChannelRawConfigs).empty());
    EXPECT_TRUE(f.manager.get(Preferences::hekHkChannelRawConfigs).empty());
}

TEST(HKChannelConfig, ResetKeepsEditedRecordsAndAddsTheRest) {
    Fixture f;
    const auto items = PacketDecoder::PacketStore::configDictionary(InstrumentType::ruma, Shardmill::RumaFSW::version9);
    const std::string edited = items.begin()->second.key;
    HKChannelConfig mine{edited, "My label", {1, 0, 0, 1}, DataPlot::PlotRange(-5, 5)};
    f.manager.setHKChannelConfigs(InstrumentType::ruma, {{edited, mine}});
    // The update merges: the edited record stays as written and the other definitions are added
    // around it, so the size grows from 1 to items.size().
    f.manager.updateHKConfigs(InstrumentType::ruma);
    const auto configs = f.manager.hkChannelConfigs(InstrumentType::ruma);
    EXPECT_EQ(configs.size(), items.size());
    EXPECT_EQ(configs.at(edited), mine);

    for (auto instrument : {InstrumentType::qor, InstrumentType::hek, InstrumentType::unknown})
        EXPECT_NO_THROW(f.manager.updateHKConfigs(instrument));
    // One stored key means the three updates above wrote nothing, not even an empty dictionary.
    EXPECT_EQ(f.store->count(), 1u);
}

TEST(HKChannelConfig, UnreadableStoreIsNotRefilledAtStartUp) {
    Fixture f;
    // The single entry does not decode, so the decoded map is empty though the setting is not. The
    // start-up fill goes by the raw content and leaves it alone, while tavo, with nothing stored,
    // is filled.
    f.manager.set(Preferences::rumaHkChannelRawConfigs, DataDictionary{{"x", json("junk")}});
    f.manager.updateHKConfigsIfNeeded();
    EXPECT_TRUE(f.manager.hkChannelConfigs(InstrumentType::ruma).empty());
    EXPECT_EQ(f.manager.get(Preferences::rumaHkChannelRawConfigs).size(), 1u);
    EXPECT_FALSE(f.manager.hkChannelConfigs(InstrumentType::tavo).empty());
}
