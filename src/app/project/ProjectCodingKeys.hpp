/*
 * Ties each document key to a text and an integer through one shared order: the enumerator's
 * position indexes the name array and is also the number handed out. Both lookups are constexpr
 * and keep no state. The writer in ProjectFile.cpp uses the texts to find the packetData and
 * spectra entries in the outline it encodes.
 */
#pragma once
// The keys of the project document, each with its position as integer value.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Corvale {

enum class ProjectCodingKeys {
    id,
    projectName,
    projectVersion,
    projectBuild,
    projectGenerated,
    projectLastChanged,
    projectTimeZone,
    projectDateFormat,
    projectExperimenter,
    projectProducer,
    projectDescription,
    datasetIdentifier,
    instrumentClockEpoch,
    instrumentClockTimezone,
    spiceMetaKernel,
    articulationKernel,
    spectrometerUUID,
    spectrometerFamily,
    spectrometerVersion,
    fswVersion,
    packetData,
    trendsViewerFilterStartTime,
    trendsViewerFilterEndTime,
    instrumentStartTime,
    spectra,
    catalogs,
    missionPhase,
    instrumentLaunchTime,
    multipleDataSets,
    dataSetID,
    source,
    adp,
    spiceSetup,
};

// Must keep the enum's order, since name() indexes it unchecked: packetData has position 20, so
// entry 20 has to be "packetData". One name too few still compiles and leaves the last entry
// empty.
inline constexpr std::array<std::string_view, 33> projectCodingKeyNames{
    "id",
    "projectName",
    "projectVersion",
    "projectBuild",
    "projectGenerated",
    "projectLastChanged",
    "projectTimeZone",
    "projectDateFormat",
    "projectExperimenter",
    "projectProducer",
    "projectDescription",
    "datasetIdentifier",
    "instrumentClockEpoch",
    "instrumentClockTimezone",
    "spiceMetaKernel",
    "articulationKernel",
    "spectrometerUUID",
    "spectrometerFamily",
    "spectrometerVersion",
    "fswVersion",
    "packetData",
    "trendsViewerFilterStartTime",
    "trendsViewerFilterEndTime",
    "instrumentStartTime",
    "spectra",
    "catalogs",
    "missionPhase",
    "instrumentLaunchTime",
    "multipleDataSets",
    "dataSetID",
    "source",
    "adp",
    "spiceSetup",
};

// The key's text, its case name.
constexpr std::string_view name(ProjectCodingKeys key) { return projectCodingKeyNames[size_t(key)]; }
// Inserting a key anywhere but at the end shifts the number of each key after it.
constexpr int64_t intValue(ProjectCodingKeys key) { return int64_t(key); }

} // namespace Corvale
