/*
 * Keeps a binding in step with a widget's place in the widget tree. One class filters the events
 * of its ancestors, since Qt sends ParentChange only to the widget that moved, and each such event
 * rebuilds the watch list before reporting. The other writes itself once from a zero timer. Both
 * clear the binding on destruction only if it still holds their own value.
 */
#include "viewkit/windows/WindowAccessor.hpp"

#include <QEvent>
#include <QTimer>

namespace ViewKit {

WindowAccessor::WindowAccessor(Binding<QPointer<QWidget>> window, QWidget* parent)
    : QWidget(parent), window_(std::move(window)) {
    setFixedSize(0, 0);
    watchAncestors();
    if (parent) report();
}

// A move of any ancestor into another window moves this view too.
void WindowAccessor::watchAncestors() {
    // The old chain must lose its filters first, or former ancestors would go on triggering
    // reports.
    for (const auto& w : watched_)
        if (w) w->removeEventFilter(this);
    watched_.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.emplace_back(w);
    }
}

bool WindowAccessor::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ParentChange) {
        watchAncestors();
        report();
    }
    return QWidget::eventFilter(watched, e);
}

WindowAccessor::~WindowAccessor() {
    // Leave a window bound meanwhile by another view alone.
    const QWidget* bound = window_.get().data();
    if (bound == hostWindow()) window_.set(nullptr);
}

QWidget* WindowAccessor::hostWindow() const { return parentWidget() ? window() : nullptr; }

void WindowAccessor::report() {
    QWidget* now = hostWindow();
    // The flag tells "nothing reported yet" from "no window reported", which are both null in
    // `reported_`.
    if (hasReported_ && now == reported_.data()) return;
    if (hasReported_ && reported_ && now) window_.set(nullptr); // left the old window
    window_.set(now);
    reported_ = now;
    hasReported_ = true;
}

bool WindowAccessor::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange) {
        watchAncestors();
        report();
    }
    return QWidget::event(e);
}

NSViewAccessor::NSViewAccessor(Binding<QPointer<QWidget>> view, QWidget* parent)
    : QWidget(parent), view_(std::move(view)) {
    setFixedSize(0, 0);
    QPointer<NSViewAccessor> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (self->view_.get().data() != self.data()) self->view_.set(self.data());
    });
}

NSViewAccessor::~NSViewAccessor() {
    if (view_.get().data() == this) view_.set(nullptr);
}

} // namespace ViewKit
