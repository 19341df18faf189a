/*
 * SetUp builds one mock application database over an in-memory SQLite connection, hands it to both
 * the instrument and the chemistry code, then creates the tables and stores the rows through them.
 * The log capture is opened last, so what the storing logs stays out of a test's lines. TearDown
 * drops the capture first, then detaches the database from both sides and empties the chemistry
 * caches. Tests reach the stored objects through the members and run further SQL with exec.
 */
#pragma once
// An in-memory reference database holding one spectrometer ("TAVO" 9), one
// material ("Olivine") and one target ("Silver"), attached for the
// instrument and chemistry look-ups while a test runs, and the lines the
// data-set logger writes meanwhile.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/catalogs/CatalogState.hpp"
#include "Chemistry/database/ReferenceDatabase+Materials.hpp"
#include "Chemistry/database/ReferenceDatabase+Targets.hpp"
#include "Chemistry/samples/Material.hpp"
#include "Chemistry/samples/Target.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "Support/storage/MockAppDataBase.hpp"
#include "TestLog/LogCapture.hpp"

class ReferenceDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mock = std::make_shared<Support::MockAppDataBase>();
        // An in-memory SQLite database vanishes with its connection, so the tables last as long as
        // this object is held.
        mock->databaseValue =
            std::make_shared<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        Instruments::Spectrometer::setReferenceDatabase(mock);
        Chemistry::attachReferenceDatabase(mock);
        // The tables have to exist before the two upserts and the save below write to them.
        Instruments::createSpectrometerTables(*mock);
        Chemistry::createMaterialTable(*mock);
        Chemistry::createTargetTables(*mock);

        spectrometer = Instruments::Spectrometer::make();
        spectrometer->family.write("TAVO");
        spectrometer->version.write(9);
        Instruments::upsertSpectrometer(*mock, spectrometer);
        material.name = "Olivine";
        material.material = "silicate";
        Chemistry::upsert(*mock, material);
        target = std::make_shared<Chemistry::Target>();
        target->setName("Silver");
        target->save(std::nullopt, false);

        log.emplace("DataSets", spdlog::level::err);
    }
    void TearDown() override {
        log.reset();
        Instruments::Spectrometer::setReferenceDatabase(nullptr);
        Chemistry::attachReferenceDatabase(nullptr);
        // Both caches belong to their classes, not to this fixture, so entries left here could
        // reach the next test after its database has changed.
        Chemistry::Material::resetCache();
        Chemistry::Target::clearTargetCache();
    }

    // The data-set logger's lines since the test began (or since the last call).
    std::vector<std::string> logLines() {
        // The lines are copied out first, because emplace destroys the old capture before it opens
        // the new one.
        auto lines = log->lines();
        log.emplace("DataSets", spdlog::level::err);
        return lines;
    }
    void exec(const std::string& sql) { mock->databaseValue->exec(sql); }

    std::shared_ptr<Support::MockAppDataBase> mock;
    std::shared_ptr<Instruments::Spectrometer> spectrometer;
    Chemistry::Material material;
    std::shared_ptr<Chemistry::Target> target;
    // Optional so that SetUp can open it after the rows are stored and logLines can replace it in
    // the middle of a test.
    std::optional<TestLog::LogCapture> log;
};
