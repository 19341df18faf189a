/*
 * Statuses go from the sender's thread through the event queue into `pending_`, and each arrival
 * restarts the single-shot timer, whose timeout delivers the last one.
 */
#include "app/ui/viewers/ProjectStatusDebounce.hpp"

namespace Corvale {

ProjectStatusDebounce::ProjectStatusDebounce(const std::shared_ptr<Support::Subject<ProjectStatus>>& status,
                                             int milliseconds, Deliver deliver, QObject* parent)
    : QObject(parent), deliver_(std::move(deliver)) {
    timer_.setSingleShot(true);
    timer_.setInterval(milliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!pending_) return;
        const auto status = *std::exchange(pending_, std::nullopt);
        // The comparison is with the last delivered status, not the last received: after A was
        // delivered, B and then A within one interval arrive as a repeat of A.
        const bool repeated = last_ && *last_ == status;
        if (!repeated) last_ = status;
        deliver_(status, repeated);
    });
    if (status)
        subscription_ = status->sink([this](const ProjectStatus& value) {
            // Queued so that `pending_` and the timer are touched on this object's thread alone.
            QMetaObject::invokeMethod(
                this,
                [this, value] {
                    pending_ = value;
                    timer_.start();
                },
                Qt::QueuedConnection);
        });
}

ProjectStatusDebounce::~ProjectStatusDebounce() { subscription_.cancel(); }

} // namespace Corvale
