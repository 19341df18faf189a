/*
 * Finds the undo stack among the direct children of a widget's window, creating it there on first
 * use; null gives null.
 */
#include "viewkit/UndoProvider.hpp"

namespace ViewKit {

QUndoStack* undoStack(QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    static const char* const name = "ViewKit.undoStack";
    if (auto* stack = window->findChild<QUndoStack*>(name, Qt::FindDirectChildrenOnly)) return stack;
    auto* stack = new QUndoStack(window);
    stack->setObjectName(name);
    return stack;
}

} // namespace ViewKit
