/*
 * Draws line numbers beside the dump and lets the mouse select whole lines there, several separate
 * ranges included. The text view's cursor can hold one selection, so the first range lives in the
 * cursor and further ones in extra_, painted as extra selections. A press records the start and
 * the ranges selected so far; moves and a timer then call selectLines(), which works out the new
 * ranges and hands them to setSelectedRanges(). selecting_ marks the ruler's own cursor changes,
 * so that they are not taken for a selection made elsewhere.
 */
#include "app/ui/packetdata/LineNumberView.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

#include "app/packetdata/LineCount.hpp"

namespace Corvale {

namespace {

// Fraction 0 gives `from` and 1 gives `to`: white blended with black at 0.06 has 0.94 in each
// channel. The result is opaque.
QColor blend(const QColor& from, const QColor& to, double fraction) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * fraction),
                            float(from.greenF() + (to.greenF() - from.greenF()) * fraction),
                            float(from.blueF() + (to.blueF() - from.blueF()) * fraction));
}

// Ranges include their start and not their end, so touching ones do not overlap: {0, 10} misses a
// line {10, 5}. An empty line counts as one character long, so that a range starting there can
// still hit it.
bool overlaps(const HexDump::Range& a, const HexDump::Range& line) {
    return (a.location >= line.location && a.location < line.location + std::max<uint64_t>(line.length, 1)) ||
           (line.location >= a.location && line.location < a.location + a.length);
}

} // namespace

LineNumberView::LineNumberView(DumpTextView* textView, QWidget* parent) : QWidget(parent), textView_(textView) {
    setObjectName("LineNumberView");
    setAccessibleName("line numbers");
    setFixedWidth(thickness_);
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });
    connect(textView_, &QPlainTextEdit::updateRequest, this, [this] { update(); });
    // A selection made elsewhere (the selected field, a click in the text)
    // replaces every range, the further ones too.
    connect(textView_, &QPlainTextEdit::selectionChanged, this, [this] {
        if (!selecting_) clearFurtherRanges();
        update();
    });
    // A click may move the caret without changing a selection, so the cursor signal is needed as
    // well.
    connect(textView_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!selecting_) clearFurtherRanges();
    });
    connect(textView_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    dragTimer_.setInterval(100);
    // Repeats the last mouse place during a drag: when the text scrolls under a resting mouse, the
    // same place stands for another line.
    connect(&dragTimer_, &QTimer::timeout, this, [this] { selectLines(dragAt_, dragModifiers_); });
}

void LineNumberView::textChanged() {
    // The document's blocks are the text's lines, an empty one after a last
    // line feed included (the dump breaks lines with line feeds only), so
    // the text is not copied out to count them.
    numberOfLines_ = std::max<int64_t>(1, textView_->document()->blockCount());
    // One digit's width of margin on both sides and room for at least three digits, but no less
    // than 32. With digits 8 wide, three give 16 + 24 = 40 and five give 56; with digits 5 wide,
    // 10 + 15 = 25 is raised to 32.
    const int charWidth = fontMetrics().horizontalAdvance('8');
    const int digits = LineCount::digits(LineCount::label(numberOfLines_));
    const int thickness = std::max(32, int(std::ceil(2.0 * charWidth + charWidth * std::max(3, digits))));
    if (thickness != thickness_) {
        thickness_ = thickness;
        setFixedWidth(thickness_);
    }
    clearFurtherRanges();
    update();
}

// Leaves the cursor's own selection alone, and does not touch the view when there are no further
// ranges.
void LineNumberView::clearFurtherRanges() {
    if (extra_.empty()) return;
    extra_.clear();
    textView_->setExtraSelections({});
}

// The cursor's range comes first and is present even when empty, as a caret of length 0, so the
// result has at least one entry.
std::vector<HexDump::Range> LineNumberView::selectedRanges() const {
    const auto cursor = textView_->textCursor();
    std::vector<HexDump::Range> ranges{
        {uint64_t(cursor.selectionStart()), uint64_t(cursor.selectionEnd() - cursor.selectionStart())}};
    ranges.insert(ranges.end(), extra_.begin(), extra_.end());
    return ranges;
}

void LineNumberView::setSelectedRanges(std::vector<HexDump::Range> ranges) {
    // Taking away the last selected line leaves no range. A caret at the start of the drag's first
    // line stands in, so front() below is valid.
    if (ranges.empty()) ranges.push_back({dragStart_ ? lineRange(*dragStart_).location : 0, 0});
    QTextCursor cursor(textView_->document());
    cursor.setPosition(int(ranges.front().location));
    cursor.setPosition(int(ranges.front().location + ranges.front().length), QTextCursor::KeepAnchor);
    // setTextCursor() sends its signals before it returns, and their handlers would clear the
    // further ranges without this mark.
    selecting_ = true;
    textView_->setTextCursor(cursor);
    selecting_ = false;
    extra_.assign(ranges.begin() + 1, ranges.end());
    QList<QTextEdit::ExtraSelection> shown;
    for (const auto& range : extra_) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(textView_->document());
        selection.cursor.setPosition(int(range.location));
        selection.cursor.setPosition(int(range.location + range.length), QTextCursor::KeepAnchor);
        selection.format.setBackground(palette().highlight());
        selection.format.setForeground(palette().highlightedText());
        shown.push_back(selection);
    }
    textView_->setExtraSelections(shown);
    update();
}

// The height alone decides the line. It goes through global coordinates because the ruler and the
// text's viewport are separate widgets with different origins.
int LineNumberView::indexAt(const QPoint& at) const {
    const QPoint inText = textView_->viewport()->mapFromGlobal(mapToGlobal(QPoint(0, at.y())));
    return textView_->cursorForPosition(inText).position();
}

HexDump::Range LineNumberView::lineRange(int index) const {
    const auto block = textView_->document()->findBlock(index);
    if (!block.isValid()) return {uint64_t(index), 0};
    // The line with its line feed, as the text's own line ranges have it.
    const bool hasBreak = block.next().isValid();
    return {uint64_t(block.position()), uint64_t(block.length() - (hasBreak ? 0 : 1))};
}

void LineNumberView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor background = textView_->palette().base().color();
    const QColor text = textView_->palette().text().color();
    painter.fillRect(event->rect(), blend(background, QColor(0, 0, 0), 0.06));
    painter.setPen(blend(background, text, 0.2));
    painter.drawLine(QPointF(width() - 0.5, event->rect().top()), QPointF(width() - 0.5, event->rect().bottom()));
    drawn_.clear();
    const auto selections = selectedRanges();
    // Line places are relative to the text's viewport, whose top need not be level with the
    // ruler's.
    const int viewportTop = mapFromGlobal(textView_->viewport()->mapToGlobal(QPoint(0, 0))).y();
    const int padding = fontMetrics().horizontalAdvance('8');
    QFont regular = font();
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    // Starts at the first visible line and stops below the viewport, so the cost depends on the
    // window's height and not on the dump's length.
    for (auto block = textView_->firstShownBlock(); block.isValid(); block = block.next()) {
        const QRectF geometry = textView_->shownGeometry(block);
        if (geometry.top() > textView_->viewport()->height()) break;
        // Here the last block keeps its extra character, so a caret at the very end of the text
        // still marks the last line.
        const HexDump::Range line{uint64_t(block.position()), uint64_t(block.length())};
        const bool selected = std::any_of(selections.begin(), selections.end(), [&](const auto& range) {
            return range.length > 0 ? overlaps(range, line) : range.location >= line.location &&
                                                                   range.location < line.location + line.length;
        });
        const auto* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const auto fragment = layout->lineAt(i);
            const int y = viewportTop + int(geometry.top() + fragment.y());
            // Block numbers start at 0. Further rows of a wrapped line get a dash, and are not
            // drawn as selected.
            const QString label = i == 0 ? QString::fromStdString(LineCount::labelText(block.blockNumber() + 1)) : "-";
            painter.setFont(selected && i == 0 ? bold : regular);
            painter.setPen(blend(background, text, selected && i == 0 ? 0.9 : 0.75));
            painter.drawText(QRect(0, y, width() - padding, int(fragment.height())), Qt::AlignRight | Qt::AlignVCenter,
                             label);
            drawn_.push_back({label, selected && i == 0});
        }
    }
}

void LineNumberView::mousePressEvent(QMouseEvent* event) {
    dragStart_ = indexAt(event->position().toPoint());
    // Taken before selectLines() changes the selection. A Control drag is worked out from this
    // state at each move, so a line passed over and left again returns to what it was.
    dragRanges_ = selectedRanges();
    dragAt_ = event->position().toPoint();
    dragModifiers_ = event->modifiers();
    selectLines(dragAt_, dragModifiers_);
    dragTimer_.start();
}

void LineNumberView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragStart_) return;
    dragAt_ = event->position().toPoint();
    dragModifiers_ = event->modifiers();
    selectLines(dragAt_, dragModifiers_);
}

void LineNumberView::mouseReleaseEvent(QMouseEvent*) {
    dragTimer_.stop();
    // Without a start, later moves and selectLines() do nothing.
    dragStart_.reset();
}

void LineNumberView::selectLines(const QPoint& at, Qt::KeyboardModifiers modifiers) {
    if (!dragStart_) return;
    textView_->setFocus();
    const int current = indexAt(at);
    const auto startLine = lineRange(*dragStart_);
    const auto currentLine = lineRange(current);
    // The span covers both lines whole, whichever way the mouse went: dragging from the third line
    // to the first selects the same as the reverse.
    const uint64_t from = std::min(startLine.location, currentLine.location);
    const uint64_t to = std::max(startLine.location + startLine.length, currentLine.location + currentLine.length);
    const HexDump::Range lines{from, to - from};
    // Control toggles. Lines inside a selected range are cut out of it: {0, 30} without {10, 10}
    // leaves {0, 10} and {20, 10}, and a range equal to the lines vanishes. Lines that no single
    // range holds whole are added as a new range, even when they partly overlap one. Empty ranges,
    // such as a bare caret, are dropped.
    if (modifiers & Qt::ControlModifier) {
        std::vector<HexDump::Range> ranges;
        bool contained = false;
        for (const auto& range : dragRanges_) {
            if (range.location <= lines.location && lines.location + lines.length <= range.location + range.length) {
                contained = true;
                if (lines.location > range.location) ranges.push_back({range.location, lines.location - range.location});
                const uint64_t end = range.location + range.length;
                if (end > lines.location + lines.length)
                    ranges.push_back({lines.location + lines.length, end - lines.location - lines.length});
            } else if (range.length > 0) {
                ranges.push_back(range);
            }
        }
        if (!contained) ranges.push_back(lines);
        setSelectedRanges(std::move(ranges));
    } else if (modifiers & Qt::ShiftModifier) {
        // Shift starts from the cursor's present selection, not from the state at the press, and
        // leaves one single range.
        const auto cursor = textView_->textCursor();
        const uint64_t start = uint64_t(cursor.selectionStart());
        const uint64_t length = uint64_t(cursor.selectionEnd()) - start;
        const uint64_t index = uint64_t(current);
        if (index >= start && index < start + length) {
            // Inside the selection the nearer end moves. With 10 to 50 selected, index 30 is 20
            // in, which reaches half of 40, so the end moves to that line's end; index 20 is 10
            // in, so the start moves and {20, 30} remains.
            if (index - start >= length / 2)
                setSelectedRanges({{start, currentLine.location + currentLine.length - start}});
            else
                setSelectedRanges({{index, start + length - index}});
        } else {
            // Outside it, the selection grows to take in the dragged lines and whatever lies
            // between.
            const uint64_t first = std::min(lines.location, start);
            const uint64_t last = std::max(lines.location + lines.length, start + length);
            setSelectedRanges({{first, last - first}});
        }
    } else {
        setSelectedRanges({lines});
    }
}

} // namespace Corvale
