#include <gtest/gtest.h>

#include <QImage>

#include "viewkit/style/FeatureIcon.hpp"

using ViewKit::FeatureIcon;

TEST(FeatureIcon, GeometryFollowsTheSize) {
    FeatureIcon icon(FeatureIcon::Symbol{"gear"}, std::nullopt, 20);
    EXPECT_EQ(icon.size(), QSize(20, 20));
    EXPECT_DOUBLE_EQ(icon.cornerRadius(), 5);
    EXPECT_DOUBLE_EQ(icon.symbolPadding(), 2.5);
    EXPECT_DOUBLE_EQ(icon.textPointSize(), 13);
    EXPECT_DOUBLE_EQ(icon.shadowRadius(), 0.5);
    // Without a colour the badge is in the accent colour.
    EXPECT_EQ(icon.badgeColor(), icon.palette().color(QPalette::Highlight));
}

TEST(FeatureIcon, PaintsColourGradientOrMaterial) {
    const QColor red(220, 30, 30);
    // The middle of a text badge is the badge colour (the text is small).
    FeatureIcon text(FeatureIcon::Text{"", std::nullopt}, red, 80);
    const QImage textImage = text.grab().toImage();
    const QColor middle = textImage.pixelColor(40, 60);
    EXPECT_GT(middle.red(), 180);
    EXPECT_LT(middle.green(), 90);
    // The corners are cut away: the window shows there.
    EXPECT_EQ(textImage.pixelColor(0, 0).rgb(), text.palette().color(QPalette::Window).rgb());

    // An image badge draws the material behind a transparent image, whatever its colour.
    QImage clear(10, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    FeatureIcon image(clear, red, 80);
    const QColor behind = image.grab().toImage().pixelColor(40, 40);
    EXPECT_LT(std::abs(behind.red() - behind.green()), 40);
}
