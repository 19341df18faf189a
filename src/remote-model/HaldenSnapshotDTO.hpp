#pragma once
// One snapshot of an instrument's state in the remote research database: the
// values as taken and as corrected, its times and where it was taken from.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/EventEnumerations.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct HaldenSnapshotDTO {
    std::optional<Support::UUID> id;
    std::optional<int64_t> orderedID;
    std::optional<Support::UUID> dataSetID;
    Support::UUID instrumentID;
    Support::Date eventTime;
    std::optional<double> instrumentTime;
    std::optional<double> eventSCLK;
    std::vector<int64_t> snapshot;
    std::vector<int64_t> snapshotCorrected;
    SnapshotSource source{};
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    static constexpr auto fields() {
        using R = HaldenSnapshotDTO;
        return std::tuple(field("id", &R::id), field("orderedID", &R::orderedID), field("dataSetID", &R::dataSetID),
                          field("instrumentID", &R::instrumentID), field("eventTime", &R::eventTime),
                          field("instrumentTime", &R::instrumentTime), field("eventSCLK", &R::eventSCLK),
                          field("snapshot", &R::snapshot), field("snapshotCorrected", &R::snapshotCorrected),
                          field("source", &R::source), field("createdAt", &R::createdAt),
                          field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenSnapshotDTO>;
