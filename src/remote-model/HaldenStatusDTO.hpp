/*
 * Holds one status reading as a plain aggregate whose fields() list pairs each member with its
 * key. Instrument and event time are plain members, while the identifiers, the instrument-side
 * times and the measured lists may be absent, so readers must test those before use.
 */
#pragma once
// The record of one status reading of an instrument in the remote research
// database: its times, source, state texts, voltages, currents, temperatures,
// operation mode and two flags.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/EventEnumerations.hpp"
#include "remote-model/InstrumentEnumerations.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct HaldenStatusDTO {
    std::optional<Support::UUID> id;
    std::optional<int64_t> orderedID;
    std::optional<Support::UUID> dataSetID;
    // Not optional, unlike the record's own id and its data set: a reading names its instrument
    // even when it has no data set.
    Support::UUID instrumentID;
    Support::Date eventTime;
    std::optional<double> instrumentTime;
    std::optional<double> eventSCLK;
    StatusSource source{};
    // A plain vector has no absent state, so a reading without texts is an empty list.
    std::vector<std::string> states;
    // These three lists can be absent or present but empty, and the two are different values.
    // Nothing here ties their lengths to each other.
    std::optional<std::vector<double>> voltages;
    std::optional<std::vector<double>> currents;
    std::optional<std::vector<double>> temperatures;
    // Starts as undefined, the enumerator with value 0.
    OperationMode operationMode{};
    bool isOn = false;
    bool isSensitive = false;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    static constexpr auto fields() {
        using R = HaldenStatusDTO;
        return std::tuple(field("id", &R::id), field("orderedID", &R::orderedID), field("dataSetID", &R::dataSetID),
                          field("instrumentID", &R::instrumentID), field("eventTime", &R::eventTime),
                          field("instrumentTime", &R::instrumentTime), field("eventSCLK", &R::eventSCLK),
                          field("source", &R::source), field("states", &R::states), field("voltages", &R::voltages),
                          field("currents", &R::currents), field("temperatures", &R::temperatures),
                          field("operationMode", &R::operationMode), field("isOn", &R::isOn),
                          field("isSensitive", &R::isSensitive), field("createdAt", &R::createdAt),
                          field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenStatusDTO>;
