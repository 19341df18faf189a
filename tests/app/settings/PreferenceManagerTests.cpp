/*
 * Exercises PreferenceManager against an in-memory store, both through the generic get and set and
 * through the accessors built on them. The preference table macro is expanded into one type-erased
 * check per setting, so defaults, round trips and removal are tested for the whole table by the
 * same code. Further tests look at single behaviours: launch-dependent defaults, change signals,
 * key streams and per-instrument settings. The threaded tests near the end use a store that can
 * hold a read halfway, to show that a stale decoded value is not kept.
 */
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>

#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/core/concurrency/MainQueue.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "spice/EventTime.hpp"
#include "app/settings/PreferenceManager.hpp"

using namespace Corvale;
using namespace Corvale::PreferenceTypes;

namespace {

// Differs from the other launch times used below, so a default taken from the wrong manager would
// show.
const Date launch{700000000.0};

// The store is declared first because members are initialised in that order and the manager is
// built from it. Keeping the pointer here lets a test see what was really written, apart from the
// defaults the manager supplies.
struct Fixture {
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    PreferenceManager manager{store, launch};
};

// A value of each type that differs from every default of the table.
template <typename T> T sample();
// The primary template has no body, so a setting of a new type needs its own specialization here
// before the checks will link.
template <> bool sample() { return true; } // flipped below where the default is true
template <> int64_t sample() { return 42; }
template <> double sample() { return 2.5; }
template <> std::string sample() { return "Run 7"; }
template <> Date sample() { return Date(12345.5); }
template <> Data sample() { return Data(std::string_view("bytes")); }
template <> Path sample() { return Path("/data/kernels/a b.tm"); }
template <> UUID sample() { return *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"); }
template <> Texts sample() { return {"ch1", "ch2"}; }
template <> Reals sample() { return {0.25, 0.5}; }
template <> Dates sample() { return {Date(1), Date(2)}; }
template <> TextDictionary sample() { return {{"TAVO", "file:///k.tm"}}; }
template <> DataDictionary sample() { return {{"a", Data(std::string_view("x"))}}; }
template <> Accounts sample() { return {HaldenQuery::AccountData::make(sample<UUID>(), "ann", "db.example", 9000)}; }
template <> PlotTheme sample() { return PlotTheme::print; }
template <> SimplifyMethod sample() { return SimplifyMethod::lang; }
template <> InstrumentType sample() { return InstrumentType::unknown; }
template <> MissionPhase sample() { return MissionPhase::flight; }
template <> InstrumentTimezone sample() { return InstrumentTimezone::met; }
template <> Compression sample() { return Compression::lzma; }
template <> Socket sample() { return Socket{"Lab", std::string("10.0.0.1"), std::nullopt, 5000}; }
// Function templates cannot be partially specialised, so the optional case goes through this
// class: Sample<std::optional<T>> wraps the sample of the inner type.
template <typename T> struct Sample {
    static T make() { return sample<T>(); }
};
template <typename T> struct Sample<std::optional<T>> {
    static std::optional<T> make() { return sample<T>(); }
};

// Accounts are reached through pointers, so comparing the elements directly would not compare
// their contents. Id, user, host and port are joined into text instead, in list order.
std::string describe(const Accounts& accounts) {
    std::string text;
    for (const auto& a : accounts)
        text += a->id().uuidString() + a->user() + a->host() + std::to_string(a->port());
    return text;
}
template <typename T> bool same(const T& a, const T& b) { return a == b; }
// For Accounts both overloads match equally well, and the language then prefers the one that is
// not a template.
bool same(const Accounts& a, const Accounts& b) { return describe(a) == describe(b); }

// Hides the value type of a setting behind two functions, so that rows of different types fit in
// one vector.
struct RowCheck {
    std::string_view key;
    std::function<void(Fixture&)> defaultRead;
    std::function<void(Fixture&)> writeAndRead;
};

// The lambdas capture the setting by value because they are called long after this function has
// returned.
template <typename T> RowCheck check(Setting<T> setting) {
    return {setting.key,
            [setting](Fixture& f) {
                const T value = f.manager.get(setting);
                if constexpr (IsOptionalSetting<T>::value) {
                    EXPECT_FALSE(value.has_value()) << setting.key;
                }
            },
            [setting](Fixture& f) {
                T value = Sample<T>::make();
                // A fixed bool sample would equal the default in some rows and prove nothing, so
                // the opposite of the current value is written: a default of true is tested with
                // false.
                if constexpr (std::is_same_v<T, bool>) value = !f.manager.get(setting);
                f.manager.set(setting, value);
                EXPECT_TRUE(same(f.manager.get(setting), value)) << setting.key;
                if constexpr (IsOptionalSetting<T>::value) {
                    // Writing an empty optional must remove the key from the store. Other types
                    // have no such value, so their key is removed from the store directly, and
                    // both branches end in the same check.
                    f.manager.set(setting, T());
                    EXPECT_FALSE(f.manager.get(setting).has_value()) << setting.key;
                } else {
                    f.store->removeValue(setting.key);
                }
                EXPECT_FALSE(f.store->value(setting.key)) << setting.key;
            }};
}

std::vector<RowCheck> allRows() {
// Only the name column is used. Each row becomes one check(...) followed by a comma, and the last
// comma is allowed in a braced list, so a row added to the table is tested without a change here.
#define CORVALE_ROW_CHECK(name, key, type, fallback, announcing) check(Preferences::name),
    return {CORVALE_PREFERENCES(CORVALE_ROW_CHECK)};
#undef CORVALE_ROW_CHECK
}

} // namespace

TEST(PreferenceManager, TableHoldsTheSixtyEightKeysOnce) {
    const auto table = preferenceTable(launch, launch);
    ASSERT_EQ(table.size(), 68u);
    std::set<std::string_view> keys;
    for (const auto& row : table)
        keys.insert(row.key);
    // A set drops duplicates, so a key used by two rows would make this smaller than the table.
    EXPECT_EQ(keys.size(), 68u);
    // Stored values are found by the exact string, so these spellings have to stay as they are.
    for (auto key : {"pendingRessourceUpdate", "packetInstrumentLaunchTime", "haldenQueryinstrument", "spiceMetaKernel",
                     "projectSpiceDirectory", "projectSpiceBookmark"})
        EXPECT_TRUE(keys.contains(key)) << key;
    // Collects row names, not stored keys; the two can differ.
    std::set<std::string_view> announcing;
    for (const auto& row : table)
        if (row.announces) announcing.insert(row.name);
    EXPECT_EQ(announcing, (std::set<std::string_view>{"enablesAutomaticUpdates", "enablesBetaUpdates", "spiceDirectory",
                                                      "projectPlotTheme"}));
}

TEST(PreferenceManager, FirstLaunchReadsDefaultsAndStoresNothing) {
    Fixture f;
    for (const auto& row : allRows())
        row.defaultRead(f);
    EXPECT_EQ(f.store->count(), 0u);

    struct Expected {
        std::string_view key;
        Support::CodingValue stored;
    };
    // These are stored forms, not typed values: enumerations appear as integers, such as 0 for
    // projectPlotTheme, and dates and arrays as coding values.
    const Expected expected[] = {
        {"lastVersion", 0},
        {"enablesAutomaticUpdates", true},
        {"waveformsViewerIsShowingProcessedEvents", true},
        {"packetImportIsOnSite", true},
        {"autosavingDelay", 0.0},
        {"projectPlotTheme", 0},
        {"plotSimplifyMethod", 5},
        {"packetImportInstrument", 0},
        {"packetImportInstrumentVersion", 1},
        {"packetImportFSW", 9},
        {"packetImportProjectName", "Untitled"},
        {"packetImportInstrumentClockEpoch", Date(284040000.0)},
        {"databaseUser", "haldenuser"},
        {"databaseCompression", 2},
        {"haldenQueryFSW", 9},
        {"haldenQueryDataSet", ""},
        {"waveformsViewerRelativeAmplitudeRange", Support::CodingValue::Array{0.15, 0.85}},
        {"accounts", Support::CodingValue::emptyArray()},
        {"tavoHkChannelConfigs", Support::CodingValue::emptyDictionary()},
    };
    for (const auto& e : expected)
        EXPECT_EQ(f.manager.storedOrDefault(e.key), e.stored) << e.key;
    // Optional settings have no default, so there is nothing to return until one is written.
    for (auto key : {"installationID", "currentAccount", "packetImportSocket", "projectSpiceDirectory"})
        EXPECT_FALSE(f.manager.storedOrDefault(key)) << key;
    // Counted again because storedOrDefault must not write the default it hands out either.
    EXPECT_EQ(f.store->count(), 0u);
}

TEST(PreferenceManager, EveryKeyWritesReadsBackAndFallsBackWhenRemoved) {
    // One fixture serves all rows. Each check removes its own key again, so the final count of
    // zero also shows that no row wrote under another key.
    Fixture f;
    for (const auto& row : allRows()) {
        row.writeAndRead(f);
        // Built with the same launch date as the fixture's manager; otherwise the launch-dependent
        // default of haldenQueryTimeInterval would not match.
        const auto table = preferenceTable(launch, launch);
        for (const auto& r : table)
            if (r.key == row.key) {
                EXPECT_EQ(f.manager.storedOrDefault(row.key), r.storedDefault) << row.key;
            }
    }
    EXPECT_EQ(f.store->count(), 0u);
}

TEST(PreferenceManager, WritingTheDefaultStoresIt) {
    Fixture f;
    f.manager.set(Preferences::enablesAutomaticUpdates, true);
    // A stored default is kept as an explicit value and not dropped for being equal to the
    // fallback.
    EXPECT_EQ(f.store->value("enablesAutomaticUpdates"), Support::CodingValue(true));
}

TEST(PreferenceManager, TimeIntervalReadsAsLaunchDatesUntilWritten) {
    Fixture f;
    const auto dates = f.manager.get(Preferences::haldenQueryTimeInterval);
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0], launch);
    EXPECT_EQ(dates[1], launch);
    EXPECT_EQ(startDate(f.manager), launch);

    // Start and end share one array. With nothing stored, changing the end also writes the start
    // that was being read, so the launch date becomes a stored value.
    setEndDate(f.manager, Date(800000000.0));
    EXPECT_EQ(startDate(f.manager), launch);
    EXPECT_EQ(endDate(f.manager), Date(800000000.0));
    const auto stored = f.store->value("haldenQueryTimeInterval");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (Support::CodingValue(Support::CodingValue::Array{launch, Date(800000000.0)})));

    // A later launch of the same store keeps what was written.
    PreferenceManager later(f.store, Date(900000000.0));
    EXPECT_EQ(later.get(Preferences::haldenQueryTimeInterval), (Dates{launch, Date(800000000.0)}));
    // Another first launch reads its own moment.
    PreferenceManager fresh(std::make_shared<MemorySettingsStore>(), Date(900000000.0));
    EXPECT_EQ(startDate(fresh), Date(900000000.0));
}

TEST(PreferenceManager, MetaKernelsStoreNamesAndReadOnlyKnownInstruments) {
    Fixture f;
    // The write keeps both entries, with names as keys and file URLs as values. The read leaves
    // out the one for unknown, so two entries go in and one comes back.
    f.manager.setSpiceMetaKernels({{InstrumentType::tavo, "/k/tavo.tm"}, {InstrumentType::unknown, "/k/other.tm"}});
    EXPECT_EQ(f.manager.get(Preferences::spiceMetaKernelRaw),
              (TextDictionary{{"TAVO", "file:///k/tavo.tm"}, {"Unknown", "file:///k/other.tm"}}));
    EXPECT_EQ(f.manager.spiceMetaKernels(), (SpiceMetaKernels{{InstrumentType::tavo, "/k/tavo.tm"}}));

    // Names match by exact case, so "tavo" is dropped, and "no url" is dropped because it does not
    // give a path. Of the three entries only RUMA is left.
    f.manager.set(Preferences::spiceMetaKernelRaw,
                  TextDictionary{{"tavo", "file:///k/lower.tm"}, {"RUMA", "file:///k/ruma.tm"}, {"QOR", "no url"}});
    EXPECT_EQ(f.manager.spiceMetaKernels(), (SpiceMetaKernels{{InstrumentType::ruma, "/k/ruma.tm"}}));
}

TEST(PreferenceManager, AnnouncingSettersSignalAfterTheWrite) {
    Fixture f;
    // Tasks for the main queue land in this vector and run when the test calls them, which
    // separates scheduling a signal from delivering it.
    std::vector<std::function<void()>> queued;
    Support::MainQueue::Override mainQueue([&](std::function<void()> task) { queued.push_back(std::move(task)); });
    std::vector<bool> seen;
    // The signal carries no value, so the handler reads the setting itself. Recording true
    // therefore shows that the write was complete when the signal arrived.
    auto subscription = f.manager.objectWillChange().sink(
        [&](const std::monostate&) { seen.push_back(f.manager.enablesBetaUpdates()); });

    f.manager.setEnablesBetaUpdates(true);
    EXPECT_TRUE(seen.empty()); // only scheduled
    ASSERT_EQ(queued.size(), 1u);
    queued[0]();
    EXPECT_EQ(seen, std::vector<bool>{true});

    queued.clear();
    // Neither of these writes announces, so the queue stays empty; the three setters after them
    // queue one task each.
    f.manager.set(Preferences::enablesAsynchronousSaving, true);
    f.manager.setHKChannelConfigs(InstrumentType::ruma, {});
    EXPECT_TRUE(queued.empty());
    f.manager.setProjectPlotTheme(PlotTheme::white);
    f.manager.setSpiceDirectory(Path("/spice"));
    f.manager.setEnablesAutomaticUpdates(false);
    EXPECT_EQ(queued.size(), 3u);
}

TEST(PreferenceManager, KeyStreamsGiveCurrentValueThenEachWrite) {
    Fixture f;
    std::vector<std::optional<UUID>> accounts;
    auto publisher = f.manager.currentAccountPublisher();
    // Subscribing delivers the current value at once, here an empty one. The write to databaseUser
    // adds nothing, so the list ends with three entries: empty, the id, empty.
    auto subscription = publisher({[&](const std::optional<UUID>& id) { accounts.push_back(id); }, {}});
    f.manager.setCurrentAccount(sample<UUID>());
    f.manager.set(Preferences::databaseUser, std::string("other key"));
    f.manager.setCurrentAccount(std::nullopt);
    EXPECT_EQ(accounts, (std::vector<std::optional<UUID>>{std::nullopt, sample<UUID>(), std::nullopt}));
}

TEST(PreferenceManager, PerInstrumentAccessors) {
    Fixture f;
    EXPECT_TRUE(selectedChannelKeys(f.manager, InstrumentType::qor).empty());
    EXPECT_TRUE(f.manager.hkChannelConfigs(InstrumentType::qor).empty());

    // There is no setting for the unknown instrument, so the write is dropped without an error and
    // the store stays empty.
    setSelectedChannelKeys(f.manager, InstrumentType::unknown, {"k"});
    EXPECT_EQ(f.store->count(), 0u);
    EXPECT_TRUE(selectedChannelKeys(f.manager, InstrumentType::unknown).empty());

    setSelectedChannelKeys(f.manager, InstrumentType::hek, {"h1"});
    EXPECT_EQ(f.manager.get(Preferences::trendsViewerSelectedHekChannelKeys), Texts{"h1"});
    EXPECT_TRUE(selectedChannelKeys(f.manager, InstrumentType::tavo).empty());
}

TEST(PreferenceManager, FlightSoftwareText) {
    struct Case {
        InstrumentType instrument;
        int64_t fsw;
        std::string text;
    };
    // The instrument decides how the number is used. For qor the text is "FSW 10.0" even with
    // 12345, while tavo falls back to version 9 when it does not know the number.
    const Case cases[] = {
        {InstrumentType::qor, 12345, "FSW 10.0"},   {InstrumentType::hek, 9, "Unknown"},
        {InstrumentType::unknown, 9, "Unknown"},    {InstrumentType::tavo, 12345, "FSW version 9"},
        {InstrumentType::tavo, 9, "FSW version 9"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.manager.setHaldenQueryinstrument(c.instrument);
        f.manager.setHaldenQueryFSW(c.fsw);
        EXPECT_EQ(fswText(f.manager), c.text) << c.fsw;
    }
    Fixture f;
    f.manager.setHaldenQueryinstrument(InstrumentType::tavo);
    // Text that matches no version leaves the setting reading 9, which is also its default.
    setFswText(f.manager, "no such version");
    EXPECT_EQ(f.manager.haldenQueryFSW(), 9);
    // The text comes from the same description lookup, so this checks the way back from text to
    // number without fixing the wording.
    setFswText(f.manager, *Shardmill::fswDescription(InstrumentType::tavo, 5));
    EXPECT_EQ(f.manager.haldenQueryFSW(), 5);
}

TEST(PreferenceManager, DefaultAccountUsesTheStoredUser) {
    Fixture f;
    f.manager.set(Preferences::databaseUser, std::string("mara"));
    const auto a = f.manager.defaultAccount(), b = f.manager.defaultAccount();
    EXPECT_EQ(a->user(), "mara");
    EXPECT_EQ(a->host(), defaultDatabaseHost);
    EXPECT_EQ(a->port(), 8080);
    // Each call makes a new account with its own id, so callers that need a stable one have to
    // keep the first result.
    EXPECT_NE(a->id(), b->id());
}

TEST(PreferenceManager, SpiceDirectorySettingsKeepThePathBytes) {
    Fixture f;
    // Goes through the SpiceDirectorySettings interface, which deals in byte vectors, while the
    // store holds the same bytes as Data.
    SpiceDirectorySettings& settings = f.manager;
    settings.setSpiceDirectoryBookmark(std::vector<uint8_t>{'/', 's'});
    EXPECT_EQ(settings.spiceDirectoryBookmark(), (std::vector<uint8_t>{'/', 's'}));
    EXPECT_EQ(f.store->value("projectSpiceBookmark"), Support::CodingValue(Data(std::string_view("/s"))));
    settings.setSpiceDirectoryBookmark(std::nullopt);
    EXPECT_FALSE(f.store->value("projectSpiceBookmark"));
}

TEST(PreferenceManager, ReadsFromManyThreads) {
    Fixture f;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&f, t] {
            for (int i = 0; i < 200; ++i) {
                // Every write is a map with the single key "k", so whichever thread wrote last, a
                // read must find exactly one entry. The label differs by thread and is not
                // checked.
                f.manager.setHKChannelConfigs(InstrumentType::ruma,
                                              {{"k", HKChannelConfig::makeDefault("k", std::to_string(t))}});
                EXPECT_EQ(f.manager.hkChannelConfigs(InstrumentType::ruma).size(), 1u);
            }
        });
    for (auto& thread : threads)
        thread.join();
}

namespace {

// A memory store whose next read of one key waits, once it has read the
// value, until the test lets it go on.
class HeldReadStore final : public SettingsStore {
  public:
    explicit HeldReadStore(std::string key) : key_(std::move(key)) {}
    // The value is fetched before the wait, so a held reader returns what was stored earlier even
    // if a write has happened since.
    std::optional<Support::CodingValue> value(std::string_view key) const override {
        auto value = values_.value(key);
        // The key is compared first, so reads of other keys do not use up the hold. The exchange
        // sets the flag again, which lets one reader wait and all later ones pass.
        if (key == key_ && !held_.exchange(true)) {
            reading_.count_down();
            goOn_.wait();
        }
        return value;
    }
    // Writes do not wait, so one can finish while a read is held.
    void setValue(std::string_view key, Support::CodingValue value) override { values_.setValue(key, value); }
    void removeValue(std::string_view key) override { values_.removeValue(key); }

    std::string key_;
    MemorySettingsStore values_;
    // True means that reads pass; a test sets it to false to hold the next read. It is mutable,
    // like the latches, because value() is const.
    mutable std::atomic<bool> held_{true};
    // A latch cannot be reset, so one store can hold a single read and each case below makes a new
    // one.
    mutable std::latch reading_{1};
    mutable std::latch goOn_{1};
};

} // namespace

TEST(PreferenceManager, AWriteDuringADecodingReadIsSeenByTheNextRead) {
    // A reader that decoded the value from before a write must not keep it
    // for later reads.
    struct Case {
        // The count given to write is the number of entries stored, and read returns the number
        // decoded, so an old value (1) and a new one (2) are easy to tell apart.
        std::string key;
        std::function<void(PreferenceManager&, int)> write;
        std::function<int(const PreferenceManager&)> read;
    };
    const Case cases[] = {
        {"rumaHkChannelConfigs",
         [](PreferenceManager& m, int n) {
             HKChannelConfigs configs;
             for (int i = 0; i < n; ++i)
                 configs.emplace(std::to_string(i), HKChannelConfig::makeDefault(std::to_string(i), "x"));
             m.setHKChannelConfigs(InstrumentType::ruma, configs);
         },
         [](const PreferenceManager& m) { return int(m.hkChannelConfigs(InstrumentType::ruma).size()); }},
        {"spiceMetaKernel",
         [](PreferenceManager& m, int n) {
             SpiceMetaKernels kernels;
             for (int i = 0; i < n; ++i)
                 kernels.emplace(InstrumentType(i), Path("/k/" + std::to_string(i) + ".tm"));
             m.setSpiceMetaKernels(kernels);
         },
         [](const PreferenceManager& m) { return int(m.spiceMetaKernels().size()); }},
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<HeldReadStore>(c.key);
        PreferenceManager manager{store, launch};
        c.write(manager, 1);
        // The hold is set after the first write, so that a read made inside that write cannot use
        // it up.
        store->held_ = false;
        std::thread reader([&] { EXPECT_EQ(c.read(manager), 1) << c.key; });
        // From here the reader has the one-entry value in hand but has not decoded it. The second
        // write must return while the reader waits, since the release comes after it; a lock held
        // across the store read would block both threads for good.
        store->reading_.wait();
        c.write(manager, 2);
        store->goOn_.count_down();
        reader.join();
        // If the reader had kept its decoded map after the write, this would still give 1.
        EXPECT_EQ(c.read(manager), 2) << c.key;
    }
}

TEST(PreferenceManager, ClockEpochDefaultIsNoonOfNewYear2010) {
    // Counted from 2001-01-01T00:00:00Z, this noon is 3287 days and 12 hours later: 3287 * 86400 +
    // 43200 = 284040000 seconds, the number the first-launch test expects for
    // packetImportInstrumentClockEpoch.
    EXPECT_EQ(Spice::EventTime(2010, 1, 1, 12, 0, 0).date(), defaultInstrumentClockEpoch);
    EXPECT_EQ(defaultInstrumentClockEpoch.iso8601String(), "2010-01-01T12:00:00Z");
}
