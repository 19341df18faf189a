/*
 * Wraps an action area supplied by the caller in a frameless dialog and moves that dialog to the
 * middle of the primary screen each time it is shown.
 */
#include "app/ui/fetch/FetchResourcesWindow.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace Corvale {

FetchResourcesWindow::FetchResourcesWindow(QWidget* actionArea, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QString::fromLatin1(identifier));
    setWindowTitle(QCoreApplication::translate("FetchResources", "Fetch Resources"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(actionArea, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FetchResourcesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The available geometry leaves out taskbars and docks; without a primary screen the dialog
    // stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace Corvale
