#pragma once
// A square badge: a square with rounded corners (radius a quarter of its
// side) filled with a gradient of its colour, carrying a white symbol or a
// short text, or an image on the window's material, with a soft shadow
// below. The settings window draws its page icons with it at 20 points.
//
//   auto* icon = ViewKit::FeatureIcon::symbol("gear", QColor("#8e8e93"), 20, parent);

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>
#include <variant>

namespace ViewKit {

class FeatureIcon : public QWidget {
    Q_OBJECT
  public:
    struct Symbol {
        QString name;
    };
    struct Text {
        QString text;
        std::optional<QColor> textColor; // absent: the primary text colour
    };
    using IconContent = std::variant<Symbol, Text, QImage>;

    // An absent colour is the accent colour; an image badge uses no colour.
    FeatureIcon(IconContent content, std::optional<QColor> color, double size, QWidget* parent = nullptr);
    static FeatureIcon* symbol(const QString& name, std::optional<QColor> color, double size, QWidget* parent = nullptr);

    const IconContent& content() const { return content_; }
    double iconSize() const { return size_; }
    // Geometry that follows from the size.
    double cornerRadius() const { return size_ * 0.25; }
    double symbolPadding() const { return size_ * 0.125; }
    double textPointSize() const { return size_ * 0.65; }
    double shadowRadius() const { return size_ / 40; }
    // The badge's colour now: the given one or the palette's accent colour.
    QColor badgeColor() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    IconContent content_;
    std::optional<QColor> color_;
    double size_;
};

} // namespace ViewKit
