#pragma once
// What the import tests share: the owner's thread as a queue of functions
// that the test runs, and a reference database in a temporary file holding
// spectrometer definitions with chosen numbers of gain stages and auxiliary
// waveforms.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "PacketHandler/import/PacketImportViewModel.hpp"
#include "Support/storage/MockAppDataBase.hpp"
#include "TemporaryFile.hpp"

class OwnerQueue {
  public:
    PacketHandler::PacketImportViewModel::Dispatch dispatch() {
        return [this](std::function<void()> task) {
            {
                std::scoped_lock lock(mutex_);
                tasks_.push_back(std::move(task));
            }
            ready_.notify_all();
        };
    }
    // Runs queued functions, waiting for more, until `done` holds.
    void runUntil(const std::function<bool()>& done) {
        while (!done())
            runOne(true);
    }
    // The same, but gives up (false) once `deadline` has passed: for what a
    // fault would otherwise leave waiting for ever.
    bool runUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                if (!ready_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        return true;
    }
    // Runs what is queued now.
    void runPending() {
        while (runOne(false)) {
        }
    }

  private:
    bool runOne(bool wait) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            if (wait) ready_.wait(lock, [this] { return !tasks_.empty(); });
            if (tasks_.empty()) return false;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        return true;
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
};

class ReferenceDatabase {
  public:
    ReferenceDatabase() : file_(".sqlite"), mock_(std::make_shared<Support::MockAppDataBase>()) {
        std::filesystem::remove(file_.path());
        mock_->databaseValue =
            std::make_shared<SQLite::Database>(file_.path().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        Instruments::createSpectrometerTables(*mock_);
        Instruments::Spectrometer::setReferenceDatabase(mock_);
    }
    ~ReferenceDatabase() {
        Instruments::Spectrometer::setReferenceDatabase(nullptr);
        mock_->databaseValue.reset();
    }
    ReferenceDatabase(const ReferenceDatabase&) = delete;
    ReferenceDatabase& operator=(const ReferenceDatabase&) = delete;

    void store(const std::string& family, int64_t version, size_t gainStages = 3, size_t auxiliaries = 3) {
        auto s = Instruments::Spectrometer::make();
        s->family.write(family);
        s->name.write(family + " " + std::to_string(version));
        s->version.write(version);
        s->dynodesDefinition.write(std::vector<Instruments::GainStageDefinition>(gainStages));
        s->auxiliaryDefinitions.write(std::vector<Instruments::WaveformDefinition>(auxiliaries));
        Instruments::upsertSpectrometer(*mock_, s);
    }
    // A database without the definition tables: every query fails.
    void breakTables() { Instruments::dropSpectrometerTables(*mock_); }

  private:
    TemporaryFile file_;
    std::shared_ptr<Support::MockAppDataBase> mock_;
};
