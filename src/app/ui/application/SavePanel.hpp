#pragma once
// The save panel of documents and exports: a file dialog that adds the
// file type's extension itself, so that replacing an existing file is asked
// about under the name that is then written. Empty when cancelled.

#include <QString>

class QWidget;

namespace Corvale {

struct DocumentType;

QString chooseSaveFile(QWidget* parent, const QString& title, const QString& suggested, const DocumentType& type);

} // namespace Corvale
