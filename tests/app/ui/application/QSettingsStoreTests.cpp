/*
 * Drives a settings store backed by an INI file, first directly with many kinds of value and then
 * through a preference manager. Each round trip writes through one object, destroys it and reads
 * through a new one on the same file. Other cases put entries into the file with plain QSettings,
 * or move the default file by an environment variable. A fresh temporary directory per test holds
 * the file.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "Support/core/values/UUID.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/application/QSettingsStore.hpp"

using namespace Corvale;
using Support::CodingValue;

namespace {

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random part of the name keeps runs at the same time out of each other's files.
        directory = std::filesystem::temp_directory_path() / ("corvale-qsettings-" + Support::UUID().uuidString());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override {
        // With an error code the removal reports failure instead of throwing, so a leftover
        // directory does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    QString file() const { return QString::fromStdString((directory / "Corvale.ini").string()); }
    std::filesystem::path directory;
};

} // namespace

TEST_F(SettingsFile, EveryKindOfValueReadsBackAfterReopening) {
    CodingValue::Dictionary configs;
    configs.append("HK_T1", Support::Data(std::string_view(R"({"key":"HK_T1"})")));
    CodingValue::Dictionary kernels;
    kernels.append("TAVO", "file:///k/m.tm");
    // The count lies beyond 32 bits, the whole real has no fraction to set it apart from an
    // integer, and the data starts with a zero byte.
    const std::pair<std::string, CodingValue> values[] = {
        {"flag", true},
        {"off", false},
        {"count", int64_t(-9000000000)},
        {"whole real", 1.0},
        {"real", 0.15},
        {"text", "Untitled – ü"},
        {"empty text", ""},
        {"date", Support::Date(284040000.0)},
        {"data", Support::Data(std::vector<uint8_t>{0, 1, 255})},
        {"list", CodingValue::Array{0.15, 0.85}},
        {"dates", CodingValue::Array{Support::Date(1), Support::Date(2.5)}},
        {"empty list", CodingValue::emptyArray()},
        {"configs", configs},
        {"kernels", kernels},
        {"empty dictionary", CodingValue::emptyDictionary()},
    };
    {
        QSettingsStore store(file());
        for (const auto& [key, value] : values)
            store.setValue(key, value);
        // A key that was removed must take a value again, so the loop below still expects the
        // text.
        store.removeValue("text");
        store.setValue("text", "Untitled – ü");
    }
    QSettingsStore reopened(file());
    for (const auto& [key, value] : values)
        EXPECT_EQ(reopened.value(key), value) << key;
    EXPECT_FALSE(reopened.value("never written"));
    reopened.removeValue("flag");
    // This store opens the file while the other is still alive, so the removal must show without
    // the other being closed.
    EXPECT_FALSE(QSettingsStore(file()).value("flag"));
}

TEST_F(SettingsFile, SettingsSurviveARestartOfTheManager) {
    const auto account = HaldenQuery::AccountData::make(Support::UUID(), "ann", "db", 8080);
    {
        PreferenceManager manager(std::make_shared<QSettingsStore>(file()));
        manager.set(Preferences::packetImportProjectName, std::string("Test"));
        manager.set(Preferences::packetImportInstrument, Shardmill::InstrumentType::ruma);
        manager.setAccounts({account});
        manager.setCurrentAccount(account->id());
        manager.setSpiceMetaKernels({{Shardmill::InstrumentType::qor, "/k/q.tm"}});
    }
    PreferenceManager manager(std::make_shared<QSettingsStore>(file()));
    EXPECT_EQ(manager.get(Preferences::packetImportProjectName), "Test");
    EXPECT_EQ(manager.get(Preferences::packetImportInstrument), Shardmill::InstrumentType::ruma);
    // This must hold before the next line may index the first account.
    ASSERT_EQ(manager.accounts().size(), 1u);
    EXPECT_EQ(manager.accounts()[0]->user(), "ann");
    EXPECT_EQ(manager.currentAccount(), account->id());
    EXPECT_EQ(manager.spiceMetaKernels().at(Shardmill::InstrumentType::qor), "/k/q.tm");
    EXPECT_TRUE(manager.enablesAutomaticUpdates()); // a default, never written
    // Reading a default must not write it, so the key is looked up in the file itself.
    EXPECT_FALSE(QSettings(file(), QSettings::IniFormat).contains("enablesAutomaticUpdates"));
}

TEST_F(SettingsFile, ForeignEntriesReadAsAbsent) {
    {
        // The block ends before the store opens, because QSettings writes pending changes when it
        // is destroyed.
        QSettings raw(file(), QSettings::IniFormat);
        raw.setValue("plain", "text");
        raw.setValue("bytes", QByteArray("not a property list"));
    }
    QSettingsStore store(file());
    EXPECT_FALSE(store.value("plain"));
    EXPECT_FALSE(store.value("bytes"));
}

TEST_F(SettingsFile, TheFileLiesInCorvaleHomeWhenSet) {
    const QByteArray previous = qgetenv("CORVALE_HOME");
    qputenv("CORVALE_HOME", QByteArray::fromStdString(directory.string()));
    // A failed EXPECT does not leave the test, so the variable is restored below either way.
    EXPECT_EQ(QSettingsStore::defaultFileName(), file());
    if (previous.isEmpty())
        qunsetenv("CORVALE_HOME");
    else
        qputenv("CORVALE_HOME", previous);
}
