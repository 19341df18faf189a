#pragma once
// Presents a viewer model's alert: a message box with the alert's title as
// its text, its message as the informative text and the given buttons, shown
// window-modally; dismissing it runs `dismissed` (the model clears its
// alert). No alert closes a box that is still open. The box is made on first
// use and kept in `box`.

#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <optional>

#include "app/models/CorvaleAlert.hpp"

namespace Corvale {

void presentViewerAlert(QPointer<QMessageBox>& box, QWidget* parent, const char* objectName,
                        const std::optional<CorvaleAlert>& alert, QMessageBox::StandardButtons buttons,
                        const std::function<void()>& dismissed);

} // namespace Corvale
