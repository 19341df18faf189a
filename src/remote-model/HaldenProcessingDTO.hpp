/*
 * Keeps one set of classification values as a plain aggregate and, in fields(), ties each member
 * to the text key it is coded under. The record checks nothing: any mix of set and unset values is
 * a valid object.
 */
#pragma once
// The machine-learning classification results the remote research database
// keeps with one event; it travels only inside an event record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct HaldenProcessingDTO {
    std::optional<Support::UUID> id;
    // The type is a double like the numbered values below, not an integer or an enumeration, so
    // compare it with care. Each of these values is optional on its own, which keeps a missing
    // result distinct from a result of 0.0.
    std::optional<double> mlType;
    std::optional<double> mlType0;
    std::optional<double> mlType1;
    std::optional<double> mlType2;
    std::optional<double> mlType3;
    std::optional<double> mlType4;
    std::optional<double> mlType5;
    std::optional<double> mlType6;
    bool isMlReference = false;
    std::optional<Support::UUID> userTypeID;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    static constexpr auto fields() {
        using R = HaldenProcessingDTO;
        // A member added above has no key until it is also listed here.
        return std::tuple(field("id", &R::id), field("mlType", &R::mlType), field("mlType0", &R::mlType0),
                          field("mlType1", &R::mlType1), field("mlType2", &R::mlType2), field("mlType3", &R::mlType3),
                          field("mlType4", &R::mlType4), field("mlType5", &R::mlType5), field("mlType6", &R::mlType6),
                          field("isMlReference", &R::isMlReference), field("userTypeID", &R::userTypeID),
                          field("createdAt", &R::createdAt), field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenProcessingDTO>;
