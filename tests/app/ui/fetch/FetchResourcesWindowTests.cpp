/*
 * Checks the window that fetches resources, the action that dismisses windows by name, and the
 * drawing state of the application icon. The fetch tests go through the shared preference manager,
 * so their fixture clears the keys they touch; the icon tests need no settings and read computed
 * values instead of pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "Support/core/values/UUID.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/application/AppIconView.hpp"
#include "app/ui/application/DismissWindowAction.hpp"
#include "app/ui/fetch/FetchResourcesView.hpp"
#include "app/ui/fetch/FetchResourcesWindow.hpp"

using namespace Corvale;
using Phase = FetchResourcesViewModel::Phase;

namespace {

// The settings of the test program's shared preference manager (in memory),
// cleared for each test.
class FetchWindow : public ::testing::Test {
  protected:
    // The shared manager lives as long as the test program, so a host or a pending flag left by
    // one test would change the next one.
    void SetUp() override {
        for (auto key : {"pendingRessourceUpdate", "resourcesHost", "resourcesCAFile"})
            store().removeValue(key);
    }
    static SettingsStore& store() { return *PreferenceManager::shared().store(); }
    static bool pending() { return PreferenceManager::shared().get(Preferences::pendingRessourceUpdate); }
};

TEST_F(FetchWindow, HeaderFollowsTheOptions) {
    // Without options the header shows all three parts; an options value of 0 turns each of them
    // off and leaves the size at 400 by 200.
    FetchResourcesView all(AppResources{});
    EXPECT_TRUE(all.showsIcon());
    EXPECT_TRUE(all.showsName());
    EXPECT_TRUE(all.showsVersion());
    FetchResourcesView none(AppResources{}, FetchResourcesWindowOptions{0});
    EXPECT_FALSE(none.showsIcon());
    EXPECT_FALSE(none.showsName());
    EXPECT_FALSE(none.showsVersion());
    EXPECT_EQ(all.size(), QSize(400, 200));
}

TEST_F(FetchWindow, ShowingResetsThePhaseAndAFailedFetchOffersOnlyRestart) {
    // No host: the fetch fails. The window owns its action area.
    auto* area = new FetchResourcesView(AppResources{}, FetchResourcesWindowOptions{0});
    FetchResourcesWindow window(area);
    auto& view = *area;
    // Starts from the opposite of what is expected, a failed phase and no pending update, so that
    // the two checks after show can only pass if showing sets both.
    view.model().setPhase(Phase::failing);
    PreferenceManager::shared().set(Preferences::pendingRessourceUpdate, false);
    window.show();
    EXPECT_EQ(view.model().state().phase, Phase::preparing);
    EXPECT_TRUE(pending());
    // The model changes at once, while the view takes over the phase a little later, so the shown
    // phase has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.shownPhase() == Phase::preparing; }));
    EXPECT_TRUE(view.fetchButton()->isVisible());
    QTest::mouseClick(view.fetchButton(), Qt::LeftButton);
    // The failed phase hides the fetch button, which leaves no second attempt from this view.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.shownPhase() == Phase::failing; }));
    EXPECT_FALSE(view.fetchButton()->isVisible());
    EXPECT_EQ(view.model().state().action, "Failed to fetch resources: The source is invalid or not readable.");
    EXPECT_TRUE(pending()) << "only a successful fetch clears it";
    EXPECT_EQ(window.objectName(), "fetchRessources");
    EXPECT_EQ(window.windowTitle(), "Fetch Resources");
}

TEST_F(FetchWindow, TheHostAndCertificatesComeFromTheSettings) {
    // With the key cleared, the host is an empty optional and not an empty string.
    EXPECT_FALSE(FetchResourcesView::appResourcesFromSettings().resourcesHost);
    store().setValue("resourcesHost", "https://resources.example/SpectrumResources");
    store().setValue("resourcesCAFile", "/etc/corvale/ca.pem");
    const auto resources = FetchResourcesView::appResourcesFromSettings();
    EXPECT_EQ(resources.resourcesHost, "https://resources.example/SpectrumResources");
    EXPECT_EQ(resources.resourcesCAFile, std::filesystem::path("/etc/corvale/ca.pem"));
}

TEST_F(FetchWindow, DismissClosesEveryWindowOfTheIdentifier) {
    // The third widget keeps an empty object name and has to stay open through both calls, while
    // the two that share a name must both close.
    QWidget a, b, c;
    a.setObjectName("fetchRessources");
    b.setObjectName("fetchRessources");
    a.show();
    b.show();
    c.show();
    DismissWindowAction dismiss;
    dismiss("nothing");
    EXPECT_TRUE(a.isVisible() && b.isVisible() && c.isVisible());
    dismiss("fetchRessources");
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    EXPECT_TRUE(c.isVisible());
}

TEST(AppIcon, GlowAndShadowBySchemeAndOptions) {
    struct Case {
        uint8_t options;
        bool dark;
        bool glow;
        QColor shadow;
    };
    // The glow needs both its option and the dark scheme. The hover shadow is black, with alpha
    // 0.5 in the dark scheme and 0.333 in the light one, and gives way to the glow: with both
    // options in the dark, the shadow is transparent.
    const std::vector<Case> cases{
        {AppIconOptions::darkGlow, false, false, Qt::transparent},
        {AppIconOptions::darkGlow, true, true, Qt::transparent},
        {AppIconOptions::hoverShadow, true, false, QColor::fromRgbF(0, 0, 0, 0.5f)},
        {AppIconOptions::hoverShadow | AppIconOptions::darkGlow, true, true, Qt::transparent},
        {AppIconOptions::hoverShadow, false, false, QColor::fromRgbF(0, 0, 0, 0.333f)},
    };
    for (const auto& c : cases) {
        AppIconView view(80, {c.options});
        view.setDarkScheme(c.dark);
        EXPECT_EQ(view.drawsGlow(), c.glow) << int(c.options) << c.dark;
        EXPECT_EQ(view.shadowColor(), c.shadow) << int(c.options) << c.dark;
    }
}

TEST(AppIcon, HoverStepsAndRest) {
    AppIconView scaling(80, {AppIconOptions::hoverScale});
    // Only the scaling option is set, so hovering enlarges the icon to 1.05 and must leave
    // rotation and shadow at 0.
    scaling.hover({70, 10});
    EXPECT_DOUBLE_EQ(scaling.scale(), 1.05);
    EXPECT_DOUBLE_EQ(scaling.rotationAngle(), 0);
    EXPECT_DOUBLE_EQ(scaling.shadowRadius(), 0);
    scaling.rest();
    EXPECT_DOUBLE_EQ(scaling.scale(), 1.0);

    AppIconView tilting(80, {AppIconOptions::hoverTilt});
    // The centre of an 80-wide icon is (40, 40), so the pointer is off by (30, 40), a distance of
    // 50. Divided by it, the offset gives the axis (0.6, 0.8), and the effect axis is the same
    // vector turned by a right angle: (-0.8, 0.6).
    tilting.hover({40 + 30, 40 + 40});
    EXPECT_DOUBLE_EQ(tilting.rotationAngle(), 0.05);
    EXPECT_DOUBLE_EQ(tilting.rotationAxis().x(), 0.6);
    EXPECT_DOUBLE_EQ(tilting.rotationAxis().y(), 0.8);
    EXPECT_DOUBLE_EQ(tilting.effectAxis().x(), -0.8);
    EXPECT_DOUBLE_EQ(tilting.effectAxis().y(), 0.6);
    EXPECT_FALSE(tilting.iconTransform().isIdentity());
    tilting.hover({40, 40}); // at the centre: no tilt, a valid transform
    EXPECT_DOUBLE_EQ(tilting.rotationAngle(), 0);
    EXPECT_TRUE(tilting.iconTransform().isInvertible());

    AppIconView shadowed(80, {AppIconOptions::hoverShadow});
    // The shadow radius goes to 8 even with the pointer in the corner, and rest takes it back to
    // 0.
    shadowed.hover({0, 0});
    EXPECT_DOUBLE_EQ(shadowed.shadowRadius(), 8);
    shadowed.rest();
    EXPECT_DOUBLE_EQ(shadowed.shadowRadius(), 0);
}

} // namespace
