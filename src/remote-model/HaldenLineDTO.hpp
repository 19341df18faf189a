/*
 * Represents a single spectral line as a flat value whose link to its event is an id, so the line
 * does not own or point to its parent. Peak time, quality, shape model and the four state flags
 * exist in every line, and the remaining measurements and fit results may be absent. The static
 * fields() table connects each member to its key for the coder that is instantiated in a separate
 * source file. Filling a line is left to its users, as the struct computes and checks nothing.
 */
#pragma once
// The record of one spectral line of an event in the remote research database:
// its links, flags, peak, quality and line-shape fit. It travels in an event
// record's "lines".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/EventEnumerations.hpp"
#include "remote-model/KeyedRecord.hpp"
#include "remote-model/ModelEnumerations.hpp"

namespace HaldenModels {

// Copies are independent, because every member is held by value. Default initialisers cover the
// flags and peak time, so a fresh line starts unlocked, not ignored and at time 0.
struct HaldenLineDTO {
    std::optional<Support::UUID> id;
    // Required even when the line sits inside an event's own list, where the event's id is
    // optional. The struct does not compare the two ids, so code that moves a line to another
    // event has to update this one.
    Support::UUID eventID;
    std::optional<Support::UUID> lineTypeID;
    bool isReferenceLine = false;
    bool isTriggerLine = false;
    bool isLocked = false;
    bool isIgnored = false;
    // A value of 0 may be just the default, since this time has no absent state. The time of
    // flight after it is optional and can tell missing from 0.
    double timeAtPeak = 0;
    std::optional<double> timeOfFlightAtPeak;
    std::optional<std::vector<double>> timesAtFWHM;
    std::optional<double> massAtPeak;
    std::optional<double> amplitude;
    std::optional<double> height;
    std::optional<double> massResolution;
    Quality quality{};
    std::optional<double> s2n;
    std::optional<bool> isClipped;
    LineShapeModel shapeModel{};
    // The parameters and their sigmas are separate optional arrays, so one may be present without
    // the other or differ in length. Check both sizes before pairing elements by index.
    std::optional<std::vector<double>> shapeFitParameter;
    std::optional<std::vector<double>> shapeFitParameterSigma;
    std::optional<std::string> shapeFitParameterInfo;
    std::optional<std::vector<double>> area;
    std::optional<std::vector<double>> shapeTimeRange;
    std::optional<double> shapeFitChi2;
    std::optional<std::vector<double>> abundance;
    std::optional<std::vector<double>> ringingRange;
    std::optional<std::vector<double>> ringingFitParameters;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    // Yields the key table for any line without needing one. The function body sees the complete
    // struct, so it may name members regardless of where they are declared.
    static constexpr auto fields() {
        using R = HaldenLineDTO;
        // Each pointer carries its member's exact type, so turning a plain double into an optional
        // changes the tuple type as well, and the coder has to be recompiled with it. The 29
        // entries follow the 29 members in order.
        return std::tuple(field("id", &R::id), field("eventID", &R::eventID), field("lineTypeID", &R::lineTypeID),
                          field("isReferenceLine", &R::isReferenceLine), field("isTriggerLine", &R::isTriggerLine),
                          field("isLocked", &R::isLocked), field("isIgnored", &R::isIgnored),
                          field("timeAtPeak", &R::timeAtPeak), field("timeOfFlightAtPeak", &R::timeOfFlightAtPeak),
                          field("timesAtFWHM", &R::timesAtFWHM), field("massAtPeak", &R::massAtPeak),
                          field("amplitude", &R::amplitude), field("height", &R::height),
                          field("massResolution", &R::massResolution), field("quality", &R::quality),
                          field("s2n", &R::s2n), field("isClipped", &R::isClipped), field("shapeModel", &R::shapeModel),
                          field("shapeFitParameter", &R::shapeFitParameter),
                          field("shapeFitParameterSigma", &R::shapeFitParameterSigma),
                          field("shapeFitParameterInfo", &R::shapeFitParameterInfo), field("area", &R::area),
                          field("shapeTimeRange", &R::shapeTimeRange), field("shapeFitChi2", &R::shapeFitChi2),
                          field("abundance", &R::abundance), field("ringingRange", &R::ringingRange),
                          field("ringingFitParameters", &R::ringingFitParameters), field("createdAt", &R::createdAt),
                          field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenLineDTO>;
