/*
 * Lays a see-through widget over its parent and records the mouse events that reach it. A press or
 * release of the left or right button is copied into a value, handed to its callback, stored in
 * the shared event object and then announced by signals. Movement follows the same path without a
 * callback, and only while the binding has tracking switched on. The handlers end in the base
 * class, so events can travel on to the parent.
 */
#include "viewkit/windows/EventAccessor.hpp"

#include <QMouseEvent>
#include <QResizeEvent>

namespace ViewKit {
namespace {

// The Qt event is valid only while its handler runs, so what is kept has to be a copy.
MouseEvent value(const QMouseEvent* e) {
    return {e->position(), e->scenePosition(), e->button(), e->buttons(), e->modifiers()};
}

} // namespace

EventAccessor::EventAccessor(std::shared_ptr<Event> event, Binding<bool> isTracking, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), event_(std::move(event)), isTracking_(std::move(isTracking)), callbacks_(std::move(callbacks)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    if (parent) {
        // A child gets no notice when its parent is resized, so the parent's events are watched to
        // keep the overlay the same size.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    trackingObservation_ = isTracking_.observe([this] { updateTracking(); });
    // Applies the binding's current value, so that tracking is right before the first notice.
    updateTracking();
    updateFrame();
}

void EventAccessor::updateTracking() { setMouseTracking(isTracking_.get()); }

// The shared event object must not be null. The frame is in the accessor's own coordinates, so its
// origin stays at (0, 0) and only its size varies.
void EventAccessor::updateFrame() {
    event_->view = this;
    event_->frame = rect();
}

bool EventAccessor::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, e);
}

void EventAccessor::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    updateFrame();
}

void EventAccessor::mousePressEvent(QMouseEvent* e) {
    const MouseEvent v = value(e);
    if (e->button() == Qt::LeftButton) {
        // The callback runs before the value is stored, so a callback that looks at `mouseDown` in
        // the event object still finds the previous press. The specific signal comes next, then
        // the general one, and both see the new value.
        if (callbacks_.onMouseDown) callbacks_.onMouseDown(v);
        event_->mouseDown = v;
        emit event_->mouseDownChanged();
        emit event_->changed();
    } else if (e->button() == Qt::RightButton) {
        if (callbacks_.onRightMouseDown) callbacks_.onRightMouseDown(v);
        event_->rightMouseDown = v;
        emit event_->rightMouseDownChanged();
        emit event_->changed();
    }
    QWidget::mousePressEvent(e); // on to the view underneath
}

void EventAccessor::mouseReleaseEvent(QMouseEvent* e) {
    const MouseEvent v = value(e);
    if (e->button() == Qt::LeftButton) {
        if (callbacks_.onMouseUp) callbacks_.onMouseUp(v);
        event_->mouseUp = v;
        emit event_->mouseUpChanged();
        emit event_->changed();
    } else if (e->button() == Qt::RightButton) {
        if (callbacks_.onRightMouseUp) callbacks_.onRightMouseUp(v);
        event_->rightMouseUp = v;
        emit event_->rightMouseUpChanged();
        emit event_->changed();
    }
    // Other buttons, such as the middle one, are not recorded but still pass through here.
    QWidget::mouseReleaseEvent(e);
}

void EventAccessor::mouseMoveEvent(QMouseEvent* e) {
    // Movement with a button held arrives without tracking too; only tracked
    // movement is reported.
    if (hasMouseTracking()) {
        event_->mouseMoved = value(e);
        emit event_->mouseMovedChanged();
        emit event_->changed();
    }
    QWidget::mouseMoveEvent(e);
}

} // namespace ViewKit
