/*
 * Gathers the matching windows as guarded pointers before closing any of them, since closing one
 * may delete it or another window still waiting in the list.
 */
#include "app/ui/application/DismissWindowAction.hpp"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace Corvale {

void DismissWindowAction::operator()(const QString& identifier) const {
    if (identifier.isEmpty()) return;
    QList<QPointer<QWidget>> matching;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->objectName().isEmpty() && window->objectName() == identifier) matching.append(window);
    for (const auto& window : matching)
        if (window) window->close();
}

} // namespace Corvale
