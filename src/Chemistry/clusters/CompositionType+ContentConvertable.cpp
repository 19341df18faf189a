/*
 * Converts composition types to and from the remote model's transfer object, carrying only UUID,
 * name, description and density, so other fields do not survive a round trip.
 */
#include "Chemistry/clusters/CompositionType.hpp"
#include "remote-model/HaldenCompositionTypeDTO.hpp"

namespace Chemistry {

HaldenModels::HaldenCompositionTypeDTO CompositionType::content() const {
    HaldenModels::HaldenCompositionTypeDTO dto;
    dto.id = uuid;
    dto.name = name;
    dto.typeDescription = typeDescription;
    dto.density = double(density);
    return dto;
}

CompositionType CompositionType::fromDTO(const HaldenModels::HaldenCompositionTypeDTO& dto) {
    CompositionType t;
    t.uuid = dto.id.value_or(Support::UUID());
    t.name = dto.name.value_or("");
    // The number and the colour below are fixed values, not taken from the transfer object.
    t.typeId = -1;
    t.typeDescription = dto.typeDescription.value_or("");
    t.density = static_cast<float>(dto.density.value_or(0));
    t.color = Color::SystemColor::red;
    return t;
}

} // namespace Chemistry
