/*
 * Turns a delay in seconds into a single-shot Qt timer. A call from another thread is first queued
 * to the application object's thread, so its delay counts from when that event loop picks it up.
 */
#include "app/ui/application/GuiDelayScheduler.hpp"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Corvale {

void GuiDelayScheduler::after(double seconds, std::function<void()> task) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !task) return;
    // Rounded to whole milliseconds: 0.0004 s gives 0, and a negative delay also becomes 0.
    const auto delay = std::chrono::milliseconds(std::max<long long>(0, std::llround(seconds * 1000)));
    // The timer is started on the GUI thread, whichever thread asks.
    const auto start = [delay, task = std::move(task)] {
        QTimer::singleShot(delay, QCoreApplication::instance(), task);
    };
    if (QThread::currentThread() == application->thread())
        start();
    else
        QMetaObject::invokeMethod(application, start, Qt::QueuedConnection);
}

} // namespace Corvale
