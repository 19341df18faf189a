// The project document: one keyed record under the keys of
// ProjectCodingKeys. Every optional value is written with its key, holding
// null when absent; the keys "spiceMetaKernel" and "articulationKernel" of
// older documents are read into a SPICE set-up and never written.
#include <string>
#include <type_traits>

#include "app/project/Project+Coding.hpp"
#include "app/project/Project+Spectra.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectCodingKeys.hpp"

namespace Corvale {

namespace {

using K = ProjectCodingKeys;

// Older documents kept their kernels under "spiceMetaKernel" and
// "articulationKernel", written for the Qor host's kernels.
constexpr Spice::SpiceObject::Case legacySpacecraft = Spice::SpiceObject::qorHost;

// The branch is picked at compile time from the property's type, so a property that becomes
// optional changes its encoding without a change at the call. Both branches write the key, so the
// set of keys in the record does not depend on which values are present.
template <typename T> void put(Support::KeyedEncodingContainer& c, K key, const T& value) {
    if constexpr (Support::isOptional<T>)
        c.encodeOrNil(name(key), value);
    else
        c.encode(name(key), value);
}

// The null marker stands for no value, which a required key may not hold. A
// required text is never written as null, so there the marker's spelling is
// the text itself: a project named or described "$null" opens again.
template <typename T> T required(const Support::KeyedDecodingContainer& c, K key) {
    // A missing key does not enter this branch and is left to the decode call below. Only a key
    // that is present and null is turned into the error here, whose path is the container's own
    // path with this key added, so that the report names the exact property.
    if (!std::is_same_v<T, std::string> && c.contains(name(key)) && c.decodeNil(name(key))) {
        throw Support::DecodingError::valueNotFound(
            "Value", {c.codingPath().appending(Support::CodingKey(name(key))),
                      "Expected a value for the key " + std::string(name(key)) + " but found null instead."});
    }
    return c.decode<T>(name(key));
}

// The caller picks what stands in for no value: some add value_or with a default, while others
// pass the empty optional on to the project.
template <typename T> std::optional<T> optional(const Support::KeyedDecodingContainer& c, K key) {
    return c.decodeIfPresent<T>(name(key));
}

// A missing key and a stored null both mean no kernel, and both must be tested before decoding,
// because the file URL decoder is meant to see only a present value. Documents written by
// encodeRecord lack these two keys altogether.
std::optional<std::filesystem::path> legacyKernel(const Support::KeyedDecodingContainer& c, K key) {
    if (!c.contains(name(key)) || c.decodeNil(name(key))) return std::nullopt;
    return c.withDecoder(name(key), [](const Support::Decoder& d) { return Spice::decodeFileURL(d); });
}

// The record; with `outline`, the spectra as an empty array and the packet
// store as null (see encodeRecordOutline).
void encodeRecord(const Project& project, Support::Encoder& encoder, bool outline) {
    // Each read() takes only that property's own lock, so the record is gathered value by value
    // and not under one lock for the whole project. A change made by another thread meanwhile
    // shows in the keys still to be written.
    auto c = encoder.keyedContainer();
    // This is the number of keys written below, the same with and without the outline: 28 through
    // put, plus packetData, spectra and catalogs. A new key should raise it.
    c.reserve(31);
    put(c, K::id, project.id.read());
    put(c, K::projectName, project.projectName.read());
    put(c, K::projectVersion, project.projectVersion.read());
    put(c, K::projectBuild, project.projectBuild.read());
    put(c, K::projectGenerated, project.projectGenerated.read());
    put(c, K::projectLastChanged, project.projectLastChanged.read());
    put(c, K::projectTimeZone, project.projectTimeZone.read());
    put(c, K::projectDateFormat, project.projectDateFormat.read());
    put(c, K::projectExperimenter, project.projectExperimenter.read());
    put(c, K::projectProducer, project.projectProducer.read());
    put(c, K::projectDescription, project.projectDescription.read());
    put(c, K::datasetIdentifier, project.datasetIdentifier.read());
    put(c, K::missionPhase, project.missionPhase.read());
    put(c, K::multipleDataSets, project.multipleDataSets.read());
    put(c, K::dataSetID, project.dataSetID.read());
    put(c, K::instrumentStartTime, project.instrumentStartTime.read());
    put(c, K::instrumentLaunchTime, project.instrumentLaunchTime.read());
    put(c, K::instrumentClockEpoch, project.instrumentClockEpoch.read());
    put(c, K::instrumentClockTimezone, project.instrumentClockTimezone.read());
    // The SPICE set-up is held in an object with value() and send() instead of a box with read()
    // and write(), so its current value is taken here and decode puts it back with send.
    put(c, K::spiceSetup, project.spiceSetup->value());
    put(c, K::spectrometerUUID, project.spectrometerUUID.read());
    put(c, K::spectrometerFamily, project.spectrometerFamily.read());
    put(c, K::spectrometerVersion, project.spectrometerVersion.read());
    // With the outline the pointer is null, so it takes the same branch as a project that has no
    // store, and the key is still written. The local pointer also keeps the store alive while it
    // is encoded, even if the project is given another one.
    if (const auto store = outline ? nullptr : project.packetData.read())
        c.withEncoder(name(K::packetData), [&](Support::Encoder& e) { store->encode(e); });
    else
        c.encodeNil(name(K::packetData));
    put(c, K::fswVersion, project.fswVersion.read());
    // Opening the nested container is enough to write the key; nothing is added to it, which
    // leaves the array empty.
    if (outline)
        c.nestedUnkeyedContainer(name(K::spectra));
    else
        c.withEncoder(name(K::spectra), [&](Support::Encoder& e) { encodeSpectra(e, project.spectra.read()); });
    {
        // The list is copied once, so the reserved count and the elements written agree even when
        // the property is replaced meanwhile. Each pointer is dereferenced, so the list must hold
        // no null.
        const auto list = project.catalogs.read();
        auto array = c.nestedUnkeyedContainer(name(K::catalogs));
        array.reserve(list.size());
        for (const auto& catalog : list)
            array.encode(*catalog);
    }
    put(c, K::adp, project.adp.read());
    put(c, K::trendsViewerFilterStartTime, project.trendsViewerFilterStartTime.read());
    put(c, K::trendsViewerFilterEndTime, project.trendsViewerFilterEndTime.read());
    put(c, K::source, project.source.read());
}

} // namespace

void Project::encode(Support::Encoder& encoder) const { encodeRecord(*this, encoder, false); }

void encodeRecordOutline(const Project& project, Support::Encoder& encoder) { encodeRecord(project, encoder, true); }

// Reads every key into a local first and makes the project only after the last one, so a key that
// throws leaves no half-filled project behind. The keys are read in a fixed order, and the first
// one that fails decides the error the caller sees.
std::shared_ptr<Project> Project::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto decodedID = required<Support::UUID>(c, K::id);
    const auto decodedSource = optional<ProjectSource>(c, K::source).value_or(ProjectSource::file);
    // The trailing underscore matters: a local called name would hide the function name(key),
    // which is still called further down.
    auto name_ = required<std::string>(c, K::projectName);
    auto version = required<std::string>(c, K::projectVersion);
    auto build = required<std::string>(c, K::projectBuild);
    const auto generated = required<Support::Date>(c, K::projectGenerated);
    const auto lastChanged = required<Support::Date>(c, K::projectLastChanged);
    const auto timeZone = required<InstrumentTimezone>(c, K::projectTimeZone);
    const auto dateFormat = required<DateFormat>(c, K::projectDateFormat);
    auto experimenter = required<std::string>(c, K::projectExperimenter);
    auto producer = required<std::string>(c, K::projectProducer);
    auto description = required<std::string>(c, K::projectDescription);
    const auto datasetID = optional<int64_t>(c, K::datasetIdentifier);
    // Where no value is stored, this falls back to false, the mission phase below to development
    // and the launch time to 0.0, while the start time and the clock epoch stay empty.
    const auto multiple = optional<bool>(c, K::multipleDataSets).value_or(false);
    const auto dataSetRecord = optional<Support::UUID>(c, K::dataSetID);
    const auto phase = optional<MissionPhase>(c, K::missionPhase).value_or(MissionPhase::development);
    const auto startTime = optional<Support::Date>(c, K::instrumentStartTime);
    const auto launchTime = optional<double>(c, K::instrumentLaunchTime).value_or(0.0);
    const auto clockEpoch = optional<Support::Date>(c, K::instrumentClockEpoch);
    const auto clockTimeZone = required<InstrumentTimezone>(c, K::instrumentClockTimezone);
    // Both older kernels are read here in any case, but they count only at the end, when
    // spiceSetup turns out to hold nothing.
    const auto metaKernel = legacyKernel(c, K::spiceMetaKernel);
    const auto articulation = legacyKernel(c, K::articulationKernel);
    auto setup = optional<Spice::SpiceSetup>(c, K::spiceSetup);
    const auto spectrometerID = optional<Support::UUID>(c, K::spectrometerUUID);
    auto family = required<std::string>(c, K::spectrometerFamily);
    const auto familyVersion = required<int64_t>(c, K::spectrometerVersion);
    std::shared_ptr<PacketHandler::PacketData> store;
    // A missing key and the null written for a project without packets both leave the store
    // pointer null, so code that uses the project must expect that.
    if (c.contains(name(K::packetData)) && !c.decodeNil(name(K::packetData)))
        store = c.withDecoder(name(K::packetData),
                              [](const Support::Decoder& d) { return PacketHandler::PacketData::decode(d); });
    const auto fsw = optional<int64_t>(c, K::fswVersion);
    std::vector<SpectrumPointer> decodedSpectra;
    // Missing or null spectra give an empty list instead of an error, and the catalogs below are
    // treated the same way.
    if (c.contains(name(K::spectra)) && !c.decodeNil(name(K::spectra)))
        decodedSpectra = c.withDecoder(name(K::spectra), [](const Support::Decoder& d) { return decodeSpectra(d); });
    std::vector<CatalogPointer> decodedCatalogs;
    if (c.contains(name(K::catalogs)) && !c.decodeNil(name(K::catalogs))) {
        auto array = c.nestedUnkeyedContainer(name(K::catalogs));
        decodedCatalogs.reserve(array.count());
        // Each catalog is decoded as a value and moved into its own shared object, the form the
        // project's list holds. The count serves only to reserve room; isAtEnd ends the loop.
        while (!array.isAtEnd())
            decodedCatalogs.push_back(
                std::make_shared<PacketHandler::CatalogData>(array.decode<PacketHandler::CatalogData>()));
    }
    auto decodedADP = optional<Shardmill::AccountabilityDataProduct>(c, K::adp);
    const auto filterStart = optional<Support::Date>(c, K::trendsViewerFilterStartTime);
    const auto filterEnd = optional<Support::Date>(c, K::trendsViewerFilterEndTime);

    // The stored id replaces the one of the new project. The spectrometer object and the data
    // start and end times are not in the record, so they keep what a new project has. A property
    // added to the record needs a put above, a read before this line and a write after it.
    auto project = std::make_shared<Project>();
    project->id.write(decodedID);
    project->source.write(decodedSource);
    project->projectName.write(std::move(name_));
    project->projectVersion.write(std::move(version));
    project->projectBuild.write(std::move(build));
    project->projectGenerated.write(generated);
    project->projectLastChanged.write(lastChanged);
    project->projectTimeZone.write(timeZone);
    project->projectDateFormat.write(dateFormat);
    project->projectExperimenter.write(std::move(experimenter));
    project->projectProducer.write(std::move(producer));
    project->projectDescription.write(std::move(description));
    project->datasetIdentifier.write(datasetID);
    project->multipleDataSets.write(multiple);
    project->dataSetID.write(dataSetRecord);
    project->missionPhase.write(phase);
    project->instrumentStartTime.write(startTime);
    project->instrumentLaunchTime.write(launchTime);
    project->instrumentClockEpoch.write(clockEpoch);
    project->instrumentClockTimezone.write(clockTimeZone);
    project->spectrometerUUID.write(spectrometerID);
    project->spectrometerFamily.write(std::move(family));
    project->spectrometerVersion.write(familyVersion);
    project->packetData.write(std::move(store));
    project->fswVersion.write(fsw);
    project->spectra.write(std::move(decodedSpectra));
    project->catalogs.write(std::move(decodedCatalogs));
    project->adp.write(std::move(decodedADP));
    project->trendsViewerFilterStartTime.write(filterStart);
    project->trendsViewerFilterEndTime.write(filterEnd);
    // A stored set-up wins over the older keys. With only a meta kernel the set-up is made from
    // that one, and with both kernels from the two together; an articulation kernel without a meta
    // kernel is dropped.
    if (!setup && metaKernel) {
        setup = articulation
                    ? Spice::SpiceSetup::withArticulationAndMetaKernel(legacySpacecraft, articulation, metaKernel)
                    : Spice::SpiceSetup::withMetaKernel(legacySpacecraft, metaKernel);
    }
    // Without a set-up nothing is sent, and the project keeps the value it was made with.
    if (setup) project->spiceSetup->send(*setup);
    return project;
}

} // namespace Corvale
