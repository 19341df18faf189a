/*
 * Keeps a log in a plain-text editor, fed by notices from two bindings, one for text and one for
 * clearing. Two flags separate the sources of change: `appending_` marks changes made by the code,
 * and `writingBack_` marks the time during which a user edit is being written to the text binding.
 */
#include "viewkit/text/ScrollTextView.hpp"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace ViewKit {

ScrollTextView::ScrollTextView(Binding<QString> text, Binding<bool> reset, bool isEditable, bool hasVerticalScroller,
                               bool allowsUndo, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), reset_(std::move(reset)), isEditable_(isEditable),
      textView_(new QPlainTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textView_);
    textView_->setReadOnly(!isEditable);
    textView_->setUndoRedoEnabled(allowsUndo);
    textView_->setVerticalScrollBarPolicy(hasVerticalScroller ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] {
        if (appending_ || !isEditable_) return;
        writingBack_ = true;
        text_.set(textView_->toPlainText());
        writingBack_ = false;
    });
    textObservation_ = text_.observe([this] {
        // A user edit written through the binding can raise this notice at once; appending then
        // would add the whole log to itself.
        if (!writingBack_) appendText();
    });
    resetObservation_ = reset_.observe([this] { checkReset(); });
    // The first showing appends the bound text, as every later notice does.
    if (reset_.get())
        checkReset();
    else
        appendText();
}

QString ScrollTextView::content() const { return textView_->toPlainText(); }

void ScrollTextView::appendText() {
    appending_ = true;
    // A cursor of its own on the document leaves the user's caret and selection alone, and it can
    // insert even when the editor is read-only.
    QTextCursor cursor(textView_->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(palette().color(QPalette::Text));
    // The line break comes first, so "a" then "b" in an empty log gives "\na\nb".
    cursor.insertText("\n" + text_.get(), format);
    appending_ = false;
    textView_->verticalScrollBar()->setValue(textView_->verticalScrollBar()->maximum());
}

void ScrollTextView::checkReset() {
    if (!reset_.get()) return;
    appending_ = true;
    textView_->clear();
    appending_ = false;
    // Writing false acknowledges the request; a notice raised by this write ends at the test
    // above.
    reset_.set(false);
}

} // namespace ViewKit
