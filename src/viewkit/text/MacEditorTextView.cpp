/*
 * Wraps a plain-text editor and moves text both ways between it and a binding. User edits go out
 * through the textChanged handler, and notices from the binding come back in through reload(). The
 * `loading_` flag and a comparison of the texts keep one direction from setting off the other.
 * Focus changes write the text as well and then run the callbacks for the start and end of
 * editing.
 */
#include "viewkit/text/MacEditorTextView.hpp"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ViewKit {

MacEditorTextView::MacEditorTextView(Binding<QString> text, Options options, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), options_(std::move(options)), textView_(new QPlainTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textView_);
    textView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textView_->setUndoRedoEnabled(true);
    textView_->installEventFilter(this);
    applyOptions();
    reload();
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText() in reload() emits textChanged too; without this test the owner's own text
        // would be written back and reported as a user edit.
        if (loading_) return;
        const QString current = textView_->toPlainText();
        text_.set(current);
        if (options_.onTextChange) options_.onTextChange(current);
    });
    observation_ = text_.observe([this] { reload(); });
}

void MacEditorTextView::applyOptions() {
    textView_->setReadOnly(!options_.isEditable);
    if (options_.font) textView_->setFont(*options_.font);
    QPalette palette = textView_->palette();
    // An absent colour falls back to the palette's current one, which leaves it unchanged.
    palette.setColor(QPalette::Text, options_.textColor.value_or(palette.color(QPalette::Text)));
    palette.setColor(QPalette::Base, options_.backgroundColor.value_or(palette.color(QPalette::Base)));
    textView_->setPalette(palette);
}

void MacEditorTextView::reload() {
    const QString text = text_.get();
    // Replacing the text would drop the undo history and move the caret, so a notice that brings
    // the text already shown changes nothing here.
    if (text != textView_->toPlainText()) {
        // The owner changed the text: show it, keeping the caret where it can stay.
        loading_ = true;
        const int caret = textView_->textCursor().position();
        textView_->setPlainText(text);
        QTextCursor cursor = textView_->textCursor();
        // With the caret at 10 and a new text of 4 characters, it lands at 4, the end.
        cursor.setPosition(std::min(caret, int(text.size())));
        textView_->setTextCursor(cursor);
        loading_ = false;
    }
    if (options_.scrollToEnd) textView_->verticalScrollBar()->setValue(textView_->verticalScrollBar()->maximum());
}

bool MacEditorTextView::eventFilter(QObject* watched, QEvent* e) {
    // A read-only editor neither writes nor calls back on focus changes.
    if (watched == textView_ && options_.isEditable) {
        if (e->type() == QEvent::FocusIn) {
            text_.set(textView_->toPlainText());
            if (options_.onEditingChanged) options_.onEditingChanged();
        } else if (e->type() == QEvent::FocusOut) {
            // The binding is written before the callback runs, so a commit handler that reads it
            // finds the final text.
            text_.set(textView_->toPlainText());
            if (options_.onCommit) options_.onCommit();
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace ViewKit
