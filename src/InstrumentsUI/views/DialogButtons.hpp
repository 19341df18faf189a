#pragma once
// The foot of an instrument editor dialog: a divider, then "OK" and
// "Cancel" (page buttons, neither the default), either at the two ends of
// the row or side by side in its middle.
//
//   const auto buttons = addDialogButtons(column, DialogButtons::Placement::ends);

class QPushButton;
class QVBoxLayout;

namespace InstrumentsUI {

struct DialogButtons {
    enum class Placement { ends, centred };
    QPushButton* ok;
    QPushButton* cancel;
};

DialogButtons addDialogButtons(QVBoxLayout* column, DialogButtons::Placement placement);

} // namespace InstrumentsUI
