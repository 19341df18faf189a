/*
 * Builds the divider and button row of a definition dialog, and later switches "OK" between its
 * enabled and disabled state and look.
 */
#include "InstrumentsUI/views/EditorDialogButtons.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "InstrumentsUI/selection/PageButtons.hpp"
#include "viewkit/style/Styles.hpp"

namespace InstrumentsUI {

EditorDialogButtons EditorDialogButtons::add(QVBoxLayout* column) {
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* row = new QHBoxLayout;
    auto style = ViewKit::okButtonStyle();
    // Raises a narrower style to the page buttons' minimum and keeps a wider one.
    style.width = std::max(style.width, pageButtonMinimumWidth);
    auto* ok = new ViewKit::PrimaryButton("OK", style);
    ok->setObjectName("OK");
    // Qt makes push buttons in a dialog auto-default, which would let Return press this one.
    ok->setAutoDefault(false);
    ok->setDefault(false);
    auto* cancel = pageButton("Cancel");
    row->addWidget(ok);
    row->addStretch(1);
    row->addWidget(cancel);
    column->addLayout(row);
    return {ok, cancel};
}

void EditorDialogButtons::enableOK(bool enabled) const {
    ok->setEnabled(enabled);
    // The drawn look is separate from the enabled state, so both change together.
    ok->setDisabledLook(!enabled);
}

} // namespace InstrumentsUI
