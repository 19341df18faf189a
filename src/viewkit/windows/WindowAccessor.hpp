#pragma once
// Invisible helpers that hand a caller the Qt objects around a view.
// `WindowAccessor` writes the window that hosts it into a binding and keeps
// it current: a move between windows reports no window, then the new one.
// `NSViewAccessor` reports itself once, in a later turn of the event loop,
// so the caller can reach the widget hierarchy around that place.

#include <QPointer>
#include <QWidget>

#include "viewkit/bindings/Binding.hpp"

namespace ViewKit {

class WindowAccessor : public QWidget {
    Q_OBJECT
public:
    explicit WindowAccessor(Binding<QPointer<QWidget>> window, QWidget* parent = nullptr);
    ~WindowAccessor() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* hostWindow() const;
    void watchAncestors();
    void report();
    std::vector<QPointer<QWidget>> watched_;
    Binding<QPointer<QWidget>> window_;
    QPointer<QWidget> reported_;
    bool hasReported_ = false;
};

class NSViewAccessor : public QWidget {
    Q_OBJECT
public:
    explicit NSViewAccessor(Binding<QPointer<QWidget>> view, QWidget* parent = nullptr);
    ~NSViewAccessor() override;

private:
    Binding<QPointer<QWidget>> view_;
};

} // namespace ViewKit
