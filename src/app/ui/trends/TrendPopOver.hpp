#pragma once
// The frame of the trend window's pop-overs: a frameless popup that closes
// on a click outside, deletes itself when closed and says so (`closed`), so
// that the window forgets the model it showed.

#include <QFrame>

class QVBoxLayout;

namespace Corvale {

class TrendPopOver : public QFrame {
    Q_OBJECT
  public:
    explicit TrendPopOver(QWidget* parent = nullptr);
    // Shows it at a point given as fractions of `host`: to the right of the
    // point when `leading`, else to its left.
    void showAt(QWidget* host, double fractionX, double fractionY, bool leading);

  signals:
    void closed();

  protected:
    void hideEvent(QHideEvent* event) override;
    QVBoxLayout* layout_;
};

} // namespace Corvale
