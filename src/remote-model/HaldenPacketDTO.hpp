#pragma once
// The record of one telemetry packet in the remote research database: identity,
// data set (both "dataSetID" and "datasetIdentifier"), instrument family,
// primary header values, generation time on the instrument clock (s) and in
// UTC, the data bytes compressed with `compression` (see PayloadCodec.hpp) and
// five type flags.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/CompressionAlgorithm.hpp"
#include "remote-model/EventEnumerations.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct HaldenPacketDTO {
    std::optional<Support::UUID> id;
    std::optional<int64_t> orderedID;
    std::optional<Support::UUID> dataSetID;
    std::optional<int64_t> datasetIdentifier;
    Support::UUID instrumentID;
    int64_t apid = 0;
    int64_t sequenceCount = 0;
    CCSDSSequenceFlag sequenceFlag{};
    int64_t length = 0;
    double packetGenerationTime = 0;
    Support::Date packetGenerationUTCTime;
    std::optional<Support::Data> data;
    CompressionAlgorithm compression{};
    bool isScienceData = false;
    bool isCatalogData = false;
    bool isStatusData = false;
    bool isMemoryData = false;
    bool isLog = false;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    static constexpr auto fields() {
        using R = HaldenPacketDTO;
        return std::tuple(field("id", &R::id), field("orderedID", &R::orderedID), field("dataSetID", &R::dataSetID),
                          field("datasetIdentifier", &R::datasetIdentifier), field("instrumentID", &R::instrumentID),
                          field("apid", &R::apid), field("sequenceCount", &R::sequenceCount),
                          field("sequenceFlag", &R::sequenceFlag), field("length", &R::length),
                          field("packetGenerationTime", &R::packetGenerationTime),
                          field("packetGenerationUTCTime", &R::packetGenerationUTCTime), field("data", &R::data),
                          field("compression", &R::compression), field("isScienceData", &R::isScienceData),
                          field("isCatalogData", &R::isCatalogData), field("isStatusData", &R::isStatusData),
                          field("isMemoryData", &R::isMemoryData), field("isLog", &R::isLog),
                          field("createdAt", &R::createdAt), field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenPacketDTO>;
