/*
 * Builds a placeholder page from the shared header and one line of text.
 */
#include "app/ui/CorvaleLoadingView.hpp"

#include "app/ui/CorvaleAppHeader.hpp"

namespace Corvale {

CorvaleLoadingView::CorvaleLoadingView(QWidget* parent) : QWidget(parent) {
    setObjectName("CorvaleLoadingView");
    makeHeaderPage(this, {"Loading project..."});
}

} // namespace Corvale
