/*
 * Wraps the saving of a spectrometer in notifications and reads the uuid back out of one. The
 * will-change and did-change posts go through one helper that attaches the sender and its uuid, so
 * a receiver can identify the definition from the user info alone.
 */
#include "Instruments/spectrometer/Spectrometer+Notifications.hpp"

#include <vector>

namespace Instruments::SpectrometerNotification {

void post(std::string_view name, const std::shared_ptr<Spectrometer>& spectrometer,
          Support::NotificationCenter& center) {
    Support::Notification notification{std::string(name), spectrometer, {}};
    notification.userInfo.emplace(std::string(uuidKey), spectrometer->uuid.read());
    center.post(notification);
}

void announceSave(const std::shared_ptr<Spectrometer>& spectrometer, const InstrumentChanges& changes,
                  const std::function<void()>& save, Support::NotificationCenter& center) {
    struct Group {
        bool flagged;
        std::string_view will, did;
    };
    // The row order fixes the posting order in both loops, and the flags are copied here, so the
    // two loops agree whatever the save does. With lab and SPICE flagged, three posts precede the
    // save and three follow it.
    const Group groups[] = {
        {changes.sensorDefinitionsDidChange, sensorDefinitionsWillChange, sensorDefinitionsDidChange},
        {changes.labDefinitionsDidChange, labDefinitionsWillChange, labDefinitionsDidChange},
        {changes.auxDefinitionsDidChange, auxDefinitionsWillChange, auxDefinitionsDidChange},
        {changes.spiceDefinitionsDidChange, spiceDefinitionsWillChange, spiceDefinitionsDidChange},
    };
    post(willChange, spectrometer, center);
    for (const auto& group : groups)
        if (group.flagged) post(group.will, spectrometer, center);
    save();
    post(didChange, spectrometer, center);
    for (const auto& group : groups)
        if (group.flagged) post(group.did, spectrometer, center);
}

std::optional<Support::UUID> notificationUUID(const Support::Notification& notification) {
    const auto entry = notification.userInfo.find(std::string(uuidKey));
    if (entry == notification.userInfo.end()) return std::nullopt;
    // The pointer form of any_cast gives null for another type instead of throwing.
    if (const auto* uuid = std::any_cast<Support::UUID>(&entry->second)) return *uuid;
    return std::nullopt;
}

} // namespace Instruments::SpectrometerNotification
