#pragma once
// The look of the small symbol buttons below the account list: a symbol in
// the secondary label colour (the accent colour when active, then also its
// filled variant), darkened while pressed in a light scheme and brightened in
// a dark one, at half opacity while its window is not active.

#include <QAbstractButton>
#include <QFont>
#include <QSize>

#include <optional>

namespace HaldenUI {

class IconButton;

struct IconButtonStyle {
    std::optional<bool> isActive;
    std::optional<QFont> font;  // default: the system font at 14.5 points
    std::optional<QSize> size;  // default: the symbol's own size

    // A button drawing the symbol of this name ("plus", "minus", or any name
    // the view kit's symbols know) in this style.
    IconButton* makeBody(const QString& symbol, QWidget* parent = nullptr) const;
};

class IconButton : public QAbstractButton {
    Q_OBJECT

  public:
    IconButton(QString symbol, bool isActive, QFont font, std::optional<QSize> size, QWidget* parent = nullptr);

    bool isActive() const { return isActive_; }
    // The symbol drawn: its filled variant when active.
    QString symbolName() const;
    // The colour of the symbol before the pressed brightness change.
    QColor foreground() const;
    // The brightness change: none while not pressed; while pressed +0.5 in a
    // dark scheme, else -0.25 when active and -0.75 when not.
    static double brightness(bool pressed, bool isActive, bool darkScheme);
    // 0.5 while the window's controls are inactive, 1 otherwise; halved again
    // while the button is disabled.
    double opacity() const;
    // The colour the symbol is drawn in now.
    QColor drawnColor() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool darkScheme() const;

    QString symbol_;
    bool isActive_;
    std::optional<QSize> size_;
};

} // namespace HaldenUI
