#pragma once
// A reference database in a temporary file for the instrument editor's
// tests: the instrument tables with the three built-in spectrometers
// ("TAVO", "QOR", "RUMA", version 1 each), three more Tavo versions (2 to 4)
// and a second Qor version, attached while a test runs. It counts the loads
// of one definition by family and version that reach the database.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/spectrometer/Spectrometer+Notifications.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "Support/core/concurrency/NotificationCenter.hpp"
#include "Support/storage/MockAppDataBase.hpp"

class InstrumentDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        path = std::filesystem::temp_directory_path() /
               ("corvale-instruments-" + Support::UUID().uuidString() + ".sqlite");
        mock = std::make_shared<Support::MockAppDataBase>();
        mock->databaseValue =
            std::make_shared<SQLite::Database>(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        Instruments::Spectrometer::setReferenceDatabase(mock);
        Instruments::createSpectrometerTables(*mock);
        for (int64_t id = 1; id <= 3; ++id) {
            auto s = Instruments::spectrometerFromCatalog(id);
            stored[s->family.read() + " 1"] = s->uuid.read();
            Instruments::upsertSpectrometer(*mock, s);
        }
        for (const auto& [family, version] : std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {1, 3}, {1, 4}, {2, 2}})
            addVersion(family, version);
        sqlite3_trace_v2(mock->databaseValue->getHandle(), SQLITE_TRACE_STMT, countLoad, &loads);
    }

    void TearDown() override {
        Instruments::Spectrometer::setReferenceDatabase(nullptr);
        mock.reset();
        std::filesystem::remove(path);
    }

    // A copy of the built-in definition under another version, named "<family> <version>".
    void addVersion(int64_t catalogID, int64_t version) {
        auto s = Instruments::spectrometerFromCatalog(catalogID);
        s->uuid.write(Support::UUID());
        s->version.write(version);
        s->name.write(s->family.read() + " " + std::to_string(version));
        stored[s->name.read()] = s->uuid.read();
        Instruments::upsertSpectrometer(*mock, s);
    }

    std::unique_ptr<InstrumentsUI::InstrumentViewModel> model(std::optional<Support::UUID> id) {
        return std::make_unique<InstrumentsUI::InstrumentViewModel>(id, false, ViewKit::Binding<bool>::constant(true));
    }
    // A model showing the stored definition of that name ("TAVO 1", "TAVO 4", "QOR 2").
    std::unique_ptr<InstrumentsUI::InstrumentViewModel> loaded(const std::string& which) {
        auto m = model(stored.at(which));
        m->prepare();
        return m;
    }
    // The definition as the database holds it now.
    std::shared_ptr<Instruments::Spectrometer> reread(const Support::UUID& uuid) {
        auto found = Instruments::storedSpectrometer(*mock, uuid);
        return found ? *found : nullptr;
    }
    int64_t rows() {
        SQLite::Statement count(*mock->databaseValue, "SELECT count(*) FROM \"Spectrometer\"");
        count.executeStep();
        return count.getColumn(0).getInt64();
    }
    // Every later write of a spectrometer row fails.
    void refuseWrites() {
        mock->databaseValue->exec(
            "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON \"Spectrometer\" BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            "CREATE TRIGGER refuseInsert BEFORE INSERT ON \"Spectrometer\" BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }

    std::filesystem::path path;
    std::shared_ptr<Support::MockAppDataBase> mock;
    std::map<std::string, Support::UUID> stored; // by name: "TAVO 1" (the built-in), "TAVO 4", ...
    int loads = 0;

  private:
    static int countLoad(unsigned, void* context, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::strstr(sql, "\"instrumentFamily\" = ? AND \"version\" = ?")) ++*static_cast<int*>(context);
        return 0;
    }
};

// The spectrometer notifications posted while it lives: names in order, and
// whether each carried the expected uuid under "UUID".
class PostedNotifications {
  public:
    PostedNotifications() {
        namespace N = Instruments::SpectrometerNotification;
        for (const auto name :
             {N::willChange, N::didChange, N::sensorDefinitionsWillChange, N::sensorDefinitionsDidChange,
              N::labDefinitionsWillChange, N::labDefinitionsDidChange, N::auxDefinitionsWillChange,
              N::auxDefinitionsDidChange, N::spiceDefinitionsWillChange, N::spiceDefinitionsDidChange})
            tokens_.push_back(Support::NotificationCenter::defaultCenter().addObserver(
                std::string(name), nullptr, [this](const Support::Notification& n) {
                    names.push_back(n.name);
                    uuids.push_back(N::notificationUUID(n));
                }));
    }
    std::vector<std::string> names;
    std::vector<std::optional<Support::UUID>> uuids;

  private:
    std::vector<Support::NotificationCenter::Token> tokens_;
};
