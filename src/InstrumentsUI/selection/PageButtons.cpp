/*
 * Creates a push button whose label also serves as its object name, so findChild() can look it up
 * by label.
 */
#include "InstrumentsUI/selection/PageButtons.hpp"

namespace InstrumentsUI {

QPushButton* pageButton(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(label);
    button->setMinimumWidth(pageButtonMinimumWidth);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace InstrumentsUI
