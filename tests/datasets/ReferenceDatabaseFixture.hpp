#pragma once
// An in-memory reference database holding one spectrometer ("TAVO" 9), one
// material ("Olivine") and one target ("Silver"), attached for the
// instrument and chemistry look-ups while a test runs, and the lines the
// data-set logger writes meanwhile.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "Chemistry/catalogs/CatalogState.hpp"
#include "Chemistry/database/ReferenceDatabase+Materials.hpp"
#include "Chemistry/database/ReferenceDatabase+Targets.hpp"
#include "Chemistry/samples/Material.hpp"
#include "Chemistry/samples/Target.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "Support/storage/MockAppDataBase.hpp"
#include "datasets/DataSetsLogger.hpp"

class ReferenceDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mock = std::make_shared<Support::MockAppDataBase>();
        mock->databaseValue =
            std::make_shared<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        Instruments::Spectrometer::setReferenceDatabase(mock);
        Chemistry::attachReferenceDatabase(mock);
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

        logger = DataSets::DataSetsLogger::logger();
        sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
        sink->set_pattern("%v");
        logger->sinks().push_back(sink);
        previousLevel = logger->level();
        if (previousLevel > spdlog::level::err) logger->set_level(spdlog::level::err);
    }
    void TearDown() override {
        logger->set_level(previousLevel);
        logger->sinks().pop_back();
        Instruments::Spectrometer::setReferenceDatabase(nullptr);
        Chemistry::attachReferenceDatabase(nullptr);
        Chemistry::Material::resetCache();
        Chemistry::Target::clearTargetCache();
    }

    // The data-set logger's lines since the test began (or since the last call).
    std::vector<std::string> logLines() {
        auto lines = sink->last_formatted();
        for (auto& line : lines)
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
        logger->sinks().pop_back();
        sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
        sink->set_pattern("%v");
        logger->sinks().push_back(sink);
        return lines;
    }
    void exec(const std::string& sql) { mock->databaseValue->exec(sql); }

    std::shared_ptr<Support::MockAppDataBase> mock;
    std::shared_ptr<Instruments::Spectrometer> spectrometer;
    Chemistry::Material material;
    std::shared_ptr<Chemistry::Target> target;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    spdlog::level::level_enum previousLevel = spdlog::level::info;
};
