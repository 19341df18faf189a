/*
 * Passes makeHeaderPage an empty list, so this page adds no line of its own.
 */
#include "app/ui/loading/CorvaleWelcomeView.hpp"

#include "app/ui/loading/CorvaleAppHeader.hpp"

namespace Corvale {

CorvaleWelcomeView::CorvaleWelcomeView(QWidget* parent) : QWidget(parent) {
    setObjectName("CorvaleWelcomeView");
    makeHeaderPage(this, {});
}

} // namespace Corvale
