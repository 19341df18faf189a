#pragma once
// The material record of the remote research database: a named material with
// its provenance, density (kg/m³) and coating (thickness in m); the data-set
// record nests it as the projectile material.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct HaldenMaterialDTO {
    std::optional<Support::UUID> id;
    std::string name;
    std::string material;
    std::optional<std::string> batch;
    std::optional<std::string> sample;
    std::optional<std::string> producer;
    std::optional<Support::Date> produced;
    std::optional<double> density;
    bool isCoated = false;
    std::optional<std::string> coating;
    std::optional<double> coatingThickness;
    std::optional<double> coatingDensity;
    std::optional<std::string> note;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    static constexpr auto fields() {
        using R = HaldenMaterialDTO;
        return std::tuple(
            field("id", &R::id), field("name", &R::name), field("material", &R::material), field("batch", &R::batch),
            field("sample", &R::sample), field("producer", &R::producer), field("produced", &R::produced),
            field("density", &R::density), field("isCoated", &R::isCoated), field("coating", &R::coating),
            field("coatingThickness", &R::coatingThickness), field("coatingDensity", &R::coatingDensity),
            field("note", &R::note), field("createdAt", &R::createdAt), field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenMaterialDTO>;
