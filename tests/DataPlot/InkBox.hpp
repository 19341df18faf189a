#pragma once
// The smallest rectangle that holds every pixel of a region of a rendered
// plot for which `ink` holds; nothing when there is none.

#include <QColor>
#include <QImage>
#include <QRect>

#include <optional>

template <typename Ink>
std::optional<QRect> inkBox(const QImage& image, QRect region, Ink&& ink) {
    region &= image.rect();
    std::optional<QRect> box;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (ink(image.pixelColor(x, y))) box = box ? box->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
    return box;
}

// Pixels in which two renders differ.
inline std::optional<QRect> differenceBox(const QImage& a, const QImage& b) {
    std::optional<QRect> box;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box = box ? box->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
    return box;
}
