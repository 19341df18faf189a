#pragma once
// The answer of the statistics route: how many records of each kind the remote
// research database holds, and its events per instrument and per data set
// (maps keyed by UUID, exchanged as arrays alternating key and count).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct HaldenStatisticsDTO {
    int64_t numberOfDatasets = 0;
    int64_t numberOfEvents = 0;
    int64_t numberOfWaveforms = 0;
    int64_t numberOfLines = 0;
    int64_t numberOfOrbits = 0;
    int64_t numberOfProcessing = 0;
    int64_t numberOfInstruments = 0;
    int64_t numberOfWaveformDefinitions = 0;
    int64_t numberOfTargets = 0;
    int64_t numberOfMaterials = 0;
    int64_t numberOfLineTypes = 0;
    int64_t numberOfCompositionTypes = 0;
    std::map<Support::UUID, int64_t> numberOfInstrumentEvents;
    std::map<Support::UUID, int64_t> numberOfDatasetEvents;

    static constexpr auto fields() {
        using R = HaldenStatisticsDTO;
        return std::tuple(
            field("numberOfDatasets", &R::numberOfDatasets), field("numberOfEvents", &R::numberOfEvents),
            field("numberOfWaveforms", &R::numberOfWaveforms), field("numberOfLines", &R::numberOfLines),
            field("numberOfOrbits", &R::numberOfOrbits), field("numberOfProcessing", &R::numberOfProcessing),
            field("numberOfInstruments", &R::numberOfInstruments),
            field("numberOfWaveformDefinitions", &R::numberOfWaveformDefinitions),
            field("numberOfTargets", &R::numberOfTargets), field("numberOfMaterials", &R::numberOfMaterials),
            field("numberOfLineTypes", &R::numberOfLineTypes),
            field("numberOfCompositionTypes", &R::numberOfCompositionTypes),
            field("numberOfInstrumentEvents", &R::numberOfInstrumentEvents),
            field("numberOfDatasetEvents", &R::numberOfDatasetEvents));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenStatisticsDTO>;
