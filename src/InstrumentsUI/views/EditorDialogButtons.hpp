#pragma once
// The foot of the instrument editor's definition dialogs: a divider, then
// "OK" in the primary style, a flexible space and "Cancel", both at least 56
// pixels wide and neither the dialog's default button (Return in a field
// presses neither). "OK" is enabled and drawn filled only once the
// definition has changed.

#include <QPushButton>

class QVBoxLayout;

namespace ViewKit {
class PrimaryButton;
}

namespace InstrumentsUI {

struct EditorDialogButtons {
    ViewKit::PrimaryButton* ok;
    QPushButton* cancel;

    // Appends the divider and the button row to `column`.
    static EditorDialogButtons add(QVBoxLayout* column);
    void enableOK(bool enabled) const;
};

} // namespace InstrumentsUI
