#pragma once
// The command pop-over: a frameless popup at the clicked point with the
// command's alias (its name when the alias is missing or empty), its date,
// and, when it has a description (also an empty one), an inset divider and
// the description in a small font.

#include "app/ui/trends/TrendPopOver.hpp"

#include "app/trends/CommandPopOverModel.hpp"

namespace Corvale {

class TimeSetup;

class CommandPopOverView : public TrendPopOver {
    Q_OBJECT
  public:
    CommandPopOverView(const CommandPopOverModel& model, const TimeSetup& timeSetup, QWidget* parent = nullptr);
};

} // namespace Corvale
