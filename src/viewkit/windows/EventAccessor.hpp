#pragma once
// A transparent overlay that reports the mouse over the view it covers: left
// and right presses and releases always, movement only while tracking is on.
// Each event goes to the optional callback of its kind and is kept, as the
// last one of its kind, in the shared `Event` object, which announces it.
// The housekeeping trend plot lays one over its plot to react to clicks and
// to the pointer moving.

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "viewkit/bindings/Binding.hpp"

namespace ViewKit {

// One mouse event as a value. `position` is in the accessor's coordinates
// (origin top left, y down), `windowPosition` in its window's.
struct MouseEvent {
    QPointF position;
    QPointF windowPosition;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

// The last event of each kind and the view that caught them (EventAccessor::Event).
class EventAccessorEvent : public QObject {
    Q_OBJECT
public:
    std::optional<MouseEvent> rightMouseDown;
    std::optional<MouseEvent> rightMouseUp;
    std::optional<MouseEvent> mouseDown;
    std::optional<MouseEvent> mouseUp;
    std::optional<MouseEvent> mouseMoved;
    QPointer<QWidget> view;
    QRect frame;
signals:
    void rightMouseDownChanged();
    void rightMouseUpChanged();
    void mouseDownChanged();
    void mouseUpChanged();
    void mouseMovedChanged();
    // Any of the five.
    void changed();
};

class EventAccessor : public QWidget {
    Q_OBJECT
public:
    // The last event of each kind and the view that caught them.
    using Event = EventAccessorEvent;

    using Callback = std::function<void(const MouseEvent&)>;
    struct Callbacks {
        Callback onMouseDown;
        Callback onMouseUp;
        Callback onRightMouseDown;
        Callback onRightMouseUp;
    };

    // Covers `parent` entirely and follows its size. The callbacks are fixed here.
    EventAccessor(std::shared_ptr<Event> event, Binding<bool> isTracking, Callbacks callbacks, QWidget* parent);

    const std::shared_ptr<Event>& event() const { return event_; }
    bool isTracking() const { return hasMouseTracking(); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void updateTracking();
    void updateFrame();

    std::shared_ptr<Event> event_;
    Binding<bool> isTracking_;
    const Callbacks callbacks_;
    Observation trackingObservation_;
};

} // namespace ViewKit
