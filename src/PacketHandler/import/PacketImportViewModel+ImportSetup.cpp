#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "PacketHandler/PacketHandlerLogger.hpp"
#include "PacketDecoder/definitions/PacketStore.hpp"
#include "PacketHandler/import/PacketImportViewModel.hpp"
#include "PacketHandler/import/TelemetryReading.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/extraction/ExtractionFailure.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/streams/FileNames.hpp"

namespace PacketHandler {

using Shardmill::InstrumentType;

namespace {

const std::shared_ptr<spdlog::logger>& log() { return PacketHandlerLogger::logger(); }
using PacketHandlerLogger::errorText;

// Report lines on their way from the extractor's worker to the owner's
// thread. Lines gather in one buffer of characters and their ends (so that
// nothing is allocated per line once the buffers have grown), and the owner
// is asked to take the whole buffer, in exchange for an empty one, once it
// holds `batchLines` lines, or once `batchInterval` has passed since the
// owner last took a batch (the first line after a quiet spell goes at once):
// waking the owner's thread for every line would cost the worker more than
// reading the packet. Lines that no such request covers are asked for by the
// thread that waits for the read, every `batchInterval` and at its end, so
// that none waits for a later line: a live stream may pause for long.
class ReportBatch {
  public:
    static constexpr size_t batchLines = 4096;
    static constexpr auto batchInterval = std::chrono::milliseconds(25);

    ReportBatch() {
        waiting_.reserve();
        taken_.reserve();
    }
    // On the worker: whether the owner must now be asked to take the batch.
    bool add(const std::string& line) {
        std::scoped_lock lock(mutex_);
        waiting_.add(line);
        if (scheduled_) return false;
        const size_t count = waiting_.ends.size();
        // The clock is read for the first line of a batch and every 64th.
        if (count < batchLines && (count % 64 != 1 || Clock::now() - handedOver_ < batchInterval)) return false;
        scheduled_ = true;
        return true;
    }
    // Off the owner's thread: whether lines wait that the owner has not
    // been asked to take.
    bool flush() {
        std::scoped_lock lock(mutex_);
        if (scheduled_ || waiting_.ends.empty()) return false;
        scheduled_ = true;
        return true;
    }
    // On the owner's thread: hands each line waiting, in order, to `send`.
    template <typename Send> void take(Send&& send) {
        {
            std::scoped_lock lock(mutex_);
            std::swap(waiting_, taken_);
            handedOver_ = Clock::now();
            scheduled_ = false;
        }
        size_t begin = 0;
        for (const size_t end : taken_.ends) {
            line_.assign(taken_.text, begin, end - begin);
            send(line_);
            begin = end;
        }
        taken_.clear();
    }

  private:
    using Clock = std::chrono::steady_clock;

    struct Lines {
        std::string text;
        std::vector<size_t> ends;
        void reserve() {
            text.reserve(batchLines * 64);
            ends.reserve(batchLines);
        }
        void add(const std::string& line) {
            text += line;
            ends.push_back(text.size());
        }
        void clear() {
            text.clear();
            ends.clear();
        }
    };

    // Added, not yet taken: guarded by the lock, as are the two after it.
    std::mutex mutex_;
    Lines waiting_;
    bool scheduled_ = false;
    Clock::time_point handedOver_;
    // The owner's side.
    Lines taken_;
    std::string line_;
};

// What one definition load read, up to the load that failed.
struct LoadedDefinitions {
    std::optional<PacketDecoder::PacketItemTypes> types;
    std::optional<PacketDecoder::PacketItemStates> states;
    std::optional<PacketDecoder::ContentDictionary> content;
    std::optional<PacketDecoder::PacketItemConverters> converters;
    std::exception_ptr error;
};

} // namespace

PacketImportViewModel::DefinitionLoads PacketImportViewModel::DefinitionLoads::store() {
    namespace Store = PacketDecoder::PacketStore;
    DefinitionLoads loads;
    loads.types = [](InstrumentType instrument, DefinitionVersion fsw) {
        return std::visit([&](auto version) { return Store::typesDictionary(instrument, version); }, fsw);
    };
    loads.states = [](InstrumentType instrument, DefinitionVersion fsw) {
        return std::visit([&](auto version) { return Store::statesDictionary(instrument, version); }, fsw);
    };
    loads.content = [](InstrumentType instrument, DefinitionVersion fsw, const PacketDecoder::PacketItemTypes& types) {
        return std::visit(
            [&](auto version) {
                return Store::contentDictionary(instrument, version,
                                                std::optional<PacketDecoder::PacketItemTypes>(types));
            },
            fsw);
    };
    loads.converters = [](InstrumentType instrument, DefinitionVersion fsw) {
        return std::visit([&](auto version) { return Store::converterDictionary(instrument, version); }, fsw);
    };
    return loads;
}

void PacketImportViewModel::loadPacketDefinitions() {
    const auto instrument = importSetup_.instrument;
    DefinitionVersion fsw;
    if (instrument == InstrumentType::tavo)
        fsw = Support::fromRaw<Shardmill::TavoFSW>(importSetup_.fsw).value_or(Shardmill::TavoFSW::version9);
    else if (instrument == InstrumentType::ruma)
        fsw = Shardmill::RumaFSW::version9;
    else
        return;
    const uint64_t load = ++definitionLoad_;
    workers_.emplace_back([weak = weak_from_this(), dispatch = dispatch_, loads = loads_, instrument, fsw, load] {
        auto loaded = std::make_shared<LoadedDefinitions>();
        try {
            loaded->types = loads.types(instrument, fsw);
            loaded->states = loads.states(instrument, fsw);
            loaded->content = loads.content(instrument, fsw, *loaded->types);
            loaded->converters = loads.converters(instrument, fsw);
        } catch (...) {
            loaded->error = std::current_exception();
        }
        dispatch([weak, loaded, instrument, load] {
            auto self = weak.lock();
            // An older load that ends after a newer one started is dropped.
            if (!self || load != self->definitionLoad_) return;
            if (loaded->types) self->typesDictionary_ = std::move(*loaded->types);
            if (loaded->states) self->statesDictionary_ = std::move(*loaded->states);
            if (loaded->content) self->packetDictionary_ = std::move(*loaded->content);
            if (loaded->converters) self->converterDictionary_ = std::move(*loaded->converters);
            if (!loaded->error) {
                const auto* items = self->packetDictionary_.find(Shardmill::TavoPacketType::sciCatalog);
                self->catalogItems_ = items ? *items : PacketDecoder::PacketItems{};
                return;
            }
            const std::string name(Shardmill::description(instrument));
            log()->error("Failed to load {} XML packet definitions: {}", name, errorText(loaded->error));
            self->raise(
                PacketHandlerAlert(fmt::format("Failed to load {} XML packet definitions", name), loaded->error));
        });
    });
}

bool PacketImportViewModel::checkImportSetup() {
    const auto instrument = importSetup_.instrument;
    const std::string name(Shardmill::description(instrument));
    auto spectrometer = Instruments::Spectrometer::make();
    try {
        Instruments::load(*spectrometer, name, importSetup_.instrumentVersion, false);
    } catch (...) {
        raise(PacketHandlerAlert("Failed to load Spectrometer definitions", std::current_exception()));
        return false;
    }
    if (instrument != InstrumentType::ruma && instrument != InstrumentType::tavo) {
        log()->error("{} is not supported yet!", name);
        raise(PacketHandlerAlert(name + " is not supported yet!"));
        return false;
    }
    const bool ruma = instrument == InstrumentType::ruma;
    const std::string title =
        ruma ? "Incorrect Ruma Spectrometer Definition" : "Incorrect TAVO Spectrometer Definition";
    const std::string family = ruma ? "Ruma" : "TAVO";
    auto refuse = [&](const char* what) {
        const auto message = fmt::format("The {} spectrometer v.{} provides insufficent information about the "
                                         "instrument's {}.",
                                         family, importSetup_.instrumentVersion, what);
        log()->error("{}: {}", title, message);
        raise(PacketHandlerAlert(title, message));
        return false;
    };
    if (spectrometer->dynodesDefinition.read().size() != 3) return refuse("gain stage setup");
    if (spectrometer->auxiliaryDefinitions.read().size() != 3) return refuse("auxiliary waveforms");
    if (ruma) {
        if (importSetup_.isBDSEmulator) {
            log()->error("RUMA does not use BSD emulator. Set to false.");
            importSetup_.isBDSEmulator = false;
        }
        if (importSetup_.isADP) {
            log()->error("RUMA does not create ADP packets. Set to false.");
            importSetup_.isADP = false;
        }
    }
    return checkSocket();
}

bool PacketImportViewModel::checkSocket() {
    if (importSetup_.source != PacketImportSetup::Source::socket) return true;
    const auto& socket = importSetup_.socket;
    std::string message;
    if (!socket)
        message = "No socket has been chosen to import from.";
    else if (!socket->address(importSetup_.isOnSite))
        message = fmt::format("The socket \"{}\" has no address.", socket->name);
    else if (!socket->hasValidPort())
        message =
            fmt::format("The port {} of the socket \"{}\" is not between 1 and 65535.", socket->port, socket->name);
    else
        return true;
    log()->error("Invalid CCSDS socket: {}", message);
    raise(PacketHandlerAlert("Invalid CCSDS socket", message));
    return false;
}

void PacketImportViewModel::startImport(Completion completion) {
    if (!checkImportSetup()) return;
    setSelectedTab(Tab::status);
    setIsImporting(true);
    const uint64_t run = ++run_;
    const bool fromSocket = importSetup_.source == PacketImportSetup::Source::socket;
    if (!fromSocket && !rawDataSource_) {
        // No telemetry file: the run ends at once.
        setIsImporting(false);
        return;
    }
    completion_ = std::move(completion);
    TelemetryReading reading;
    try {
        reading =
            fromSocket
                ? TelemetryReading::prepareStream(importSetup_)
                : TelemetryReading::prepare(importSetup_, *rawDataSource_,
                                            [this](const Shardmill::AccountabilityDataProduct& adp) { adp_ = adp; });
    } catch (...) {
        finishImport(run, std::current_exception(), {});
        return;
    }
    setImportProgress(0);
    progressObservation_.cancel();
    extractor_ = std::make_shared<Shardmill::Extractor>(importSetup_.instrument);
    // The fraction reaches the owner in steps of a thousandth and at the end,
    // however often the read publishes it.
    progressObservation_ =
        extractor_->fractionCompletedSubject->sink([weak = weak_from_this(), dispatch = dispatch_, run,
                                                    shown = std::make_shared<double>(0)](const double& fraction) {
            if (fraction < 1 && fraction - *shown < 0.001) return;
            *shown = fraction;
            dispatch([weak, run, fraction] {
                auto self = weak.lock();
                if (self && self->run_ == run && self->isImporting_) self->setImportProgress(fraction);
            });
        });
    // Lines wait in a batch that one task on the owner's thread hands on, in
    // order, before the run's end, which the worker dispatches after them.
    auto batch = std::make_shared<ReportBatch>();
    std::function<void()> handOver = [weak = weak_from_this(), batch] {
        auto self = weak.lock();
        batch->take([&](const std::string& line) {
            if (self) self->reportSubject.send(line);
        });
    };
    Shardmill::ReportHandler report = [dispatch = dispatch_, batch, handOver](const std::string& line) {
        if (batch->add(line)) dispatch(handOver);
    };
    std::future<Shardmill::ExtractionResult> future;
    try {
        future = fromSocket ? reading.startStream(*extractor_, importSetup_, std::move(report))
                            : reading.start(*extractor_, importSetup_, *rawDataSource_,
                                            firstPacketTypes(importSetup_.instrument), std::move(report));
    } catch (...) {
        finishImport(run, std::current_exception(), {});
        return;
    }
    workers_.emplace_back([weak = weak_from_this(), dispatch = dispatch_, extractor = extractor_, run, batch, handOver,
                           future = std::move(future)]() mutable {
        std::exception_ptr error;
        Shardmill::ExtractionResult result;
        while (future.wait_for(ReportBatch::batchInterval) != std::future_status::ready)
            if (batch->flush()) dispatch(handOver);
        try {
            result = future.get();
        } catch (...) {
            error = std::current_exception();
        }
        extractor->join();
        if (batch->flush()) dispatch(handOver);
        dispatch([weak, run, error, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) self->finishImport(run, error, std::move(result));
        });
    });
}

void PacketImportViewModel::finishImport(uint64_t run, std::exception_ptr error, Shardmill::ExtractionResult result) {
    // A cancelled run, or one a later run replaced, ends without a word.
    if (run != run_ || !isImporting_) return;
    progressObservation_.cancel();
    if (error) {
        log()->error("Failed to import CCSDS data! {}", errorText(error));
        raise(PacketHandlerAlert("Failed to import CCSDS data!", error));
        endAccess();
        // A file import has no file to read until one is chosen again.
        if (importSetup_.source == PacketImportSetup::Source::file) setCanImport(false);
        setIsImporting(false);
        completion_ = nullptr;
        return;
    }
    packets_ = std::move(result.packets);
    events_ = std::move(result.events);
    importSetup_.projectName = Support::fileNameWithoutExtension(importSetup_.dataSource).value_or("");
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) {
        // The lists are lent to the result for the call and taken back after
        // it, so that handing them over costs nothing per packet.
        Result handed{importSetup_, std::move(packets_), std::move(events_), catalogs_, adp_};
        completion(handed);
        packets_ = std::move(handed.packets);
        events_ = std::move(handed.events);
    }
    endAccess();
    setIsImporting(false);
}

void PacketImportViewModel::cancelImport() {
    ++run_;
    completion_ = nullptr;
    progressObservation_.cancel();
    if (extractor_) extractor_->requestStop();
    endAccess();
    if (isImporting_) setIsImporting(false);
}

} // namespace PacketHandler
