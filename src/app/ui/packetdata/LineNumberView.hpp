#pragma once
// The line-number ruler beside the hex dump: line n (from 1) is labelled
// (n - 1) x 16, right-aligned; the continuation of a wrapped line gets "-";
// labels of selected lines are drawn bold and stronger. Dragging in it
// selects whole lines of the text: a plain drag the lines from the press to
// the mouse, Shift-drag trims or extends the selection, Ctrl-drag takes the
// dragged lines out of the selected range that holds them or adds them as a
// further range (shown as an extra selection of the text view) until a
// selection made elsewhere replaces them all.

#include "app/ui/packetdata/DumpTextView.hpp"
#include <QTimer>
#include <QWidget>

#include <vector>

#include "app/packetdata/HexDump.hpp"

namespace Corvale {

class LineNumberView : public QWidget {
    Q_OBJECT
  public:
    explicit LineNumberView(DumpTextView* textView, QWidget* parent = nullptr);

    int64_t numberOfLines() const { return numberOfLines_; }
    int thickness() const { return thickness_; }
    QSize sizeHint() const override { return {thickness_, 0}; }
    // The labels drawn in the last paint, top to bottom, with whether each line is selected
    // (a wrapped continuation is "-").
    struct Label {
        QString text;
        bool selected = false;
    };
    const std::vector<Label>& drawnLabels() const { return drawn_; }
    // The selected character ranges: the text cursor's selection first, then the extra ones.
    std::vector<HexDump::Range> selectedRanges() const;
    void setSelectedRanges(std::vector<HexDump::Range> ranges);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void textChanged();
    void clearFurtherRanges();
    void selectLines(const QPoint& at, Qt::KeyboardModifiers modifiers);
    int indexAt(const QPoint& at) const;
    HexDump::Range lineRange(int index) const;

    DumpTextView* textView_;
    int64_t numberOfLines_ = 1;
    int thickness_ = 32;
    std::vector<Label> drawn_;
    std::vector<HexDump::Range> extra_;
    // While the ruler itself sets the text view's selection.
    bool selecting_ = false;
    // The press's index and the selection then; none while no drag.
    std::optional<int> dragStart_;
    std::vector<HexDump::Range> dragRanges_;
    // While the mouse is held, the lines are selected again every 0.1 s at
    // its last place, so that a mouse held beyond the text scrolls on.
    QTimer dragTimer_;
    QPoint dragAt_;
    Qt::KeyboardModifiers dragModifiers_;
};

} // namespace Corvale
