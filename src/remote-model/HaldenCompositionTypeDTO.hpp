#pragma once
// The composition-type record of the remote research database: a named class of
// dust composition with a description and a density. Every field is optional.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct HaldenCompositionTypeDTO {
    std::optional<Support::UUID> id;
    std::optional<std::string> name;
    std::optional<std::string> typeDescription;
    std::optional<double> density;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    static constexpr auto fields() {
        using R = HaldenCompositionTypeDTO;
        return std::tuple(field("id", &R::id), field("name", &R::name), field("typeDescription", &R::typeDescription),
                          field("density", &R::density), field("createdAt", &R::createdAt),
                          field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenCompositionTypeDTO>;
