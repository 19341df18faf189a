/*
 * Runs a modal save dialog and returns the chosen path with the type's extension applied, or an
 * empty string when nothing was chosen.
 */
#include "app/ui/application/SavePanel.hpp"

#include <QFileDialog>

#include "app/document/DocumentType.hpp"

namespace Corvale {

QString chooseSaveFile(QWidget* parent, const QString& title, const QString& suggested, const DocumentType& type) {
    QFileDialog dialog(parent, title, suggested, QString::fromStdString(type.filter()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // front() needs the type to list at least one extension.
    dialog.setDefaultSuffix(QString::fromStdString(type.extensions.front()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return QString::fromStdString(type.withExtension(dialog.selectedFiles().front().toStdString()));
}

} // namespace Corvale
