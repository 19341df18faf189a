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
#include "app/project/ProjectSource.hpp"
#include "app/project/ProjectStatus.hpp"
#include "app/project/ReferenceStatus.hpp"
#include "app/time/DateFormat.hpp"
#include "app/time/InstrumentTimezone.hpp"
#include "app/time/MissionPhase.hpp"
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
