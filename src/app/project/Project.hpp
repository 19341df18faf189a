#pragma once
// The content of one open document: identity and descriptive texts, the
// instrument clock and time settings, the spectrometer definition it analyses
// with, the SPICE set-up, the imported packets, spectra and event catalogs,
// and the subjects through which the rest of the application learns of
// changes. Held by std::shared_ptr; any thread reads and writes its
// properties, each kept in its own box (Locked: one lock per property, so an
// access never waits for another property or document).
//
// Subjects are made once with the project and never replaced; their sends run
// on the sender's thread, outside any box. The packet store, spectra and
// catalogs are shared objects: `update(from:)` and `copy()` share them, they
// do not copy them.
//
// Stored form: the document keys of Project+Coding.cpp (ProjectCodingKeys);
// properties without a key start at their initial values when read.
//
//   auto project = std::make_shared<Corvale::Project>();
//   project->projectName.write("Run_2031_045_12_30_05");
//   auto watch = project->status->sink([](const Corvale::ProjectStatus& s) { ... });

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "PacketHandler/catalogs/CatalogData.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/framing/AccountabilityDataProduct.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/project/LoadTask.hpp"
#include "app/project/Locked.hpp"
#include "app/project/PacketKinds.hpp"
#include "app/project/ProjectSource.hpp"
#include "app/project/ProjectStatus.hpp"
#include "app/project/ReferenceStatus.hpp"
#include "app/time/DateFormat.hpp"
#include "app/time/InstrumentTimezone.hpp"
#include "app/time/MissionPhase.hpp"
#include "Shardmill/qor/QorFSW.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "spice/setup/SpiceSetup.hpp"

namespace Events {
class Spectrum;
}
namespace Instruments {
class Spectrometer;
}
namespace PacketDecoder {
struct PacketItem;
}

namespace Corvale {

class CommandCache;
class CommandHistory;
class HkCache;
class Resources;
class SpiceDirectorySettings;

class Project {
  public:
    using Status = ProjectStatus;
    using SpectrumPointer = std::shared_ptr<Events::Spectrum>;
    using CatalogPointer = std::shared_ptr<PacketHandler::CatalogData>;
    using PacketItemPointer = std::shared_ptr<const PacketDecoder::PacketItem>;

    // Every property at its initial value; the application's version and build
    // from `applicationVersion()` and `applicationBuild()`.
    Project();
    ~Project();
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // The running application's short version and build number.
    static std::string applicationVersion();
    static std::string applicationBuild();

    Locked<Support::UUID> id;
    Locked<ProjectSource> source{ProjectSource::file};
    Locked<std::optional<std::filesystem::path>> projectURL;
    Locked<std::optional<std::map<std::string, Support::CodingValue>>> fileAttributes;
    Locked<std::string> projectName{"Untitled"};
    Locked<std::string> projectVersion;
    Locked<std::string> projectBuild;
    Locked<Support::Date> projectGenerated;
    Locked<Support::Date> projectLastChanged;
    Locked<InstrumentTimezone> projectTimeZone{InstrumentTimezone::utc};
    Locked<std::string> projectExperimenter;
    Locked<std::string> projectProducer;
    Locked<DateFormat> projectDateFormat{DateFormat::doyShort};
    Locked<std::string> projectDescription;
    Locked<MissionPhase> missionPhase{MissionPhase::development};
    Locked<std::optional<int64_t>> datasetIdentifier;
    Locked<bool> multipleDataSets{false};
    Locked<std::optional<Support::UUID>> dataSetID;
    Locked<std::optional<Support::Date>> instrumentStartTime;
    Locked<double> instrumentLaunchTime{0.0};
    Locked<std::optional<Support::Date>> instrumentClockEpoch;
    Locked<InstrumentTimezone> instrumentClockTimezone{InstrumentTimezone::utc};
    // The definition in use; boxed like the others, so that writes may come from any thread.
    Locked<std::shared_ptr<Instruments::Spectrometer>> spectrometer;
    Locked<std::optional<Support::UUID>> spectrometerUUID;
    Locked<std::string> spectrometerFamily{"TAVO"};
    Locked<int64_t> spectrometerVersion{17};
    // The SPICE set-up; a new subscriber receives the current one.
    const std::shared_ptr<Support::CurrentValueSubject<std::optional<Spice::SpiceSetup>>> spiceSetup;
    Locked<std::optional<int64_t>> fswVersion;
    Locked<std::shared_ptr<PacketHandler::PacketData>> packetData;
    Locked<std::vector<SpectrumPointer>> spectra;
    Locked<std::vector<CatalogPointer>> catalogs;
    Locked<std::optional<Shardmill::AccountabilityDataProduct>> adp;
    const std::shared_ptr<Support::Subject<SpectrumPointer>> newSpectrum;
    const std::shared_ptr<Support::Subject<Status>> status;
    const std::shared_ptr<Support::CurrentValueSubject<PacketItemPointer>> currentPacketItem;
    Locked<std::optional<Support::Date>> trendsViewerFilterStartTime;
    Locked<std::optional<Support::Date>> trendsViewerFilterEndTime;
    // Start greater than end: no data time range known.
    Locked<double> dataStartInstrumentTime{std::numeric_limits<double>::max()};
    Locked<double> dataEndInstrumentTime{0.0};
    const std::shared_ptr<Support::Subject<std::monostate>> reload;
    Locked<bool> isProcessing{false};
    const std::shared_ptr<LoadTask> dataLoadTask;
    Locked<std::vector<Support::Cancellable>> subscriptions;
    // The document's instrument resources, once its packet descriptions are loaded.
    Locked<std::shared_ptr<Resources>> resources;
    // The caches the resources' set-up fills from the packets; made with the
    // project, never stored, never replaced.
    const std::shared_ptr<CommandCache> commands;
    const std::shared_ptr<CommandHistory> commandHistory;
    const std::shared_ptr<HkCache> hk;
    // The kinds of packet in `packetData`, kept until the packets change.
    PacketKindsCache packetKinds;

    // A new project holding this one's content (update(from:) with a new id
    // taken from this one).
    std::shared_ptr<Project> copy() const;
    // Copies another project's content into this one; with `keepIdentifier`
    // this project's id stays. Packet store, spectra and catalogs are shared,
    // the SPICE set-up is sent as a value on this project's subject; the
    // other subjects, caches and the load task stay. Nothing when `source`
    // is this project.
    void update(const Project& source, bool keepIdentifier);
    void update(const Project& source) { update(source, false); }

    // "TAVO" tavo, "QOR" qor, "RUMA" ruma, "HEK" hek (exact text); unknown otherwise.
    Shardmill::InstrumentType instrumentType() const;

    // A reference notice: a changed spectrometer of this project is reloaded
    // (its load error propagates); other notices change nothing.
    void referenceStatusChanged(const ReferenceStatus& status);
    // When `uuid` is that of the spectrometer: sends spectrometerWillChange,
    // reloads its definition from the reference database (by family and
    // version; the load error propagates and nothing more happens), takes
    // its uuid, family and version, sends spectrometerDidChange.
    void reloadSpectrometer(const Support::UUID& uuid);

    // The earliest date of the instrument clock found in the packets and the
    // clock value it stands for: after the first gap of more than 100000 s
    // between neighbouring generation times the time after it, else the first
    // time. Tavo and Ruma with a clock epoch and packets only.
    std::optional<std::pair<Support::Date, double>> instrumentStartFromPackets() const;
    // The data-set identifier of the packets: none and one data set when the
    // packets carry none.
    void assignDatasetIdentifier();

    // ---- Set-up of a loaded or imported project (Project+Setup.cpp) ----

    // The SPICE meta kernel of each instrument.
    using MetaKernels = std::map<Shardmill::InstrumentType, std::filesystem::path>;
    // The flight-software version type of the project's instrument.
    using FlightSoftware = std::variant<Shardmill::TavoFSW, Shardmill::QorFSW, Shardmill::RumaFSW>;

    // Readies the project for viewing, in order: the spectrometer definition
    // from the reference database, the SPICE kernels (flight data of a
    // spectrometer that needs them), the upgrade of older documents, the data
    // time range and the links of catalog events to spectra. The first step
    // that fails ends it with its ProjectError. Needs no display; with
    // `spiceDirectory` the kernel directory is opened from its settings first.
    void setUp(const MetaKernels& metaKernels, SpiceDirectorySettings* spiceDirectory = nullptr);
    // Loads the definition of `spectrometerFamily`:`spectrometerVersion` into
    // `spectrometer` and takes its uuid; `spectrometerDoesNotExist` without one.
    void setUpSpectrometer();
    // For flight data whose spectrometer needs SPICE: a default set-up for
    // Tavo, Qor and Ruma when there is none, then its kernels loaded between
    // spiceDataWillChange and spiceDataDidChange; `spiceError` when they fail.
    void setUpSpice(const MetaKernels& metaKernels, SpiceDirectorySettings* spiceDirectory = nullptr);
    // The range of the generation times of the non-science packets; the
    // empty range (largest double, 0) without such packets.
    void updateDataTimeRange();
    // Links each spectrum to the first processed event of each catalog with
    // its event number: the event takes the spectrum's time and uuid.
    void updateProcessedEvents();

    // The instrument start the packets give (as instrumentStartFromPackets).
    std::optional<std::pair<Support::Date, double>> estimatedInstrumentStart() const;
    // The data time range as dates; none for an empty range, without a clock
    // epoch, or when a conversion fails (logged).
    std::optional<std::array<Support::Date, 2>> dataTimeRangeDates() const;
    // An instrument time as a date: through SPICE when its set-up is loaded,
    // else by the instrument clock; none without a time or a clock epoch.
    // Throws SpiceError.
    std::optional<Support::Date> date(std::optional<double> instrumentTime) const;
    // Through a loaded SPICE set-up only. Throws SpiceError.
    std::optional<double> ephemerisTime(std::optional<double> instrumentTime) const;
    // Tavo: the version of `fswVersion` (version 9 when absent or unknown);
    // Qor: likewise, version 10.0 by default; Ruma: version 9. Hek and
    // unknown instruments have none (`unsupportedInstrumentText` says why).
    std::optional<FlightSoftware> flightSoftware() const;
    // "Instrument HEK not supported".
    static std::string unsupportedInstrumentText(Shardmill::InstrumentType instrument);
    // No spectra and no packets.
    bool isEmpty() const;

    // ---- Upgrade of older documents (Project+Migration.cpp) ----

    // `projectBuild` as a decimal integer; 0 when it is none.
    int64_t buildNumber() const;
    // Builds 1 to 8: packets sorted by generation time and counted, spectra
    // counted; builds 1 to 16: the data-set identifier. Never fails.
    void updateToCurrentVersion();

    // ---- The project set-up dialog's values (Project+Reinit.cpp) ----

    // Copies the edited values of `other` into this project, announcing the
    // change on `status`, and loads SPICE again when the mission phase or the
    // SPICE set-up changed (`spiceError` when that fails).
    void reinit(const Project& other, const MetaKernels& metaKernels, SpiceDirectorySettings* spiceDirectory = nullptr);

    // The document record (Project+Coding.cpp).
    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<Project> decode(const Support::Decoder& decoder);
};

} // namespace Corvale

template <> struct Support::Coding<std::shared_ptr<Corvale::Project>> {
    static void encode(Support::Encoder& encoder, const std::shared_ptr<Corvale::Project>& project) {
        project->encode(encoder);
    }
    static std::shared_ptr<Corvale::Project> decode(const Support::Decoder& decoder) {
        return Corvale::Project::decode(decoder);
    }
};
