#pragma once
// The style of small icon buttons whose labels are symbols (the kernel list
// buttons of the SPICE set-up, and other windows' tool buttons): the symbol
// drawn as a tinted glyph without a bezel, darker or brighter while pressed,
// at half opacity while its window is in the background. A value; it makes
// one `IconButtonStyle::IconButton` per button.
//
//   auto* add = ViewKit::IconButtonStyle().makeButton("plus.square", parent);

#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QSize>

namespace ViewKit {

class IconButtonStyle {
  public:
    // Shows the active state (accent colour, filled symbol); absent is false.
    std::optional<bool> isActive;
    // The label's font; absent is the system font at 14.5 points.
    std::optional<QFont> font;
    // A fixed frame; absent sizes the button by its label.
    std::optional<QSize> size;

    class IconButton;
    IconButton* makeButton(const QString& symbolName, QWidget* parent = nullptr) const;

    // The font of a style without one.
    static QFont defaultFont();
};

// One button drawn in an IconButtonStyle. The whole frame takes clicks, not
// only the strokes of the glyph.
class IconButtonStyle::IconButton : public QAbstractButton {
    Q_OBJECT
  public:
    IconButton(const QString& symbolName, bool isActive, QFont font, std::optional<QSize> size,
               QWidget* parent = nullptr);

    bool isActiveStyle() const { return isActive_; }
    const QFont& labelFont() const { return font_; }
    // The symbol drawn: the name, with ".fill" while active.
    QString shownSymbol() const;
    // The glyph's colour now: accent when active, else the secondary text
    // colour, with the pressed brightness change.
    QColor labelColor() const;
    // The brightness added while pressed: +0.5 in a dark palette; in a light
    // one -0.25 when active and -0.75 when not; 0 when not pressed.
    double brightness() const;
    // 0.5 while the window is not the active one, else 1.
    double opacity() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

  private:
    QString symbolName_;
    bool isActive_;
    QFont font_;
    std::optional<QSize> size_;
};

} // namespace ViewKit
