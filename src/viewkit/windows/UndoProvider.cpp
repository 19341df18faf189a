/*
 * Finds a window's undo stack by object name among its direct children, so widgets anywhere in one
 * window share one stack.
 */
#include "viewkit/windows/UndoProvider.hpp"

#include <QAction>
#include <QKeySequence>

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

void addUndoKeys(QWidget* window) {
    QUndoStack* stack = undoStack(window);
    if (!stack) return;
    auto* undo = stack->createUndoAction(window);
    undo->setShortcut(QKeySequence::Undo);
    auto* redo = stack->createRedoAction(window);
    redo->setShortcut(QKeySequence::Redo);
    // Qt handles a shortcut only once its action is added to a widget; parenting it is not enough.
    window->addAction(undo);
    window->addAction(redo);
}

} // namespace ViewKit
