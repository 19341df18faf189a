#pragma once
// The delay scheduler of the Qt application: each task runs once, after its
// delay, on the GUI thread's event loop, so that debounced view-model
// deliveries may touch widgets and plots. Tasks still due when the
// application object goes never run. `after` may be called from any thread.

#include <functional>

#include "app/models/DelayScheduler.hpp"

namespace Corvale {

class GuiDelayScheduler final : public DelayScheduler {
  public:
    void after(double seconds, std::function<void()> task) override;
};

} // namespace Corvale
