#pragma once
// What a document window's view model offers the intent dispatcher: present
// one of its dialogs, open a viewer window for a locator. The dispatcher
// calls them on the GUI thread, after it has answered.

#include "app/appmodel/WindowLocator.hpp"
#include "app/intents/PresentedDialog.hpp"

namespace Corvale {

class IntentTarget {
  public:
    virtual ~IntentTarget() = default;
    virtual void presentDialog(PresentedDialog dialog) = 0;
    virtual void requestOpenWindow(const AnyWindowLocator& locator) = 0;
};

} // namespace Corvale
