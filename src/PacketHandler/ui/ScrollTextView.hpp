#pragma once
// A scrolling text that appends lines and keeps the last in view. The status
// tab shows the import's report in one that the user cannot edit; an editable
// one hands its whole text to `textEdited` after each edit of the user.

#include <QPlainTextEdit>

#include <functional>

namespace PacketHandler {

class ScrollTextView : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit ScrollTextView(QWidget* parent = nullptr, bool isEditable = false, bool hasVerticalScroller = true,
                            bool allowsUndo = false);
    // Appends the line after a line break and scrolls to it.
    void appendLine(const QString& line);
    // Empties the text; nothing is appended.
    void reset();

    std::function<void(const QString&)> textEdited;

  private:
    bool appending_ = false;
};

} // namespace PacketHandler
