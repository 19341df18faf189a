/*
 * Keeps the navigation model informed whether the page is scrolled to its top: the present state
 * is passed once, later changes follow by signal.
 */
#include "InstrumentsUI/developer/DeveloperView.hpp"

namespace InstrumentsUI {

DeveloperView::DeveloperView(InstrumentViewModel&, ViewKit::NavigationViewModel& navigation, QWidget* parent)
    : ViewKit::SettingsForm(parent) {
    setObjectName("DeveloperView");
    navigation.setScrolledToTop(scrolledToTop());
    connect(this, &ViewKit::SettingsForm::scrolledToTopChanged, &navigation,
            &ViewKit::NavigationViewModel::setScrolledToTop);
}

} // namespace InstrumentsUI
