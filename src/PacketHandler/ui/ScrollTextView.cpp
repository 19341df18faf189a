#include "PacketHandler/ui/ScrollTextView.hpp"

#include <QScrollBar>

namespace PacketHandler {

ScrollTextView::ScrollTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ScrollTextView::appendLine(const QString& line) {
    appendPlainText(line);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace PacketHandler
