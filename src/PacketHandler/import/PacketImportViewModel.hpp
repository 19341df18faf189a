#pragma once
// The model behind one import window: the set-up being edited with its
// forwarding properties, the versions stored for the chosen instrument, the
// reference lists, access to the chosen telemetry file, the packet
// definitions of the set-up's flight software, the flags and progress of an
// import, the alert to show and the report lines of the running import.
//
// Owned through a shared pointer and used on its owner's thread only (the
// window's GUI thread). Work that takes long (the packet definitions, the
// extraction) runs on worker threads; its results come back through
// `dispatch`, which runs a function on the owner's thread, in the order given.
// Every observed property announces its change on `objectWillChange` before it
// changes.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "PacketDecoder/decoding/PacketItem.hpp"
#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketHandler/catalogs/CatalogData.hpp"
#include "PacketHandler/import/PacketHandlerAlert.hpp"
#include "PacketHandler/import/PacketImportSetup.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Shardmill/framing/AccountabilityDataProduct.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"

namespace PacketHandler {

class PacketImportViewModel : public std::enable_shared_from_this<PacketImportViewModel> {
  public:
    enum class Tab { packets, instrument, reference, status };
    // What `objectWillChange` announces.
    enum class Property {
        importSetup,
        selectedTab,
        instrumentStartTime,
        canImport,
        isImporting,
        importProgress,
        presentAlert
    };

    struct Reference {
        std::string name;
        Support::UUID identifier;
    };
    using References = std::vector<Reference>;

    // Runs a function on the owner's thread, later, in the order of the calls.
    using Dispatch = std::function<void(std::function<void()>)>;

    // What an import hands to the window's completion.
    struct Result {
        PacketImportSetup setup;
        std::vector<Shardmill::PacketPointer> packets;
        std::vector<Shardmill::InstrumentEventContentPointer> events;
        std::vector<CatalogData> catalogs;
        std::optional<Shardmill::AccountabilityDataProduct> adp;
    };
    // Called with the result, which holds the model's packets and events for
    // the call (`packets()` and `events()` are empty until it returns). A
    // completion may move them out; the model then keeps none.
    using Completion = std::function<void(Result&)>;

    // The packet definitions of one flight-software version, read on a worker
    // thread; each throws the PacketDecoderError of its load.
    using DefinitionVersion = std::variant<Shardmill::TavoFSW, Shardmill::RumaFSW>;
    struct DefinitionLoads {
        std::function<PacketDecoder::PacketItemTypes(Shardmill::InstrumentType, DefinitionVersion)> types;
        std::function<PacketDecoder::PacketItemStates(Shardmill::InstrumentType, DefinitionVersion)> states;
        std::function<PacketDecoder::ContentDictionary(Shardmill::InstrumentType, DefinitionVersion,
                                                       const PacketDecoder::PacketItemTypes&)>
            content;
        std::function<PacketDecoder::PacketItemConverters(Shardmill::InstrumentType, DefinitionVersion)> converters;
        // The definitions the packet definitions store reads.
        static DefinitionLoads store();
    };

    static std::shared_ptr<PacketImportViewModel> make(PacketImportSetup setup, References lineCatalogs,
                                                       References spectrumTemplates,
                                                       References compositionTypesCatalogs, References targets,
                                                       Dispatch dispatch,
                                                       DefinitionLoads loads = DefinitionLoads::store());
    ~PacketImportViewModel();
    PacketImportViewModel(const PacketImportViewModel&) = delete;
    PacketImportViewModel& operator=(const PacketImportViewModel&) = delete;

    Support::Subject<Property> objectWillChange;
    // The report lines of the import, in the order the extractor wrote them.
    Support::Subject<std::string> reportSubject;

    // ---- stored state ----
    const PacketImportSetup& importSetup() const { return importSetup_; }
    PacketImportSetup& mutableImportSetup() { return importSetup_; }
    Tab selectedTab() const { return selectedTab_; }
    void setSelectedTab(Tab tab);
    const std::vector<int64_t>& instrumentVersions() const { return instrumentVersions_; }
    Support::Date instrumentStartTime() const { return instrumentStartTime_; }
    void setInstrumentStartTime(Support::Date date);
    const std::optional<std::filesystem::path>& rawDataSource() const { return rawDataSource_; }
    bool canImport() const { return canImport_; }
    bool isImporting() const { return isImporting_; }
    double importProgress() const { return importProgress_; }
    bool presentAlert() const { return presentAlert_; }
    const std::optional<PacketHandlerAlert>& alert() const { return alert_; }
    // The window's "OK": lowers the flag and clears the alert.
    void dismissAlert();
    const References& lineCatalogs() const { return lineCatalogs_; }
    const References& spectrumTemplates() const { return spectrumTemplates_; }
    const References& compositionTypesCatalogs() const { return compositionTypesCatalogs_; }
    const References& targets() const { return targets_; }
    const std::vector<Shardmill::PacketPointer>& packets() const { return packets_; }
    const std::vector<Shardmill::InstrumentEventContentPointer>& events() const { return events_; }
    const std::vector<CatalogData>& catalogs() const { return catalogs_; }
    const std::optional<Shardmill::AccountabilityDataProduct>& adp() const { return adp_; }
    const PacketDecoder::PacketItemTypes& typesDictionary() const { return typesDictionary_; }
    const PacketDecoder::PacketItemStates& statesDictionary() const { return statesDictionary_; }
    const PacketDecoder::ContentDictionary& packetDictionary() const { return packetDictionary_; }
    const PacketDecoder::PacketItemConverters& converterDictionary() const { return converterDictionary_; }
    const PacketDecoder::PacketItems& catalogItems() const { return catalogItems_; }

    // ---- forwarding properties of the set-up ----
    Shardmill::InstrumentType instrument() const { return importSetup_.instrument; }
    void setInstrument(Shardmill::InstrumentType instrument);
    int64_t instrumentVersion() const { return importSetup_.instrumentVersion; }
    void setInstrumentVersion(int64_t version);
    // The family's text of the flight software ("FSW version 9").
    std::string fswVersion() const;
    void setFswVersion(const std::string& text);
    MissionPhase missionPhase() const { return importSetup_.missionPhase; }
    void setMissionPhase(MissionPhase phase);
    bool isSFDUWrapped() const { return importSetup_.isSFDUWrapped; }
    void setIsSFDUWrapped(bool value);
    bool hasUmsHeader() const { return importSetup_.hasUmsHeader; }
    void setHasUmsHeader(bool value);
    bool isBDSEmulator() const { return importSetup_.isBDSEmulator; }
    void setIsBDSEmulator(bool value);
    bool isADP() const { return importSetup_.isADP; }
    void setIsADP(bool value);
    Support::Date instrumentEpoch() const { return importSetup_.instrumentEpoch; }
    void setInstrumentEpoch(Support::Date date);
    InstrumentTimezone instrumentTimezone() const { return importSetup_.instrumentTimezone; }
    void setInstrumentTimezone(InstrumentTimezone zone);
    void setMetaKernel(std::optional<std::filesystem::path> metaKernel);
    // The file names without their extensions; "" without a file.
    std::string dataSourceName() const;
    std::string metaKernelName() const;
    // The chosen entry's name (the first entry's when none matches; "" for an
    // empty list); writing a name chooses the first entry of that name, or none.
    std::string lineCatalogName() const;
    void setLineCatalogName(const std::string& name);
    std::string spectrumTemplateName() const;
    void setSpectrumTemplateName(const std::string& name);
    std::string compositionTypesCatalogName() const;
    void setCompositionTypesCatalogName(const std::string& name);
    std::string targetName() const;
    void setTargetName(const std::string& name);
    // Whether one of the four reference lists has an entry.
    bool hasReferences() const;

    // ---- operations ----
    // When the window is shown: the stored versions of the set-up's family,
    // the packets tab, and access to the chosen file.
    void loadInstrumentVersions();
    void updateInstrument(Shardmill::InstrumentType instrument);
    // The file chosen in the open panel; none does nothing.
    void setSourceFile(const std::optional<std::filesystem::path>& file);
    void accessSourceFile();
    // Hands one report line to `reportSubject` on the owner's thread; from any thread.
    void report(const std::string& line);

    // Loads the packet definitions of the set-up's instrument and flight
    // software on a worker thread; of overlapping loads the latest call's
    // results are kept.
    void loadPacketDefinitions();
    // The Import button: checks the set-up and starts the run, which calls
    // `completion` once, on the owner's thread, when the file has been read
    // (for a socket import: when the server has closed the connection).
    void startImport(Completion completion);
    // Whether the set-up can be imported: the instrument's stored definition
    // has three gain stages and three auxiliary waveforms, and the family is
    // Tavo or Ruma. Raises the alert when not.
    bool checkImportSetup();
    // A socket import's socket has an address to connect to and a TCP port;
    // raises the alert when not. True for a file import.
    bool checkSocket();
    // Stops the running import: its result is dropped and its completion not
    // called; access to the file ends.
    void cancelImport();
    // Waits until the worker threads have ended; what they found is then
    // waiting on `dispatch`.
    void join();

    // A stored version's text as a number: an optional sign and digits that
    // fit a signed 64-bit integer; none for anything else.
    static std::optional<int64_t> versionNumber(const std::string& text);

  private:
    PacketImportViewModel(PacketImportSetup setup, References lineCatalogs, References spectrumTemplates,
                          References compositionTypesCatalogs, References targets, Dispatch dispatch,
                          DefinitionLoads loads);

    void announce(Property property) { objectWillChange.send(property); }
    void raise(PacketHandlerAlert alert);
    // The versions of the family, or false after the failure was handled.
    bool loadVersions(Shardmill::InstrumentType instrument, bool updating);
    void setVersion(int64_t version);
    void setCanImport(bool value);
    void setIsImporting(bool value);
    void setImportProgress(double value);
    void endAccess();
    void finishImport(uint64_t run, std::exception_ptr error, Shardmill::ExtractionResult result);

    PacketImportSetup importSetup_;
    Tab selectedTab_ = Tab::packets;
    std::vector<int64_t> instrumentVersions_;
    Support::Date instrumentStartTime_;
    std::optional<std::filesystem::path> rawDataSource_;
    bool canImport_ = false;
    bool isImporting_ = false;
    double importProgress_ = 0;
    bool presentAlert_ = false;
    std::optional<PacketHandlerAlert> alert_;
    References lineCatalogs_;
    References spectrumTemplates_;
    References compositionTypesCatalogs_;
    References targets_;
    std::vector<Shardmill::PacketPointer> packets_;
    std::vector<Shardmill::InstrumentEventContentPointer> events_;
    std::vector<CatalogData> catalogs_;
    std::optional<Shardmill::AccountabilityDataProduct> adp_;
    PacketDecoder::PacketItemTypes typesDictionary_;
    PacketDecoder::PacketItemStates statesDictionary_;
    PacketDecoder::ContentDictionary packetDictionary_;
    PacketDecoder::PacketItemConverters converterDictionary_;
    PacketDecoder::PacketItems catalogItems_;

    Dispatch dispatch_;
    DefinitionLoads loads_;
    // Counts the definition loads; a load's results are kept only while it is the latest.
    uint64_t definitionLoad_ = 0;
    // Counts the runs; a run's result is taken only while it is the latest
    // and not cancelled.
    uint64_t run_ = 0;
    Completion completion_;
    std::shared_ptr<Shardmill::Extractor> extractor_;
    Support::Cancellable progressObservation_;
    std::vector<std::jthread> workers_;
};

} // namespace PacketHandler
