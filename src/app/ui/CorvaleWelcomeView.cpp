/*
 * Builds the shared header page with an empty list of extra lines.
 */
#include "app/ui/CorvaleWelcomeView.hpp"

#include "app/ui/CorvaleAppHeader.hpp"

namespace Corvale {

CorvaleWelcomeView::CorvaleWelcomeView(QWidget* parent) : QWidget(parent) {
    setObjectName("CorvaleWelcomeView");
    makeHeaderPage(this, {});
}

} // namespace Corvale
