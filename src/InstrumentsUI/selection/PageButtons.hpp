#pragma once
// The buttons of the instrument editor's pages and dialogs ("OK", "Cancel",
// "Save", "Remove", "Reset"): labels at least 56 pixels wide, never the
// dialog's default button, so that Return in a field presses none of them.

#include <QPushButton>

namespace InstrumentsUI {

constexpr int pageButtonMinimumWidth = 56;

QPushButton* pageButton(const QString& label, QWidget* parent = nullptr);

} // namespace InstrumentsUI
