#pragma once
// The content of an Event Catalog viewer window: the catalog view of the
// project of the document the window chose, with that document's time set-up.
//
//   viewers.setContentFactory(Corvale::WindowLocatorKind::catalog, Corvale::CatalogWindow::content);

#include <QWidget>

#include "app/ui/viewers/ViewerContext.hpp"

namespace Corvale {

struct CatalogWindow {
    static QWidget* content(const ViewerContext& context);
};

} // namespace Corvale
