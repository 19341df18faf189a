#pragma once
// What the hub's tests share: settings in memory, the loopback test server,
// accounts on it with or without a password in the private keyring, and the
// JSON of data-set records as the service sends them.

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PrivateKeyring.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/UUID.hpp"
#include "TestServer.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "remote-client/keychain/AccountData+Keychain.hpp"
#include "remote-model/HaldenDataSetDTO.hpp"

namespace HubTests {

using HaldenQuery::AccountData;

class HubTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(HaldenUITests::privateKeyringHome().empty()) << HaldenUITests::noPrivateKeyring;
    }
    void TearDown() override {
        for (const auto& account : stored_) {
            try {
                HaldenUI::deletePassword(*account);
            } catch (...) {
            }
        }
    }

    // An account on the test server; with `password` its password is stored.
    std::shared_ptr<AccountData> serverAccount(std::optional<std::string> password = std::nullopt) {
        auto account = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
        if (password) {
            HaldenUI::setPassword(*account, *password);
            stored_.push_back(account);
        }
        return account;
    }
    // The hub over the settings as they are now.
    std::shared_ptr<Corvale::AppHalden> makeHub() { return std::make_shared<Corvale::AppHalden>(*settings); }
    // Fresh, empty settings.
    void resetSettings() {
        store = std::make_shared<Corvale::MemorySettingsStore>();
        settings = std::make_unique<Corvale::PreferenceManager>(store);
    }
    // Settings holding `accounts` with `current` selected, and the hub over them.
    std::shared_ptr<Corvale::AppHalden> hubWith(const std::vector<std::shared_ptr<AccountData>>& accounts,
                                                std::optional<Support::UUID> current) {
        settings->set(Corvale::Preferences::accounts, accounts);
        settings->set(Corvale::Preferences::currentAccount, current);
        return makeHub();
    }

    HaldenQueryTests::TestServer server;
    std::shared_ptr<Corvale::MemorySettingsStore> store = std::make_shared<Corvale::MemorySettingsStore>();
    std::unique_ptr<Corvale::PreferenceManager> settings = std::make_unique<Corvale::PreferenceManager>(store);

  private:
    std::vector<std::shared_ptr<AccountData>> stored_;
};

// A data-set record with the fields the service always sends.
inline HaldenModels::HaldenDataSetDTO dataSetRecord(Support::UUID id, std::string name, double createdAtSeconds) {
    HaldenModels::HaldenDataSetDTO record;
    record.id = id;
    record.instrumentID = Support::UUID();
    record.name = std::move(name);
    record.createdAt = Support::Date::fromTimeIntervalSince1970(createdAtSeconds);
    return record;
}

// The records as the service's JSON array, dates in milliseconds since 1970.
inline std::string dataSetsJSON(const std::vector<HaldenModels::HaldenDataSetDTO>& records) {
    Support::JSONEncoder encoder;
    encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return encoder.encode(records);
}

// Blocks until `holds` is true, checked now and after each change a model
// sends (from whichever thread sends it).
inline void waitUntil(Support::Subject<std::monostate>& changes, const std::function<bool()>& holds) {
    std::mutex mutex;
    std::condition_variable changed;
    auto subscription = changes.sink([&](const std::monostate&) {
        std::lock_guard lock(mutex);
        changed.notify_all();
    });
    std::unique_lock lock(mutex);
    changed.wait(lock, holds);
    lock.unlock();
    subscription.cancel();
}

} // namespace HubTests
