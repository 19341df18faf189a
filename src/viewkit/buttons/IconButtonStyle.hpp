#pragma once
// The style of the small borderless buttons whose labels are symbols, for
// every window of the application: the account list's "+" and "−", the
// SPICE set-up's kernel buttons, the trend composer's remove button. The
// symbol is drawn in the secondary label colour (the accent colour when the
// button stands for a switched-on state, then also in its filled variant),
// darker or brighter while pressed, at half opacity while its window is in
// the background, and, as every disabled control, dimmed while disabled. A
// value; it makes one IconButton per button.
//
//   auto* remove = ViewKit::IconButtonStyle{false, font, QSize(24, 24)}.makeBody("minus", parent);

#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QSize>

namespace ViewKit {

class IconButton;

struct IconButtonStyle {
    using IconButton = ViewKit::IconButton;

    // Shows the active state (accent colour, filled symbol); absent is false.
    std::optional<bool> isActive;
    // The label's font; absent is the system font at 14.5 points, regular weight.
    std::optional<QFont> font;
    // A fixed frame, all of which takes clicks; absent sizes the button by its label.
    std::optional<QSize> size;

    // A button drawing the symbol of this name ("plus", "minus", or any
    // name the kit's symbols know) in this style.
    IconButton* makeBody(const QString& symbolName, QWidget* parent = nullptr) const;

    // The font of a style without one.
    static QFont defaultFont();
};

// One button drawn in an IconButtonStyle. The whole frame takes clicks, not
// only the strokes of the glyph.
class IconButton : public QAbstractButton {
    Q_OBJECT
  public:
    IconButton(QString symbolName, bool isActive, QFont font, std::optional<QSize> size, QWidget* parent = nullptr);

    bool isActive() const { return isActive_; }
    // The symbol drawn: its filled variant (".fill") when active.
    QString symbolName() const;
    // The colour of the symbol before the pressed brightness change: the
    // accent colour when active, else the secondary label colour (the
    // window text at half strength).
    QColor foreground() const;
    // The brightness change: none while not pressed; while pressed +0.5 in a
    // dark scheme, else -0.25 when active and -0.75 when not.
    static double brightness(bool pressed, bool isActive, bool darkScheme);
    double brightness() const;
    // The colour the symbol is drawn in now.
    QColor drawnColor() const;
    // 0.5 while the window is not the active one, 1 otherwise; halved again
    // while the button is disabled.
    double opacity() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

  private:
    bool darkScheme() const;

    QString symbol_;
    bool isActive_;
    std::optional<QSize> size_;
};

} // namespace ViewKit
