/*
 * Builds a page with one line of text through makeHeaderPage; nothing here updates it later.
 */
#include "app/ui/loading/CorvaleLoadingView.hpp"

#include "app/ui/loading/CorvaleAppHeader.hpp"

namespace Corvale {

CorvaleLoadingView::CorvaleLoadingView(QWidget* parent) : QWidget(parent) {
    setObjectName("CorvaleLoadingView");
    makeHeaderPage(this, {"Loading project..."});
}

} // namespace Corvale
