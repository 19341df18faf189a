#pragma once
// The hand-off of performed intents to the windows: one pending intent at a
// time. Posting gives the intent a new id and replaces what was pending.
// Every observer receives each value the slot takes (the empty one too), in
// the order the values were set; an observer that starts watching receives
// the current value first. A value set while another is being delivered
// waits until every observer has received the earlier one, so that each
// observer watching when a value is set receives it.
//
// Who empties the slot: the application for an open-window intent, the
// document window whose project the intent names for the others. Nothing
// else does, so an intent waits for its window, also one that opens later.
// GUI thread only.
//
//   auto& service = Corvale::AppIntentService::shared();
//   service.observe(window, [](const std::optional<HandledIntent>& value) { ... });
//   service.post(OpenWindowIntent::make(WindowType::about));

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/intents/AppIntent.hpp"

namespace Corvale {

class AppIntentService : public QObject {
    Q_OBJECT
  public:
    using Observer = std::function<void(const std::optional<HandledIntent>&)>;

    // The service of the process, made on first use and never released.
    static AppIntentService& shared();

    explicit AppIntentService(QObject* parent = nullptr);
    ~AppIntentService() override;

    const std::optional<HandledIntent>& handledIntent() const { return handledIntent_; }
    void setHandledIntent(std::optional<HandledIntent> value);
    // Posts the intent with a new id; the id.
    std::string post(AppIntent intent);
    // Empties the slot when it still holds the intent of this id.
    void take(const std::string& id);

    // Calls `receive` with the current value, then with every later one
    // while `context` lives.
    void observe(QObject* context, Observer receive);

  signals:
    void handledIntentChanged();

  private:
    struct Watcher {
        QPointer<QObject> context;
        Observer receive;
    };
    void deliver();

    std::optional<HandledIntent> handledIntent_;
    std::vector<std::shared_ptr<Watcher>> watchers_;
    std::deque<std::optional<HandledIntent>> undelivered_;
    bool delivering_ = false;
};

} // namespace Corvale
