#pragma once
// A frame that shows one widget clipped to a rectangle with rounded corners
// (radius 8) and outlined 1 pixel wide in the palette's separator colour.

#include <QFrame>

namespace Corvale {

class RoundedContainer : public QFrame {
  public:
    static constexpr int cornerRadius = 8;

    explicit RoundedContainer(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* content_;
};

} // namespace Corvale
