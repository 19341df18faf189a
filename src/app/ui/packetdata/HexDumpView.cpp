/*
 * Shows a packet's bytes as dump text and turns a field's bit range into a text selection.
 * display() and setHighLightData() each remember their last input and skip a repeat. The range is
 * converted against the text now in the view, so the bytes have to be displayed before their field
 * is highlighted.
 */
#include "app/ui/packetdata/HexDumpView.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

#include "app/ui/packetdata/DumpTextView.hpp"
#include "app/ui/packetdata/LineNumberView.hpp"

namespace Corvale {

HexDumpView::HexDumpView(QWidget* parent) : QWidget(parent) {
    setObjectName("HexDumpView");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(0);
    textView_ = new DumpTextView(this);
    textView_->setObjectName("dumpTextView");
    textView_->setReadOnly(true);
    textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font("DejaVu Sans Mono", 13);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    textView_->setFont(font);
    ruler_ = new LineNumberView(textView_, this);
    ruler_->setFont(font);
    row->addWidget(ruler_);
    row->addWidget(textView_, 1);
}

void HexDumpView::display(std::span<const uint8_t> data) {
    // hasShown_ tells "nothing displayed yet" from "no bytes displayed", which shown_ alone
    // cannot. The comparison covers the lengths as well.
    if (hasShown_ && std::equal(data.begin(), data.end(), shown_.begin(), shown_.end())) return;
    shown_.assign(data.begin(), data.end());
    hasShown_ = true;
    textView_->setPlainText(QString::fromLatin1(HexDump::text(data)));
}

void HexDumpView::setHighLightData(const std::optional<HexDump::Range>& bits) {
    if (bits == highLight_) return;
    // An absent range is remembered too, so the same field selected again after it is highlighted
    // anew.
    highLight_ = bits;
    if (!bits) return;
    // Qt counts a closing paragraph separator: a text of 2 characters reports 3, an empty one 1.
    const auto range = HexDump::textRange(*bits, uint64_t(textView_->document()->characterCount() - 1));
    QTextCursor cursor(textView_->document());
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.location + range.length), QTextCursor::KeepAnchor);
    textView_->setFocus();
    textView_->setTextCursor(cursor);
}

HexDump::Range HexDumpView::selectedRange() const {
    const auto cursor = textView_->textCursor();
    return {uint64_t(cursor.selectionStart()), uint64_t(cursor.selectionEnd() - cursor.selectionStart())};
}

} // namespace Corvale
