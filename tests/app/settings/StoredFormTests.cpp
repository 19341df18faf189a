/*
 * Pins the form in which preferences are kept in the store and what the typed getters make of
 * values they cannot read. The tests work from both sides: they set a preference and look at the
 * raw CodingValue, or plant a raw value under its key and read it back through the manager. An
 * unreadable value never throws here; depending on the preference it reads as a default, as absent
 * or as a fixed substitute. The literal keys and codes are the stored format, so changing one
 * changes how settings already saved are read.
 */
#include <gtest/gtest.h>

#include "Support/core/coding/JSONDecoder.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/DateFormat.hpp"

using namespace Corvale;
using namespace Corvale::PreferenceTypes;
using Support::CodingValue;

namespace {

struct Fixture {
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    PreferenceManager manager{store, Date(0)};
};

} // namespace

TEST(StoredForm, EnumerationCodes) {
    Fixture f;
    f.manager.set(Preferences::packetImportInstrument, InstrumentType::unknown);
    // The unknown instrument has a code far away from the others, so the codes are not one
    // unbroken run.
    EXPECT_EQ(f.store->value("packetImportInstrument"), CodingValue(1000));
    f.manager.set(Preferences::packetImportInstrument, InstrumentType::hek);
    EXPECT_EQ(f.store->value("packetImportInstrument"), CodingValue(3));

    struct Case {
        std::string_view key;
        CodingValue stored;
    };
    // Codes outside their tables, and values of another kind, read as the default.
    const Case unreadable[] = {
        {"packetImportInstrument", 4}, {"packetImportMissionPhase", 3}, {"packetImportInstrumentTimezone", -1},
        {"projectPlotTheme", 4},       {"plotSimplifyMethod", 8},       {"packetImportInstrument", "TAVO"},
        {"haldenQueryinstrument", 2.0}};
    // Written straight to the store, past the typed setters, which could not produce such values.
    for (const auto& c : unreadable)
        f.store->setValue(c.key, c.stored);
    EXPECT_EQ(f.manager.get(Preferences::packetImportInstrument), InstrumentType::tavo);
    EXPECT_EQ(f.manager.get(Preferences::packetImportMissionPhase), MissionPhase::development);
    EXPECT_EQ(f.manager.get(Preferences::packetImportInstrumentTimezone), InstrumentTimezone::utc);
    EXPECT_EQ(f.manager.get(Preferences::projectPlotTheme), PlotTheme::black);
    EXPECT_EQ(f.manager.get(Preferences::plotSimplifyMethod), SimplifyMethod::nthPoint);
    // A real is not accepted as a code, not even a whole number such as 2.0.
    EXPECT_EQ(f.manager.get(Preferences::haldenQueryinstrument), InstrumentType::tavo);

    // A valid code is read again after the bad values, so a failed read does not stick to the key.
    f.store->setValue("packetImportInstrument", 1000);
    EXPECT_EQ(f.manager.get(Preferences::packetImportInstrument), InstrumentType::unknown);
}

TEST(StoredForm, CompressionOutsideItsCodesReadsNone) {
    Fixture f;
    // 7 and -1 lie outside the table and give none, while 4 and 2 are known codes and must still
    // come through.
    const std::pair<CodingValue, Compression> cases[] = {
        {7, Compression::none}, {-1, Compression::none}, {4, Compression::lzma}, {2, Compression::zlib}};
    for (const auto& [stored, expected] : cases) {
        f.store->setValue("databaseCompression", stored);
        EXPECT_EQ(f.manager.get(Preferences::databaseCompression), expected);
    }
}

TEST(StoredForm, AccountsRoundTripAsJSONTexts) {
    Fixture f;
    // A fixed ID lets the stored text be compared with a literal; the second account can do with a
    // generated one.
    const auto a =
        HaldenQuery::AccountData::make(*UUID::parse("11111111-2222-3333-4444-555555555555"), "ann", "db.one", 8080);
    const auto b = HaldenQuery::AccountData::make(UUID(), "bob", "db.two", 9443);
    f.manager.setAccounts({a, b});
    const auto stored = f.store->value("accounts");
    ASSERT_TRUE(stored);
    // The list holds one JSON text per account, not nested objects, which is why an element is
    // parsed again below.
    ASSERT_EQ(stored->array().size(), 2u);
    const auto first = Support::JSONDecoder::parse(stored->array()[0].string());
    EXPECT_EQ(first.find("id")->string(), "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(first.find("user")->string(), "ann");
    EXPECT_EQ(first.find("host")->string(), "db.one");
    EXPECT_EQ(first.find("port")->integer(), 8080);

    const auto back = f.manager.accounts();
    ASSERT_EQ(back.size(), 2u);
    // The accounts are compared as pointers here, so the copies differ although their contents
    // agree; the loop therefore compares field by field.
    EXPECT_NE(back[0], a); // new objects
    for (size_t i = 0; i < 2; ++i) {
        const auto& original = i == 0 ? a : b;
        EXPECT_EQ(back[i]->id(), original->id());
        EXPECT_EQ(back[i]->user(), original->user());
        EXPECT_EQ(back[i]->host(), original->host());
        EXPECT_EQ(back[i]->port(), original->port());
    }

    // A broken account is left out; the others are kept.
    auto list = stored->array();
    // Well-formed JSON, but its ID is no UUID and the other fields are missing. It goes between
    // the two good accounts, and a number goes at the end, so reading has to carry on past a bad
    // element: four are stored, two come back.
    list.insert(list.begin() + 1, CodingValue("{\"id\":\"nope\"}"));
    list.push_back(CodingValue(17));
    f.store->setValue("accounts", list);
    EXPECT_EQ(f.manager.accounts().size(), 2u);
}

TEST(StoredForm, SocketThatGivesNoDefinitionReadsUnknownOnPortZero) {
    Fixture f;
    const Socket lab{"Lab", std::string("off.example"), std::string("10.0.0.2"), 4711};
    f.manager.set(Preferences::packetImportSocket, std::optional<Socket>(lab));
    EXPECT_EQ(f.manager.get(Preferences::packetImportSocket), lab);

    // The substitute for data that is present but cannot be decoded.
    const Socket unknown{"Unknown", std::nullopt, std::nullopt, 0};
    const auto archive = lab.archive();
    // Three ways to fail: bytes that are no archive, no bytes at all, and a real archive cut off
    // halfway.
    const CodingValue junk[] = {Data(std::string_view("not an archive")), Data(),
                                Data(std::vector<uint8_t>(archive.begin(), archive.begin() + archive.size() / 2))};
    for (const auto& stored : junk) {
        f.store->setValue("packetImportSocket", stored);
        EXPECT_EQ(f.manager.get(Preferences::packetImportSocket), unknown);
    }
    f.manager.set(Preferences::packetImportSocket, std::optional<Socket>());
    // A socket set to nothing reads as absent, not as the Unknown substitute, so the two states
    // stay distinct.
    EXPECT_FALSE(f.manager.get(Preferences::packetImportSocket));
}

TEST(StoredForm, UnreadableUUIDReadsAbsent) {
    Fixture f;
    // The second text has all 32 hex digits but no hyphens, and that is enough to reject it.
    const CodingValue stored[] = {"not-a-uuid", "E621E1F8C36C495A93FC0C247A3E6E5F", 12, ""};
    for (const auto& value : stored) {
        f.store->setValue("currentAccount", value);
        EXPECT_FALSE(f.manager.currentAccount());
        f.store->setValue("installationID", value);
        EXPECT_FALSE(f.manager.get(Preferences::installationID));
    }
    const auto id = *UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    f.manager.setCurrentAccount(id);
    // Parsed from lower case but stored in upper case: the stored text has one spelling, whatever
    // the input looked like.
    EXPECT_EQ(f.store->value("currentAccount"), CodingValue("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(f.manager.currentAccount(), id);
}

TEST(StoredForm, FileLocationsAsFileURLs) {
    Fixture f;
    f.manager.set(Preferences::packetImportMetaKernel, std::optional<Path>("/data/k 1/m%.tm"));
    // The blank becomes %20 and the percent sign %25. Without escaping the percent sign itself,
    // "m%.tm" would not survive the decoding on the way back.
    EXPECT_EQ(f.store->value("packetImportMetaKernel"), CodingValue("file:///data/k%201/m%25.tm"));
    EXPECT_EQ(f.manager.get(Preferences::packetImportMetaKernel), Path("/data/k 1/m%.tm"));
    // A file URL and a plain absolute path are both accepted. A broken escape, cut short as in %2
    // or not hexadecimal as in %zz, makes the whole value absent instead of a path with the raw
    // text left in it.
    const std::pair<CodingValue, std::optional<Path>> cases[] = {{"file:///a/b", Path("/a/b")},
                                                                 {"/plain/path", Path("/plain/path")},
                                                                 {"file:///bad%2", std::nullopt},
                                                                 {"file:///bad%zz", std::nullopt},
                                                                 {"relative", std::nullopt},
                                                                 {"", std::nullopt},
                                                                 {3, std::nullopt}};
    for (const auto& [stored, expected] : cases) {
        f.store->setValue("packetImportMetaKernel", stored);
        EXPECT_EQ(f.manager.get(Preferences::packetImportMetaKernel), expected);
    }
}

TEST(StoredForm, ValuesOfAnotherKindReadAsDefault) {
    Fixture f;
    // A text of digits is not converted, so the version reads as 0 and not 12.
    f.store->setValue("lastVersion", "12");
    f.store->setValue("enablesAutomaticUpdates", "yes");
    f.store->setValue("packetImportProjectName", 5);
    f.store->setValue("autosavingDelay", 3); // an integer reads as a real
    f.store->setValue("trendsViewerSelectedTavoChannelKeys", CodingValue::Array{"a", 3, "b"});
    EXPECT_EQ(f.manager.get(Preferences::lastVersion), 0);
    EXPECT_TRUE(f.manager.get(Preferences::enablesAutomaticUpdates));
    EXPECT_EQ(f.manager.get(Preferences::packetImportProjectName), "Untitled");
    EXPECT_EQ(f.manager.get(Preferences::autosavingDelay), 3.0);
    // In a list just the element of the wrong kind is dropped: "a", 3, "b" reads as "a", "b", not
    // as the default.
    EXPECT_EQ(f.manager.get(Preferences::trendsViewerSelectedTavoChannelKeys), (Texts{"a", "b"}));
}

TEST(StoredForm, DateFormatCodesItsRawValue) {
    for (int code = 0; code < 4; ++code)
        EXPECT_EQ(int(Support::rawValue(Support::JSONDecoder().decode<DateFormat>(std::to_string(code)))), code);
    // Decoding itself is strict and throws on an unknown code; the fallbacks seen above come from
    // reading through the manager.
    EXPECT_THROW(Support::JSONDecoder().decode<DateFormat>("4"), Support::DecodingError);
}
