/*
 * A plain-text view that program code appends to and empties, while the user's own edits go to
 * `textEdited`. `appending_` tells the two apart.
 */
#include "PacketHandler/ui/ScrollTextView.hpp"

#include <QScrollBar>

namespace PacketHandler {

ScrollTextView::ScrollTextView(QWidget* parent, bool isEditable, bool hasVerticalScroller, bool allowsUndo)
    : QPlainTextEdit(parent) {
    setReadOnly(!isEditable);
    setUndoRedoEnabled(allowsUndo);
    setVerticalScrollBarPolicy(hasVerticalScroller ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Only the user's edits flow back, and only where the user may edit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!appending_ && !isReadOnly() && textEdited) textEdited(toPlainText());
    });
}

void ScrollTextView::appendLine(const QString& line) {
    // textChanged fires inside appendPlainText, so without the flag the line would reach
    // `textEdited` as an edit of the user.
    appending_ = true;
    appendPlainText(line);
    appending_ = false;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ScrollTextView::reset() {
    appending_ = true;
    clear();
    appending_ = false;
}

} // namespace PacketHandler
