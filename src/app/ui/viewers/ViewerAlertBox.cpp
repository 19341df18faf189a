/*
 * Keeps one message box in step with an optional alert: a further alert replaces the texts of the
 * existing box.
 */
#include "app/ui/viewers/ViewerAlertBox.hpp"

namespace Corvale {

void presentViewerAlert(QPointer<QMessageBox>& box, QWidget* parent, const char* objectName,
                        const std::optional<CorvaleAlert>& alert, QMessageBox::StandardButtons buttons,
                        const std::function<void()>& dismissed) {
    if (!alert) {
        if (box) box->close();
        return;
    }
    if (!box) {
        box = new QMessageBox(parent);
        box->setObjectName(objectName);
        box->setStandardButtons(buttons);
        // Connected once, when the box is made, so the first call's `dismissed` and buttons stay
        // in force while that box exists.
        QObject::connect(box, &QMessageBox::finished, parent, [dismissed] { dismissed(); });
    }
    box->setText(QString::fromStdString(alert->title));
    box->setInformativeText(QString::fromStdString(alert->message));
    box->open();
}

} // namespace Corvale
