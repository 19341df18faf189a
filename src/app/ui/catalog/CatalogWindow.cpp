/*
 * Makes a parentless CatalogView for a viewer window, or returns null if the project or time
 * set-up is missing.
 */
#include "app/ui/catalog/CatalogWindow.hpp"

#include "app/ui/catalog/CatalogView.hpp"

namespace Corvale {

QWidget* CatalogWindow::content(const ViewerContext& context) {
    if (!context.project || !context.timeSetup) return nullptr;
    return new CatalogView(context.project, context.timeSetup);
}

} // namespace Corvale
