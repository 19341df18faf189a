#pragma once
// The housekeeping value pop-over: a frameless popup at the clicked point
// with the channel's name, the sample's date in the document's format, a
// divider, the value text and, when there is one, the description. It
// closes on a click outside; `closed` tells the window to forget its model.

#include <QFrame>

#include "app/trends/HKValuePopOverModel.hpp"

namespace Corvale {

class TimeSetup;

class HKValuePopOverView : public QFrame {
    Q_OBJECT
  public:
    HKValuePopOverView(const HKValuePopOverModel& model, const TimeSetup& timeSetup, QWidget* parent = nullptr);
  signals:
    void closed();

  protected:
    void hideEvent(QHideEvent* event) override;
};

// Shows a pop-over at a point given as fractions of `host`: to the right of
// the point when `leading`, else to its left.
void showPopOver(QFrame* popOver, QWidget* host, double fractionX, double fractionY, bool leading);

} // namespace Corvale
