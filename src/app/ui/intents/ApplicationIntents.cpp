/*
 * Acts on open-window intents itself and fits document windows with a dispatcher for the rest. The
 * service calls the observer set up in the constructor, which opens the window and then takes the
 * intent. Attaching can be repeated freely, because a window that already has a dispatcher is left
 * alone.
 */
#include "app/ui/intents/ApplicationIntents.hpp"

#include "app/appmodel/AppWindows.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/intents/DocumentIntentDispatcher.hpp"
#include "app/ui/intents/DocumentIntentTarget.hpp"
#include "app/ui/loading/MainView.hpp"

namespace Corvale {

ApplicationIntents::ApplicationIntents(AppIntentService& service, QObject* parent)
    : QObject(parent), service_(service) {
    service_.observe(this, [this](const std::optional<HandledIntent>& value) {
        if (!value) return;
        const auto* open = std::get_if<OpenWindowIntent>(&value->intent);
        if (!open) return;
        // Copied because on the first call the value refers to the service's slot itself, which
        // may change while the window opens.
        const auto id = value->id;
        // An intent without a window type opens nothing but is still taken, so it does not stay
        // pending.
        if (open->type) AppWindows::open(WindowTypes::window(*open->type));
        service_.take(id);
    });
}

void ApplicationIntents::attach(DocumentController& documents) {
    const auto attachAll = [this, &documents] {
        for (auto* window : documents.windows())
            attach(*window, service_);
    };
    connect(&documents, &DocumentController::windowsChanged, this, attachAll);
    attachAll();
}

void ApplicationIntents::attach(DocumentWindow& window, AppIntentService& service) {
    if (window.findChild<DocumentIntentDispatcher*>(QString(), Qt::FindDirectChildrenOnly)) return;
    const QPointer<DocumentWindow> owner(&window);
    // The window owns the target as its child, so the shared_ptr below gets a deleter that does
    // nothing; a normal one would delete it twice.
    auto* target = new DocumentIntentTarget(&window);
    // The constructor already tries the pending intent, so the target must exist first.
    auto* dispatcher = new DocumentIntentDispatcher(
        service,
        [owner]() -> std::optional<Support::UUID> {
            // Only a loaded window takes intents: before that its project is
            // not yet the one its file holds.
            if (!owner || !owner->mainView() || !owner->mainView()->isLoaded()) return std::nullopt;
            return owner->document()->project()->id.read();
        },
        std::shared_ptr<IntentTarget>(target, [](IntentTarget*) {}), &window);
    if (auto* view = window.mainView())
        connect(view, &MainView::loadingStateChanged, dispatcher, [dispatcher] { dispatcher->redispatch(); });
}

} // namespace Corvale
