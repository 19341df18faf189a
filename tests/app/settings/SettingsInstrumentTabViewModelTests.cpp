/*
 * Checks how a settings tab turns the stored channel configurations of one instrument into sorted
 * rows with a selection, and how edits and resets flow back to the store. The view model reaches
 * the PreferenceManager through a pair of closures, one reading and one writing the whole
 * dictionary, so the tests can look at both ends. A test seeds the manager first and builds the
 * model after it, because the rows are read at construction. The last test covers the edit
 * dialog's model on its own: load a configuration, change it, compare the outcome.
 */
#include <gtest/gtest.h>

#include "PacketDecoder/definitions/PacketStore.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/settings/SettingsHKConfigDialogModel.hpp"
#include "app/settings/SettingsInstrumentTabViewModel.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;

namespace {

// An empty label falls back to the key, so config("TEMP") gives a record labelled "TEMP". A record
// with a truly empty label has to be written out by hand.
HKChannelConfig config(const std::string& key, const std::string& label = "") {
    return {key, label.empty() ? key : label, {0.1, 0.2, 0.3, 1}, DataPlot::PlotRange(-1, 4)};
}

// Uses each key both as the dictionary key and as the record's own key; a test that needs the two
// to differ builds its dictionary itself.
HKChannelConfigs dictionary(std::initializer_list<std::string> keys) {
    HKChannelConfigs configs;
    for (const auto& key : keys)
        configs.emplace(key, config(key));
    return configs;
}

struct Fixture {
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    PreferenceManager manager{store};

    // The closures capture this, so the fixture must stay in place and outlive the model. The
    // tests declare the fixture first, which destroys the model before it.
    SettingsInstrumentTabViewModel model(InstrumentType instrument) {
        return SettingsInstrumentTabViewModel(
            instrument,
            {[this, instrument] { return manager.hkChannelConfigs(instrument); },
             [this, instrument](const HKChannelConfigs& c) { manager.setHKChannelConfigs(instrument, c); }},
            &manager);
    }
};

std::vector<std::string> keys(const SettingsInstrumentTabViewModel& model) {
    std::vector<std::string> result;
    for (const auto& row : model.rows())
        result.push_back(row->key());
    return result;
}

} // namespace

TEST(SettingsInstrumentTabViewModel, RowsSortByTheNameAfterTheFirstUnderscore) {
    struct Case {
        HKChannelConfigs configs;
        std::vector<std::string> order;
    };
    // A key without an underscore sorts by its whole text, so the first case compares AMP, TEMP
    // and VOLT. The last one compares an empty text, A and B_C.
    const Case cases[] = {
        {dictionary({"A_VOLT", "B_AMP", "TEMP"}), {"B_AMP", "TEMP", "A_VOLT"}},
        {{}, {}},
        // Only the first underscore cuts; a key ending in one sorts as empty.
        {dictionary({"X_B_C", "Y_A", "Z_"}), {"Z_", "Y_A", "X_B_C"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.manager.setHKChannelConfigs(InstrumentType::tavo, c.configs);
        const auto model = f.model(InstrumentType::tavo);
        EXPECT_EQ(keys(model), c.order);
        // The first row in row order is selected, not the dictionary's first.
        EXPECT_EQ(model.selectedRowID(), c.order.empty() ? std::nullopt : std::optional(c.order.front()));
        // Reading and sorting the rows while the model is built must not count as an edit.
        EXPECT_FALSE(model.didChange());
    }
}

TEST(SettingsInstrumentTabViewModel, RowsTakeTheRecordsOwnKey) {
    Fixture f;
    // The dictionary key and the record's key differ on purpose, to show which of the two the row
    // reports.
    f.manager.setHKChannelConfigs(InstrumentType::qor, {{"stored under", config("R_OWN")}});
    const auto model = f.model(InstrumentType::qor);
    EXPECT_EQ(keys(model), std::vector<std::string>{"R_OWN"});
}

TEST(SettingsInstrumentTabViewModel, AcceptedEditReplacesTheEntryAndMarksTheTab) {
    Fixture f;
    f.manager.setHKChannelConfigs(InstrumentType::ruma, dictionary({"A_VOLT", "B_AMP", "TEMP"}));
    auto model = f.model(InstrumentType::ruma);
    int redraws = 0;
    // Subscribed after the model is built, so the counter sees just what the update below
    // triggers.
    auto watch = model.row(std::string("TEMP"))->changed().sink([&](const std::monostate&) { ++redraws; });

    HKChannelConfig edited{"TEMP", "Zeta", {1, 0, 0, 0.25}, DataPlot::PlotRange(-1, 4)};
    model.update(edited);
    EXPECT_TRUE(model.didChange());
    // Label and colour both change, yet the row announces the edit once.
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(model.row(std::string("TEMP"))->label(), "Zeta");
    EXPECT_EQ(model.row(std::string("TEMP"))->color(), (CodableRGBAColor{1, 0, 0, 0.25}));
    EXPECT_EQ(f.manager.hkChannelConfigs(InstrumentType::ruma).at("TEMP"), edited);
    // Still three entries: the edit took the place of the old TEMP record and left the other two
    // in the dictionary.
    EXPECT_EQ(f.manager.hkChannelConfigs(InstrumentType::ruma).size(), 3u);
    // An edited label does not re-sort the list.
    EXPECT_EQ(keys(model), (std::vector<std::string>{"B_AMP", "TEMP", "A_VOLT"}));

    // A second accepted edit leaves the mark set; it does not toggle.
    model.update(config("B_AMP", "again"));
    EXPECT_TRUE(model.didChange());
}

TEST(SettingsInstrumentTabViewModel, EditForAKeyWithoutARowIsIgnored) {
    Fixture f;
    f.manager.setHKChannelConfigs(InstrumentType::tavo, dictionary({"A_VOLT"}));
    auto model = f.model(InstrumentType::tavo);
    // Taken after the seeding, so an equal count later means that the ignored edit added no entry
    // to the store.
    const auto before = f.store->count();
    model.update(config("NOT_THERE"));
    EXPECT_FALSE(model.didChange());
    EXPECT_EQ(f.manager.hkChannelConfigs(InstrumentType::tavo), dictionary({"A_VOLT"}));
    EXPECT_EQ(f.store->count(), before);
    // Asking without an ID gives null and does not fall back to the selected row.
    EXPECT_EQ(model.row(std::nullopt), nullptr);
}

TEST(SettingsInstrumentTabViewModel, ResetAddsRumaDefaultsAndKeepsEdits) {
    Fixture f;
    const auto items = PacketDecoder::PacketStore::configDictionary(InstrumentType::ruma, Shardmill::RumaFSW::version9);
    const std::string edited = items.begin()->second.key;
    // Stores just one of the default channels, which leaves items.size() - 1 for the reset to add.
    f.manager.setHKChannelConfigs(InstrumentType::ruma, {{edited, config(edited)}});
    auto model = f.model(InstrumentType::ruma);
    model.update(config(edited, "Mine"));
    int rebuilt = 0;
    auto watch = model.rowsChanged().sink([&](const std::monostate&) { ++rebuilt; });

    model.reset();
    EXPECT_EQ(rebuilt, 1);
    // The edited key is itself one of the defaults, so the reset must merge by key: a second row
    // for it would make the count one too high.
    EXPECT_EQ(model.rows().size(), items.size());
    EXPECT_EQ(model.row(edited)->label(), "Mine");
    // Needs at least two default channels, since the first is the one edited above.
    const auto& other = std::next(items.begin())->second;
    ASSERT_NE(model.row(other.key), nullptr);
    EXPECT_EQ(model.row(other.key)->label(), other.shortName);
    EXPECT_EQ(model.row(other.key)->color(), HKChannelConfig::defaultColor());
    // The update had already set the mark, so this shows that a reset does not clear it.
    EXPECT_TRUE(model.didChange());
    // The selection stays on the edited key, wherever the added rows sort around it.
    EXPECT_EQ(model.selectedRowID(), std::optional(edited));
}

TEST(SettingsInstrumentTabViewModel, ResetOnQorAndHekAddsNothing) {
    for (auto instrument : {InstrumentType::qor, InstrumentType::hek}) {
        Fixture f;
        f.manager.setHKChannelConfigs(instrument, dictionary({"A_VOLT"}));
        auto model = f.model(instrument);
        // Written behind the model's back: the reset reads the store anew.
        f.manager.setHKChannelConfigs(instrument, dictionary({"A_VOLT", "B_AMP"}));
        model.reset();
        // B_AMP was not there when the model was built. It now comes first because AMP sorts
        // before VOLT, so the reread rows are sorted again.
        EXPECT_EQ(keys(model), (std::vector<std::string>{"B_AMP", "A_VOLT"}));
        EXPECT_EQ(f.manager.hkChannelConfigs(instrument).size(), 2u);
    }
}

TEST(SettingsHKConfigDialogModel, EditsMarkTheConfigChangedAndKeepKeyAndRange) {
    const HKChannelConfig loaded{"R_TEMP", "Temperature", {0.5, 0.5, 0.5, 1}, DataPlot::PlotRange(-20, 80)};
    struct Case {
        const char* what;
        std::function<void(SettingsHKConfigDialogModel&)> edit;
        bool changed;
        HKChannelConfig result;
    };
    const Case cases[] = {
        {"nothing", [](auto&) {}, false, loaded},
        {"typed and deleted",
         [](auto& m) {
             // The label ends as it was loaded, but the config still counts as changed: the flag
             // records that a setter ran, not that the values differ.
             m.setLabel("Temperature!");
             m.setLabel("Temperature");
         },
         true, loaded},
        {"colour with alpha", [](auto& m) { m.setColor({1, 0, 0, 0.4}); }, true,
         {"R_TEMP", "Temperature", {1, 0, 0, 0.4}, DataPlot::PlotRange(-20, 80)}},
        {"empty label", [](auto& m) { m.setLabel(""); }, true,
         {"R_TEMP", "", {0.5, 0.5, 0.5, 1}, DataPlot::PlotRange(-20, 80)}},
    };
    for (const auto& c : cases) {
        SettingsHKConfigDialogModel model;
        EXPECT_EQ(model.color(), HKChannelConfig::defaultColor());
        // An edit made before loading must leave no trace: load() replaces the label and the flag
        // reads false afterwards.
        model.setLabel("before loading");
        model.load(loaded);
        EXPECT_FALSE(model.configDidChange()) << c.what;
        c.edit(model);
        EXPECT_EQ(model.configDidChange(), c.changed) << c.what;
        // Compares the whole record, so the key and the range of -20 to 80 must come through
        // although no case edits them.
        EXPECT_EQ(model.config(), c.result) << c.what;
    }
}
