#pragma once
// A document window's receiver of intents: it hands every value of the
// intent service, the current one first, to the window's dispatcher with the
// identifier of the window's project, and empties the service when the
// dispatcher takes the intent. The action runs afterwards, queued on the GUI
// thread. When the window's project changes (a document read from a file
// has been decoded) the pending intent is tried again.

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "Support/core/values/UUID.hpp"
#include "app/intents/AppIntent.hpp"
#include "app/intents/IntentTarget.hpp"

namespace Corvale {

class AppIntentService;

class DocumentIntentDispatcher : public QObject {
    Q_OBJECT
  public:
    // The identifier of the window's project; none while it has none.
    using ProjectID = std::function<std::optional<Support::UUID>()>;

    DocumentIntentDispatcher(AppIntentService& service, ProjectID projectID, std::shared_ptr<IntentTarget> target,
                             QObject* parent = nullptr);

    // Tries the pending intent again, for a project that changed.
    void redispatch();

  private:
    void receive(const std::optional<HandledIntent>& value);

    AppIntentService& service_;
    ProjectID projectID_;
    std::shared_ptr<IntentTarget> target_;
};

} // namespace Corvale
