#pragma once
// The application's icon at a given size, with the effects its options switch
// on: a soft-light glow 21.312 points below the icon in dark mode, and while
// the pointer is over it an enlargement to 1.05, a tilt towards the pointer
// (one thousandth of a radian per point of distance, drawn as a perspective
// QTransform) and a drop shadow of radius 8. Leaving puts everything back.

#include <optional>

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include "app/ui/application/AppIconOptions.hpp"

namespace Corvale {

class AppIconView : public QWidget {
    Q_OBJECT
  public:
    explicit AppIconView(double size, AppIconOptions options = AppIconOptions::standard(), QWidget* parent = nullptr);

    // Dark when the palette's window colour is dark, unless set.
    void setDarkScheme(bool dark);
    bool isDarkScheme() const;

    double scale() const { return scale_; }
    double rotationAngle() const { return rotationAngle_; }
    QPointF rotationAxis() const { return rotationAxis_; }
    double shadowRadius() const { return shadowRadius_; }
    // The axis the tilt turns about: (-y, x) of the pointer direction.
    QPointF effectAxis() const { return {-rotationAxis_.y(), rotationAxis_.x()}; }
    QColor shadowColor() const;
    bool drawsGlow() const;
    // The transform of the icon about its centre (scale, then the tilt).
    QTransform iconTransform() const;

    // The pointer at a point of the icon's own coordinates; the pointer gone.
    void hover(QPointF location);
    void rest();

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QPixmap icon() const;

    double size_;
    AppIconOptions options_;
    std::optional<bool> dark_;
    double scale_ = 1.0;
    double rotationAngle_ = 0;
    QPointF rotationAxis_{0, 0};
    double shadowRadius_ = 0;
};

} // namespace Corvale
