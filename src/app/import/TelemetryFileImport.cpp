/*
 * Drives the packet library's import model from a single calling thread until the import has
 * ended, then makes a project from what it delivered. The model hands its work back through an
 * OwnerQueue, which run() empties on the caller's thread, so the model's callbacks need no window
 * or event loop. Alerts the model raises and standard exceptions from making or setting up the
 * project become TelemetryFileImportError. Catalog assembly is gentler: what goes wrong there is
 * noted as text and the import goes on.
 */
#include "app/import/TelemetryFileImport.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/catalogs/CatalogExtractor.hpp"
#include "PacketDecoder/catalogs/TavoCatalogContent.hpp"
#include "PacketDecoder/definitions/PacketStore.hpp"
#include "PacketHandler/import/PacketImportViewModel.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "app/project/Project+PacketHandler.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

namespace {

// The caller's thread as the import model's owner: what the workers hand
// back waits here until the caller runs it, in order.
class OwnerQueue {
  public:
    // May be called from any thread. The lock is released before the notification, so the woken
    // thread does not run straight into a held mutex.
    void post(std::function<void()> task) {
        {
            std::scoped_lock lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
    }
    // Runs the tasks waiting, waiting for one when none is; stops once `done` holds.
    void runUntil(const std::function<bool()>& done) {
        // The condition is tested only between tasks. What it depends on therefore has to change
        // through a posted task, or be followed by one; otherwise the wait below goes on until the
        // next task arrives.
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                // The predicate covers spurious wake-ups and a task posted before the wait began,
                // whose notification found nobody waiting.
                ready_.wait(lock, [&] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Run with the mutex released, so that a task may itself post another without
            // deadlock.
            task();
        }
    }
    // Unlike runUntil(), returns as soon as the queue is empty and never waits for a task. Tasks
    // posted by the ones it runs are run too.
    void drain() {
        for (;;) {
            std::function<void()> task;
            {
                std::scoped_lock lock(mutex_);
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

  private:
    // Guards tasks_.
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
};

// The model's own alert takes precedence; the fallback serves as a title without a message when
// there is none.
[[noreturn]] void fail(const PacketHandler::PacketImportViewModel& model, const char* fallback) {
    if (const auto& alert = model.alert()) throw TelemetryFileImportError(alert->title, alert->message);
    throw TelemetryFileImportError(fallback, std::nullopt);
}

} // namespace

// The base class is initialised before the members, so what() is composed while both strings are
// still intact, and only then are they moved. Title "Failed to set up the project" with message
// "no kernel" gives "Failed to set up the project: no kernel".
TelemetryFileImportError::TelemetryFileImportError(std::string title, std::optional<std::string> message)
    : std::runtime_error(message ? title + ": " + *message : title), title_(std::move(title)),
      message_(std::move(message)) {}

std::shared_ptr<Project> TelemetryFileImport::run(const std::filesystem::path& file) const {
    // Declared before the model, whose callback refers to it, so that the queue outlives the local
    // model pointer.
    OwnerQueue owner;
    auto model = PacketHandler::PacketImportViewModel::make(
        setup, {}, {}, {}, {}, [&owner](std::function<void()> task) { owner.post(std::move(task)); });
    model->mutableImportSetup().source = PacketHandler::PacketImportSetup::Source::file;
    if (!keepsVersion) model->loadInstrumentVersions();
    // Tested even when the versions were not loaded, so an alert present by now ends the import
    // either way.
    if (model->presentAlert()) fail(*model, "Failed to load Spectrometer versions");
    model->setSourceFile(std::filesystem::absolute(file));
    if (model->presentAlert()) fail(*model, "Failed to set the CCSDS source file");

    // Filled only by the callback below; still empty after the import, it is the sign of failure.
    std::optional<PacketHandler::PacketImportViewModel::Result> finished;
    model->startImport([&](PacketHandler::PacketImportViewModel::Result& result) { finished = std::move(result); });
    owner.runUntil([&] { return !model->isImporting(); });
    // The order matters: a task can still be queued after isImporting() has turned false, so the
    // model is joined first and what is left in the queue is run afterwards, before the result is
    // examined.
    model->join();
    owner.drain();
    if (!finished) fail(*model, "Failed to import CCSDS data!");

    auto& result = *finished;
    if (projectName) result.setup.projectName = *projectName;
    std::vector<std::string> issues;
    auto catalogs = result.catalogs;
    // Catalogs the import delivered are used as they are. Assembly has to come before
    // makeProject(), which takes the packets by move.
    if (catalogs.empty())
        catalogs = assembleCatalogs(result.packets, result.setup.instrument, result.setup.fsw, issues);
    std::shared_ptr<Project> project;
    try {
        project = makeProject(std::move(result.packets), result.events, std::move(catalogs), result.adp,
                              result.setup);
    } catch (const std::exception& error) {
        throw TelemetryFileImportError("Failed to import CCSDS data!", std::string(error.what()));
    }
    applyFlightSpiceSetup(*project, result.setup);
    setUpWithoutDisplay(*project, result.setup);
    return project;
}

std::vector<PacketHandler::CatalogData> assembleCatalogs(const std::vector<Shardmill::PacketPointer>& packets,
                                                         Shardmill::InstrumentType instrument, int64_t fsw,
                                                         std::vector<std::string>& issues) {
    std::vector<PacketHandler::CatalogData> catalogs;
    // A number that is no known Tavo flight software gives an empty list without an issue, as
    // another instrument does.
    const auto version = Support::fromRaw<Shardmill::TavoFSW>(fsw);
    if (instrument != Shardmill::InstrumentType::tavo || !version) return catalogs;
    std::vector<Shardmill::PacketPointer> catalogPackets;
    for (const auto& packet : packets)
        if (packet->isCatalog()) catalogPackets.push_back(packet);
    if (catalogPackets.empty()) return catalogs;
    try {
        using namespace PacketDecoder;
        const auto types = PacketStore::typesDictionary(instrument);
        const auto states = PacketStore::statesDictionary(instrument);
        const auto dictionary = PacketStore::contentDictionary(instrument, *version, types);
        // Points into the dictionary, which therefore has to stay alive until the extraction is
        // done.
        const auto* frame = dictionary.find(Shardmill::TavoPacketType::sciCatalog);
        if (!frame) {
            issues.push_back("Catalogs not assembled: " + std::string(Support::text(*version)) +
                             " defines no catalog header frame");
            return catalogs;
        }
        CatalogExtractor extractor(instrument);
        const auto extraction = extractor.extract(catalogPackets, *frame, types, states);
        for (const auto& content : extraction.catalogs)
            if (const auto* tavo = dynamic_cast<const TavoCatalogContent*>(content.get())) catalogs.emplace_back(*tavo);
        for (const auto& incomplete : extraction.incomplete) issues.push_back(incomplete.description());
    } catch (...) {
        // Anything thrown ends as an issue text, so a failed assembly costs the catalogs but not
        // the import.
        issues.push_back(std::string("Catalogs not assembled: ") +
                         PacketDecoder::PacketDecoderError::from(std::current_exception()).what());
    }
    return catalogs;
}

void setUpWithoutDisplay(Project& project, const PacketHandler::PacketImportSetup& setup) {
    Project::MetaKernels metaKernels;
    // Kernels are keyed by instrument; without one the project is set up with an empty map.
    if (setup.metaKernel) metaKernels[setup.instrument] = *setup.metaKernel;
    try {
        project.setUp(metaKernels);
    } catch (const std::exception& error) {
        throw TelemetryFileImportError("Failed to set up the project", std::string(error.what()));
    }
}

} // namespace Corvale
