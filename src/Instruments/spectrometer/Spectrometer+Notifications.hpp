#pragma once
// What saving an edited spectrometer announces on the default notification
// centre: the whole definition's will-change, one will-change per changed
// group (sensor, lab, auxiliary, SPICE), the save, and after a successful
// save the did-change notifications in the same order. Each carries the
// definition as sender and its uuid under "UUID".

#include <functional>
#include <memory>
#include <string_view>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/concurrency/NotificationCenter.hpp"

namespace Instruments::SpectrometerNotification {

inline constexpr std::string_view didSendNotification = "com.tarvik.Spectrometer.DidSendNoticiation";
inline constexpr std::string_view willChange = "com.tarvik.Spectrometer.SpectrometerWillChange";
inline constexpr std::string_view didChange = "com.tarvik.Spectrometer.SpectrometerDidChange";
inline constexpr std::string_view listDidChange = "com.tarvik.Spectrometer.SpectrometerListDidChange";
inline constexpr std::string_view sensorDefinitionsWillChange =
    "com.tarvik.Spectrometer.SpectrometerSensorDefinitionsWillChange";
inline constexpr std::string_view sensorDefinitionsDidChange =
    "com.tarvik.Spectrometer.SpectrometerSensorDefinitionsDidChange";
inline constexpr std::string_view labDefinitionsWillChange = "com.tarvik.Spectrometer.SpectrometerLabDefinitionsWillChange";
inline constexpr std::string_view labDefinitionsDidChange = "com.tarvik.Spectrometer.SpectrometerLabDefinitionsDidChange";
inline constexpr std::string_view auxDefinitionsWillChange = "com.tarvik.Spectrometer.SpectrometerAuxDefinitionsWillChange";
inline constexpr std::string_view auxDefinitionsDidChange = "com.tarvik.Spectrometer.SpectrometerAuxDefinitionsDidChange";
inline constexpr std::string_view spiceDefinitionsWillChange =
    "com.tarvik.Spectrometer.SpectrometerSpiceDefinitionsWillChange";
inline constexpr std::string_view spiceDefinitionsDidChange =
    "com.tarvik.Spectrometer.SpectrometerSpiceDefinitionsDidChange";
inline constexpr std::string_view uuidKey = "UUID";

// The groups an edit touched.
struct InstrumentChanges {
    bool sensorDefinitionsDidChange = false;
    bool electrodeDefinitionsDidChange = false;
    bool labDefinitionsDidChange = false;
    bool auxDefinitionsDidChange = false;
    bool spiceDefinitionsDidChange = false;
    bool artefactDefinitionsDidChange = false;
};

void post(std::string_view name, const std::shared_ptr<Spectrometer>& spectrometer,
          Support::NotificationCenter& center = Support::NotificationCenter::defaultCenter());

// Posts the will-change notifications, runs `save` and, when it returns
// without throwing, the did-change notifications; a failed save's error goes
// to the caller and no did-change is posted.
void announceSave(const std::shared_ptr<Spectrometer>& spectrometer, const InstrumentChanges& changes,
                  const std::function<void()>& save,
                  Support::NotificationCenter& center = Support::NotificationCenter::defaultCenter());

// The uuid of a notification's "UUID" entry; none when missing or not a uuid.
std::optional<Support::UUID> notificationUUID(const Support::Notification& notification);

} // namespace Instruments::SpectrometerNotification
