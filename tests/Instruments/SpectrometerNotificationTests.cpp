/*
 * Tests the notifications sent around a save. A caller hands over the groups that changed and a
 * save function; the general and group announcements of the coming change go out first, then the
 * save runs, then the matching announcements that it happened. If the save throws, the second half
 * is not sent. Observers read the uuid of the spectrometer from the notification and get nothing
 * if it is absent or unreadable.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Instruments/spectrometer/Spectrometer+Notifications.hpp"

using namespace Instruments;
namespace N = Instruments::SpectrometerNotification;

namespace {

// Collects names and uuids in the order they arrive. The callbacks capture this, so a recorder
// must not be copied or moved once built, and its observers must not outlive it.
struct Recorder {
    explicit Recorder(Support::NotificationCenter& center) {
        for (auto name : {N::willChange, N::didChange, N::sensorDefinitionsWillChange, N::sensorDefinitionsDidChange,
                          N::labDefinitionsWillChange, N::labDefinitionsDidChange, N::auxDefinitionsWillChange,
                          N::auxDefinitionsDidChange, N::spiceDefinitionsWillChange, N::spiceDefinitionsDidChange})
            tokens.push_back(center.addObserver(std::string(name), nullptr, [this](const Support::Notification& n) {
                // Cuts the common prefix by its length, which keeps the expected lists below
                // short.
                names.push_back(n.name.substr(std::string("com.tarvik.Spectrometer.").size()));
                uuids.push_back(N::notificationUUID(n));
            }));
    }
    std::vector<Support::NotificationCenter::Token> tokens;
    std::vector<std::string> names;
    std::vector<std::optional<Support::UUID>> uuids;
};

} // namespace

TEST(SpectrometerNotifications, OrderOverTheGroupFlags) {
    auto center = Support::NotificationCenter::make();
    auto s = Spectrometer::make();
    struct Case {
        N::InstrumentChanges changes;
        bool fails;
        std::vector<std::string> expected;
    };
    N::InstrumentChanges all{true, true, true, true, true, true};
    N::InstrumentChanges electrodesOnly;
    // Electrode and artefact changes have no notification of their own, so these two flags give
    // just the general pair.
    electrodesOnly.electrodeDefinitionsDidChange = true;
    electrodesOnly.artefactDefinitionsDidChange = true;
    N::InstrumentChanges aux;
    aux.auxDefinitionsDidChange = true;
    const Case cases[] = {
        {{}, false, {"SpectrometerWillChange", "SpectrometerDidChange"}},
        {electrodesOnly, false, {"SpectrometerWillChange", "SpectrometerDidChange"}},
        {all, false,
         {"SpectrometerWillChange", "SpectrometerSensorDefinitionsWillChange", "SpectrometerLabDefinitionsWillChange",
          "SpectrometerAuxDefinitionsWillChange", "SpectrometerSpiceDefinitionsWillChange", "SpectrometerDidChange",
          "SpectrometerSensorDefinitionsDidChange", "SpectrometerLabDefinitionsDidChange",
          "SpectrometerAuxDefinitionsDidChange", "SpectrometerSpiceDefinitionsDidChange"}},
        {aux, true, {"SpectrometerWillChange", "SpectrometerAuxDefinitionsWillChange"}},
    };
    for (const auto& c : cases) {
        // A new recorder for each case starts with empty lists, so no names carry over from the
        // case before.
        Recorder recorder(*center);
        const auto save = [&] {
            if (c.fails) throw std::runtime_error("save failed");
        };
        // The exception of the save must reach the caller unchanged. In this case the recorder has
        // heard both "will" notifications and no "did", which shows that the save runs between the
        // two halves.
        if (c.fails)
            EXPECT_THROW(N::announceSave(s, c.changes, save, *center), std::runtime_error);
        else
            N::announceSave(s, c.changes, save, *center);
        EXPECT_EQ(recorder.names, c.expected);
        for (const auto& uuid : recorder.uuids) EXPECT_EQ(uuid, s->uuid.read());
    }
    EXPECT_EQ(N::didSendNotification, "com.tarvik.Spectrometer.DidSendNoticiation");
}

TEST(SpectrometerNotifications, ObserverIgnoresNotificationsWithoutUUID) {
    Support::Notification bare{std::string(N::didChange), nullptr, {}};
    EXPECT_FALSE(N::notificationUUID(bare));
    // Text that does not parse as a uuid is treated like a missing one and does not throw.
    bare.userInfo.emplace("UUID", std::string("not a uuid"));
    EXPECT_FALSE(N::notificationUUID(bare));
    // A removed observer hears nothing more.
    auto center = Support::NotificationCenter::make();
    int heard = 0;
    auto token = center->addObserver("x", nullptr, [&](const Support::Notification&) { ++heard; });
    // Delivery has to happen within post, as the counter is read without waiting.
    center->post({"x", nullptr, {}});
    token.cancel();
    center->post({"x", nullptr, {}});
    EXPECT_EQ(heard, 1);
}
