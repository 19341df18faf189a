/*
 * Keeps the pending intent in a slot and hands each value set to the watchers through a queue.
 * post() and take() both go through setHandledIntent(), so emptying the slot is delivered like any
 * other value.
 */
#include "app/ui/intents/AppIntentService.hpp"

#include "Support/core/errors/Logging.hpp"

namespace Corvale {

AppIntentService& AppIntentService::shared() {
    static AppIntentService* service = new AppIntentService();
    return *service;
}

AppIntentService::AppIntentService(QObject* parent) : QObject(parent) {}

AppIntentService::~AppIntentService() = default;

void AppIntentService::setHandledIntent(std::optional<HandledIntent> value) {
    handledIntent_ = value;
    undelivered_.push_back(std::move(value));
    deliver();
    emit handledIntentChanged();
}

std::string AppIntentService::post(AppIntent intent) {
    auto handled = HandledIntent::make(std::move(intent));
    auto id = handled.id;
    static const auto log = Support::namedLogger<"AppIntentService">();
    log->debug("posting intent {}", id);
    setHandledIntent(std::move(handled));
    return id;
}

void AppIntentService::take(const std::string& id) {
    // The id check lets a late take of an older intent leave a newer one in place.
    if (handledIntent_ && handledIntent_->id == id) setHandledIntent(std::nullopt);
}

void AppIntentService::observe(QObject* context, Observer receive) {
    auto watcher = std::make_shared<Watcher>(Watcher{context, std::move(receive)});
    watchers_.push_back(watcher);
    // The current value now; values set later reach it with the others.
    watcher->receive(handledIntent_);
}

void AppIntentService::deliver() {
    // If the first of two watchers takes intent A on receiving it, the empty value is only queued
    // here. The second watcher still gets A, and then both get the empty value.
    if (delivering_) return; // the running delivery hands this value out after the earlier ones
    delivering_ = true;
    while (!undelivered_.empty()) {
        const auto value = std::move(undelivered_.front());
        undelivered_.pop_front();
        std::erase_if(watchers_, [](const auto& watcher) { return watcher->context.isNull(); });
        const auto watchers = watchers_; // an observer may add or end others
        // The context is checked again for each watcher, since an earlier one in this round may
        // have destroyed it.
        for (const auto& watcher : watchers)
            if (!watcher->context.isNull()) watcher->receive(value);
    }
    delivering_ = false;
}

} // namespace Corvale
