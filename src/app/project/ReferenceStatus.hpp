#pragma once
// The notice that a reference item (a chemistry catalogue or a spectrometer
// definition and its parts) has changed or is about to: the case and the
// identifier of the item. The application model makes it from the instrument
// definitions' notifications and hands it to every open project.

#include <optional>
#include <string_view>

#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct ReferenceStatus {
    enum class Case {
        lineCatalogWillChange,
        lineCatalogDidChange,
        clusterCatalogWillChange,
        clusterCatalogDidChange,
        spectrumTemplateWillChange,
        spectrumTemplateDidChange,
        compositionTypeCatalogWillChange,
        compositionTypeCatalogDidChange,
        targetWillChange,
        targetDidChange,
        spectrometerWillChange,
        spectrometerDidChange,
        labDefinitionsWillChange,
        labDefinitionsDidChange,
        auxDefinitionsWillChange,
        auxDefinitionsDidChange,
        sensorDefinitionsWillChange,
        sensorDefinitionsDidChange,
        spiceDefinitionsWillChange,
        spiceDefinitionsDidChange,
    };

    Case status;
    Support::UUID id;

    // The notice a spectrometer notification stands for: its name and the
    // "UUID" entry of its user info; none for another name or no identifier.
    static std::optional<ReferenceStatus> fromNotification(std::string_view name,
                                                           const std::optional<Support::UUID>& uuid);

    friend bool operator==(const ReferenceStatus&, const ReferenceStatus&) = default;
};

} // namespace Corvale
