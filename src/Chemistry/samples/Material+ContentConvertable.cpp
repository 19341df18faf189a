/*
 * Converts materials to and from the records of the remote database, bringing measurements to
 * fixed units on the way out and attaching the same units on the way in. The creation and update
 * dates are read from a record but not written to one, so a round trip through content() loses
 * them.
 */
#include "Chemistry/samples/Material.hpp"

#include "Chemistry/catalogs/RemoteRecordConversion.hpp"
#include "remote-model/HaldenMaterialDTO.hpp"

namespace Chemistry {

using namespace RemoteRecords;
using CustomUnits::UnitDensity;
using CustomUnits::UnitLength;

HaldenModels::HaldenMaterialDTO Material::content() const {
    HaldenModels::HaldenMaterialDTO dto;
    dto.id = id_;
    dto.name = name;
    dto.material = material;
    dto.batch = batch;
    dto.sample = sample;
    dto.producer = producer;
    dto.produced = produced;
    dto.density = valueIn(density(), UnitDensity::kilogramsPerCubicMeter());
    dto.isCoated = isCoated;
    dto.coating = coating;
    dto.coatingThickness = valueIn(coatingThickness(), UnitLength::meters());
    dto.coatingDensity = valueIn(coatingDensity(), UnitDensity::kilogramsPerCubicMeter());
    dto.note = note;
    return dto;
}

std::optional<HaldenModels::HaldenMaterialDTO> Material::dto(const std::optional<Material>& material) {
    if (!material) return std::nullopt;
    return material->content();
}

// A record without an id gets a fresh one at each conversion. Since materials are equal by id
// alone, converting such a record twice gives two unequal materials.
Material::Material(const HaldenModels::HaldenMaterialDTO& dto)
    : Material(dto.id.value_or(Support::UUID()), dto.name, dto.material, dto.batch, dto.sample, dto.producer,
               dto.produced, measurement(dto.density, UnitDensity::kilogramsPerCubicMeter()), dto.isCoated,
               dto.coating, measurement(dto.coatingThickness, UnitLength::meters()),
               measurement(dto.coatingDensity, UnitDensity::kilogramsPerCubicMeter()), dto.note, dto.createdAt,
               dto.updatedAt) {}

std::optional<Material> Material::fromDTO(const std::optional<HaldenModels::HaldenMaterialDTO>& dto) {
    if (!dto) return std::nullopt;
    return Material(*dto);
}

} // namespace Chemistry
