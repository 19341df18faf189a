/*
 * Offers each value from the service to IntentDispatch for this window's project, and takes the
 * intent only when that accepts it. A refused intent stays in the slot, where redispatch() can
 * offer it again.
 */
#include "app/ui/intents/DocumentIntentDispatcher.hpp"

#include <QPointer>

#include "app/intents/IntentDispatch.hpp"
#include "app/ui/intents/AppIntentService.hpp"

namespace Corvale {

DocumentIntentDispatcher::DocumentIntentDispatcher(AppIntentService& service, ProjectID projectID,
                                                   std::shared_ptr<IntentTarget> target, QObject* parent)
    : QObject(parent), service_(service), projectID_(std::move(projectID)), target_(std::move(target)) {
    service_.observe(this, [this](const std::optional<HandledIntent>& value) { receive(value); });
}

void DocumentIntentDispatcher::redispatch() { receive(service_.handledIntent()); }

void DocumentIntentDispatcher::receive(const std::optional<HandledIntent>& value) {
    const auto project = projectID_ ? projectID_() : std::nullopt;
    if (!value || !project) return;
    const QPointer<DocumentIntentDispatcher> self(this);
    // Queues the action on this object, so it is dropped if the dispatcher is destroyed before the
    // event loop reaches it.
    const auto later = [self](std::function<void()> task) {
        if (self) QMetaObject::invokeMethod(self.data(), std::move(task), Qt::QueuedConnection);
    };
    if (IntentDispatch::handle(value, *project, target_, later)) service_.take(value->id);
}

} // namespace Corvale
