#pragma once
// How a viewer window's model follows its project's `status`: the statuses
// are debounced on the GUI thread (a status is delivered only after the
// interval has passed without a newer one, and then the newest), and a
// status equal to the one delivered before it comes as a repeat. Statuses
// may be sent from any thread; delivery is on the owner's (GUI) thread and
// stops when the debounce is destroyed.

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "app/project/ProjectStatus.hpp"

namespace Corvale {

class ProjectStatusDebounce : public QObject {
  public:
    using Deliver = std::function<void(const ProjectStatus& status, bool repeated)>;

    ProjectStatusDebounce(const std::shared_ptr<Support::Subject<ProjectStatus>>& status, int milliseconds,
                          Deliver deliver, QObject* parent = nullptr);
    ~ProjectStatusDebounce() override;

    // A viewer model's debounce: each new status goes to the model's handler,
    // and every delivery, repeat or not, is announced by its statusDelivered.
    template <typename Model>
    static std::unique_ptr<ProjectStatusDebounce> follow(Model* model,
                                                         const std::shared_ptr<Support::Subject<ProjectStatus>>& status,
                                                         int milliseconds, void (Model::*handle)(const ProjectStatus&)) {
        return std::make_unique<ProjectStatusDebounce>(status, milliseconds,
                                                       [model, handle](const ProjectStatus& value, bool repeated) {
                                                           if (!repeated) (model->*handle)(value);
                                                           emit model->statusDelivered(value.status, !repeated);
                                                       });
    }

  private:
    Deliver deliver_;
    QTimer timer_;
    std::optional<ProjectStatus> pending_;
    std::optional<ProjectStatus> last_;
    Support::Cancellable subscription_;
};

} // namespace Corvale
