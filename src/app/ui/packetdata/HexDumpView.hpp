#pragma once
// The hex dump of the shown packet: its bytes as HexDump's text in a
// read-only, unwrapped DejaVu Sans Mono text view with the line-number ruler
// beside it. The selected field's bits become the text's selection; an
// absent range keeps the selection as it was, and the same bytes or range
// again change nothing. A selection made in the dump stays the dump's own.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/packetdata/HexDump.hpp"


namespace Corvale {

class DumpTextView;
class LineNumberView;

class HexDumpView : public QWidget {
    Q_OBJECT
  public:
    explicit HexDumpView(QWidget* parent = nullptr);

    // Renders the bytes (none: an empty dump) unless they are the ones shown.
    void display(std::span<const uint8_t> data);
    // Selects the characters of the bit range.
    void setHighLightData(const std::optional<HexDump::Range>& bits);

    DumpTextView* textView() const { return textView_; }
    LineNumberView* lineNumberView() const { return ruler_; }
    // The text view's selected character range.
    HexDump::Range selectedRange() const;

  private:
    DumpTextView* textView_;
    LineNumberView* ruler_;
    std::vector<uint8_t> shown_;
    bool hasShown_ = false;
    std::optional<HexDump::Range> highLight_;
};

} // namespace Corvale
