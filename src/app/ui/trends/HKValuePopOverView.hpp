#pragma once
// The housekeeping value pop-over: a frameless popup at the clicked point
// with the channel's name, the sample's date in the document's format, a
// divider, the value text and, when there is one, the description.

#include "app/ui/trends/TrendPopOver.hpp"

#include "app/trends/HKValuePopOverModel.hpp"

namespace Corvale {

class TimeSetup;

class HKValuePopOverView : public TrendPopOver {
    Q_OBJECT
  public:
    HKValuePopOverView(const HKValuePopOverModel& model, const TimeSetup& timeSetup, QWidget* parent = nullptr);
};

} // namespace Corvale
