#pragma once
// The hex dump's text view: a plain text view that lets its line-number
// ruler find the visible lines and where they lie.

#include <QPlainTextEdit>
#include <QTextBlock>

namespace Corvale {

class DumpTextView : public QPlainTextEdit {
    Q_OBJECT
  public:
    using QPlainTextEdit::QPlainTextEdit;

    QTextBlock firstShownBlock() const { return firstVisibleBlock(); }
    QRectF shownGeometry(const QTextBlock& block) const {
        return blockBoundingGeometry(block).translated(contentOffset());
    }
};

} // namespace Corvale
