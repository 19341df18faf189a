/*
 * Appends a divider and a row with "OK" and "Cancel" to a dialog's column and returns both buttons
 * for the caller to connect.
 */
#include "InstrumentsUI/views/DialogButtons.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "InstrumentsUI/selection/PageButtons.hpp"

namespace InstrumentsUI {

DialogButtons addDialogButtons(QVBoxLayout* column, DialogButtons::Placement placement) {
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* row = new QHBoxLayout;
    const DialogButtons buttons{pageButton("OK"), pageButton("Cancel")};
    // Only the stretches differ: centred gives stretch, OK, Cancel, stretch, while ends gives OK,
    // stretch, Cancel.
    const bool centred = placement == DialogButtons::Placement::centred;
    if (centred) row->addStretch(1);
    row->addWidget(buttons.ok);
    if (!centred) row->addStretch(1);
    row->addWidget(buttons.cancel);
    if (centred) row->addStretch(1);
    column->addLayout(row);
    return buttons;
}

} // namespace InstrumentsUI
