/*
 * Translates a spectrometer notification into a reference status by looking its name up in a fixed
 * table and attaching the item's identifier. It keeps no state beyond the constant table.
 */
#include "app/project/ReferenceStatus.hpp"

#include <array>
#include <utility>

namespace Corvale {

// The catalogue, template and target cases are not in the table, so this function yields
// spectrometer and definition cases only. Names must match in full, including upper and lower
// case.
std::optional<ReferenceStatus> ReferenceStatus::fromNotification(std::string_view name,
                                                                 const std::optional<Support::UUID>& uuid) {
    static constexpr std::array<std::pair<std::string_view, Case>, 10> names{{
        {"com.tarvik.Spectrometer.SpectrometerWillChange", Case::spectrometerWillChange},
        {"com.tarvik.Spectrometer.SpectrometerDidChange", Case::spectrometerDidChange},
        {"com.tarvik.Spectrometer.SpectrometerLabDefinitionsWillChange", Case::labDefinitionsWillChange},
        {"com.tarvik.Spectrometer.SpectrometerLabDefinitionsDidChange", Case::labDefinitionsDidChange},
        {"com.tarvik.Spectrometer.SpectrometerAuxDefinitionsWillChange", Case::auxDefinitionsWillChange},
        {"com.tarvik.Spectrometer.SpectrometerAuxDefinitionsDidChange", Case::auxDefinitionsDidChange},
        {"com.tarvik.Spectrometer.SpectrometerSensorDefinitionsWillChange", Case::sensorDefinitionsWillChange},
        {"com.tarvik.Spectrometer.SpectrometerSensorDefinitionsDidChange", Case::sensorDefinitionsDidChange},
        {"com.tarvik.Spectrometer.SpectrometerSpiceDefinitionsWillChange", Case::spiceDefinitionsWillChange},
        {"com.tarvik.Spectrometer.SpectrometerSpiceDefinitionsDidChange", Case::spiceDefinitionsDidChange},
    }};
    // Checked before the search because each status carries an identifier; a known name without
    // one gives no status.
    if (!uuid) return std::nullopt;
    for (const auto& [text, status] : names)
        if (text == name) return ReferenceStatus{status, *uuid};
    return std::nullopt;
}

} // namespace Corvale
