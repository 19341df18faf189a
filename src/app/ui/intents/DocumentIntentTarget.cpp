/*
 * Turns a dialog request into a signal and a window request into a call to the window registry,
 * logging both.
 */
#include "app/ui/intents/DocumentIntentTarget.hpp"

#include "Support/core/errors/Logging.hpp"
#include "app/appmodel/WindowRegistry.hpp"

namespace Corvale {

namespace {
// Holds the function, not its result, so the logger is fetched when a message is written.
constexpr auto log = Support::namedLogger<"DocumentIntents">;
} // namespace

void DocumentIntentTarget::presentDialog(PresentedDialog dialog) {
    log()->info("presenting {}", PresentedDialogs::name(dialog));
    emit dialogRequested(dialog);
}

void DocumentIntentTarget::requestOpenWindow(const AnyWindowLocator& locator) {
    log()->info("opening viewer {} for project {}", AppWindows::rawValue(WindowLocators::window(locator)),
                WindowLocators::id(locator).uuidString());
    // A refused request is only logged; nothing here keeps it for another try.
    if (!WindowRegistry::shared().openViewer(locator)) log()->warn("No viewer window can be opened yet");
}

} // namespace Corvale
